/*
 * Checks the MIDI Learn entries in the menus of knobs and buttons, first against a listener that
 * records requests and then against a running application. The tests give a widget a listener and
 * a target through configureMidiLearn, then read the menu as text lines or pick an item from the
 * menu that createMenuToShow returns. A choice ends either in the recorded requests or in the
 * application's learn handler. There the binding appears only after a controller has passed
 * through processBlock on a second thread and the message loop has run.
 */
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/MenuItemStateProvider.h"
#include "gui/widgets/TextButtonMidiAware.h"

#include "core/JSON.h"
#include "framework/MidiCommandId.h"
#include "framework/juce_ext/support/TestApplication.h"
#include "support/TestEnvironment.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace PyrixTest;

namespace
{
// The menu's top-level items from the top: the text, "(off)" when disabled,
// "(ticked)" when ticked; "---" for a separator.
std::vector<std::string> menuLines(const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    // The false keeps the iterator out of submenus, so an item nested in one never becomes a line
    // here.
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            // Written before the enabled and ticked flags are looked at, so a separator compares
            // equal to a plain "---" whatever its flags are.
            lines.push_back("---");
            continue;
        }
        auto line = item.text.toStdString();
        if (!item.isEnabled)
            line += " (off)";
        // Both suffixes can apply to one item, in this order: "Text (off) (ticked)".
        if (item.isTicked)
            line += " (ticked)";
        lines.push_back(line);
    }
    return lines;
}

// Runs the action of the item with that text, as choosing it would.
bool choose(juce::PopupMenu menu, const juce::String& text)
{
    // Returns false when no item has both this text and an action, so a true result proves that
    // something was really run. An item with the text but without an action is passed over and the
    // search goes on.
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
        if (it.getItem().text == text && it.getItem().action != nullptr)
        {
            // A greyed item cannot be chosen in a real menu, so its action must not run here
            // either.
            if (!it.getItem().isEnabled)
                return false;
            // Copied out first, so the call does not depend on the iterator's current item.
            auto action = it.getItem().action;
            action();
            return true;
        }
    return false;
}

// The default range is the full 0 to 1. A test that follows the range into a request passes
// unusual ends, such as 0.2 and 0.6, which cannot be mistaken for the defaults.
MidiLearnTarget target(int id, float minimum = 0.0f, float maximum = 1.0f)
{
    MidiLearnTarget t;
    t.target = id;
    t.minimum = minimum;
    t.maximum = maximum;
    return t;
}

class MidiLearnMenuTest : public ::testing::Test
{
protected:
    // Declared first, so JUCE is up before the image is loaded and is shut down after the other
    // members are gone.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Outlives the widgets, which are locals of the test bodies, so the address handed to them
    // stays valid for their whole life.
    RecordingLearnListener listener;
    juce::Image strip = commonsImage("KnobDefault.png");
};
}

TEST_F(MidiLearnMenuTest, TheLearnItemsComeOnceBetweenSeparatorsWhateverTheOwnerAdds)
{
    FilmStripKnob knob(strip, 111, false, "Gain", false);
    EXPECT_TRUE(menuLines(knob.getMenu()).empty());
    knob.configureMidiLearn(&listener, target(3));
    EXPECT_EQ(menuLines(knob.getMenu()),
              (std::vector<std::string>{"MIDI Learn - Preset", "MIDI Learn - Global", "---"}));

    // The footer's tuner button: a separator of its own is dropped.
    knob.addMenuSeparator();
    // The separator that already ends the learn items serves for this item too, so the menu has
    // four lines and not five.
    knob.addMenuItem("Toggle Mini Tuner", [] {});
    EXPECT_EQ(menuLines(knob.getMenu()),
              (std::vector<std::string>{"MIDI Learn - Preset", "MIDI Learn - Global", "---", "Toggle Mini Tuner"}));

    // A second configuration adds nothing; the request carries the new target.
    knob.configureMidiLearn(&listener, target(7, 0.2f, 0.6f));
    // Two learn items, one separator and the owner's item make four; a second set of learn items
    // would raise the count.
    EXPECT_EQ(menuLines(knob.getMenu()).size(), 4u);
    ASSERT_TRUE(choose(knob.createMenuToShow(), "MIDI Learn - Global"));
    ASSERT_EQ(listener.requests.size(), 1u);
    // The Global item sends scope 1; the Preset item sends 0, as the hook test below checks.
    EXPECT_EQ(listener.requests[0].scope, 1);
    EXPECT_EQ(listener.requests[0].target.target, 7);
    EXPECT_FLOAT_EQ(listener.requests[0].target.minimum, 0.2f);
    EXPECT_FLOAT_EQ(listener.requests[0].target.maximum, 0.6f);

    // Items added before the configuration stay on top, one separator apart.
    TextButtonMidiAware button("Tap");
    button.addMenuItem("Own", [] {});
    button.configureMidiLearn(&listener, target(MidiCommandTapTempo));
    EXPECT_EQ(menuLines(button.getMenu()),
              (std::vector<std::string>{"Own", "---", "MIDI Learn - Preset", "MIDI Learn - Global", "---"}));
}

