// The built bundles in the hosts people use on Linux, run as a user runs
// them: Debian's sord_validate on the LV2 description, lv2apply, lv2file and
// ecasound and GStreamer rendering a DI with parameters set, jalv on a JACK
// dummy server
// taking a parameter from its console, and Ardour headless with both
// formats on mono and stereo tracks through a save and a reopen. A test is skipped only where
// its program is not installed (scripts/install-deps.sh installs them all).
#include "app/HostParameters.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "framework/juce_ext/HostParameterBuilder.h"
#include "support/PluckedStrings.h"
#include "support/PluginFiles.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using PluginTest::findProgram;
using PluginTest::readText;
using PluginTest::runProgram;
using PluginTest::Subprocess;

#define REQUIRE_PROGRAM(name)                                                                                          \
    if (findProgram(name).empty())                                                                                     \
    GTEST_SKIP() << name << " is not installed"

namespace
{
constexpr int rate = 48000;

// Hosts find the bundle as an installed one, and Debian's own bundles.
void pointHostsAtTheBundle()
{
    const std::string path = PluginTest::lv2Folder() + ":/usr/lib/lv2:/usr/lib/x86_64-linux-gnu/lv2";
    ::setenv("LV2_PATH", path.c_str(), 1);
}

struct Sound
{
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::vector<float>> data; // by channel
};

bool writeMono(const std::string& path, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    return sf_close(file) == 0 && written == static_cast<sf_count_t>(samples.size());
}

Sound readSound(const std::string& path)
{
    Sound sound;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return sound;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    sound.data.assign(static_cast<std::size_t>(info.channels),
                      std::vector<float>(static_cast<std::size_t>(info.frames)));
    for (sf_count_t i = 0; i < info.frames; ++i)
        for (int c = 0; c < info.channels; ++c)
            sound.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                interleaved[static_cast<std::size_t>(i * info.channels + c)];
    return sound;
}

double rms(const std::vector<float>& v, std::size_t from = 0)
{
    double sum = 0.0;
    for (std::size_t i = from; i < v.size(); ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return v.size() > from ? std::sqrt(sum / static_cast<double>(v.size() - from)) : 0.0;
}

bool finite(const Sound& s)
{
    for (const auto& channel : s.data)
        for (float v : channel)
            if (!std::isfinite(v))
                return false;
    return !s.data.empty();
}

double maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return INFINITY;
    double m = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        m = std::max(m, static_cast<double>(std::abs(a[i] - b[i])));
    return m;
}

std::string symbolOf(const char* id)
{
    return Pyrix::juce_ext::HostParameterBuilder::turtleName(id).toStdString();
}

class RealHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pointHostsAtTheBundle();
        folder = PluginTest::temporaryFolder("real-host");
        di = folder + "/di.wav";
        ASSERT_TRUE(writeMono(di, PluginTest::pluckedStrings(rate, 1.0)));
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    std::string folder;
    std::string di;
};
}

