/*
 * Sends mouse events and key presses to the learn menu, the combo box and the learn prompt and
 * checks what comes back through the message loop. A listener records the scope of each learn
 * request in place of a real learn handler, so the tests can tell that nothing was chosen from
 * what was. Opening and answering are separate steps: the loop has to run after each of them
 * before a result can be seen.
 */
#include "gui/widgets/ComboBoxWithClickCallback.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/MidiLearnAlertWindow.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The MIDI-learn menu, the combo box's popup and the learn prompt as they
// open on a real desktop: asynchronously, modal, never in a nested loop.

namespace
{
// Keeps the scope of each request in the order they arrive and starts no learning. An empty list
// means no request came.
struct CountingListener : MidiLearnListener
{
    void midiLearnRequested(MidiLearnRequest& request) override { scopes.push_back(request.scope); }
    std::vector<int> scopes;
};

// An editor window holding one MIDI-learnable knob.
struct EditorWindow : juce::Component
{
    // The knob is given the listener and a target before the window is shown, so a right click has
    // something to ask. The listener is kept by address and must outlive the window.
    explicit EditorWindow(MidiLearnListener& listener) : knob(juce::Image(), 111, false, "Gain", true)
    {
        setSize(400, 300);
        knob.setBounds(100, 100, 128, 128);
        addAndMakeVisible(knob);
        MidiLearnTarget target;
        target.target = 3;
        knob.configureMidiLearn(&listener, target);
        addToDesktop(0);
        setVisible(true);
    }
    // The window leaves the desktop before the knob it holds is destroyed.
    ~EditorWindow() override { removeFromDesktop(); }

    FilmStripKnob knob;
};

juce::MouseEvent rightRelease(juce::Component& c)
{
    // The centre of a component of 128 by 128, the size the knob has in EditorWindow.
    const juce::Point<float> at(64.0f, 64.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1,
                            false);
}

class MidiLearnMenuWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Closes a menu that a failed test left open and lets its messages run while JUCE is still
        // there.
        juce::PopupMenu::dismissAllActiveMenus();
        PyrixTest::runMessageLoop(50);
    }

    // The open popup menu: the modal component that is none of ours. A
    // menu closes itself soon when the process is not in the foreground
    // (no window manager gives it focus here), so it is looked at at once.
    static juce::Component* openMenu()
    {
        PyrixTest::runMessageLoop(10);
        return juce::Component::getCurrentlyModalComponent(0);
    }

    // Declared first, so JUCE is up before the listener and outlives it.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    CountingListener listener;
};
}

TEST_F(MidiLearnMenuWindowTest, ARightClickOpensTheMenuAsynchronouslyAndItsFirstItemLearnsForThePreset)
{
    EditorWindow editor(listener);
    // The release alone is enough to ask for the menu; no press is sent.
    editor.knob.mouseUp(rightRelease(editor.knob));
    auto* menu = openMenu();
    ASSERT_NE(menu, nullptr) << "the menu is open and modal";
    EXPECT_NE(menu, &editor.knob);
    EXPECT_TRUE(listener.scopes.empty()) << "nothing is chosen by opening";

    // Down moves from no highlight to the first item, Return chooses it.
    menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PyrixTest::runMessageLoop(100);
    // Exactly one request, with scope 0: the list would also show a second request or a different
    // scope.
    EXPECT_EQ(listener.scopes, std::vector<int>{0});
}

TEST_F(MidiLearnMenuWindowTest, ChoosingFromAMenuWhoseEditorClosedDoesNothing)
{
    // Held by pointer so that the window and its knob can be destroyed in the middle of the test.
    auto editor = std::make_unique<EditorWindow>(listener);
    editor->knob.mouseUp(rightRelease(editor->knob));
    auto* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // Turns null if the menu goes together with the editor, which the check after the reset would
    // report.
    juce::Component::SafePointer<juce::Component> menuWindow(menu);

    editor.reset(); // the host closes the editor; the menu stays open
    ASSERT_NE(menuWindow, nullptr);
    menuWindow->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menuWindow->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PyrixTest::runMessageLoop(100); // the chosen item's action runs now
    // The listener outlives the editor, so a request made after the editor closed would be
    // recorded here.
    EXPECT_TRUE(listener.scopes.empty());
}

