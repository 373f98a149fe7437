#pragma once
// One HTTPS request at a time, waited for on the calling thread (any thread: each request
// brings its own network manager and event loop), with a bound on its whole duration.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>

struct HttpsAnswer {
    int status = 0;
    QByteArray body;
};

struct HttpsOptions {
    std::chrono::milliseconds timeout{10000};
    // Trusted in addition to the system's certificate authorities.
    QList<QSslCertificate> extraCaCertificates;
};

class BlockingHttps {
public:
    explicit BlockingHttps(HttpsOptions options) : options(std::move(options)) {}

    // An answer whatever its HTTP status. Throws ocr::RequestFailed when no answer came
    // (no network, refused, TLS failure, time limit); the message holds no query string.
    HttpsAnswer get(const QUrl &url) const;
    HttpsAnswer post(const QUrl &url, const QByteArray &contentType, const QByteArray &body) const;

private:
    enum class Method { Get, Post };
    HttpsAnswer send(Method method, const QUrl &url, const QByteArray &contentType,
                     const QByteArray &body) const;
    HttpsOptions options;
};

// Drops every query string ("?..." up to the next blank) from a text meant for printing.
QString withoutQueries(QString text);