TEST_F(RealHost, SordValidateFindsNoErrorInTheDescriptionAgainstDebiansSchemas)
{
    REQUIRE_PROGRAM("sord_validate");
    // The schemas: the bundles of the LV2 specifications (lv2-dev), that is
    // every installed bundle without a plug-in library (other plug-ins'
    // descriptions are not under test).
    std::vector<std::string> arguments = {"sord_validate"};
    for (const char* root : {"/usr/lib/lv2", "/usr/lib/x86_64-linux-gnu/lv2"})
    {
        std::error_code ec;
        for (const auto& bundle : fs::directory_iterator(root, ec))
        {
            std::vector<std::string> turtle;
            bool library = false;
            std::error_code inner;
            for (const auto& file : fs::directory_iterator(bundle.path(), inner))
            {
                library = library || file.path().extension() == ".so";
                if (file.path().extension() == ".ttl")
                    turtle.push_back(file.path().string());
            }
            if (!library)
                arguments.insert(arguments.end(), turtle.begin(), turtle.end());
        }
    }
    ASSERT_GT(arguments.size(), 10u) << "no LV2 schemas (lv2-dev) found";
    std::string description;
    for (const char* file : {"manifest.ttl", "dsp.ttl", "presets.ttl"})
    {
        arguments.push_back(PluginTest::lv2Bundle() + "/" + file);
        description += readText(arguments.back());
    }
    const std::string log = path("sord_validate.log");
    runProgram(arguments, log, 120);
    const std::string output = readText(log);
    EXPECT_NE(output.find("Found 0 errors"), std::string::npos) << output.substr(0, 4000);
    EXPECT_EQ(output.find("error:"), std::string::npos) << output.substr(0, 4000);

    // Nothing empty (an empty IRI is the file itself), a licence, the class
    // of an amplifier simulator, no required feature beyond what hosts have.
    EXPECT_EQ(description.find("<>"), std::string::npos);
    EXPECT_EQ(description.find("\"\""), std::string::npos);
    EXPECT_NE(description.find("doap:license <http"), std::string::npos);
    EXPECT_NE(description.find("lv2:SimulatorPlugin"), std::string::npos);
    // The UI (an X11 UI block of its own) needs its parent window and
    // instance access, which every host that shows an X11 UI has; the
    // plug-in itself requires nothing.
    const auto ui = description.find("\ta ui:X11UI ;");
    ASSERT_NE(ui, std::string::npos);
    const auto uiStart = description.rfind("\n<", ui);
    const auto uiEnd = description.find(" .\n", ui);
    ASSERT_TRUE(uiStart != std::string::npos && uiEnd != std::string::npos);
    const std::string uiBlock = description.substr(uiStart, uiEnd - uiStart);
    EXPECT_NE(uiBlock.find("lv2:requiredFeature ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;"),
              std::string::npos)
        << uiBlock;
    const std::string pluginPart = description.substr(0, uiStart) + description.substr(uiEnd);
    EXPECT_EQ(pluginPart.find("lv2:requiredFeature"), std::string::npos);
}

TEST_F(RealHost, Lv2applyRendersTheDefaultSoundAndAControlSetOnItsCommandLine)
{
    REQUIRE_PROGRAM("lv2apply");
    const std::string uri = PluginTest::lv2Uri();
    ASSERT_EQ(runProgram({"lv2apply", "-i", di, "-o", path("default.wav"), uri}, path("lv2apply1.log"), 240), 0)
        << readText(path("lv2apply1.log"));
    ASSERT_EQ(runProgram({"lv2apply", "-i", di, "-o", path("quiet.wav"), "-c", "Output_Level", "0.2", uri},
                         path("lv2apply2.log"), 240),
              0)
        << readText(path("lv2apply2.log"));
    const Sound normal = readSound(path("default.wav"));
    const Sound quiet = readSound(path("quiet.wav"));
    ASSERT_EQ(normal.channels, 2);
    ASSERT_EQ(quiet.channels, 2);
    ASSERT_TRUE(finite(normal) && finite(quiet));
    ASSERT_EQ(normal.data[0].size(), static_cast<std::size_t>(rate));
    EXPECT_GT(rms(normal.data[0]), 1e-3);
    EXPECT_LT(rms(quiet.data[0], rate / 2), 0.7 * rms(normal.data[0], rate / 2));
    EXPECT_GT(rms(quiet.data[0]), 1e-5);
}

