// The main window on a virtual display: the muted-input bar, the window's
// size and position, its "I/O Setup" button, and the quit prompt.
#include "standalone/StandalonePluginEditor.h"
#include "standalone/StandalonePluginWrapper.h"
#include "support/MessageLoop.h"
#include "support/StandaloneTestSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using StandaloneTest::programChannels;
using StandaloneTest::settingsIn;
using Content = StandalonePluginEditor::MainContentComponent;

// Fixture for tests that open a real window on the display. The helpers look up prompts and
// dialogs among the desktop's top-level components, since these are not children of the main
// window.
class MainWindowTest : public ::testing::Test
{
protected:
    // Starts JUCE before the test body and shuts it down after, so windows and settings local to a
    // test are gone by then.
    juce::ScopedJuceInitialiser_GUI juce;

    // The caller keeps the settings, and they must outlive the window: tests read them again once
    // it has been destroyed. Declare them before the window.
    static std::unique_ptr<StandalonePluginEditor> openWindow(juce::PropertySet* settings)
    {
        auto window = std::make_unique<StandalonePluginEditor>("VDK Sonavel - Corvane", juce::Colours::black, settings,
                                                               false, juce::String(), nullptr, programChannels);
        window->setVisible(true);
        // Lets messages already queued by the opening be handled before a test reads bounds or
        // visibility.
        PyrixTest::runMessageLoop(20);
        return window;
    }

    static juce::Point<int> centreOfDisplay(const StandalonePluginEditor& window)
    {
        // The user area leaves out panels and task bars, so its centre can differ from that of the
        // whole screen.
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window.getBounds());
        return display != nullptr ? display->userArea.getCentre() : juce::Point<int>();
    }

    static int countAlertWindows()
    {
        int count = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)) != nullptr)
                ++count;
        return count;
    }

    static juce::AlertWindow* findAlertWindow()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)))
                return alert;
        return nullptr;
    }

    static juce::DialogWindow* findSettingsDialog()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::Desktop::getInstance().getComponent(i)))
                if (dialog->getName() == "Audio/MIDI Settings")
                    return dialog;
        return nullptr;
    }
};
}

TEST_F(MainWindowTest, FirstStartShowsTheMutedInputBarThirtyPixelsAboveTheEditorAndCentresTheWindow)
{
    // Nothing is stored yet, neither a position nor a mute choice, so what follows checks the
    // defaults.
    auto settings = settingsIn("first_start");
    auto window = openWindow(settings.get());
    Content* content = window->getMainContent();
    ASSERT_NE(content, nullptr);
    const juce::Component& editor = content->getShownEditorArea();
    // Today's processor has no editor: an empty area of the editor's size
    // stands in for it.
    EXPECT_EQ(editor.getWidth(), Content::placeholderWidth);
    EXPECT_EQ(editor.getHeight(), Content::placeholderHeight);

    auto& bar = content->getNotificationArea();
    EXPECT_TRUE(content->isShowingNotification());
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(0, 0, editor.getWidth(), 30));
    EXPECT_EQ(bar.getNotification().getText(), "Audio input is muted to avoid feedback loop");
    EXPECT_EQ(bar.getNotification().getName(), "notification");
    EXPECT_EQ(bar.getSettingsButton().getButtonText(), "I/O Setup");
    // 5 + 20 + 5 fills the bar's 30 pixels, which centres the button vertically.
    EXPECT_EQ(bar.getSettingsButton().getBounds(), juce::Rectangle<int>(5, 5, 70, 20));
    EXPECT_EQ(editor.getY(), 30);
    // The native title bar lies outside the component's bounds, so only the bar adds to the
    // editor's height.
    EXPECT_EQ(window->getHeight(), editor.getHeight() + 30);
    EXPECT_EQ(window->getWidth(), editor.getWidth());
    EXPECT_FALSE(window->getOptionsButton().isVisible());
    EXPECT_TRUE(window->isUsingNativeTitleBar());
    EXPECT_FALSE(window->isResizable());

    const juce::Point<int> centre = window->getBounds().getCentre();
    const juce::Point<int> expected = centreOfDisplay(*window);
    // One pixel of play for the halving of odd sizes: a window 501 wide centred on a display 1280
    // wide starts at 389, and its centre comes out as 389 + 250 = 639 instead of 640.
    EXPECT_LE(std::abs(centre.x - expected.x), 1);
    EXPECT_LE(std::abs(centre.y - expected.y), 1);

    // The bar's colours: steel blue, its bottom row darker.
    const juce::Image image = bar.createComponentSnapshot(bar.getLocalBounds(), true, 1.0f);
    // Column 200 is clear of the button, which ends at 75; row 2 is near the top edge and row 29
    // is the last of 30.
    EXPECT_EQ(image.getPixelAt(200, 2).getARGB(), juce::Colour(92, 146, 184).getARGB());
    EXPECT_EQ(image.getPixelAt(200, 29).getARGB(), juce::Colour(65, 104, 131).getARGB());
}

