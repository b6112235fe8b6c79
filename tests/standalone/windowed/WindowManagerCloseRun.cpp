// The built program on the test's own virtual display, a bare X server that
// has never had a window manager, with openbox started before the program,
// after its window shows, or restarted while it runs. openbox's close (what
// its close button and Alt+F4 do) reaches the quit prompt every time, and
// "Save" stores the state and ends the program normally. A window that does
// not take the close protocol is instead cut off from the server by the
// window manager: the program ends with status 1, nothing saved.
//
// This process interns no window-manager name before the program has
// connected (it looks names up "only if they exist"), so the program finds
// the server as a user's bare display is.
#include "standalone/StandalonePluginWrapper.h"
#include "support/ProgramRun.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using PluginTest::readText;
using PluginTest::runProgram;
using PluginTest::Subprocess;
using StandaloneTest::waitUntil;

namespace
{
const char* const title = "VDK Sonavel - Corvane";
const char* const promptTitle = "Do you want to save the current settings?";

enum class WindowManagerStart
{
    beforeTheProgram,
    afterTheWindowShows,
    restartedWhileTheProgramRuns
};

std::string caseName(const ::testing::TestParamInfo<WindowManagerStart>& info)
{
    switch (info.param)
    {
        case WindowManagerStart::beforeTheProgram:
            return "WindowManagerBeforeTheProgram";
        case WindowManagerStart::afterTheWindowShows:
            return "WindowManagerAfterTheWindowShows";
        case WindowManagerStart::restartedWhileTheProgramRuns:
            return "WindowManagerRestartedWhileTheProgramRuns";
    }
    return "unknown";
}

class WindowManagerClose : public ::testing::TestWithParam<WindowManagerStart>
{
protected:
    void SetUp() override
    {
        if (const std::string reason = StandaloneTest::whyTheProgramCannotRun({"openbox", "xdotool"}); !reason.empty())
            GTEST_SKIP() << reason;
        folder = StandaloneTest::makeTestFolder();
        settingsFile = StandaloneTest::removedSettingsFile();
        // No sound device: no JACK server of that name, none started.
        ::setenv("JACK_DEFAULT_SERVER", "pyrix-no-such-server", 1);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        root = DefaultRootWindow(display);
        // A window that went away between a search and a query is no
        // window, not the end of the test process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    void TearDown() override
    {
        program.reset();
        windowManager.reset();
        if (display != nullptr)
            XCloseDisplay(display);
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }
    std::string programLog() const { return readText(path("program.log")); }

    // The atom of the name, None while no client has made it.
    Atom existingAtom(const char* name) const { return XInternAtom(display, name, True); }

    std::string atomName(Atom atom) const
    {
        char* name = XGetAtomName(display, atom);
        std::string text = name != nullptr ? name : "";
        if (name != nullptr)
            XFree(name);
        return text;
    }

    // A property of the window: its type (None when the window has no such
    // property), format and items.
    struct Property
    {
        Atom type = None;
        int format = 0;
        std::vector<unsigned long> items;
    };

    Property readProperty(Window window, const char* name) const
    {
        Property property;
        const Atom atom = existingAtom(name);
        if (atom == None)
            return property;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, atom, 0, 64, False, AnyPropertyType, &property.type, &property.format,
                               &count, &after, &data) == Success &&
            property.format == 32)
            property.items.assign(reinterpret_cast<const unsigned long*>(data),
                                  reinterpret_cast<const unsigned long*>(data) + count);
        if (data != nullptr)
            XFree(data);
        return property;
    }

    bool hasProperty(Window window, const char* name) const { return readProperty(window, name).type != None; }

    // The names in an atom-list property of the window (empty when it has
    // none).
    std::vector<std::string> atomNames(Window window, const char* name) const
    {
        std::vector<std::string> names;
        const Property property = readProperty(window, name);
        if (property.type == XA_ATOM)
            for (const unsigned long atom : property.items)
                names.push_back(atomName(static_cast<Atom>(atom)));
        return names;
    }

