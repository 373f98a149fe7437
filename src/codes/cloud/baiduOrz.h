#pragma once
// Baiduorc: the client of the Baidu OCR cloud service (general text recognition, basic
// edition). It fetches its access token once, on the thread of the first recognition (the
// watcher's, so start-up never waits on the network), and turns picture bytes into the
// service's parsed JSON answer.

#include "codes/cloud/blocking_https.h"
#include "ocr/ocr_engine.h"

#include <QString>
#include <mutex>

class Baiduorc : public ocr::Engine {
public:
    // `host` is the service's HTTPS API host (a port may follow). Sends nothing yet.
    Baiduorc(const QString &AK, const QString &SK, const QString &host, HttpsOptions https = {});

    // The first call asks for the token; without one this and every later call fail at once.
    cn::Result<ocr::Reading> get_text(const QByteArray &image) override;
    QString redacted(const QString &text) const override;

    // Asks for the token unless that was done already.
    void fetchTokenOnce();
    bool hasToken() const { return access_token.ok(); }

private:
    // The token, or why there is none (printed here when the request itself went wrong).
    cn::Result<QString> fetchToken() const;

    const QString AK;
    const QString SK;
    const QString host;
    const BlockingHttps https;
    std::once_flag tokenRequested;
    cn::Result<QString> access_token = cn::Status::failure("the token was never requested");
};