TEST_F(MainWindowTest, UnmutingHidesTheBarShrinksTheWindowAndShowsTheWindowsOwnButton)
{
    auto settings = settingsIn("unmute");
    auto window = openWindow(settings.get());
    Content* content = window->getMainContent();
    // Taken while the bar still shows, as the reference for both changes of the window's height.
    const int editorHeight = content->getShownEditorArea().getHeight();

    // A juce::Value tells its listeners asynchronously, so the window changes only once the
    // message loop has run.
    window->getPluginHolder()->getMuteInputValue().setValue(false);
    PyrixTest::runMessageLoop(50);
    EXPECT_FALSE(content->getNotificationArea().isVisible());
    EXPECT_EQ(window->getHeight(), editorHeight);
    EXPECT_EQ(content->getShownEditorArea().getY(), 0);
    EXPECT_TRUE(window->getOptionsButton().isVisible());

    // Muting again must restore the first layout, not just show the bar over the editor.
    window->getPluginHolder()->getMuteInputValue().setValue(true);
    PyrixTest::runMessageLoop(50);
    EXPECT_TRUE(content->getNotificationArea().isVisible());
    EXPECT_EQ(window->getHeight(), editorHeight + 30);
    EXPECT_FALSE(window->getOptionsButton().isVisible());
}

TEST_F(MainWindowTest, TheWindowsButtonScalesWithTheWindowWidth)
{
    auto settings = settingsIn("button");
    // Stored before the window opens, so it starts without the bar and the heights below need no
    // extra 30 pixels.
    settings->setValue("shouldMuteInput", false);
    auto window = openWindow(settings.get());
    Content* content = window->getMainContent();
    struct Case
    {
        int width;
        juce::Rectangle<int> bounds;
    };
    // The bounds are 15, 6, 69, 18 at a width of 1200, times width / 1200. At 1600 the factor is
    // 4/3, giving 20, 8, 92, 24; at 800 it is 2/3, giving 10, 4, 46, 12.
    for (const Case& c : {Case{1200, {15, 6, 69, 18}}, Case{1600, {20, 8, 92, 24}}, Case{800, {10, 4, 46, 12}}})
    {
        SCOPED_TRACE(c.width);
        // The editor changes its size; the content and the window follow.
        content->getShownEditorArea().setSize(c.width, c.width * 9 / 16);
        // No message loop runs after the resize, so content, window and button have to follow
        // within the setSize() call.
        EXPECT_EQ(window->getWidth(), c.width);
        EXPECT_EQ(window->getHeight(), c.width * 9 / 16);
        EXPECT_EQ(window->getOptionsButton().getBounds(), c.bounds);
        // The button belongs to the window itself, not to the content.
        EXPECT_EQ(window->getOptionsButton().getParentComponent(), window.get());
    }
}

