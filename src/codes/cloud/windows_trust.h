#pragma once
// Qt 5.15's Windows TLS back end (Schannel) checks a server's certificate against the
// system's store only, whatever authorities a request adds. For those authorities the
// client verifies the chain itself with the system's chain engine, in the one case they can
// settle: Qt found no trusted issuer.

#include "status/status.h"

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

namespace tls {

// True when every error says only that no trusted issuer was found for the chain.
bool onlyIssuerUnknown(const QList<QSslError> &errors);

// Windows: builds the chain of `presented` (the server's certificate first) with an engine
// whose only roots are `authorities`, then checks it with the SSL server policy for `host`.
// A failure saying why when it does not hold; always a failure elsewhere.
cn::Status verifiedByAuthorities(const QList<QSslCertificate> &presented,
                                 const QList<QSslCertificate> &authorities, const QString &host);

} // namespace tls
