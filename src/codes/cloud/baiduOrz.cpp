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
    std::call_once(tokenRequested, [this] {
        try {
            fetchToken();
        } catch (const ocr::RequestFailed &failure) {
            tokenProblem = QStringLiteral("the token request failed");
            printLine(redacted(QString::fromStdString(failure.what())));
        }
    });
}

void Baiduorc::fetchToken()
{
    const QUrl url = serviceUrl(host, kTokenPath,
                                "grant_type=client_credentials&client_id=" + encoded(AK) +
                                    "&client_secret=" + encoded(SK));
    const HttpsAnswer answer = https.get(url);
    if (answer.tooLarge) {
        tokenProblem = QStringLiteral("the token answer was too large");
        printLine(QString("%1%2: %3").arg(host, kTokenPath, tokenProblem));
        return;
    }
    if (answer.status >= 400) {
        tokenProblem = QString("the token request was refused with HTTP %1").arg(answer.status);
        return;
    }
    const cn::Result<QJsonObject> token = parseJsonObject(answer.body);
    const QJsonValue value = token ? token->value("access_token") : QJsonValue();
    if (!value.isString()) {
        tokenProblem = QStringLiteral("the token answer holds no access token");
        printLine(redacted(
            QString("%1%2: %3")
                .arg(host, kTokenPath, token ? tokenProblem : cn::reasonOf(token.status()))));
        return;
    }
    access_token = value.toString();
}

std::optional<QJsonObject> Baiduorc::get_text(const QByteArray &image)
{
    const QByteArray form =
        "image=" + QUrl::toPercentEncoding(QString::fromLatin1(image.toBase64()));
    fetchTokenOnce();
    if (!access_token)
        throw ocr::RequestFailed(("no access token: " + tokenProblem).toStdString());
    const QUrl url = serviceUrl(host, kRecognitionPath, "access_token=" + encoded(*access_token));
    HttpsAnswer answer;
    try {
        answer = https.post(url, "application/x-www-form-urlencoded", form);
    } catch (const ocr::RequestFailed &failure) {
        throw ocr::RequestFailed(redacted(QString::fromStdString(failure.what())).toStdString());
    }
    if (answer.status >= 400)
        return std::nullopt;
    if (answer.tooLarge) {
        printLine(QString("百度识图错误 the answer passed %1 bytes and was dropped")
                      .arg(https.settings().maxBody));
        return std::nullopt;
    }
    const cn::Result<QJsonObject> result = parseJsonObject(answer.body);
    if (!result) {
        printLine(QStringLiteral("百度识图错误 ") + redacted(cn::reasonOf(result.status())));
        return std::nullopt;
    }
    return *result;
}

// Query strings are already gone from network errors; this also catches a secret that
// turns up anywhere else in a text about to be printed or thrown.
QString Baiduorc::redacted(const QString &text) const
{
    QString cleaned = withoutQueries(text);
    for (const QString &secret : {AK, SK, access_token.value_or(QString())}) {
        if (secret.isEmpty())
            continue;
        cleaned.replace(secret, QStringLiteral("***"));
        cleaned.replace(encoded(secret), QStringLiteral("***"), Qt::CaseInsensitive);
    }
    return cleaned;
}
