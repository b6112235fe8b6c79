/*
 * Puts the amp view on the desktop and drives it by hand: a test sets host parameters through
 * set(), calls tick(false) so the view can take them over, then looks at the shown panel, a knob's
 * frame or the MIDI-learn handler. One application serves the whole suite while the view is built
 * anew for each test, so parameter values and the learning state outlast a test and have to be set
 * or reset. Menus open and answer asynchronously, which is why the message loop runs before a menu
 * is looked up and again after keys are sent to it.
 */
#include "app/VDKSonavelXQAudioApplication.h"
#include "gui/views/AmpViewComponent.h"

#include "support/AmpViewTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// The amp view on a real desktop, where it counts as showing: it refreshes
// only while shown, a panel's context menu left open across a model change
// starts no learning, and the model selector takes the keyboard and opens
// its model menu with the right-arrow key.

namespace
{
constexpr int ampModel = 20;

// Builds the release of a single right click at the component's centre, not dragged, with the
// component as both the target and the origin of the event.
juce::MouseEvent rightRelease(juce::Component& c)
{
    const auto at = c.getLocalBounds().toFloat().getCentre();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1,
                            false);
}

class AmpViewWindowTest : public ::testing::Test
{
protected:
    // The order matters: the resource folder is in the environment and JUCE is initialised before
    // the application's constructor runs.
    static void SetUpTestSuite()
    {
        setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1);
        initialiser = new juce::ScopedJuceInitialiser_GUI();
        app = new VDKSonavelXQAudioApplication();
    }
    // Undoes the set-up backwards, so the application is destroyed while JUCE is still running.
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
        delete initialiser;
        initialiser = nullptr;
    }
    void SetUp() override
    {
        view = std::make_unique<AmpViewComponent>(app, "Amp View");
        // Without a desktop window isShowing() stays false even for a visible component, and the
        // tests depend on it being true.
        view->addToDesktop(0);
        view->setVisible(true);
        PyrixTest::runMessageLoop(30);
    }
    void TearDown() override
    {
        // Menus close through posted messages, so the loop runs on before the view they were
        // opened from is destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        PyrixTest::runMessageLoop(50);
        // The handler belongs to the shared application; learning left on would leak into the next
        // test.
        if (auto* handler = app->getMidiLearnHandler(); handler != nullptr && handler->isLearning())
            handler->stopLearning();
        view->removeFromDesktop();
        view.reset();
    }

    // Takes the normalised value from 0 to 1, not a model number.
    static void set(int index, float value) { app->getHostParameter(index)->setValueNotifyingHost(value); }

    // The open popup menu: the modal component that is none of ours. A menu
    // closes itself soon when the process is not in the foreground, so it is
    // looked at at once.
    juce::Component* openMenu() const
    {
        PyrixTest::runMessageLoop(10);
        auto* modal = juce::Component::getCurrentlyModalComponent(0);
        // The selector is modal itself while it is open, so finding it on top means that no menu
        // lies above it.
        return modal == &view->getModelSelector() ? nullptr : modal;
    }

    // The index of the one visible panel, -1 for none, -2 for several.
    int shownPanel() const { return PyrixTest::shownPanel(*view); }

    static juce::ScopedJuceInitialiser_GUI* initialiser;
    static VDKSonavelXQAudioApplication* app;
    std::unique_ptr<AmpViewComponent> view;
};

juce::ScopedJuceInitialiser_GUI* AmpViewWindowTest::initialiser = nullptr;
VDKSonavelXQAudioApplication* AmpViewWindowTest::app = nullptr;
}