// A relative documents folder, in the variable or in user-dirs.dirs, is no
// folder of the user's: the banks land in ~/Documents, and nothing appears in
// the folder the host runs in (a DAW's working folder can be anywhere).
TEST_F(RealHost, Lv2applyRunFromAFolderIgnoresARelativeDocumentsFolder)
{
    REQUIRE_PROGRAM("lv2apply");
    struct Case
    {
        const char* name;
        const char* variable;      // XDG_DOCUMENTS_DIR, or nullptr: unset
        const char* userDirsEntry; // the line in user-dirs.dirs, or nullptr: no file
    };
    const Case cases[] = {
        {"variable", "rel/docs", nullptr},
        {"user-dirs", nullptr, "XDG_DOCUMENTS_DIR=\"rel/docs\"\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path home = fs::path(path(c.name)) / "home";
        const fs::path working = fs::path(path(c.name)) / "working";
        fs::create_directories(home / ".config");
        fs::create_directories(working);
        if (c.userDirsEntry != nullptr)
        {
            std::ofstream(home / ".config/user-dirs.dirs") << c.userDirsEntry;
        }
        const std::string documents = c.variable != nullptr ? std::string(" XDG_DOCUMENTS_DIR=") + c.variable : "";
        const std::string command = "cd '" + working.string() + "' && exec env -u XDG_DOCUMENTS_DIR HOME='" +
                                    home.string() + "' XDG_CONFIG_HOME='" + (home / ".config").string() +
                                    "' XDG_DATA_HOME='" + (home / ".local/share").string() + "'" + documents +
                                    " lv2apply -i '" + di + "' -o '" + path(std::string(c.name) + ".wav") + "' " +
                                    PluginTest::lv2Uri();
        const std::string log = path(std::string(c.name) + ".log");
        ASSERT_EQ(runProgram({"/bin/sh", "-c", command}, log, 240), 0) << readText(log);
        EXPECT_TRUE(fs::is_regular_file(home / "Documents/VDK/Sonavel/Corvane/Banks/Corvane.bank")) << readText(log);
        EXPECT_TRUE(fs::is_empty(working)) << fs::begin(fs::directory_iterator(working))->path();
    }
}

TEST_F(RealHost, Lv2fileRendersWithAControlAndWithAFactoryPreset)
{
    REQUIRE_PROGRAM("lv2file");
    const std::string uri = PluginTest::lv2Uri();
    const std::vector<std::string> base = {"lv2file", "-i", di, "-c", "1:in_l", "-c", "1:in_r"};
    auto run = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> arguments = base;
        arguments.push_back("-o");
        arguments.push_back(path(out));
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(uri);
        const int status = runProgram(arguments, path(out + ".log"), 120);
        EXPECT_EQ(status, 0) << readText(path(out + ".log"));
        return readSound(path(out));
    };
    const Sound normal = run("default.wav", {});
    const Sound quiet = run("quiet.wav", {"-p", "Output_Level:0.2"});
    const Sound preset = run("preset.wav", {"-P", "Vardeck: 6 Vardeck - High Gain 6"});
    for (const Sound* s : {&normal, &quiet, &preset})
    {
        ASSERT_EQ(s->channels, 2);
        ASSERT_TRUE(finite(*s));
        EXPECT_GT(rms(s->data[0]), 1e-5);
    }
    EXPECT_LT(rms(quiet.data[0], rate / 2), 0.7 * rms(normal.data[0], rate / 2));
    EXPECT_GT(maxDifference(preset.data[0], normal.data[0]), 1e-2);
    // Its preset list is the factory programs.
    runProgram({"lv2file", "-L", uri}, path("presets.log"), 60);
    const std::string presets = readText(path("presets.log"));
    for (const char* name : {"Corvane: 01 XQ Amp 1", "Vardeck: 6 Vardeck - High Gain 6", "Derrowin: 07 Night Walk"})
        EXPECT_NE(presets.find(name), std::string::npos) << name << " not in\n" << presets;
}

