#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "online/reports/PluginProcReport.h"
#include "online/reports/ReportEntry.h"
#include "online/service/SharvoPluginInterface.h"

namespace PyrixTest
{
// Base64 with the URL-safe alphabet and no padding, as tokens carry it.
std::string base64Url(const std::string& bytes);
// A JSON Web Token whose payload is the given JSON text.
std::string makeJwtWithPayload(const std::string& payloadJson);
// A token with a text "sub" and an integer "exp" seconds from now.
std::string makeJwt(const std::string& subject, int64_t secondsFromNow);

// An account source whose answers the test sets.
class FakeAccountSource : public Pyrix::online::SharvoAccountSource
{
public:
    juce::String getAccountEmail() override;
    juce::String getAccountToken() override;
    juce::String refreshAccountToken() override;
    void addAccountListener(Pyrix::online::SharvoAccountListener* listener) override;
    void removeAccountListener(Pyrix::online::SharvoAccountListener* listener) override;

    void set(const std::string& email, const std::string& token);
    // What a refresh answers and the token it leaves behind.
    void setRefresh(const std::string& error, const std::string& tokenAfter);
    int numRefreshes() const { return refreshes.load(); }
    bool isListening(Pyrix::online::SharvoAccountListener* listener);
    void notifyAll(int code);

private:
    std::mutex mutex;
    std::string email, token, refreshError, refreshedToken;
    std::set<Pyrix::online::SharvoAccountListener*> listeners;
    std::atomic<int> refreshes{0};
};

// A configuration in folder: ".te", ".dbte" and "img_cache" there, the
// given base address, the product's texts.
Pyrix::online::SharvoApiClient makeConfiguration(const std::string& baseAddress, const std::string& folder);

class TestPlugin : public Pyrix::online::SharvoPluginInterface
{
public:
    TestPlugin(const std::string& baseAddress, const std::string& folder)
        : configuration(makeConfiguration(baseAddress, folder))
    {}
    Pyrix::online::SharvoApiClient createApiClient() override { return configuration; }
    Pyrix::online::SharvoAccountSource& getAccountSource() override { return account; }

    Pyrix::online::SharvoApiClient configuration;
    FakeAccountSource account;
};

Pyrix::online::PluginProcReport makeReport(const std::string& email, uint32_t rate, uint32_t samples, uint32_t id,
                                           int64_t tstamp);
// Every row of the report database at path, read with its key.
std::vector<Pyrix::online::ReportEntry> readAllRows(const std::string& databasePath);
// Polls until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int timeoutMs);
}
