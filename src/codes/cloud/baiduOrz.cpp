#include "codes/cloud/baiduOrz.h"

#include "codes/common/console.h"
#include "codes/common/json_object.h"
#include "status/status_qt.h"

#include <QJsonObject>

namespace {

const char *const kTokenPath = "/oauth/2.0/token";
const char *const kRecognitionPath = "/rest/2.0/ocr/v1/general_basic";

// Keys are letters and digits; encoding keeps anything else from reshaping the query.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl serviceUrl(const QString &host, const char *path, const QString &query)
{
    QUrl url(QStringLiteral("https://") + host + QString::fromLatin1(path));
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

} // namespace

Baiduorc::Baiduorc(const QString &AK, const QString &SK, const QString &host, HttpsOptions https)
    : AK(AK), SK(SK), host(host.trimmed()), https(std::move(https))
{
}

void Baiduorc::fetchTokenOnce()
{
    std::call_once(tokenRequested, [this] { access_token = fetchToken(); });
}

cn::Result<QString> Baiduorc::fetchToken() const
{
    const QUrl url = serviceUrl(host, kTokenPath,
                                "grant_type=client_credentials&client_id=" + encoded(AK) +
                                    "&client_secret=" + encoded(SK));
    const cn::Result<HttpsAnswer> answer = https.get(url);
    if (!answer) {
        printLine(redacted(cn::reasonOf(answer.status())));
        return cn::Status::failure("the token request failed");
    }
    if (answer->tooLarge) {
        const QString problem = QStringLiteral("the token answer was too large");
        printLine(QString("%1%2: %3").arg(host, kTokenPath, problem));
        return cn::failure(problem);
    }
    if (answer->status >= 400)
        return cn::failure(
            QString("the token request was refused with HTTP %1").arg(answer->status));
    const cn::Result<QJsonObject> token = parseJsonObject(answer->body);
    const QJsonValue value = token ? token->value("access_token") : QJsonValue();
    if (!value.isString()) {
        const QString problem = QStringLiteral("the token answer holds no access token");
        printLine(
            redacted(QString("%1%2: %3")
                         .arg(host, kTokenPath, token ? problem : cn::reasonOf(token.status()))));
        return cn::failure(problem);
    }
    return value.toString();
}

cn::Result<ocr::Reading> Baiduorc::get_text(const QByteArray &image)
{
    const QByteArray form =
        "image=" + QUrl::toPercentEncoding(QString::fromLatin1(image.toBase64()));
    fetchTokenOnce();
    if (!access_token)
        return cn::Status::failure("no access token: " + access_token.status().error);
    const QUrl url = serviceUrl(host, kRecognitionPath, "access_token=" + encoded(*access_token));
    const cn::Result<HttpsAnswer> answer =
        https.post(url, "application/x-www-form-urlencoded", form);
    if (!answer)
        return cn::failure(redacted(cn::reasonOf(answer.status())));
    if (answer->status >= 400)
        return ocr::Reading();
    if (answer->tooLarge) {
        printLine(QString("百度识图错误 the answer passed %1 bytes and was dropped")
                      .arg(https.settings().maxBody));
        return ocr::Reading();
    }
    const cn::Result<QJsonObject> result = parseJsonObject(answer->body);
    if (!result) {
        printLine(QStringLiteral("百度识图错误 ") + redacted(cn::reasonOf(result.status())));
        return ocr::Reading();
    }
    return ocr::Reading(*result);
}

// Query strings are already gone from network errors; this also catches a secret that
// turns up anywhere else in a text about to be printed or handed on.
QString Baiduorc::redacted(const QString &text) const
{
    QString cleaned = withoutQueries(text);
    for (const QString &secret : {AK, SK, access_token ? *access_token : QString()}) {
        if (secret.isEmpty())
            continue;
        cleaned.replace(secret, QStringLiteral("***"));
        cleaned.replace(encoded(secret), QStringLiteral("***"), Qt::CaseInsensitive);
    }
    return cleaned;
}
