// The built standalone program as a user runs it: on a virtual display with
// a JACK server on its dummy driver. A JACK client of the test plays a tone
// into the program's input and records its output; xdotool finds the
// windows, clicks and answers the quit prompt. Every wait has a time limit
// and the program is ended when a test leaves, so a hang fails the test.
#include "standalone/StandalonePluginWrapper.h"
#include "support/ProgramRun.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using PluginTest::readText;
using PluginTest::runProgram;
using PluginTest::Subprocess;
using StandaloneTest::waitUntil;

namespace
{
using Clock = std::chrono::steady_clock;
const char* const title = "VDK Sonavel - Corvane";
const char* const promptTitle = "Do you want to save the current settings?";

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A JACK client that plays a 220 Hz tone at -10 dBFS into its output and
// records its input.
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
        rate = jack_get_sample_rate(client);
        recorded.assign(static_cast<size_t>(rate) * 120, 0.0f);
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
    // Every port of the server, one per line.
    std::string ports() const
    {
        std::string names;
        if (const char** list = jack_get_ports(client, nullptr, nullptr, 0))
        {
            for (const char** p = list; *p != nullptr; ++p)
                names += std::string(*p) + "\n";
            jack_free(list);
        }
        return names;
    }
    bool hasPort(const std::string& name) const { return jack_port_by_name(client, name.c_str()) != nullptr; }
    bool connect(const std::string& from, const std::string& to)
    {
        const int result = jack_connect(client, from.c_str(), to.c_str());
        return result == 0 || result == EEXIST;
    }
    std::string outputName() const { return jack_port_name(out); }
    std::string inputName() const { return jack_port_name(in); }
    // The level of the last half second recorded.
    double recentLevel() const
    {
        const size_t end = written.load(std::memory_order_acquire);
        const size_t span = rate / 2;
        if (end < span)
            return 0.0;
        double sum = 0.0;
        for (size_t i = end - span; i < end; ++i)
            sum += static_cast<double>(recorded[i]) * recorded[i];
        return std::sqrt(sum / static_cast<double>(span));
    }

private:
    static int process(jack_nframes_t n, void* self)
    {
        auto& p = *static_cast<Probe*>(self);
        auto* o = static_cast<float*>(jack_port_get_buffer(p.out, n));
        const auto* i = static_cast<const float*>(jack_port_get_buffer(p.in, n));
        for (jack_nframes_t k = 0; k < n; ++k)
        {
            o[k] = static_cast<float>(0.316 * std::sin(p.phase));
            p.phase = std::fmod(p.phase + 2.0 * M_PI * 220.0 / p.rate, 2.0 * M_PI);
        }
        const size_t w = p.written.load(std::memory_order_relaxed);
        const size_t count = std::min<size_t>(n, p.recorded.size() - w);
        std::copy(i, i + count, p.recorded.begin() + static_cast<std::ptrdiff_t>(w));
        p.written.store(w + count, std::memory_order_release);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    size_t rate = 48000;
    double phase = 0.0;
    std::vector<float> recorded;
    std::atomic<size_t> written{0};
};

class RealRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string reason = StandaloneTest::whyTheProgramCannotRun({"jackd", "xdotool"}); !reason.empty())
            GTEST_SKIP() << reason;
        folder = StandaloneTest::makeTestFolder();
        settingsFile = StandaloneTest::removedSettingsFile();

        server = "pyrixsa" + std::to_string(::getpid());
        ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        jackd = std::make_unique<Subprocess>(
            std::vector<std::string>{"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "128"},
            path("jackd.log"));
        ASSERT_TRUE(jackd->started());
        ASSERT_TRUE(waitUntil(
            [&] {
                probe = std::make_unique<Probe>(server);
                return probe->valid();
            },
            20))
            << readText(path("jackd.log"));
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        // A window that went away between a search and a query is an
        // empty geometry, not the end of the test process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    void TearDown() override
    {
        program.reset();
        probe.reset();
        if (jackd != nullptr)
            jackd->stop();
        if (display != nullptr)
            XCloseDisplay(display);
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    // A settings file that opens the JACK server's "system" device.
    void writeSettings(const std::string& extraValues)
    {
        std::ofstream file(settingsFile.getFullPathName().toStdString());
        file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
             << "  <VALUE name=\"audioSetup\">\n"
             << "    <DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\""
             << " audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"128\"/>\n  </VALUE>\n"
             << extraValues << "</PROPERTIES>\n";
    }

    // Starts the program and waits for its window: the window's id.
    std::string startProgram()
    {
        started = Clock::now();
        program = std::make_unique<Subprocess>(std::vector<std::string>{PYRIX_STANDALONE_PROGRAM}, path("program.log"));
        EXPECT_TRUE(program->started());
        const std::string window = findWindow(title, 60);
        windowMappedAfter = millisecondsSince(started);
        // A bare X server maps it at its first size, then takes the
        // window's own: shown is when it has the editor's width.
        if (!window.empty())
            waitUntil([&] { return geometry(window).getWidth() == 1200; }, 10);
        windowShownAfter = millisecondsSince(started);
        return window;
    }

    // The window ids xdotool printed, one per line (its warnings, also
    // in the output, are sentences).
    static std::vector<std::string> windowIds(const std::string& output)
    {
        std::vector<std::string> ids;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 1 && line.find_first_not_of("0123456789") == std::string::npos)
                ids.push_back(line);
        return ids;
    }

    // A regular expression that matches the name alone.
    static std::string exactName(const std::string& name)
    {
        std::string pattern = "^";
        for (char c : name)
        {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
                pattern += '\\';
            pattern += c;
        }
        return pattern + "$";
    }

    // The one visible window with this exact name, waited for within the
    // time limit; empty when there is none.
    std::string findWindow(const std::string& name, int seconds)
    {
        // Polled here rather than with xdotool's --sync, which looks only
        // every half second: the time the window took to show is measured.
        const std::string out = path("xdotool_search.txt");
        std::string id;
        waitUntil(
            [&] {
                runProgram({"xdotool", "search", "--onlyvisible", "--name", exactName(name)}, out, 10);
                const std::vector<std::string> ids = windowIds(readText(out));
                if (ids.empty())
                    return false;
                id = ids.front();
                return true;
            },
            seconds);
        return id;
    }

    // The names of the visible windows, for failure messages.
    std::string visibleWindows()
    {
        const std::string out = path("xdotool_all.txt");
        runProgram({"xdotool", "search", "--onlyvisible", "--name", "."}, out, 10);
        std::istringstream ids(readText(out));
        std::string names;
        for (std::string id; ids >> id;)
        {
            runProgram({"xdotool", "getwindowname", id}, path("xdotool_name.txt"), 10);
            names += id + " " + readText(path("xdotool_name.txt"));
        }
        return names;
    }

    int countVisibleWindows(const std::string& name)
    {
        const std::string out = path("xdotool_count.txt");
        runProgram({"xdotool", "search", "--onlyvisible", "--name", exactName(name)}, out, 10);
        return static_cast<int>(windowIds(readText(out)).size());
    }

    juce::Rectangle<int> geometry(const std::string& window)
    {
        XWindowAttributes attributes{};
        const auto id = static_cast<Window>(std::stoul(window));
        if (XGetWindowAttributes(display, id, &attributes) == 0)
            return {};
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }

    // What a window manager sends when the user clicks a window's close
    // button (the bare server has no window manager).
    void requestClose(const std::string& window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = static_cast<Window>(std::stoul(window));
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
        XFlush(display);
    }

    // Asks the program to quit through its window's close button and waits
    // for the prompt; asks again when no prompt came within a few seconds
    // (a request can arrive before the program handles window events; while
    // the prompt shows, a repeated request changes nothing). The prompt's
    // window id, or empty.
    std::string closeAndFindPrompt(const std::string& window)
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            requestClose(window);
            const std::string prompt = findWindow(promptTitle, 3);
            if (!prompt.empty())
            {
                if (attempt > 0)
                    std::cout << "[ note     ] the prompt came after close request " << attempt + 1 << std::endl;
                return prompt;
            }
        }
        return {};
    }

    void click(const std::string& window, int x, int y)
    {
        runProgram({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"},
                   path("xdotool_click.txt"), 10);
    }

    void pressKey(const std::string& window, const std::string& key)
    {
        runProgram({"xdotool", "windowfocus", "--sync", window}, path("xdotool_focus.txt"), 10);
        runProgram({"xdotool", "key", "--clearmodifiers", key}, path("xdotool_key.txt"), 10);
    }

    // Answers the prompt with its shortcut key; the key is pressed again
    // when the prompt is still there a second later (a bare X server may
    // give the focus to the prompt only after the first key). True once
    // the prompt has gone.
    bool answerPrompt(const std::string& prompt, const std::string& key)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            pressKey(prompt, key);
            if (waitUntil([&] { return countVisibleWindows(promptTitle) == 0; }, 1))
                return true;
        }
        return false;
    }

    bool connectProgram()
    {
        const std::string in = std::string(title) + ":in_1";
        const std::string out = std::string(title) + ":out_1";
        // Retried: the device may be opened again while the program starts.
        return waitUntil(
            [&] {
                return probe->hasPort(in) && probe->hasPort(out) && probe->connect(probe->outputName(), in) &&
                       probe->connect(out, probe->inputName());
            },
            30);
    }

    bool screenshot(const std::string& window, const std::string& name)
    {
        const juce::Rectangle<int> area = geometry(window);
        if (area.isEmpty())
            return false;
        // A window that has just been resized is black until the program
        // paints it again: wait up to 5 s for a painted pixel.
        XImage* image = nullptr;
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            if (image != nullptr)
                XDestroyImage(image);
            image = XGetImage(display, DefaultRootWindow(display), area.getX(), area.getY(),
                              static_cast<unsigned>(area.getWidth()), static_cast<unsigned>(area.getHeight()),
                              AllPlanes, ZPixmap);
            if (image == nullptr)
                return false;
            bool painted = false;
            for (int y = 0; y < area.getHeight() && !painted; y += 7)
                for (int x = 0; x < area.getWidth() && !painted; x += 7)
                    painted = (XGetPixel(image, x, y) & 0xffffff) != 0;
            if (painted)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        juce::Image picture(juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                picture.setPixelAt(x, y,
                                   juce::Colour(static_cast<juce::uint8>((pixel >> 16) & 0xff),
                                                static_cast<juce::uint8>((pixel >> 8) & 0xff),
                                                static_cast<juce::uint8>(pixel & 0xff)));
            }
        XDestroyImage(image);
        const juce::File file = juce::File(PYRIX_SCREENSHOT_DIR).getChildFile(name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream(picture, stream);
    }

    // Processor time and resident memory of the running program over a
    // few seconds at rest.
    void reportRestingLoad()
    {
        const pid_t pid = program->processId();
        auto cpuTicks = [pid] {
            std::istringstream stat(readText("/proc/" + std::to_string(pid) + "/stat"));
            std::string field;
            long long ticks = 0;
            for (int i = 1; stat >> field; ++i)
                if (i == 14 || i == 15)
                    ticks += std::stoll(field);
            return ticks;
        };
        const long long before = cpuTicks();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const long long after = cpuTicks();
        const double seconds = millisecondsSince(start) / 1000.0;
        const double cpu =
            100.0 * static_cast<double>(after - before) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / seconds;
        std::string rss;
        std::istringstream status(readText("/proc/" + std::to_string(pid) + "/status"));
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                rss = line.substr(6);
        std::cout << "[ figures  ] window mapped after " << windowMappedAfter << " ms, shown at its size after "
                  << windowShownAfter << " ms; CPU at rest " << cpu << " % of one core; resident memory" << rss
                  << std::endl;
        RecordProperty("cpu_percent_at_rest", std::to_string(cpu));
        RecordProperty("resident_memory", rss);
    }

    juce::PropertiesFile readSettings() const
    {
        return juce::PropertiesFile(settingsFile, StandalonePluginWrapper::settingsFileOptions());
    }

    std::string folder;
    std::string server;
    juce::File settingsFile;
    std::unique_ptr<Subprocess> jackd;
    std::unique_ptr<Probe> probe;
    std::unique_ptr<Subprocess> program;
    Display* display = nullptr;
    Clock::time_point started;
    double windowMappedAfter = 0.0;
    double windowShownAfter = 0.0;
};
}

