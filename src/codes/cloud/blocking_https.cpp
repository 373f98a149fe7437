#include "codes/cloud/blocking_https.h"

#include "codes/cloud/windows_trust.h"
#include "status/status_qt.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

namespace {

// How much the network layer may hold before the reply is drained; it stops reading from
// the socket meanwhile, so a huge answer never piles up in memory.
constexpr qint64 kReadBuffer = 64 * 1024;

// Collects a reply's body as it arrives and aborts the reply once the body would pass the
// cap, whether a Content-Length announced it or the bytes (chunked or not) showed it.
class BoundedReader {
public:
    BoundedReader(QNetworkReply &reply, qint64 cap) : reply(reply), cap(cap) {}

    void onHeaders()
    {
        const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap)
            refuse();
    }
    void onData()
    {
        if (tooLarge)
            return;
        body += reply.read(cap + 1 - body.size());
        if (body.size() > cap)
            refuse();
    }
    bool tooLarge = false;
    QByteArray body;

private:
    void refuse()
    {
        tooLarge = true;
        body.clear();
        body.squeeze();
        reply.abort();
    }
    QNetworkReply &reply;
    const qint64 cap;
};

// Decides on a handshake's certificate errors, noting in `problems` why it fails.
bool trustedThroughExtraAuthorities(QNetworkReply &reply, const QList<QSslError> &errors,
                                    const QString &host, const QList<QSslCertificate> &extra,
                                    QStringList &problems)
{
    for (const QSslError &error : errors)
        problems << error.errorString();
#ifdef Q_OS_WIN
    if (extra.isEmpty() || !tls::onlyIssuerUnknown(errors))
        return false;
    QList<QSslCertificate> presented = reply.sslConfiguration().peerCertificateChain();
    if (presented.isEmpty())
        presented = {errors.first().certificate()};
    const cn::Status verified = tls::verifiedByAuthorities(presented, extra, host);
    if (verified)
        return true;
    problems << cn::reasonOf(verified);
#else
    Q_UNUSED(reply);
    Q_UNUSED(host);
    Q_UNUSED(extra);
#endif
    return false;
}

// "TLS: <each reason>" joined to the network error, once each.
QString describeFailure(const QString &where, const QString &error, QStringList problems)
{
    problems.removeDuplicates();
    QString text = QString("%1: %2").arg(where, error);
    if (!problems.isEmpty())
        text += QStringLiteral(" (TLS: ") + problems.join(QStringLiteral("; ")) + ')';
    return text;
}

} // namespace

QString withoutQueries(QString text)
{
    static const QRegularExpression query(QStringLiteral("\\?[^\\s\"']*"));
    return text.remove(query);
}

cn::Result<HttpsAnswer> BlockingHttps::get(const QUrl &url) const
{
    return send(Method::Get, url, {}, {});
}

cn::Result<HttpsAnswer> BlockingHttps::post(const QUrl &url, const QByteArray &contentType,
                                            const QByteArray &body) const
{
    return send(Method::Post, url, contentType, body);
}

cn::Result<HttpsAnswer> BlockingHttps::send(Method method, const QUrl &url,
                                            const QByteArray &contentType,
                                            const QByteArray &body) const
{
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!options.extraCaCertificates.isEmpty())
        tls.addCaCertificates(options.extraCaCertificates);
    request.setSslConfiguration(tls);
    if (!contentType.isEmpty())
        request.setRawHeader("content-type", contentType);
    // No compression: the cap then bounds what is held, not what a small body inflates to.
    request.setRawHeader("accept-encoding", "identity");

    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(method == Method::Get ? network.get(request)
                                                               : network.post(request, body));
    reply->setReadBufferSize(kReadBuffer);
    BoundedReader reader(*reply, options.maxBody);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] { reader.onHeaders(); });
    QObject::connect(reply.get(), &QIODevice::readyRead, [&] { reader.onData(); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QStringList tlsProblems;
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, [&](const QList<QSslError> &errors) {
        if (trustedThroughExtraAuthorities(*reply, errors, url.host(), options.extraCaCertificates,
                                           tlsProblems))
            reply->ignoreSslErrors(errors);
    });
    deadline.start(options.timeout);
    if (!reply->isFinished())
        loop.exec();

    const QString where = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
    if (timedOut)
        return cn::failure(
            QString("%1: no answer within %2 s").arg(where).arg(options.timeout.count() / 1000.0));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reader.tooLarge)
        return HttpsAnswer{status.toInt(), {}, true};
    if (!status.isValid())
        return cn::failure(
            describeFailure(where, withoutQueries(reply->errorString()), tlsProblems));
    reader.onData(); // what arrived with the finish
    if (reader.tooLarge)
        return HttpsAnswer{status.toInt(), {}, true};
    return HttpsAnswer{status.toInt(), reader.body};
}
