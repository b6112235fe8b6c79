#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "online/service/SharvoAccountSource.h"
#include "online/service/SharvoApiClient.h"

namespace Pyrix::online
{
class SharvoLoginRecord;
class SharvoPluginInterface;

// Keeps one login to the preset-sharing service for the whole process. It
// owns the composed service client through which every login and upload
// goes, restores the login from its token cache when it is created, decides
// when a new login is due, performs it, writes the cache back and follows
// the account source's sign-in and sign-out.
//
// The token cache ("<token cache file>") holds "token|e-mail|version|user"
// enciphered with AES-128 (ECB, PKCS#7) under a random per-user secret kept
// in "<token cache file>.key"; both are 0600 files in the per-user service
// folder (0700). A cache that cannot be read, is not the user's, or does not
// decipher into a usable login is ignored and a new login is made.
//
// Locks nest in one order: the process-wide instance mutex, the manager's
// lock, the login record's lock.
class AutoLoginManager : public SharvoAccountListener
{
public:
    static constexpr int serviceTokenMarginMinutes = 3;
    static constexpr int accountTokenMarginMinutes = 5;
    static constexpr std::size_t maxCacheBytes = 64 * 1024;

    // The process's manager: the living one (the argument is then ignored),
    // or a new one made from the plug-in interface, which loads the token
    // cache and runs ensureLogin(true) before it is returned.
    static std::shared_ptr<AutoLoginManager> getInstance(SharvoPluginInterface& plugin);

    ~AutoLoginManager() override;
    AutoLoginManager(const AutoLoginManager&) = delete;
    AutoLoginManager& operator=(const AutoLoginManager&) = delete;

    // The login check. skipTokenCheck true: log in only when the account,
    // the product version or the user name calls for it; false also when
    // the service token is missing or expires within 3 minutes. Without a
    // service address nothing is done.
    void ensureLogin(bool skipTokenCheck);

    // Sign-in and sign-out run ensureLogin(true); other codes are ignored.
    void accountNotification(int code) override;

    // The e-mail of the process's login, empty while there is none.
    static std::string getLoginEmail();

    const SharvoApiClient& getApiClient() const noexcept { return mClient; }
    std::string getSecretFilePath() const;

private:
    struct MakeSharedEnabler;
    explicit AutoLoginManager(SharvoPluginInterface& plugin);

    void loadTokenCache();
    void saveTokenCache();

    SharvoApiClient mClient;
    std::mutex mManagerLock;
    SharvoAccountSource& mAccountSource;
    SharvoLoginRecord& mRecord;
};
}