TEST_F(AmpViewWindowTest, RefreshesOnlyWhileShownAndCatchesUpWhenShownAgain)
{
    set(ampModel, 0.0f);
    view->tick(false);
    ASSERT_TRUE(view->isShowing());
    EXPECT_EQ(shownPanel(), 0);
    auto& gain = view->getPanel(0)->knob(0);
    set(25, 1.0f);
    // The knob is read after a tick because setting the parameter alone is not expected to move
    // it.
    view->tick(false);
    EXPECT_EQ(gain.getFrameIndex(), 110) << "the shown panel follows its parameter at the next tick";

    view->setVisible(false); // another view is active
    set(ampModel, 0.75f);
    set(25, 0.0f);
    // The model and the gain have both changed by now, yet panel 0 and frame 110 must stay as the
    // last visible tick left them.
    view->tick(false);
    EXPECT_EQ(shownPanel(), 0) << "a hidden view does no refresh work";
    EXPECT_EQ(gain.getFrameIndex(), 110);

    view->setVisible(true);
    view->tick(false);
    // Panel indices count from zero, so panel 4 goes with the button text "Amp 5".
    EXPECT_EQ(shownPanel(), 4);
    EXPECT_EQ(view->getModelButton().getButtonText(), "Amp 5");
}

TEST_F(AmpViewWindowTest, AMenuLeftOpenAcrossAModelChangeStartsNoLearning)
{
    auto* handler = app->getMidiLearnHandler();
    ASSERT_NE(handler, nullptr);
    // The second round is the control: the same clicks and keys without a model change must start
    // learning, which proves that the keys reach the menu in the first round too.
    for (const bool changeModel : {true, false})
    {
        set(ampModel, 0.0f);
        view->tick(false);
        auto& gain = view->getPanel(0)->knob(0);
        gain.mouseUp(rightRelease(gain));
        auto* menu = openMenu();
        ASSERT_NE(menu, nullptr) << "the knob's MIDI-learn menu is open";
        // Becomes null if the menu window is deleted during the tick, so the check below fails
        // cleanly before a key goes to a dead window.
        juce::Component::SafePointer<juce::Component> menuWindow(menu);
        if (changeModel)
        {
            set(ampModel, 0.25f); // automation moves to Amp 2 meanwhile
            view->tick(false);
            ASSERT_EQ(shownPanel(), 1);
        }
        ASSERT_NE(menuWindow, nullptr);
        // Down highlights the first item and Return chooses it; the choice arrives later, through
        // the message loop.
        menuWindow->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menuWindow->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        PyrixTest::runMessageLoop(100);
        EXPECT_EQ(handler->isLearning(), !changeModel) << (changeModel ? "the panel went" : "the panel is shown");
        if (handler->isLearning())
            handler->stopLearning();
    }
}

TEST_F(AmpViewWindowTest, TheSelectorTakesTheKeyboardAndTheRightArrowOpensTheModelMenu)
{
    set(ampModel, 0.0f);
    view->tick(false);
    auto& selector = view->getModelSelector();
    // triggerClick() posts the click, so the selector appears only once the loop has run.
    view->getModelButton().triggerClick();
    PyrixTest::runMessageLoop(50);
    ASSERT_TRUE(selector.isVisible());
    EXPECT_TRUE(selector.isCurrentlyModal(false));
    // With true, focus held by a child of the selector counts as well.
    EXPECT_TRUE(selector.hasKeyboardFocus(true));

    // A false result means the key was not consumed, so no menu may follow.
    EXPECT_FALSE(
        selector.keyPressed(juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0), &selector));
    EXPECT_EQ(openMenu(), nullptr) << "not with Ctrl";
    ASSERT_TRUE(selector.keyPressed(juce::KeyPress(juce::KeyPress::rightKey), &selector));
    auto* menu = openMenu();
    ASSERT_NE(menu, nullptr) << "the model menu is open";
    EXPECT_EQ(selector.getModelCombo().getNumItems(), 6);
    // Nothing is highlighted at first, so four steps down land on the fourth item.
    for (int i = 0; i < 4; ++i)
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PyrixTest::runMessageLoop(150);
    // The value equals (3 + 0.5) / 6, the middle of the fourth of six equal steps; 0.25 and 0.75
    // in the other tests are the middles of the second and the fifth.
    EXPECT_FLOAT_EQ(app->getHostParameter(ampModel)->getValue(), 0.58333331f) << "Amp 4";
    EXPECT_FALSE(selector.isVisible());
    EXPECT_FALSE(selector.isCurrentlyModal(false));
    view->tick(false);
    EXPECT_EQ(shownPanel(), 3);
}
