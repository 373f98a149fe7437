#pragma once
// The operating system's store for secrets (Windows Credential Manager, the Secret Service
// on Linux). Secrets never go into plain files.

#include "platform/desktop.h"

#include <optional>
#include <string>

namespace platform {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // Fails when no store is running (a bare Linux session), saying so for the user.
    virtual Status available() = 0;
    // nullopt when nothing is stored under the name (or the store cannot be read).
    virtual std::optional<std::string> read(const std::string &name) = 0;
    virtual Status write(const std::string &name, const std::string &secret) = 0;
    virtual Status remove(const std::string &name) = 0;
};

// This system's store (Credential Manager on Windows, QtKeychain elsewhere).
CredentialStore &systemCredentialStore();

} // namespace platform
