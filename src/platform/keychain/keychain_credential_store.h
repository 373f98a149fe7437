#pragma once
// The credential store through QtKeychain: the Secret Service (or KWallet) on a Linux
// desktop session. Each call waits for its job on the calling thread, with a bound, so a
// session without a running store answers "not available" instead of hanging.

#include "platform/credential_store.h"

#include <QString>
#include <chrono>

namespace platform {

class KeychainCredentialStore : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5))
        : service(std::move(service)), timeout(timeout)
    {
    }

    Status available() override;
    std::optional<std::string> read(const std::string &name) override;
    Status write(const std::string &name, const std::string &secret) override;
    Status remove(const std::string &name) override;

private:
    QString service;
    std::chrono::milliseconds timeout;
};

} // namespace platform