TEST_F(RealRun, WithInputUnmutedItPlaysTheInputOneInstanceOnlyAndDontSaveQuitsWithinFiveSeconds)
{
    writeSettings("  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n");
    const std::string window = startProgram();
    ASSERT_FALSE(window.empty()) << readText(path("program.log"));
    ASSERT_TRUE(connectProgram()) << probe->ports() << readText(path("program.log"));
    ASSERT_TRUE(waitUntil([&] { return probe->recentLevel() > 1e-3; }, 30))
        << "the output stays silent: " << probe->recentLevel() << "\n"
        << readText(path("program.log"));
    const double soundAfter = millisecondsSince(started);
    std::cout << "[ figures  ] first processed sound at the output " << soundAfter
              << " ms after start (an upper bound of the first processed block; ports connected by the test)"
              << std::endl;
    // The window is the editor area alone: no bar while input is unmuted.
    EXPECT_TRUE(waitUntil([&] { return geometry(window).getHeight() == 675; }, 5)) << geometry(window).toString();
    EXPECT_EQ(geometry(window).getWidth(), 1200);
    EXPECT_TRUE(screenshot(window, "main_window_unmuted"));
    reportRestingLoad();

    // A second start hands over and ends without a window.
    const int second = runProgram({PYRIX_STANDALONE_PROGRAM}, path("second.log"), 30);
    EXPECT_EQ(second, 0) << readText(path("second.log"));
    EXPECT_EQ(countVisibleWindows(title), 1);
    EXPECT_TRUE(program->running());
    EXPECT_GT(probe->recentLevel(), 1e-3);

    const std::string prompt = closeAndFindPrompt(window);
    ASSERT_FALSE(prompt.empty()) << visibleWindows() << readText(path("program.log"));
    EXPECT_TRUE(screenshot(prompt, "quit_prompt"));
    // A second close request while it shows opens no second prompt.
    requestClose(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(countVisibleWindows(promptTitle), 1);

    ASSERT_TRUE(answerPrompt(prompt, "d")); // "Don't Save"
    const auto quitAsked = Clock::now();
    EXPECT_EQ(program->finish(5), 0) << readText(path("program.log"));
    std::cout << "[ figures  ] ended " << millisecondsSince(quitAsked) << " ms after \"Don't Save\"" << std::endl;

    juce::PropertiesFile settings = readSettings();
    EXPECT_TRUE(settings.isValidFile());
    EXPECT_EQ(settings.getValue("shouldMuteInput"), "0");
    const std::unique_ptr<juce::XmlElement> setup = settings.getXmlValue("audioSetup");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->getStringAttribute("deviceType"), "JACK");
    EXPECT_TRUE(settings.containsKey("windowX"));
    EXPECT_TRUE(settings.containsKey("windowY"));
    EXPECT_FALSE(settings.containsKey("filterState"));
}

