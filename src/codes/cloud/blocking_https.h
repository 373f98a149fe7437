#pragma once
// One HTTPS request at a time, waited for on the calling thread (any thread: each request
// brings its own network manager and event loop), with a bound on its whole duration and on
// the size of the answer.

#include "status/status.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>

struct HttpsAnswer {
    int status = 0;
    QByteArray body;
    // The body passed HttpsOptions::maxBody: the reply was aborted and `body` is empty.
    bool tooLarge = false;
};

struct HttpsOptions {
    std::chrono::milliseconds timeout{10000};
    // A recognition answer is a few KB; anything far beyond it is refused unread.
    qint64 maxBody = 1024 * 1024;
    // Trusted in addition to the system's certificate authorities.
    QList<QSslCertificate> extraCaCertificates;
};

class BlockingHttps {
public:
    explicit BlockingHttps(HttpsOptions options) : options(std::move(options)) {}

    // An answer whatever its HTTP status; a failure when no answer came (no network,
    // refused, TLS failure, time limit), whose text holds no query string.
    cn::Result<HttpsAnswer> get(const QUrl &url) const;
    cn::Result<HttpsAnswer> post(const QUrl &url, const QByteArray &contentType,
                                 const QByteArray &body) const;

    const HttpsOptions &settings() const { return options; }

private:
    enum class Method { Get, Post };
    cn::Result<HttpsAnswer> send(Method method, const QUrl &url, const QByteArray &contentType,
                                 const QByteArray &body) const;
    HttpsOptions options;
};

// Drops every query string ("?..." up to the next blank or quote) from a text meant for
// printing; a query in a JSON text goes without taking the rest of the text with it.
QString withoutQueries(QString text);