    // The viewable window with exactly this name anywhere in the tree (a
    // window manager puts the program's windows into frames), else None.
    Window findWindow(Window parent, const std::string& name) const
    {
        Window rootReturn = None, parentReturn = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count) == 0)
            return None;
        Window found = None;
        for (unsigned int i = 0; i < count && found == None; ++i)
        {
            // JUCE gives the name as UTF-8 (which XFetchName does not read).
            XTextProperty windowName{};
            XWindowAttributes attributes{};
            if (XGetWMName(display, children[i], &windowName) != 0 && windowName.value != nullptr &&
                name == reinterpret_cast<const char*>(windowName.value) &&
                XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                found = children[i];
            if (windowName.value != nullptr)
                XFree(windowName.value);
            if (found == None)
                found = findWindow(children[i], name);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    Window waitForWindow(const std::string& name, double seconds) const
    {
        Window window = None;
        waitUntil([&] { return (window = findWindow(root, name)) != None; }, seconds);
        return window;
    }

    // Whether a window manager has put the window into its frame.
    bool isFramed(Window window) const
    {
        Window rootReturn = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        const bool queried = XQueryTree(display, window, &rootReturn, &parent, &children, &count) != 0;
        if (children != nullptr)
            XFree(children);
        return queried && parent != root;
    }

    // Starts openbox and waits until it runs (it names its check window on
    // the root).
    bool startWindowManager()
    {
        windowManager =
            std::make_unique<Subprocess>(std::vector<std::string>{"openbox", "--sm-disable"}, path("openbox.log"));
        return windowManager->started() && waitUntil([&] { return hasProperty(root, "_NET_SUPPORTING_WM_CHECK"); }, 10);
    }

    // Ends openbox and waits until it has handed the window back to the
    // root.
    bool stopWindowManager(Window window)
    {
        windowManager->stop();
        windowManager.reset();
        return waitUntil([&] { return !isFramed(window); }, 10);
    }

    // What the window manager's close button does, asked for through the
    // window manager (as a pager or wmctrl -c asks): it sends the window
    // WM_DELETE_WINDOW when the window takes it, and otherwise kills the
    // window's connection.
    void closeThroughTheWindowManager(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // asked for by the user
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
    }

    // Answers the prompt with its shortcut key; pressed again while the
    // prompt is still there a second later. True once it has gone.
    bool answerPrompt(Window prompt, const std::string& key)
    {
        const std::string id = std::to_string(prompt);
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            runProgram({"xdotool", "windowfocus", "--sync", id}, path("xdotool_focus.txt"), 10);
            runProgram({"xdotool", "key", "--clearmodifiers", key}, path("xdotool_key.txt"), 10);
            if (waitUntil([&] { return findWindow(root, promptTitle) == None; }, 1))
                return true;
        }
        return false;
    }

    std::string folder;
    juce::File settingsFile;
    Display* display = nullptr;
    Window root = None;
    std::unique_ptr<Subprocess> windowManager;
    std::unique_ptr<Subprocess> program;
};
}

TEST_P(WindowManagerClose, TheWindowManagersCloseBringsThePromptAndSaveEndsTheProgramNormally)
{
    const WindowManagerStart start = GetParam();
    if (start != WindowManagerStart::afterTheWindowShows)
        ASSERT_TRUE(startWindowManager()) << readText(path("openbox.log"));
    else
        ASSERT_EQ(existingAtom("WM_DELETE_WINDOW"), static_cast<Atom>(None)) << "the display is not bare";

    program = std::make_unique<Subprocess>(std::vector<std::string>{PYRIX_STANDALONE_PROGRAM}, path("program.log"));
    ASSERT_TRUE(program->started());
    const Window window = waitForWindow(title, 60);
    ASSERT_NE(window, static_cast<Window>(None)) << programLog();

    if (start == WindowManagerStart::afterTheWindowShows)
    {
        // Shown with no window manager, the window already carries what a
        // window manager reads when it takes the window over: the close
        // protocol, its type, its decorations.
        const std::vector<std::string> protocols = atomNames(window, "WM_PROTOCOLS");
        std::string listed;
        for (const std::string& protocol : protocols)
            listed += " " + protocol;
        for (const char* protocol : {"WM_DELETE_WINDOW", "WM_TAKE_FOCUS"})
            EXPECT_NE(std::find(protocols.begin(), protocols.end(), protocol), protocols.end())
                << protocol << " is not in WM_PROTOCOLS:" << listed;
        EXPECT_EQ(atomNames(window, "_NET_WM_WINDOW_TYPE"), std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
        EXPECT_TRUE(hasProperty(window, "_MOTIF_WM_HINTS"));
        ASSERT_TRUE(startWindowManager()) << readText(path("openbox.log"));
    }
    ASSERT_TRUE(waitUntil([&] { return isFramed(window); }, 10)) << "the window manager did not take the window";
    if (start == WindowManagerStart::restartedWhileTheProgramRuns)
    {
        ASSERT_TRUE(stopWindowManager(window));
        ASSERT_TRUE(startWindowManager()) << readText(path("openbox.log"));
        ASSERT_TRUE(waitUntil([&] { return isFramed(window); }, 10)) << "the window manager did not take the window";
    }

    // Asked again while no prompt shows within a few seconds (a request can
    // come before the program handles the window manager's messages; while
    // the prompt shows, another request changes nothing).
    Window prompt = None;
    for (int attempt = 0; attempt < 3 && prompt == None && program->running(); ++attempt)
    {
        closeThroughTheWindowManager(window);
        prompt = waitForWindow(promptTitle, 3);
    }
    ASSERT_NE(prompt, static_cast<Window>(None))
        << "no prompt; the program "
        << (program->running() ? "runs on" : "ended with " + std::to_string(program->stop())) << "\n"
        << programLog();
    ASSERT_TRUE(answerPrompt(prompt, "s")); // "Save"
    EXPECT_EQ(program->finish(5), 0) << programLog();
    const juce::PropertiesFile settings(settingsFile, StandalonePluginWrapper::settingsFileOptions());
    EXPECT_TRUE(settings.containsKey("filterState"));
}

INSTANTIATE_TEST_SUITE_P(Starts, WindowManagerClose,
                         ::testing::Values(WindowManagerStart::beforeTheProgram,
                                           WindowManagerStart::afterTheWindowShows,
                                           WindowManagerStart::restartedWhileTheProgramRuns),
                         caseName);