TEST_F(MidiLearnMenuTest, TheGlobalOnlyProviderGreysThePresetItemOnly)
{
    TextButtonMidiAware button("Tuner");
    button.setMenuStateProvider(&getGlobalOnlyMenuStateProvider());
    button.configureMidiLearn(&listener, target(MidiCommandTunerShowHide));
    button.addMenuSeparator();
    button.addMenuItem("Toggle Mini Tuner", [] {});
    // The provider's answers reach the items through this call, so the menu is read only
    // afterwards.
    button.updateMenuItemStates();
    EXPECT_EQ(menuLines(button.getMenu()), (std::vector<std::string>{"MIDI Learn - Preset (off)", "MIDI Learn - Global",
                                                                     "---", "Toggle Mini Tuner"}));
    // Compares addresses: both functions must hand out the same object, not two providers that
    // merely behave alike.
    EXPECT_EQ(&getCommandMidiLearnMenuState(), &getGlobalOnlyMenuStateProvider());

    // An empty provider leaves everything enabled and unticked; states are
    // recomputed at every opening.
    bool tick = false;
    // A null first function means that nothing is greyed. The second reads tick by reference, so
    // changing the variable shows in the menu only after the next updateMenuItemStates.
    const MenuItemStateProvider ticking(
        nullptr, [&](int, const juce::String& text) { return tick && text == "Toggle Mini Tuner"; });
    button.setMenuStateProvider(&ticking);
    button.updateMenuItemStates();
    // This item was greyed by the previous provider, so the line also shows that the old state is
    // cleared.
    EXPECT_EQ(menuLines(button.getMenu())[0], "MIDI Learn - Preset");
    tick = true;
    button.updateMenuItemStates();
    EXPECT_EQ(menuLines(button.getMenu())[3], "Toggle Mini Tuner (ticked)");
}

TEST_F(MidiLearnMenuTest, OnlyTheExactTriggerOpensTheMenuAndOnlyOnceItHasItems)
{
    using M = juce::ModifierKeys;
    struct Case
    {
        int flags;
        bool trigger;
    };
    // Only the first entry is the bare right button. Each other one adds a key or button to it or
    // lacks it, so a test for "contains the right button" would fail.
    const Case cases[] = {{M::rightButtonModifier, true},
                          {M::rightButtonModifier | M::ctrlModifier, false},
                          {M::rightButtonModifier | M::shiftModifier, false},
                          {M::rightButtonModifier | M::altModifier, false},
                          {M::rightButtonModifier | M::leftButtonModifier, false},
                          {M::leftButtonModifier, false},
                          {0, false}};
    FilmStripKnob knob(strip, 111, false, "Gain", false);
    // Without items even the plain right click is refused, so the same list must give false
    // throughout.
    for (const auto& c : cases)
        EXPECT_FALSE(knob.isMenuTrigger(M(c.flags))) << "no items yet: " << c.flags;
    knob.configureMidiLearn(&listener, target(0));
    for (const auto& c : cases)
        EXPECT_EQ(knob.isMenuTrigger(M(c.flags)), c.trigger) << c.flags;
    // The new combination replaces the default instead of joining it, so the plain right button
    // stops working below.
    knob.setMenuTriggerModifiers(M(M::leftButtonModifier | M::altModifier));
    EXPECT_TRUE(knob.isMenuTrigger(M(M::leftButtonModifier | M::altModifier)));
    EXPECT_FALSE(knob.isMenuTrigger(M(M::rightButtonModifier)));
}

