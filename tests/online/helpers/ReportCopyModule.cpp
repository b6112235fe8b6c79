// A shared module with its own copy of the report code and of SQLCipher
// (linked in and hidden, as in each binary of the product): the two-copies
// test loads it from two files into one process, as a host loads the VST3
// and the LV2 at once.
#include <chrono>
#include <cstdint>
#include <thread>

#include "online/reports/ReportHandler.h"
#include "online/service/AutoLoginManager.h"
#include "support/OnlineTestSupport.h"

// Posts reports of one instance into the handler of a configuration in
// folder, each one closing the row before it (the sample rate alternates):
// two writes per report. The handler then stops, which closes the last row.
// Returns the number of reports that were dropped, or -1 without storage.
extern "C" __attribute__((visibility("default"))) int pyrixReportCopyPost(const char* folder, int64_t firstTstamp,
                                                                          int reports)
{
    using namespace Pyrix::online;
    PyrixTest::TestPlugin plugin({}, folder);
    plugin.account.set("me@x.y", PyrixTest::makeJwt("account", 3600));
    auto manager = AutoLoginManager::getInstance(plugin);
    auto handler = ReportHandler::create(manager, [] { return int64_t{0}; });
    if (!handler->hasStorage())
        return -1;
    const uint32_t id = handler->nextPluginInstanceId();
    for (int i = 0; i < reports; ++i)
        while (
            !handler->postReport(PyrixTest::makeReport("me@x.y", i % 2 == 0 ? 44100 : 48000, 512, id, firstTstamp + i)))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto dropped = static_cast<int>(handler->getNumDroppedReports());
    handler.reset();
    return dropped;
}
