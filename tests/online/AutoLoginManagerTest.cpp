/*
 * Drives AutoLoginManager against a local fake service and judges it by the number of login
 * requests, the shared login record and the cache files on disk. The record is a singleton that
 * outlives each manager, so the fixture clears it around every test, and tests clear it between
 * two managers to make the second one rely on the cache or a new login. Creating a manager already
 * runs a login check, so account, status and answers are set beforehand. The last test does
 * without the fixture and its server.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "online/service/AutoLoginManager.h"
#include "online/service/PrivateFile.h"
#include "online/service/SharvoLoginRecord.h"
#include "support/FakeServiceServer.h"
#include "support/OnlineTestSupport.h"
#include "support/TestEnvironment.h"

using namespace Pyrix::online;
using PyrixTest::FakeServiceServer;

namespace
{
// The order of the members matters: the server's handler reads the two atomics, and the plugin
// needs the server's address and the folder, so each is built before its user and destroyed after
// it.
struct AutoLogin : testing::Test
{
    std::atomic<int> status{201};
    std::atomic<bool> withUserName{true};
    FakeServiceServer server{[this](const FakeServiceServer::Request&) {
        FakeServiceServer::Response r;
        r.status = status.load();
        // The service token travels in the header and the user name in the body. Both are sent
        // whatever the status is, so with 401 only the status can tell the manager that the login
        // failed.
        r.headers = {{"authorization", "Bearer " + PyrixTest::makeJwt("user-1", 3600)}};
        r.body = withUserName.load() ? "{\"username\":\"Me\"}" : "{}";
        return r;
    }};
    std::string folder = PyrixTest::makeTemporaryFolder("autologin") + "/service";
    PyrixTest::TestPlugin plugin{server.baseAddress(), folder};

    void SetUp() override
    {
        // The fake server speaks plain HTTP. The permission is static and would carry over into
        // later tests, so TearDown withdraws it.
        SharvoApiClient::allowPlainHttpOnLoopbackForTesting(true);
        SharvoLoginRecord::getInstance().clear();
        plugin.account.set("me@x.y", PyrixTest::makeJwt("account", 3600));
    }
    void TearDown() override
    {
        SharvoLoginRecord::getInstance().clear();
        SharvoApiClient::allowPlainHttpOnLoopbackForTesting(false);
    }
    std::string cachePath() const { return folder + "/.te"; }
    int logins() const { return server.numRequests("/v1/login_v2"); }
};

// Gives 0 when the path cannot be examined, which the tests below read as "no such file".
unsigned modeOf(const std::string& path)
{
    struct stat info
    {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}

TEST_F(AutoLogin, CreationLogsInAndWritesAPrivateEncipheredCacheThatTheNextManagerUses)
{
    {
        auto manager = AutoLoginManager::getInstance(plugin);
        EXPECT_EQ(logins(), 1);
        EXPECT_EQ(AutoLoginManager::getLoginEmail(), "me@x.y");
        EXPECT_TRUE(plugin.account.isListening(manager.get()));
        // While a manager is held, asking again gives the same one. The inner scope drops it, so
        // that the next call has to make another.
        EXPECT_EQ(AutoLoginManager::getInstance(plugin), manager);
    }
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(cachePath()), 0600u);
    EXPECT_EQ(modeOf(cachePath() + ".key"), 0600u);
    const std::string cipher = contentOf(cachePath());
    EXPECT_EQ(cipher.size() % 16, 0u);
    EXPECT_EQ(cipher.find("me@x.y"), std::string::npos);

    // A new manager restores the login from the cache and sends nothing.
    SharvoLoginRecord::getInstance().clear();
    auto again = AutoLoginManager::getInstance(plugin);
    EXPECT_EQ(logins(), 1);
    // The record was emptied before, and no second request was sent, so these fields show what the
    // cache file carries.
    const auto fields = SharvoLoginRecord::getInstance().copy();
    EXPECT_EQ(fields.email, "me@x.y");
    EXPECT_EQ(fields.userName, "Me");
    EXPECT_EQ(fields.productVersion, "2.0.1");
}

TEST_F(AutoLogin, AForeignOrDamagedCacheIsIgnoredAndALoginMadeAgain)
{
    {
        auto manager = AutoLoginManager::getInstance(plugin);
    }
    ASSERT_EQ(logins(), 1);
    // Another secret: the cache deciphers into nothing usable.
    std::string error;
    // The new key is well formed, so only the deciphered content can reveal the mismatch.
    ASSERT_TRUE(PrivateFile::write(cachePath() + ".key", SecretKeyFile::makeRandomSecret(), true, error));
    SharvoLoginRecord::getInstance().clear();
    {
        auto manager = AutoLoginManager::getInstance(plugin);
    }
    EXPECT_EQ(logins(), 2);
    // 33 bytes: not a whole number of blocks.
    ASSERT_TRUE(PrivateFile::write(cachePath(), std::string(33, 'x'), true, error));
    // Without this the record would still hold the last login, and the damaged file would not be
    // put to the test.
    SharvoLoginRecord::getInstance().clear();
    {
        auto manager = AutoLoginManager::getInstance(plugin);
    }
    EXPECT_EQ(logins(), 3);
    EXPECT_EQ(AutoLoginManager::getLoginEmail(), "me@x.y");
}

TEST_F(AutoLogin, SignOutClearsTheLoginAndDeletesTheCacheWithoutARequest)
{
    auto manager = AutoLoginManager::getInstance(plugin);
    // The cache must exist before the sign-out, or its absence afterwards would prove nothing.
    ASSERT_TRUE(PyrixTest::waitFor([&] { return modeOf(cachePath()) != 0; }, 1000));
    plugin.account.set("", "");
    // The account is emptied before the notice goes out, so a listener that reads it finds nobody
    // signed in.
    plugin.account.notifyAll(SharvoAccountSource::signOutNotification);
    EXPECT_EQ(AutoLoginManager::getLoginEmail(), "");
    EXPECT_EQ(modeOf(cachePath()), 0u);
    EXPECT_EQ(logins(), 1);
    // Signing in with another account logs in again.
    plugin.account.set("new@x.y", PyrixTest::makeJwt("account", 3600));
    plugin.account.notifyAll(SharvoAccountSource::signInNotification);
    EXPECT_EQ(logins(), 2);
    EXPECT_EQ(AutoLoginManager::getLoginEmail(), "new@x.y");
    // A second notice for the account already logged in sends nothing.
    plugin.account.notifyAll(SharvoAccountSource::signInNotification);
    EXPECT_EQ(logins(), 2);
}

TEST_F(AutoLogin, FailedLoginsLeaveNoLoginAndNoCache)
{
    status = 401;
    auto manager = AutoLoginManager::getInstance(plugin);
    // One request only: a refused login is not repeated at once.
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(AutoLoginManager::getLoginEmail(), "");
    EXPECT_EQ(modeOf(cachePath()), 0u);
}

TEST_F(AutoLogin, AnExpiringAccountTokenIsRefreshedFirstAndAFailedRefreshSendsNothing)
{
    // With 240 seconds left the account token already counts as expiring, while the 3600 seconds
    // used elsewhere do not. The refresh is set to fail and supplies no token.
    plugin.account.set("me@x.y", PyrixTest::makeJwt("account", 240));
    plugin.account.setRefresh("offline", "");
    {
        auto manager = AutoLoginManager::getInstance(plugin);
        EXPECT_EQ(plugin.account.numRefreshes(), 1);
        EXPECT_EQ(logins(), 0);
    }
    plugin.account.setRefresh("", PyrixTest::makeJwt("account", 3600));
    auto manager = AutoLoginManager::getInstance(plugin);
    // The counter runs on from the first manager, so this is one further refresh, followed by the
    // first login.
    EXPECT_EQ(plugin.account.numRefreshes(), 2);
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(AutoLoginManager::getLoginEmail(), "me@x.y");
}

TEST_F(AutoLogin, WithoutAUserNameEveryCheckLogsInAgainAndTheUploadCheckRenewsExpiringTokens)
{
    withUserName = false;
    auto manager = AutoLoginManager::getInstance(plugin);
    EXPECT_EQ(logins(), 1);
    // A login without a user name does not count as complete, so each check sends another request:
    // 1, 2, then 3, the first to bring a name. After that the count stands still.
    manager->ensureLogin(true);
    EXPECT_EQ(logins(), 2);
    withUserName = true;
    manager->ensureLogin(true);
    EXPECT_EQ(logins(), 3);
    manager->ensureLogin(true);
    manager->ensureLogin(false);
    EXPECT_EQ(logins(), 3);
    // A service token that expires within 3 minutes is renewed by the upload check only.
    SharvoLoginRecord::getInstance().setFromToken(juce::String(PyrixTest::makeJwt("user-1", 120)), "me@x.y", "Me");
    // 120 seconds is under the limit of 180. The check with true accepts the token; the one with
    // false, the upload check, renews it and takes the count from 3 to 4.
    manager->ensureLogin(true);
    EXPECT_EQ(logins(), 3);
    manager->ensureLogin(false);
    EXPECT_EQ(logins(), 4);
}

TEST(AutoLoginWithoutService, NothingIsSentAndNothingWaits)
{
    SharvoLoginRecord::getInstance().clear();
    PyrixTest::TestPlugin plugin("", PyrixTest::makeTemporaryFolder("autologin-none") + "/service");
    // A token with 60 seconds left would call for a refresh if there were a service, so the zero
    // below shows that the missing address ends the check first.
    plugin.account.set("me@x.y", PyrixTest::makeJwt("account", 60));
    auto manager = AutoLoginManager::getInstance(plugin);
    manager->ensureLogin(false);
    EXPECT_EQ(plugin.account.numRefreshes(), 0);
    EXPECT_EQ(AutoLoginManager::getLoginEmail(), "");
}