TEST_F(RealHost, EcasoundListsThePlugInAndRendersItWithParameters)
{
    REQUIRE_PROGRAM("ecasound");
    const std::string uri = PluginTest::lv2Uri();
    {
        Subprocess console({"ecasound", "-c"}, path("ecasound-list.log"));
        ASSERT_TRUE(console.started());
        console.send("lv2-register\nquit\n");
        EXPECT_NE(console.finish(60), -2);
    }
    const std::string list = readText(path("ecasound-list.log"));
    EXPECT_NE(list.find("-elv2:" + uri), std::string::npos) << list.substr(0, 2000);

    // Its operator takes the control ports by position, in port order: the
    // latency (an output, ignored), the freewheeling flag, then the 92
    // parameters. What is not given is 0 (ecasound does not read the
    // declared defaults), so a user gives them all.
    const std::unique_ptr<VDKSonavelXQAudioApplication> product(
        static_cast<VDKSonavelXQAudioApplication*>(createPluginFilter()));
    ASSERT_NE(product, nullptr);
    const FactoryProgramList& factory = product->getFactoryPrograms();
    const Pyrix::Program& defaults = factory.get(factory.getDefaultIndex()).program;
    auto operatorFor = [&](float outputLevel) {
        std::string op = "-elv2:" + uri + ",0,0";
        for (int i = 0; i < HostParameters::count; ++i)
        {
            const float v = i == HostParameters::outputLevel ? outputLevel : defaults.getParameterValue(i);
            char text[32];
            std::snprintf(text, sizeof text, ",%.9g", static_cast<double>(v));
            op += text;
        }
        return op;
    };
    auto run = [&](const std::string& out, const std::string& op) {
        const int status = runProgram(
            {"ecasound", "-q", "-z:nodb", "-f:f32_le,1,48000", "-i", di, "-f:f32_le,2,48000", "-o", path(out), op},
            path(out + ".log"), 120);
        EXPECT_EQ(status, 0) << readText(path(out + ".log"));
        return readSound(path(out));
    };
    const Sound normal = run("default.wav", operatorFor(defaults.getParameterValue(HostParameters::outputLevel)));
    const Sound quiet = run("quiet.wav", operatorFor(0.2f));
    for (const Sound* s : {&normal, &quiet})
    {
        ASSERT_GE(s->channels, 1);
        ASSERT_TRUE(finite(*s));
        EXPECT_GE(s->data[0].size(), static_cast<std::size_t>(rate) - 1024);
        EXPECT_GT(rms(s->data[0]), 1e-5);
    }
    EXPECT_LT(rms(quiet.data[0], rate / 2), 0.7 * rms(normal.data[0], rate / 2));
}

TEST_F(RealHost, GStreamerMakesAnElementOfItThatRendersAndTakesAParameter)
{
    REQUIRE_PROGRAM("gst-launch-1.0");
    // The element's name comes from the URI; its properties from the port
    // symbols (Output_Level -> Output-Level). The audio ports are one stereo
    // group, so the element is a stereo filter.
    const std::string element = "vardeck-com-plugins-vdk-sonavel-corvane";
    auto run = [&](const std::string& out, const std::string& property) {
        std::vector<std::string> arguments = {"gst-launch-1.0",
                                              "-q",
                                              "filesrc",
                                              "location=" + di,
                                              "!",
                                              "wavparse",
                                              "!",
                                              "audioconvert",
                                              "!",
                                              "audio/x-raw,format=F32LE,channels=2",
                                              "!",
                                              element};
        if (!property.empty())
            arguments.push_back(property);
        for (const char* rest : {"!", "audioconvert", "!", "audio/x-raw,format=F32LE", "!", "wavenc", "!", "filesink"})
            arguments.push_back(rest);
        arguments.push_back("location=" + path(out));
        const int status = runProgram(arguments, path(out + ".log"), 120);
        EXPECT_EQ(status, 0) << readText(path(out + ".log"));
        return readSound(path(out));
    };
    const Sound normal = run("default.wav", "");
    const Sound quiet = run("quiet.wav", "Output-Level=0.2");
    for (const Sound* s : {&normal, &quiet})
    {
        ASSERT_EQ(s->channels, 2);
        ASSERT_TRUE(finite(*s));
        EXPECT_EQ(s->data[0].size(), static_cast<std::size_t>(rate));
        EXPECT_GT(rms(s->data[0]), 1e-5);
    }
    EXPECT_LT(rms(quiet.data[0], rate / 2), 0.7 * rms(normal.data[0], rate / 2));
}