TEST_F(RealRun, MutedAtFirstStartTheSettingsDialogUnmutesItAndSaveStoresTheState)
{
    writeSettings("");
    const std::string window = startProgram();
    ASSERT_FALSE(window.empty()) << readText(path("program.log"));
    ASSERT_TRUE(connectProgram()) << probe->ports() << readText(path("program.log"));
    // Muted: the bar shows, and the output is silent although the tone plays.
    EXPECT_TRUE(waitUntil([&] { return geometry(window).getHeight() == 675 + 30; }, 5)) << geometry(window).toString();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(probe->recentLevel(), 1e-5);
    EXPECT_TRUE(screenshot(window, "main_window_muted"));

    // The bar's "I/O Setup" button, then the dialog's "Mute audio input".
    click(window, 40, 15);
    const std::string dialog = findWindow("Audio/MIDI Settings", 10);
    ASSERT_FALSE(dialog.empty()) << readText(path("program.log"));
    EXPECT_TRUE(screenshot(dialog, "settings_dialog"));
    click(dialog, 200, 24);
    ASSERT_TRUE(waitUntil([&] { return probe->recentLevel() > 1e-3; }, 10)) << probe->recentLevel();
    EXPECT_TRUE(waitUntil([&] { return geometry(window).getHeight() == 675; }, 5)) << geometry(window).toString();

    // Quitting with the dialog open closes it, then asks.
    const std::string prompt = closeAndFindPrompt(window);
    ASSERT_FALSE(prompt.empty()) << readText(path("program.log"));
    EXPECT_EQ(countVisibleWindows("Audio/MIDI Settings"), 0);
    ASSERT_TRUE(answerPrompt(prompt, "s")); // "Save"
    EXPECT_EQ(program->finish(5), 0) << readText(path("program.log"));

    juce::PropertiesFile settings = readSettings();
    EXPECT_EQ(settings.getValue("shouldMuteInput"), "0");
    juce::MemoryBlock state;
    ASSERT_TRUE(state.fromBase64Encoding(settings.getValue("filterState")));
    EXPECT_GT(state.getSize(), 100u);
    EXPECT_EQ(static_cast<const char*>(state.getData())[0], '{');
}