TEST_F(MidiLearnMenuWindowTest, TheComboBoxRunsItsClickCallbackBeforeItsPopupOpens)
{
    juce::Component window;
    window.setSize(300, 200);
    ComboBoxWithClickCallback box("Preset");
    box.setBounds(20, 20, 200, 30);
    window.addAndMakeVisible(box);
    window.addToDesktop(0);
    window.setVisible(true);

    int callbacks = 0;
    // Stays at -1 if the callback does not run, which differs from an empty list.
    int itemsWhenShown = -1;
    // Refills the box as it is about to open. Clearing without notification keeps the refill from
    // counting as a change of selection, and the popup must already show the new items.
    box.clickCallback = [&] {
        ++callbacks;
        box.clear(juce::dontSendNotification);
        box.addItem("Clean", 1);
        box.addItem("Lead", 2);
        itemsWhenShown = box.getNumItems();
    };
    const juce::Point<float> at(100.0f, 15.0f);
    const auto now = juce::Time::getCurrentTime();
    // A left press in the middle of the box, passed straight to it.
    box.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                                   juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                   juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &box, &box, now, at,
                                   now, 1, false));
    auto* menu = openMenu();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(itemsWhenShown, 2);
    ASSERT_NE(menu, nullptr) << "the popup opened after the callback";
    // The first item of the refilled list is "Clean" with id 1, so the menu shows what the
    // callback added.
    menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    PyrixTest::runMessageLoop(100);
    EXPECT_EQ(box.getSelectedId(), 1);

    // Without a callback it opens like any combo box.
    box.clickCallback = nullptr;
    // Opens the popup directly with the callback removed; the count must remain at 1 from the
    // mouse press.
    box.showPopup();
    EXPECT_NE(openMenu(), nullptr);
    EXPECT_EQ(callbacks, 1);
    window.removeFromDesktop();
}

TEST_F(MidiLearnMenuWindowTest, ThePromptEndsWithOneOnCancelEscapeOrAClickElsewhere)
{
    enum Way
    {
        clickElsewhere,
        escape,
        cancelButton
    };
    for (const Way way : {clickElsewhere, escape, cancelButton})
    {
        // A new prompt for each way of closing, since a prompt is dismissed once.
        MidiLearnAlertWindow prompt;
        EXPECT_EQ(prompt.getName(), "MIDI Learn");
        EXPECT_EQ(prompt.getNumButtons(), 1);
        EXPECT_TRUE(prompt.isAlwaysOnTop());
        // Not a code that a button returns, so it shows whether the callback ran at all.
        int result = -1;
        // The last argument keeps JUCE from deleting the prompt on dismissal; it lives on the
        // stack here.
        prompt.enterModalState(true, juce::ModalCallbackFunction::create([&](int r) { result = r; }), false);
        PyrixTest::runMessageLoop(50);
        ASSERT_TRUE(prompt.isCurrentlyModal());
        // JUCE calls this when a click lands outside the modal component, so it stands for the
        // click elsewhere.
        if (way == clickElsewhere)
            prompt.inputAttemptWhenModal();
        else if (way == escape)
            static_cast<juce::Component&>(prompt).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
        {
            // The button is taken as the prompt's last child; its text is checked so that a change
            // in the child order is noticed.
            auto* button = dynamic_cast<juce::Button*>(prompt.getChildComponent(prompt.getNumChildComponents() - 1));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getButtonText(), "Cancel");
            button->triggerClick();
        }
        // Both the posted button click and the modal callback need the loop before the result is
        // set.
        PyrixTest::runMessageLoop(100);
        EXPECT_FALSE(prompt.isCurrentlyModal());
        EXPECT_EQ(result, 1) << "way " << way;
    }
}
