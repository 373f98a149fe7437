// Secrets in the Windows Credential Manager, as generic credentials holding UTF-8 bytes.
#include "platform/credential_store.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <wincred.h>

namespace platform {
namespace {

class Win32CredentialStore : public CredentialStore {
public:
    Status available() override { return Status::success(); }

    std::optional<std::string> read(const std::string &name) override
    {
        PCREDENTIALW credential = nullptr;
        if (!CredReadW(win32::toWide(name).c_str(), CRED_TYPE_GENERIC, 0, &credential))
            return std::nullopt;
        std::string secret(reinterpret_cast<const char *>(credential->CredentialBlob),
                           credential->CredentialBlobSize);
        SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
        CredFree(credential);
        return secret;
    }

    Status write(const std::string &name, const std::string &secret) override
    {
        std::wstring target = win32::toWide(name);
        std::string blob = secret;
        CREDENTIALW credential{};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        credential.CredentialBlobSize = DWORD(blob.size());
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        const bool written = CredWriteW(&credential, 0);
        const DWORD error = GetLastError();
        SecureZeroMemory(blob.data(), blob.size());
        if (!written)
            return Status::failure("无法写入 Windows 凭据管理器的 " + name + "（" +
                                   win32::errorText(error) + "）");
        return Status::success();
    }

    Status remove(const std::string &name) override
    {
        if (CredDeleteW(win32::toWide(name).c_str(), CRED_TYPE_GENERIC, 0))
            return Status::success();
        const DWORD error = GetLastError();
        if (error == ERROR_NOT_FOUND)
            return Status::success(); // nothing stored: already as asked
        return Status::failure("无法从 Windows 凭据管理器删除 " + name + "（" +
                               win32::errorText(error) + "）");
    }
};

} // namespace

CredentialStore &systemCredentialStore()
{
    static Win32CredentialStore store;
    return store;
}

} // namespace platform
