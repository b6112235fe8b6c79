/*
 * Sets up the account, login manager and report handler a test needs under one temporary folder.
 * The constructor only prepares the login; the test then calls start(), moves the clock with
 * setSeconds(), and may call stop() and start() again on the same folder. The handler's clock
 * reads now through this, so a handler must not outlive its fixture.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "online/reports/ReportHandler.h"
#include "online/service/AutoLoginManager.h"
#include "online/service/SharvoLoginRecord.h"
#include "support/OnlineTestSupport.h"
#include "support/TestEnvironment.h"

namespace PyrixTest
{
// A report handler on a database of its own, with a clock the test moves.
struct HandlerFixture
{
    explicit HandlerFixture(const std::string& name, const std::string& baseAddress = {})
        : folder(makeTemporaryFolder(name) + "/service"), plugin(baseAddress, folder)
    {
        Pyrix::online::SharvoApiClient::allowPlainHttpOnLoopbackForTesting(true);
        Pyrix::online::SharvoLoginRecord::getInstance().clear();
        plugin.account.set("me@x.y", makeJwt("account", 3600));
    }
    ~HandlerFixture()
    {
        // The fixture lets go of the handler before the manager it was created with, and of both
        // before it resets the process-wide login record and HTTP permission for the next test.
        handler.reset();
        manager.reset();
        Pyrix::online::SharvoLoginRecord::getInstance().clear();
        Pyrix::online::SharvoApiClient::allowPlainHttpOnLoopbackForTesting(false);
    }

    void start()
    {
        manager = Pyrix::online::AutoLoginManager::getInstance(plugin);
        handler = Pyrix::online::ReportHandler::create(manager, [this] { return now.load(); });
    }
    void stop() { handler.reset(); }
    void setSeconds(int64_t seconds) { now.store(seconds * 1000000000LL); }
    std::string databasePath() const { return folder + "/.dbte"; }

    std::string folder;
    TestPlugin plugin;
    std::atomic<int64_t> now{0};
    std::shared_ptr<Pyrix::online::AutoLoginManager> manager;
    std::shared_ptr<Pyrix::online::ReportHandler> handler;
};
}