TEST_F(MidiLearnMenuTest, TheHookSeesTheRequestBeforeTheListenerAndWithoutAListenerNothingHappens)
{
    TextButtonMidiAware selector("Preset");
    // Fills the data of the request in place, which is why the listener later receives the bank
    // and preset although the target was configured without them.
    MidiConfigurableControl::LearnRequestHook hook = [](MidiLearnRequest& request) {
        Pyrix::JSON::parseJsonText(Pyrix::String("{\"Bank\":\"Factory\",\"Preset\":\"Lead\"}"), request.target.data);
    };
    selector.configureMidiLearn(nullptr, target(MidiCommandPresetUserSelected), &hook);
    // True although there is no listener: the item exists, is enabled and has an action, but the
    // action reaches nobody.
    EXPECT_TRUE(choose(selector.createMenuToShow(), "MIDI Learn - Preset"));
    EXPECT_TRUE(listener.requests.empty());

    selector.configureMidiLearn(&listener, target(MidiCommandPresetUserSelected), &hook);
    EXPECT_EQ(menuLines(selector.getMenu()).size(), 3u) << "items added once, also after a first call without listener";
    ASSERT_TRUE(choose(selector.createMenuToShow(), "MIDI Learn - Preset"));
    ASSERT_EQ(listener.requests.size(), 1u);
    EXPECT_EQ(listener.requests[0].scope, 0);
    EXPECT_EQ(Pyrix::JSON::toJsonText(listener.requests[0].target.data).toStdString(),
              "{ \"Bank\" : \"Factory\", \"Preset\" : \"Lead\" }");
    EXPECT_TRUE(selector.getLearnTarget().data.isNull()) << "the hook changes the request, not the control";

    MidiConfigurableControl::LearnRequestHook unchanged = [](MidiLearnRequest&) {};
    // A do-nothing hook takes the place of the first one. Null data in the second request then
    // shows that the old hook no longer runs and left nothing behind in the control.
    selector.configureMidiLearn(&listener, target(MidiCommandPresetUserSelected, 0.1f, 0.9f), &unchanged);
    ASSERT_TRUE(choose(selector.createMenuToShow(), "MIDI Learn - Global"));
    ASSERT_EQ(listener.requests.size(), 2u);
    EXPECT_EQ(listener.requests[1].scope, 1);
    EXPECT_FLOAT_EQ(listener.requests[1].target.minimum, 0.1f);
    EXPECT_TRUE(listener.requests[1].target.data.isNull());
}

TEST_F(MidiLearnMenuTest, AMenuChosenFromAfterItsControlIsGoneDoesNothing)
{
    // Held by pointer so that the test can destroy the control while a menu made from it lives on.
    auto knob = std::make_unique<FilmStripKnob>(strip, 111, false, "Gain", false);
    knob->configureMidiLearn(&listener, target(2));
    knob->addMenuItem("Owner's item", [] {});
    const auto shownWhileAlive = knob->createMenuToShow();
    // Shows that the item works while the knob exists; otherwise the silence after the reset would
    // prove nothing.
    ASSERT_TRUE(choose(shownWhileAlive, "MIDI Learn - Preset"));
    ASSERT_EQ(listener.requests.size(), 1u);

    const auto shown = knob->createMenuToShow();
    knob.reset(); // the editor closed while the menu was open
    // The items stay enabled and keep their actions, so choose still returns true. The actions
    // themselves have to notice that the knob is gone, and the request count stays at 1.
    EXPECT_TRUE(choose(shown, "MIDI Learn - Preset"));
    EXPECT_TRUE(choose(shown, "MIDI Learn - Global"));
    EXPECT_EQ(listener.requests.size(), 1u);
}

