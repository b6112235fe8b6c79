/*
 * Supplies the online tests with tokens, a scripted account, a client configuration and a view
 * into the report database. FakeAccountSource keeps its answers under one mutex, so a test can
 * change them while other threads ask. set() tells no listener; a test that wants the change
 * noticed calls notifyAll() afterwards.
 */
#include "support/OnlineTestSupport.h"

#include <chrono>
#include <thread>

#include "online/reports/ReportDatabase.h"
#include "online/reports/ReportTable.h"
#include "online/reports/SqliteConnection.h"
#include "online/service/PrivateFile.h"

namespace PyrixTest
{
std::string base64Url(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    unsigned bits = 0;
    int count = 0;
    for (unsigned char c : bytes)
    {
        bits = (bits << 8) | c;
        count += 8;
        // Takes six bits at a time from the top of what is pending; the rest waits for the next
        // byte. For "f" (102) the first six bits give 25, "Z", and the two left over are filled
        // with zeros to 32, "g", so the text is "Zg". Older bits that shift out of the top have
        // already been written.
        while (count >= 6)
        {
            count -= 6;
            text += alphabet[(bits >> count) & 63];
        }
    }
    if (count > 0)
        text += alphabet[(bits << (6 - count)) & 63];
    return text;
}

std::string makeJwtWithPayload(const std::string& payloadJson)
{
    // The third part is the same for each token and not computed from the other two, so these
    // tokens suit only code that does not verify signatures.
    return base64Url("{\"alg\":\"HS256\",\"typ\":\"JWT\"}") + "." + base64Url(payloadJson) + ".c2lnbmF0dXJl";
}

std::string makeJwt(const std::string& subject, int64_t secondsFromNow)
{
    // Whole seconds, as "exp" counts them; a negative secondsFromNow makes a token that has
    // already expired.
    const int64_t exp = juce::Time::currentTimeMillis() / 1000 + secondsFromNow;
    return makeJwtWithPayload("{\"sub\":\"" + subject + "\",\"exp\":" + std::to_string(exp) + "}");
}

juce::String FakeAccountSource::getAccountEmail()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return juce::String(email);
}

juce::String FakeAccountSource::getAccountToken()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return juce::String(token);
}

juce::String FakeAccountSource::refreshAccountToken()
{
    // Failed refreshes count too. An error leaves the old token in place; without one the token
    // becomes refreshedToken, which is empty until setRefresh() is called.
    refreshes.fetch_add(1);
    const std::lock_guard<std::mutex> lock(mutex);
    if (refreshError.empty())
        token = refreshedToken;
    return juce::String(refreshError);
}

void FakeAccountSource::addAccountListener(Pyrix::online::SharvoAccountListener* listener)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // A set, so a listener added twice is called once and one removal is enough.
    listeners.insert(listener);
}

void FakeAccountSource::removeAccountListener(Pyrix::online::SharvoAccountListener* listener)
{
    const std::lock_guard<std::mutex> lock(mutex);
    listeners.erase(listener);
}

void FakeAccountSource::set(const std::string& e, const std::string& t)
{
    const std::lock_guard<std::mutex> lock(mutex);
    email = e;
    token = t;
}

void FakeAccountSource::setRefresh(const std::string& error, const std::string& tokenAfter)
{
    const std::lock_guard<std::mutex> lock(mutex);
    refreshError = error;
    refreshedToken = tokenAfter;
}

bool FakeAccountSource::isListening(Pyrix::online::SharvoAccountListener* listener)
{
    const std::lock_guard<std::mutex> lock(mutex);
    return listeners.count(listener) != 0;
}

void FakeAccountSource::notifyAll(int code)
{
    std::set<Pyrix::online::SharvoAccountListener*> copy;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Calls go out from a copy after the lock is released, because a listener may ask for the
        // token or remove itself, which would deadlock on this mutex. A listener removed during
        // the round can still be called, so it must live until the round ends.
        copy = listeners;
    }
    for (auto* listener : copy)
        listener->accountNotification(code);
}

Pyrix::online::SharvoApiClient makeConfiguration(const std::string& baseAddress, const std::string& folder)
{
    // HandlerFixture::databasePath() repeats the name ".dbte", so the two must change together.
    const juce::File dir{juce::String(folder)};
    return Pyrix::online::SharvoApiClient(
        "sonavel_corvane", juce::String(baseAddress), "VDK Sonavel - Corvane", "2.0.1", "2.0.1",
        dir.getChildFile(".te"), dir.getChildFile(".dbte"), dir.getChildFile("img_cache"),
        Pyrix::online::SharvoApiClient::makeSystemInformation("Standalone", "Unknown"));
}

Pyrix::online::PluginProcReport makeReport(const std::string& email, uint32_t rate, uint32_t samples, uint32_t id,
                                           int64_t tstamp)
{
    Pyrix::online::PluginProcReport report;
    report.mUserEmail = email;
    report.mSamplerate = rate;
    report.mNumSamples = samples;
    report.mPluginInstanceId = id;
    report.mTstamp = tstamp;
    return report;
}

std::vector<Pyrix::online::ReportEntry> readAllRows(const std::string& databasePath)
{
    using namespace Pyrix::online;
    std::string error;
    // Without a key the result is empty, just as for a table without rows.
    const auto key = SecretKeyFile::readOrCreate(ReportDatabase::keyFilePath(databasePath), false, error);
    if (!key)
        return {};
    SqliteConnection connection;
    connection.open(databasePath, *key, 5000);
    auto statement =
        connection.prepare("SELECT " + ReportTable::allColumnsList() + " FROM \"report\" ORDER BY \"mPrimaryId\"");
    std::vector<ReportEntry> rows;
    while (statement.step())
        rows.push_back(ReportTable::readRow(statement));
    return rows;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, as the condition may have come true during the final sleep; with a timeout of
    // 0 it is the only one.
    return condition();
}
}
