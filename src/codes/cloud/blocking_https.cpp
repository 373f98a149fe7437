#include "codes/cloud/blocking_https.h"

#include "ocr/ocr_engine.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

QString withoutQueries(QString text)
{
    static const QRegularExpression query(QStringLiteral("\\?\\S*"));
    return text.remove(query);
}

HttpsAnswer BlockingHttps::get(const QUrl &url) const
{
    return send(Method::Get, url, {}, {});
}

HttpsAnswer BlockingHttps::post(const QUrl &url, const QByteArray &contentType,
                                const QByteArray &body) const
{
    return send(Method::Post, url, contentType, body);
}

HttpsAnswer BlockingHttps::send(Method method, const QUrl &url, const QByteArray &contentType,
                                const QByteArray &body) const
{
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!options.extraCaCertificates.isEmpty())
        tls.addCaCertificates(options.extraCaCertificates);
    request.setSslConfiguration(tls);
    if (!contentType.isEmpty())
        request.setRawHeader("content-type", contentType);

    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(method == Method::Get ? network.get(request)
                                                               : network.post(request, body));
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(options.timeout);
    if (!reply->isFinished())
        loop.exec();

    const QString where = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
    if (timedOut)
        throw ocr::RequestFailed(QString("%1: no answer within %2 s")
                                     .arg(where)
                                     .arg(options.timeout.count() / 1000.0)
                                     .toStdString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw ocr::RequestFailed(
            QString("%1: %2").arg(where, withoutQueries(reply->errorString())).toStdString());
    return {status.toInt(), reply->readAll()};
}
