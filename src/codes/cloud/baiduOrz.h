#pragma once
// Baiduorc: the client of the Baidu OCR cloud service (general text recognition, basic
// edition). It fetches its access token once, while it is constructed, and turns picture
// bytes into the service's parsed JSON answer.

#include "codes/cloud/blocking_https.h"
#include "ocr/ocr_engine.h"

#include <QString>
#include <optional>

class Baiduorc : public ocr::Engine {
public:
    // `host` is the service's HTTPS API host (a port may follow). Blocks until the token
    // answer arrives or the request fails; never throws: without a token every get_text
    // fails at once.
    Baiduorc(const QString &AK, const QString &SK, const QString &host, HttpsOptions https = {});

    std::optional<QJsonObject> get_text(const QByteArray &image) override;

    bool hasToken() const { return access_token.has_value(); }

private:
    void fetchToken();
    QString redacted(QString text) const;

    const QString AK;
    const QString SK;
    const QString host;
    const BlockingHttps https;
    std::optional<QString> access_token;
    QString tokenProblem;
};