TEST_F(MainWindowTest, AStoredPositionIsTakenUnlessEitherCoordinateIsMinus100)
{
    struct Case
    {
        int x, y;
        bool centred;
    };
    // A single -100 discards the whole position: with -100, 40 the usable 40 is not kept either.
    for (const Case& c : {Case{-100, -100, true}, Case{-100, 40, true}, Case{40, -100, true}, Case{40, 60, false}})
    {
        SCOPED_TRACE(juce::String(c.x) + ", " + juce::String(c.y));
        auto settings = settingsIn("position");
        settings->setValue("windowX", c.x);
        settings->setValue("windowY", c.y);
        auto window = openWindow(settings.get());
        if (c.centred)
        {
            const juce::Point<int> centre = window->getBounds().getCentre();
            const juce::Point<int> expected = centreOfDisplay(*window);
            EXPECT_LE(std::abs(centre.x - expected.x), 1);
            EXPECT_LE(std::abs(centre.y - expected.y), 1);
        }
        else
        {
            EXPECT_EQ(window->getPosition(), juce::Point<int>(c.x, c.y));
        }
        // Read before the window is destroyed, to compare with what its destruction stores. In the
        // centred cases this replaces the -100.
        const juce::Point<int> position = window->getPosition();
        window.reset();
        // Stored again when the window goes.
        EXPECT_EQ(settings->getIntValue("windowX"), position.x);
        EXPECT_EQ(settings->getIntValue("windowY"), position.y);
    }
}

TEST_F(MainWindowTest, TheQuitPromptIsAsynchronousOneAtATimeAndCancelKeepsTheProgramRunning)
{
    // Created by the test instead of JUCE's own start-up, so initialise() and shutdown() have to
    // be called by hand.
    StandalonePluginWrapper application;
    application.initialise({});
    ASSERT_NE(application.getMainWindow(), nullptr);
    PyrixTest::runMessageLoop(20);

    // The window's close button takes the system's quit path.
    application.getMainWindow()->closeButtonPressed();
    // True before the message loop has run again: the call returned without waiting for an answer.
    EXPECT_TRUE(application.isQuitPromptShowing());
    // A second request while the prompt shows must not add another one, hence the count of 1
    // below.
    application.systemRequestedQuit();
    PyrixTest::runMessageLoop(50);
    EXPECT_EQ(countAlertWindows(), 1);
    juce::AlertWindow* prompt = findAlertWindow();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getName(), "Do you want to save the current settings?");
    EXPECT_EQ(prompt->getNumButtons(), 3);
    // Collected in child order, so the comparison checks the order of the buttons as well as their
    // texts.
    juce::StringArray buttons;
    for (auto* child : prompt->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            buttons.add(button->getButtonText());
    EXPECT_EQ(buttons, juce::StringArray({"Save", "Don't Save", "Cancel"}));

    // Cancel (also Escape): nothing is written, the program runs on.
    prompt->exitModalState(0);
    // The prompt's result is delivered through the message loop, so its effects are checked after
    // this.
    PyrixTest::runMessageLoop(50);
    EXPECT_FALSE(application.isQuitPromptShowing());
    EXPECT_EQ(countAlertWindows(), 0);
    EXPECT_NE(application.getMainWindow(), nullptr);
    EXPECT_FALSE(application.getApplicationProperties().getUserSettings()->containsKey("filterState"));

    // With the settings dialog open, the request closes it first and the
    // prompt follows about 100 ms later.
    application.getMainWindow()->getPluginHolder()->openAudioSettingsDialog();
    PyrixTest::runMessageLoop(50);
    ASSERT_NE(findSettingsDialog(), nullptr);
    application.systemRequestedQuit();
    // Still false right after the request: the prompt waits for the dialog to close.
    EXPECT_FALSE(application.isQuitPromptShowing());
    // Well beyond the delay of about 100 ms, to leave room on a slow machine.
    PyrixTest::runMessageLoop(300);
    EXPECT_EQ(findSettingsDialog(), nullptr);
    EXPECT_TRUE(application.isQuitPromptShowing());
    EXPECT_EQ(countAlertWindows(), 1);
    // Cancelled too, so that shutdown() does not run with a prompt still open.
    if (auto* second = findAlertWindow())
        second->exitModalState(0);
    PyrixTest::runMessageLoop(50);

    application.shutdown();
    EXPECT_EQ(application.getMainWindow(), nullptr);
}