namespace
{
// A JACK client of the test: plays the DI in a loop into its output and
// records what comes back on its input.
class Probe
{
public:
    explicit Probe(const std::string& server)
    {
        jack_status_t status{};
        client = jack_client_open("pyrix_probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                  &status, server.c_str());
        if (client == nullptr)
            return;
        out = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        in = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        signal = PluginTest::pluckedStrings(jack_get_sample_rate(client), 2.0);
        recorded.assign(static_cast<std::size_t>(jack_get_sample_rate(client)) * 60, 0.0f);
        jack_set_process_callback(client, &Probe::process, this);
        jack_activate(client);
    }
    ~Probe()
    {
        if (client != nullptr)
        {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }
    bool valid() const { return client != nullptr; }
    // A client's ports appear at registration, before it is active, and
    // JACK refuses to connect the ports of an inactive client: the
    // connection is tried again until it holds or the time is up.
    bool connect(const std::string& from, const std::string& to, int seconds = 20)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;)
        {
            const int result = jack_connect(client, from.c_str(), to.c_str());
            if (result == 0 || result == EEXIST)
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::string outputName() const { return jack_port_name(out); }
    std::string inputName() const { return jack_port_name(in); }
    bool hasPort(const std::string& name) const { return jack_port_by_name(client, name.c_str()) != nullptr; }
    // The level of the last second recorded.
    double lastSecondLevel() const
    {
        const std::size_t end = written.load();
        const auto second = static_cast<std::size_t>(jack_get_sample_rate(client));
        if (end < second)
            return 0.0;
        std::vector<float> window(recorded.begin() + static_cast<std::ptrdiff_t>(end - second),
                                  recorded.begin() + static_cast<std::ptrdiff_t>(end));
        return rms(window);
    }

private:
    static int process(jack_nframes_t n, void* self)
    {
        auto& p = *static_cast<Probe*>(self);
        auto* o = static_cast<float*>(jack_port_get_buffer(p.out, n));
        const auto* i = static_cast<const float*>(jack_port_get_buffer(p.in, n));
        for (jack_nframes_t k = 0; k < n; ++k)
        {
            o[k] = p.signal[p.played];
            p.played = (p.played + 1) % p.signal.size();
        }
        std::size_t w = p.written.load(std::memory_order_relaxed);
        const std::size_t count = std::min<std::size_t>(n, p.recorded.size() - w);
        std::copy(i, i + count, p.recorded.begin() + static_cast<std::ptrdiff_t>(w));
        p.written.store(w + count, std::memory_order_release);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    std::vector<float> signal;
    std::size_t played = 0;
    std::vector<float> recorded;
    std::atomic<std::size_t> written{0};
};

template <typename Condition>
bool waitUntil(Condition condition, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}
}

TEST_F(RealHost, JalvOnAJackDummyServerTakesAParameterFromItsConsole)
{
    REQUIRE_PROGRAM("jackd");
    REQUIRE_PROGRAM("jalv");
    const std::string server = "pyrix" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    // No real-time scheduling (a container may refuse it), the dummy driver.
    Subprocess jackd({"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"},
                     path("jackd.log"));
    ASSERT_TRUE(jackd.started());
    std::unique_ptr<Probe> probe;
    ASSERT_TRUE(waitUntil(
        [&] {
            probe = std::make_unique<Probe>(server);
            return probe->valid();
        },
        20))
        << readText(path("jackd.log"));

    Subprocess jalv({"jalv", "-n", "corvane", PluginTest::lv2Uri()}, path("jalv.log"));
    ASSERT_TRUE(jalv.started());
    ASSERT_TRUE(waitUntil([&] { return probe->hasPort("corvane:in_l") && probe->hasPort("corvane:out_l"); }, 60))
        << readText(path("jalv.log"));
    ASSERT_TRUE(probe->connect(probe->outputName(), "corvane:in_l")) << probe->outputName();
    ASSERT_TRUE(probe->connect(probe->outputName(), "corvane:in_r"));
    ASSERT_TRUE(probe->connect("corvane:out_l", probe->inputName()));

    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double before = probe->lastSecondLevel();
    EXPECT_GT(before, 1e-3) << readText(path("jalv.log"));
    ASSERT_TRUE(jalv.send("set Output_Level 0.2\n"));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double after = probe->lastSecondLevel();
    EXPECT_LT(after, 0.7 * before) << readText(path("jalv.log"));
    EXPECT_GT(after, 1e-5);

    probe.reset();
    jalv.send("quit\n");
    jalv.finish(10);
    jalv.stop();
    jackd.stop();
    // Its console confirmed the value (its output reaches the file when it ends).
    EXPECT_NE(readText(path("jalv.log")).find("Output_Level = 0.2"), std::string::npos) << readText(path("jalv.log"));
}

TEST_F(RealHost, ArdourHeadlessPlaysBothFormatsOnMonoAndStereoTracksAndKeepsThemThroughSaveAndReopen)
{
    REQUIRE_PROGRAM("ardour7-lua");
    const std::string scanner = "/usr/lib/ardour7/ardour-vst3-scanner";
    ASSERT_EQ(::access(scanner.c_str(), X_OK), 0) << "Ardour's VST3 scanner is missing";
    // The bundles where Ardour looks in the (temporary) home; its VST3 index
    // is made by its own scanner, as Ardour's plug-in scan does. Ardour
    // takes an index only when it is newer than the module, to the second
    // it keeps: the module's copy is dated back so that a fresh build's
    // module never counts as newer than the index made right after it.
    const fs::path home = std::getenv("HOME");
    fs::create_directories(home / ".vst3");
    fs::create_directories(home / ".lv2");
    const fs::path vst3 = home / ".vst3" / fs::path(PluginTest::vst3Bundle()).filename();
    const fs::path lv2 = home / ".lv2" / fs::path(PluginTest::lv2Bundle()).filename();
    fs::copy(PluginTest::vst3Bundle(), vst3, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(vst3))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::seconds(10));
    fs::create_directory_symlink(PluginTest::lv2Bundle(), lv2);
    ::setenv("LD_LIBRARY_PATH", "/usr/lib/ardour7", 1);
    const int scanned = runProgram({scanner, "-f", vst3.string()}, path("scanner.log"), 120);
    ::unsetenv("LD_LIBRARY_PATH");
    ASSERT_EQ(scanned, 0) << readText(path("scanner.log"));

    const int status =
        runProgram({"ardour7-lua", PYRIX_ARDOUR_SESSION_SCRIPT, path("session"), "corvane"}, path("ardour.log"), 300);
    const std::string log = readText(path("ardour.log"));
    ASSERT_NE(log.find("DONE"), std::string::npos) << "status " << status << "\n"
                                                   << log.substr(log.size() > 6000 ? log.size() - 6000 : 0);

    // "LEVEL <pass> <track> <channel> <peak dBFS>"
    std::map<std::string, std::map<std::string, std::vector<double>>> levels;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        std::string tag, pass, track;
        int channel = 0;
        double level = 0.0;
        if (fields >> tag >> pass >> track >> channel >> level && tag == "LEVEL")
            levels[pass][track].push_back(level);
    }
    ASSERT_EQ(levels.size(), 2u) << log;
    const std::vector<std::string> plain = {"mono-vst3", "monoout-vst3", "stereo-vst3",
                                            "mono-lv2",  "monoout-lv2",  "stereo-lv2"};
    const std::vector<std::string> quiet = {"quiet-vst3", "quiet-lv2"};
    for (const std::string pass : {"created", "reopened"})
    {
        SCOPED_TRACE(pass);
        auto& tracks = levels[pass];
        ASSERT_EQ(tracks.size(), 8u);
        const double reference = tracks["mono-vst3"].at(0);
        for (auto& [track, channels] : tracks)
        {
            // A track made with one output ends up with the plug-in's two
            // outputs in Ardour 7.
            ASSERT_FALSE(channels.empty()) << track;
            for (const double level : channels)
                EXPECT_GT(level, -60.0) << track << " is silent";
        }
        // Each layout in each format plays the same chain (the sine on both
        // inputs of a stereo track, the mono road of the default program).
        for (const std::string& track : plain)
            for (const double level : tracks[track])
                EXPECT_NEAR(level, reference, 0.5) << track;
        // The lowered output level holds, also after the session came back.
        for (const std::string& track : quiet)
        {
            const double drop = tracks[track].at(0) - reference;
            EXPECT_LT(drop, -3.0) << track;
            const double createdDrop = levels["created"][track].at(0) - levels["created"]["mono-vst3"].at(0);
            EXPECT_NEAR(drop, createdDrop, 0.5) << track;
        }
    }
}