TEST_F(RealRun, ADamagedSettingsFileIsKeptAsideAndTheProgramStartsWithDefaults)
{
    {
        std::ofstream file(settingsFile.getFullPathName().toStdString());
        file << "\x01\x02 this is no settings file";
    }
    const std::string window = startProgram();
    ASSERT_FALSE(window.empty()) << readText(path("program.log"));
    // Defaults: input muted, so the bar shows above the editor area.
    EXPECT_TRUE(waitUntil([&] { return geometry(window).getHeight() == 675 + 30; }, 5)) << geometry(window).toString();
    const juce::File aside = settingsFile.getSiblingFile(settingsFile.getFileName() + ".damaged");
    EXPECT_EQ(aside.loadFileAsString(), "\x01\x02 this is no settings file");
    const std::string prompt = closeAndFindPrompt(window);
    ASSERT_FALSE(prompt.empty()) << readText(path("program.log"));
    ASSERT_TRUE(answerPrompt(prompt, "d"));
    EXPECT_EQ(program->finish(5), 0);
    EXPECT_NE(readText(path("program.log")).find("kept as"), std::string::npos) << readText(path("program.log"));
    EXPECT_TRUE(readSettings().isValidFile());
    EXPECT_EQ(readSettings().getValue("shouldMuteInput"), "1");
    EXPECT_EQ(aside.loadFileAsString(), "\x01\x02 this is no settings file");
}

TEST_F(RealRun, WithoutAnySoundDeviceItOpensItsWindowWithTheBarAndQuits)
{
    // No JACK server of that name, and no sound card on a build machine.
    ::setenv("JACK_DEFAULT_SERVER", "pyrix-no-such-server", 1);
    const std::string window = startProgram();
    ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    ASSERT_FALSE(window.empty()) << readText(path("program.log"));
    EXPECT_TRUE(waitUntil([&] { return geometry(window).getHeight() == 675 + 30; }, 5)) << geometry(window).toString();
    EXPECT_FALSE(probe->hasPort(std::string(title) + ":in_1"));
    EXPECT_TRUE(program->running());
    const std::string prompt = closeAndFindPrompt(window);
    ASSERT_FALSE(prompt.empty()) << readText(path("program.log"));
    ASSERT_TRUE(answerPrompt(prompt, "d"));
    EXPECT_EQ(program->finish(5), 0) << readText(path("program.log"));
    EXPECT_EQ(readSettings().getValue("shouldMuteInput"), "1");
}