TEST_F(MainWindowTest, TheNativeWindowStaysUnmappedUntilTheWindowIsMadeVisible)
{
    auto settings = settingsIn("unmapped");
    StandalonePluginEditor window("VDK Sonavel - Corvane", juce::Colours::black, settings.get(), false, juce::String(),
                                  nullptr, programChannels);
    // A connection of the test's own. Window ids belong to the server, so the handle JUCE made is
    // valid here as well.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto mapState = [&] {
        // Waits until the server has handled this connection's requests before the state is read.
        XSync(display, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, reinterpret_cast<Window>(window.getWindowHandle()), &attributes);
        return attributes.map_state;
    };
    EXPECT_EQ(mapState(), IsUnmapped);
    window.setVisible(true);
    PyrixTest::runMessageLoop(20);
    // Accepts any mapped state, whether or not the window can actually be viewed.
    EXPECT_NE(mapState(), IsUnmapped);
    XCloseDisplay(display);
}

namespace
{
// A window manager on the virtual display, as a desktop has one: it frames
// each window (a title bar above it, a border around it) and places it by
// the frame's corner.
class WindowManager
{
public:
    WindowManager()
    {
        // If openbox is absent or does not start, running stays false and the tests skip
        // themselves. The 0 means none of its output is captured.
        if (!juce::File("/usr/bin/openbox").existsAsFile() || !process.start("/usr/bin/openbox --sm-disable", 0))
            return;
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        // A window manager following the EWMH convention sets this property on the root window
        // once it is active.
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        // Up to 500 tries with 10 ms between them, so about 5 seconds before giving up.
        for (int i = 0; i < 500 && !running; ++i)
        {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // The query also succeeds when the property does not exist, with a count of 0, so the
            // count has to be checked too.
            if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
                                   &format, &count, &after, &data) == Success &&
                count > 0)
                running = true;
            if (data != nullptr)
                XFree(data);
            if (!running)
                juce::Thread::sleep(10);
        }
        XCloseDisplay(display);
    }
    // Ends openbox with the test, so that later tests find the display without it.
    ~WindowManager() { process.kill(); }
    bool running = false;

private:
    juce::ChildProcess process;
};

// Until the window manager has framed and placed the window.
void waitForTheFrame(const StandalonePluginEditor& window)
{
    // At most 100 rounds of 20 ms, about 2 seconds. A title bar shows as a frame top above 0; if
    // none comes, the function returns all the same and the test's own checks decide.
    for (int i = 0; i < 100; ++i)
    {
        PyrixTest::runMessageLoop(20);
        if (auto* peer = window.getPeer(); peer != nullptr)
            if (const auto frame = peer->getFrameSizeIfPresent(); frame && (*frame).getTop() > 0)
                break;
    }
    // The frame can be known before the window has reached its final place, so some more messages
    // are handled.
    PyrixTest::runMessageLoop(200);
}
}

