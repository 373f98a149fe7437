#include "codes/cloud/windows_trust.h"

#include "status/status_qt.h"

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <cstddef>
#include <memory>
#endif

namespace tls {

bool onlyIssuerUnknown(const QList<QSslError> &errors)
{
    if (errors.isEmpty())
        return false;
    for (const QSslError &error : errors) {
        switch (error.error()) {
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
            break;
        default:
            return false;
        }
    }
    return true;
}

#ifdef Q_OS_WIN

namespace {

struct StoreCloser {
    void operator()(void *store) const { CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<void, StoreCloser>;

Store memoryStore(const QList<QSslCertificate> &certificates)
{
    Store store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    for (const QSslCertificate &certificate : certificates) {
        const QByteArray der = certificate.toDer();
        if (store)
            CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING,
                                             reinterpret_cast<const BYTE *>(der.constData()),
                                             DWORD(der.size()), CERT_STORE_ADD_ALWAYS, nullptr);
    }
    return store;
}

QString windowsError(DWORD code)
{
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message = text ? QString::fromWCharArray(text).trimmed() : QString();
    LocalFree(text);
    return QString("0x%1 %2").arg(code, 8, 16, QLatin1Char('0')).arg(message).trimmed();
}

// The chain's last certificate, its root, is one of `authorities`, byte for byte.
bool endsIn(const CERT_CHAIN_CONTEXT &chain, const QList<QSslCertificate> &authorities)
{
    if (chain.cChain != 1 || chain.rgpChain[0]->cElement == 0)
        return false;
    const CERT_SIMPLE_CHAIN &simple = *chain.rgpChain[0];
    const CERT_CONTEXT &root = *simple.rgpElement[simple.cElement - 1]->pCertContext;
    const QByteArray der(reinterpret_cast<const char *>(root.pbCertEncoded),
                         int(root.cbCertEncoded));
    for (const QSslCertificate &authority : authorities)
        if (authority.toDer() == der)
            return true;
    return false;
}

} // namespace

cn::Status verifiedByAuthorities(const QList<QSslCertificate> &presented,
                                 const QList<QSslCertificate> &authorities, const QString &host)
{
    if (presented.isEmpty() || authorities.isEmpty())
        return cn::failure(QStringLiteral("no certificate to check"));
    const QByteArray leafDer = presented.first().toDer();
    std::unique_ptr<const CERT_CONTEXT, decltype(&CertFreeCertificateContext)> leaf(
        CertCreateCertificateContext(X509_ASN_ENCODING,
                                     reinterpret_cast<const BYTE *>(leafDer.constData()),
                                     DWORD(leafDer.size())),
        CertFreeCertificateContext);
    const Store roots = memoryStore(authorities);
    const Store intermediates = memoryStore(presented.mid(1));
    if (!leaf || !roots || !intermediates)
        return cn::failure(windowsError(GetLastError()));

    CERT_CHAIN_ENGINE_CONFIG config{};
    // The Windows 7 form, which ends with the exclusive stores: Wine refuses the longer one.
    config.cbSize = DWORD(offsetof(CERT_CHAIN_ENGINE_CONFIG, hExclusiveTrustedPeople) +
                          sizeof(config.hExclusiveTrustedPeople));
    config.hExclusiveRoot = roots.get();
    HCERTCHAINENGINE engine = nullptr;
    if (!CertCreateCertificateChainEngine(&config, &engine))
        return cn::failure(QStringLiteral("CertCreateCertificateChainEngine: ") +
                           windowsError(GetLastError()));
    char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
    char *usages[] = {serverAuth};
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof(parameters);
    parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
    parameters.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    const bool built = CertGetCertificateChain(engine, leaf.get(), nullptr, intermediates.get(),
                                               &parameters, 0, nullptr, &chain);
    const DWORD buildError = GetLastError();
    CertFreeCertificateChainEngine(engine);
    if (!built)
        return cn::failure(QStringLiteral("CertGetCertificateChain: ") + windowsError(buildError));

    std::wstring serverName = host.toStdWString();
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof(ssl);
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = serverName.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof(policy);
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof(status);
    const bool checked =
        CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status);
    const DWORD trust = chain->TrustStatus.dwErrorStatus;
    // Not left to the engine alone (Wine's does not keep to its exclusive roots): the chain
    // must end in one of the authorities, with no error on the way.
    const bool endsInAuthority = trust == CERT_TRUST_NO_ERROR && endsIn(*chain, authorities);
    CertFreeCertificateChain(chain);
    if (!endsInAuthority)
        return cn::failure(
            QString("the chain does not end in an authority of the bundle (trust status 0x%1)")
                .arg(trust, 0, 16));
    if (!checked || status.dwError != 0)
        return cn::failure(QString("the chain does not hold for %1: %2 (trust status 0x%3)")
                               .arg(host, windowsError(checked ? status.dwError : GetLastError()))
                               .arg(trust, 0, 16));
    return cn::Status::success();
}

#else

cn::Status verifiedByAuthorities(const QList<QSslCertificate> &, const QList<QSslCertificate> &,
                                 const QString &)
{
    return cn::Status::failure("this system's TLS back end checks the authorities itself");
}

#endif

} // namespace tls