namespace
{
// Replaces the recording listener with an application that has a learn handler and can play
// blocks, so a menu choice can be followed to a binding and a host value.
class MidiLearnThroughTheApplicationTest : public MidiLearnMenuTest
{
protected:
    MidiLearnThroughTheApplicationTest()
    {
        folder = makeTemporaryFolder("widget-learn");
        // The bindings path lies in a temporary folder of the test's own, so a test can tell from
        // the file's existence whether bindings were saved.
        handler = app.installHandler(folder + "/bindings.json");
        app.applyCurrentProgram();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::stereo());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        // The layout comes before prepareToPlay. Two channels and 64 samples here match the
        // buffers that the tests pass to processBlock.
        EXPECT_TRUE(app.setBusesLayout(layout));
        app.prepareToPlay(44100.0, 64);
    }

    // One block on an audio thread of its own, then the message thread runs.
    void controlChange(int number, int value)
    {
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, number, value), 0);
        std::thread audio([&] { app.processBlock(buffer, midi); });
        // The block must be finished before the message loop runs, so that what it left for the
        // message thread is handled in this call.
        audio.join();
        TestApplication::runMessageLoop();
    }

    TestApplication app;
    // Comes from app and is not deleted here.
    Pyrix::MidiLearnHandler* handler = nullptr;
    std::string folder;
};
}

TEST_F(MidiLearnThroughTheApplicationTest, LearnThenAControllerBindsTheKnobAndForgettingUnbindsIt)
{
    FilmStripKnob knob(strip, 111, false, "Bass", false);
    knob.configureMidiLearn(&app, target(1, 0.0f, 1.0f));
    const auto unbound = menuLines(knob.getMenu());

    ASSERT_TRUE(choose(knob.createMenuToShow(), "MIDI Learn - Preset"));
    ASSERT_TRUE(handler->isLearning());
    // The first message is used up by learning: it ends the learn state and creates the binding.
    // The next one moves the parameter.
    controlChange(21, 64);
    EXPECT_FALSE(handler->isLearning());
    ASSERT_NE(handler->findBinding(Pyrix::MidiBinding::presetScope, Pyrix::MidiBinding::controlChange, 1, 21), nullptr);
    controlChange(21, 127);
    // 127 is the highest controller value, so it lands on the target's maximum of 1.0.
    EXPECT_NEAR(app.hostValue(1), 1.0f, 1e-6);
    EXPECT_EQ(menuLines(knob.getMenu()), unbound) << "a bound control offers the same items";

    Pyrix::MidiLearnHandler::MessageKey key;
    key.kind = Pyrix::MidiBinding::controlChange;
    key.number = 21;
    // The first argument is the target, the key names the message; together they pick the one
    // binding made above.
    handler->removeProgramBinding(1, key);
    EXPECT_EQ(handler->findBinding(Pyrix::MidiBinding::presetScope, Pyrix::MidiBinding::controlChange, 1, 21), nullptr);
    // Value 0 would pull the parameter down to 0.0 if the binding were still there, so an
    // unchanged 1.0 shows that it is gone.
    controlChange(21, 0);
    EXPECT_NEAR(app.hostValue(1), 1.0f, 1e-6) << "a forgotten binding moves nothing";
}

TEST_F(MidiLearnThroughTheApplicationTest, AGlobalLearnFromTheMenuIsSavedOnTheMessageThread)
{
    TextButtonMidiAware tap("Tap");
    tap.configureMidiLearn(&app, target(0));
    ASSERT_TRUE(choose(tap.createMenuToShow(), "MIDI Learn - Global"));
    ASSERT_TRUE(handler->isLearning());
    const juce::File file(folder + "/bindings.json");
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 30, 5), 0);
    // Played by hand instead of through controlChange, which would run the message loop before the
    // file could be checked. The file must be absent after the join and present once the loop has
    // run.
    std::thread audio([&] { app.processBlock(buffer, midi); });
    audio.join();
    EXPECT_FALSE(file.existsAsFile()) << "the audio thread writes no file";
    TestApplication::runMessageLoop();
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_NE(handler->findBinding(Pyrix::MidiBinding::globalScope, Pyrix::MidiBinding::controlChange, 0, 30), nullptr);
}