TEST_F(MainWindowTest, UnderAWindowManagerTheWindowOpensWhereItWasClosed)
{
    // Declared first and so destroyed last: the window manager outlives the windows it frames.
    const WindowManager windowManager;
    if (!windowManager.running)
        GTEST_SKIP() << "no window manager (Debian package openbox)";
    auto settings = settingsIn("position-framed");
    settings->setValue("windowX", 200);
    settings->setValue("windowY", 150);
    std::vector<juce::Point<int>> shown, stored;
    // Several starts, because a small error would add up: storing the position below a 20 pixel
    // title bar instead of the frame's corner would give 170, then 190, from a stored 150.
    for (int start = 0; start < 4; ++start)
    {
        auto window = openWindow(settings.get());
        waitForTheFrame(*window);
        // Where the window itself lies on screen, inside the frame; the stored pair is the frame's
        // corner, so each list is compared with its own first entry.
        shown.push_back(window->getScreenPosition());
        window.reset();
        stored.push_back({settings->getIntValue("windowX"), settings->getIntValue("windowY")});
    }
    for (int start = 1; start < 4; ++start)
    {
        EXPECT_EQ(shown[0], shown[static_cast<size_t>(start)]) << "start " << start;
        EXPECT_EQ(stored[0], stored[static_cast<size_t>(start)]) << "start " << start;
    }
    EXPECT_EQ(juce::Point<int>(200, 150), stored[0]) << "the frame's corner, where it was placed";
}

TEST_F(MainWindowTest, UnderAWindowManagerAMinimisedWindowComesBackWhereItWas)
{
    const WindowManager windowManager;
    if (!windowManager.running)
        GTEST_SKIP() << "no window manager (Debian package openbox)";
    auto settings = settingsIn("position-minimised");
    settings->setValue("windowX", 200);
    settings->setValue("windowY", 150);
    auto window = openWindow(settings.get());
    waitForTheFrame(*window);
    const juce::Point<int> before = window->getScreenPosition();
    // As the window manager's own button and task bar do it.
    const juce::String id(
        static_cast<juce::int64>(reinterpret_cast<std::uintptr_t>(window->getPeer()->getNativeHandle())));
    // Both commands must exit with 0; a missing xdotool fails the test here rather than at the
    // position check.
    ASSERT_EQ(0, std::system(("xdotool windowminimize " + id).toRawUTF8()));
    PyrixTest::runMessageLoop(3500);
    ASSERT_EQ(0, std::system(("xdotool windowactivate " + id).toRawUTF8()));
    PyrixTest::runMessageLoop(1000);
    EXPECT_EQ(before, window->getScreenPosition());
    window.reset();
    // The round trip must not change the stored corner either, or the next start would open
    // elsewhere.
    EXPECT_EQ(200, settings->getIntValue("windowX"));
    EXPECT_EQ(150, settings->getIntValue("windowY"));
}

TEST_F(MainWindowTest, AStoredPositionThatLeavesMostOfTheWindowOffScreenIsCentred)
{
    // Bounds over all displays, user areas only; the cases near the edge are worked out from it to
    // fit the display in use.
    const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
    struct Case
    {
        int x, y;
        bool centred;
    };
    // On a 1920 by 1080 screen the first case is 1590, 1050: just 330 by 30 pixels could show, so
    // it is centred. The fifth is 1020, 580, with room for 900 by 500, and is kept. 0, 0 is a
    // valid position, not a missing one.
    const Case cases[] = {{screen.getRight() - 330, screen.getBottom() - 30, true},
                          {5000, 5000, true},
                          {-3000, 100, true},
                          {100, -3000, true},
                          {screen.getRight() - 900, screen.getBottom() - 500, false},
                          {0, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.x) + ", " + juce::String(c.y));
        auto settings = settingsIn("position-off-screen");
        settings->setValue("windowX", c.x);
        settings->setValue("windowY", c.y);
        auto window = openWindow(settings.get());
        if (c.centred)
        {
            const juce::Point<int> centre = window->getBounds().getCentre();
            const juce::Point<int> expected = centreOfDisplay(*window);
            EXPECT_LE(std::abs(centre.x - expected.x), 1);
            EXPECT_LE(std::abs(centre.y - expected.y), 1);
        }
        else
        {
            EXPECT_EQ(window->getPosition(), juce::Point<int>(c.x, c.y));
        }
    }
}
