#include "online/service/AutoLoginManager.h"

#include <cstring>

#include "core/HeapBlock.h"
#include "online/service/ByteBlocks.h"
#include "online/service/JwtToken.h"
#include "online/service/PrivateFile.h"
#include "online/service/SharvoLoginRecord.h"
#include "online/service/SharvoPluginInterface.h"

namespace Pyrix::online
{
namespace
{
HeapBlock<uint8> keyBlock(const std::string& secret)
{
    const std::string bytes = SecretKeyFile::first16Bytes(secret);
    HeapBlock<uint8> key(static_cast<int64_t>(bytes.size()));
    std::memcpy(key.getData(), bytes.data(), bytes.size());
    return key;
}
}

struct AutoLoginManager::MakeSharedEnabler : AutoLoginManager
{
    explicit MakeSharedEnabler(SharvoPluginInterface& plugin) : AutoLoginManager(plugin) {}
};

AutoLoginManager::AutoLoginManager(SharvoPluginInterface& plugin)
    : mClient(SharvoApiClient::composeHeaders(plugin.createApiClient())), mAccountSource(plugin.getAccountSource()),
      mRecord(SharvoLoginRecord::getInstance())
{}

AutoLoginManager::~AutoLoginManager()
{
    mAccountSource.removeAccountListener(this);
}

std::shared_ptr<AutoLoginManager> AutoLoginManager::getInstance(SharvoPluginInterface& plugin)
{
    static std::mutex instanceMutex;
    static std::weak_ptr<AutoLoginManager> instance;
    const std::lock_guard<std::mutex> lock(instanceMutex);
    if (auto living = instance.lock())
        return living;
    std::shared_ptr<AutoLoginManager> manager = std::make_shared<MakeSharedEnabler>(plugin);
    manager->loadTokenCache();
    manager->ensureLogin(true);
    manager->mAccountSource.addAccountListener(manager.get());
    instance = manager;
    return manager;
}

std::string AutoLoginManager::getLoginEmail()
{
    return SharvoLoginRecord::getInstance().getEmail().toStdString();
}

std::string AutoLoginManager::getSecretFilePath() const
{
    return mClient.tokenCacheFile.getFullPathName().toStdString() + ".key";
}

void AutoLoginManager::accountNotification(int code)
{
    if (code == SharvoAccountSource::signInNotification || code == SharvoAccountSource::signOutNotification)
        ensureLogin(true);
}

void AutoLoginManager::ensureLogin(bool skipTokenCheck)
{
    const std::lock_guard<std::mutex> lock(mManagerLock);
    const juce::String accountEmail = mAccountSource.getAccountEmail();
    const SharvoLoginRecord::Fields recorded = mRecord.copy();

    if (accountEmail.isEmpty())
    {
        if (recorded.email.isNotEmpty())
        {
            mRecord.clear();
            saveTokenCache();
        }
        return;
    }
    if (!mClient.hasServiceAddress())
        return;

    bool needed = accountEmail != recorded.email || recorded.productVersion != mClient.productVersion;
    if (!skipTokenCheck)
        needed = needed || recorded.token.isEmpty() || recorded.subject.isEmpty() || recorded.email.isEmpty() ||
                 !expiresLaterThan(recorded.expiryMs, serviceTokenMarginMinutes);
    if (recorded.userName.isNotEmpty() && !needed)
        return;

    mRecord.clear();
    juce::String accountToken = mAccountSource.getAccountToken();
    juce::String refreshError;
    if (!isTokenValidFor(accountToken, accountTokenMarginMinutes))
    {
        // Not listening while the source refreshes, so its own
        // notifications about the refresh do not come back here.
        mAccountSource.removeAccountListener(this);
        refreshError = mAccountSource.refreshAccountToken();
        mAccountSource.addAccountListener(this);
        accountToken = mAccountSource.getAccountToken();
    }
    if (refreshError.isEmpty())
    {
        LoginResponse response;
        if (mClient.login(accountToken, response).wasOk())
        {
            mRecord.setFromToken(response.token, accountEmail, response.username);
            mRecord.setProductVersion(mClient.productVersion);
        }
    }
    saveTokenCache();
}

void AutoLoginManager::loadTokenCache()
{
    const std::string cachePath = mClient.tokenCacheFile.getFullPathName().toStdString();
    const PrivateFile::ReadResult cache = PrivateFile::read(cachePath, maxCacheBytes);
    if (cache.status != PrivateFile::ReadStatus::ok || cache.bytes.empty() || cache.bytes.size() % 16 != 0)
        return;
    std::string error;
    const auto secret = SecretKeyFile::readOrCreate(getSecretFilePath(), false, error);
    if (!secret)
        return;

    HeapBlock<uint8> cipher(static_cast<int64_t>(cache.bytes.size()));
    std::memcpy(cipher.getData(), cache.bytes.data(), cache.bytes.size());
    HeapBlock<uint8> plain;
    cipher.decryptAes128(plain, keyBlock(*secret));
    const juce::String text = blockToText(plain);
    if (!text.containsChar('|'))
        return;

    juce::StringArray fields;
    fields.addTokens(text, "|", "");
    const juce::String userName = fields.size() >= 4 ? fields[3] : juce::String();
    if (fields.size() >= 2)
        mRecord.setFromToken(fields[0], fields[1], userName);
    if (fields.size() >= 3)
        mRecord.setProductVersion(fields[2]);
}

void AutoLoginManager::saveTokenCache()
{
    const std::string cachePath = mClient.tokenCacheFile.getFullPathName().toStdString();
    const SharvoLoginRecord::Fields login = mRecord.copy();
    if (login.token.isEmpty() || login.subject.isEmpty() || login.email.isEmpty())
    {
        PrivateFile::remove(cachePath);
        return;
    }

    // A failed write is not reported: the login in memory stays valid.
    std::string error;
    if (!PrivateFile::makePrivateFolder(PrivateFile::parentOf(cachePath), error))
        return;
    const auto secret = SecretKeyFile::readOrCreate(getSecretFilePath(), true, error);
    if (!secret)
        return;
    HeapBlock<uint8> plain;
    textToBlock(login.token + "|" + login.email + "|" + login.productVersion + "|" + login.userName, plain);
    HeapBlock<uint8> cipher;
    plain.encryptAes128(cipher, keyBlock(*secret));
    const std::string bytes(reinterpret_cast<const char*>(cipher.getData()),
                            static_cast<std::size_t>(cipher.getSize()));
    PrivateFile::write(cachePath, bytes, true, error);
}
}
