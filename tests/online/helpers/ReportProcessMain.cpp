// One process of the two-process test: logs in at the fake service, posts
// reports that each close the row before them (the sample rate alternates),
// lets its upload worker send batches on a clock that runs 10000 times fast,
// and stops its handler, which closes the last row.
//
// Arguments: <folder> <base address> <process index> <number of reports> <e-mail>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "online/reports/ReportHandler.h"
#include "online/service/AutoLoginManager.h"
#include "support/OnlineTestSupport.h"

int main(int argc, char** argv)
{
    using namespace Pyrix::online;
    if (argc != 6)
    {
        std::cerr << "usage: online_report_process <folder> <base address> <index> <reports> <e-mail>" << std::endl;
        return 2;
    }
    const std::string folder = argv[1];
    const std::string base = argv[2];
    const int64_t index = std::atoll(argv[3]);
    const int reports = std::atoi(argv[4]);
    const std::string email = argv[5];

    SharvoApiClient::allowPlainHttpOnLoopbackForTesting(true);
    PyrixTest::TestPlugin plugin(base, folder);
    plugin.account.set(email, PyrixTest::makeJwt("account", 3600));
    auto manager = AutoLoginManager::getInstance(plugin);
    if (AutoLoginManager::getLoginEmail() != email)
    {
        std::cerr << "login failed" << std::endl;
        return 3;
    }

    const auto start = std::chrono::steady_clock::now();
    auto fastClock = [start] {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) * 10000;
    };
    {
        auto handler = ReportHandler::create(manager, fastClock);
        if (!handler->hasStorage())
        {
            std::cerr << "no storage" << std::endl;
            return 4;
        }
        const uint32_t id = handler->nextPluginInstanceId();
        for (int i = 0; i < reports; ++i)
        {
            const int64_t tstamp = index * 1000000000LL + i;
            while (!handler->postReport(PyrixTest::makeReport(email, i % 2 == 0 ? 44100 : 48000, 512, id, tstamp)))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (i % 20 == 19)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (handler->getNumDroppedReports() != 0)
        {
            std::cerr << "reports dropped" << std::endl;
            return 5;
        }
    }
    return 0;
}
