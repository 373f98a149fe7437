#pragma once
// A credential store kept in memory for tests, which can also play one that is not running.

#include "platform/credential_store.h"

#include <map>

// A credential store in memory, or one that is not running.
class MemoryCredentialStore : public platform::CredentialStore {
public:
    bool running = true;
    std::map<std::string, std::string> secrets;

    platform::Status available() override
    {
        return running ? platform::Status::success()
                       : platform::Status::failure("no credential store is running");
    }
    std::optional<std::string> read(const std::string &name) override
    {
        const auto it = secrets.find(name);
        return running && it != secrets.end() ? std::optional(it->second) : std::nullopt;
    }
    platform::Status write(const std::string &name, const std::string &secret) override
    {
        if (!running)
            return platform::Status::failure("no credential store is running");
        secrets[name] = secret;
        return {};
    }
    platform::Status remove(const std::string &name) override
    {
        secrets.erase(name);
        return {};
    }
};
