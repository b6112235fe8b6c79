/*
 * Runs the main editor on the desktop with its refresh timer or with posted clicks and checks
 * three things: that an idle refresh paints nothing, that leaving a preset asks first, and that
 * the footer follows the tuner and MIDI learn. The tests change the processor or press an editor
 * control, let the message loop run, then compare the editor's widgets with the processor's state.
 * Each test has its own processor on a default program, and its editor is destroyed before it.
 */
#include "gui/editor/VDKSonavelXQAudioApplicationEditor.h"

#include "app/MetadataKeys.h"
#include "app/PluginProperties.h"
#include "app/support/AppTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The main editor counting its paints: every repaint of any of its children
// paints it too, since it draws the background under all of them.
class CountingEditor : public VDKSonavelXQAudioApplicationEditor
{
public:
    using VDKSonavelXQAudioApplicationEditor::VDKSonavelXQAudioApplicationEditor;
    // Counts first, then paints as usual, so the counter does not change what is drawn.
    void paint(juce::Graphics& g) override
    {
        ++paints;
        VDKSonavelXQAudioApplicationEditor::paint(g);
    }
    int paints = 0;
};

class MainEditorWindowTest : public ::testing::Test
{
protected:
    MainEditorWindowTest() { setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1); }
    // Declared before the processor, so JUCE is running while the processor is built and until it
    // is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<AppTest::Processor> processor = AppTest::makeProcessorOnDefaultProgram();
};
}

TEST_F(MainEditorWindowTest, AnIdleEditorOnScreenRefreshesThirtyTimesASecondAndPaintsNothing)
{
    CountingEditor editor(processor.get());
    editor.addToDesktop(0);
    editor.setVisible(true);
    editor.startTimerHz(VDKSonavelXQAudioApplicationEditor::refreshRateHz);
    // Showing the window paints it; those paints must be over before the count below starts, or
    // the idle check would fail.
    PyrixTest::runMessageLoop(700); // the first paints
    ASSERT_GT(editor.paints, 0);
    const auto ticks = editor.getTickCount();
    // The tick count is kept as a starting value while the paint count is reset, so both cover the
    // same second.
    editor.paints = 0;
    PyrixTest::runMessageLoop(1000);
    // About one second of messages at 30 ticks a second, with room for a slow machine: 22 to 38
    // ticks pass.
    EXPECT_NEAR(static_cast<double>(editor.getTickCount() - ticks), 30.0, 8.0);
    EXPECT_EQ(editor.paints, 0) << "an idle refresh repainted";

    // A change is painted: the preset's routing.
    ASSERT_TRUE(processor->setProgramMetadata(MetadataKeys::routing, Pyrix::Variant("Stereo")).ok);
    // The change is made in the processor, not in the editor, so the timer's refresh has to notice
    // it and repaint.
    PyrixTest::runMessageLoop(200);
    EXPECT_GT(editor.paints, 0);
    EXPECT_EQ(editor.routingBox.getText().toStdString(), "Stereo");
    editor.stopTimer();
}

namespace
{
// The modal alert window on top, or null.
juce::AlertWindow* openPrompt()
{
    // Index 0 is the topmost modal component, so the search runs from front to back and skips
    // modal components that are not alerts.
    auto* manager = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(manager->getModalComponent(i)))
            return alert;
    return nullptr;
}

// A bank "Mine" of three programs, current, holding "Mine 1".
void putBank(AppTest::Processor& processor)
{
    Pyrix::ProgramBank bank(Pyrix::String("Mine"), processor.getDefaultProgram(), &PluginProperties::getInstance());
    for (int i = 1; i <= 3; ++i)
        bank.putProgram(processor.getDefaultProgram().duplicate(Pyrix::String(("Mine " + std::to_string(i)).c_str())),
                        false);
    // The bank starts out with a program of its own at index 0, ahead of the three put in above;
    // once it is gone, index 0 is "Mine 1".
    bank.removeProgram(0);
    bank.setCurrentProgramIndex(0);
    processor.getProgramBankAggregator().putBank(bank, true);
    processor.applyCurrentProgram();
}
}

TEST_F(MainEditorWindowTest, SwitchingPresetsPassesThroughTheUnsavedEditsAndStateOnlyQuestions)
{
    putBank(*processor);
    auto& banks = processor->getProgramBankAggregator();
    // Looks the bank and program up at each call, because the tested switch replaces the current
    // program.
    auto current = [&] { return banks.getCurrentBank().getCurrentProgram()->getName().toStdString(); };
    VDKSonavelXQAudioApplicationEditor editor(processor.get());
    editor.addToDesktop(0);
    editor.setVisible(true);
    PyrixTest::runMessageLoop(100);

    // The cases build on each other in one editor: "Mine 1" is kept, then left for "Mine 2", which
    // is kept, then left for "Mine 3". Their order cannot be changed without changing the expected
    // names.
    struct Case
    {
        bool stateOnly;
        int answer;           // the prompt's result code
        const char* expected; // the current preset afterwards
        bool leftIsModified;  // the preset left (or kept) still holds its edits
    };
    // Unsaved edits: 0 cancel, 2 discard (1 would save in place). A
    // state-only preset: 0 no, 1 yes (and it leaves its bank).
    const Case cases[] = {{false, 0, "Mine 1", true},
                          {false, 2, "Mine 2", false},
                          {true, 0, "Mine 2", false},
                          {true, 1, "Mine 3", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        auto* leaving = banks.getCurrentBank().getCurrentProgram();
        // The name is kept apart from the pointer: in the last case the program leaves its bank,
        // and it is then looked up by name.
        const auto leavingName = leaving->getName();
        // The new value lies on the other side of 0.5, so it differs from the present one even
        // when an earlier case has already edited the parameter.
        if (c.stateOnly)
            leaving->setStored(true);
        else
            leaving->setValue(3, leaving->getParameterValue(3) > 0.5f ? 0.1f : 0.9f);
        ASSERT_TRUE(c.stateOnly || leaving->isModified());
        editor.buttonClicked(&editor.nextPresetButton);
        PyrixTest::runMessageLoop(50);
        auto* prompt = openPrompt();
        ASSERT_NE(prompt, nullptr) << "no question before leaving the preset";
        EXPECT_EQ(current(), leavingName.toStdString()) << "switched before the answer";
        // Sends the result code straight to the prompt's callback, as its buttons would, without
        // depending on their labels.
        prompt->exitModalState(c.answer);
        PyrixTest::runMessageLoop(50);
        EXPECT_EQ(openPrompt(), nullptr);
        EXPECT_EQ(current(), c.expected);
        EXPECT_EQ(editor.presetBox.getText().toStdString(), c.expected);
        // -1 means the bank no longer holds a program of that name.
        const int left = banks.getCurrentBank().indexOfProgram(leavingName);
        if (c.stateOnly && c.answer == 1)
            EXPECT_EQ(left, -1) << "the state-only preset stayed in its bank";
        else if (!c.stateOnly)
        {
            ASSERT_GE(left, 0);
            EXPECT_EQ(banks.getCurrentBank().getProgram(left)->isModified(), c.leftIsModified);
        }
        // After "no" the program is still in the bank and still marked as state-only, so the mark
        // is taken off again.
        if (c.stateOnly && c.answer == 0)
            leaving->setStored(false);
    }
}

TEST_F(MainEditorWindowTest, TheFooterRunsTheTunerOnlyWhileATunerShowsAndFollowsMidiLearnWithItsPrompt)
{
    VDKSonavelXQAudioApplicationEditor editor(processor.get());
    editor.addToDesktop(0);
    editor.setVisible(true);
    editor.startTimerHz(VDKSonavelXQAudioApplicationEditor::refreshRateHz);
    PyrixTest::runMessageLoop(200);
    auto& footer = editor.footer;
    auto& tuner = processor->getChain().getTuner();
    // The tuner's first value is its switch: 1 while it runs, 0 while it is off.
    auto status = [&] { return tuner.getValue(0); };
    EXPECT_EQ(status(), 0.0f);

    // The tuner view (the command "Tuner - Show/Hide" goes through the editor).
    editor.toggleMiniTuner();
    // The call above opened the footer's tuner view, whatever its name says. The wait ends once
    // the condition holds or the limit is reached, so the states are checked again after it.
    PyrixTest::runMessageLoopUntil([&] { return footer.tunerView.isShowing() && status() == 1.0f; }, 5000);
    EXPECT_TRUE(footer.tunerView.isShowing());
    EXPECT_EQ(status(), 1.0f);
    EXPECT_TRUE(footer.tunerButton.getToggleState());
    // The mini tuner, asked for while the view shows, waits for it to close;
    // asked for twice, it is not wanted any more.
    auto miniWanted = [&] { return processor->getSessionMetadata(MetadataKeys::tunerMiniVisibility).getBool(); };
    // Starts the wish from a known false, so the three toggles below read true, false, true.
    processor->setSessionMetadata(MetadataKeys::tunerMiniVisibility, Pyrix::Variant(false));
    footer.toggleMiniTunerVisibility();
    EXPECT_TRUE(miniWanted());
    EXPECT_FALSE(footer.miniTuner.isVisible());
    footer.toggleMiniTunerVisibility();
    EXPECT_FALSE(miniWanted());
    footer.toggleMiniTunerVisibility();
    EXPECT_TRUE(miniWanted());
    // Gives the refresh timer several chances to show the mini tuner by mistake while the tuner
    // view is still open.
    PyrixTest::runMessageLoop(100);
    EXPECT_FALSE(footer.miniTuner.isVisible());
    // This second call closes the tuner view; the mini tuner's wish is still true, so it takes
    // over and the tuner must stay on.
    editor.toggleMiniTuner();
    PyrixTest::runMessageLoopUntil([&] { return footer.miniTuner.isShowing() && status() == 1.0f; }, 5000);
    EXPECT_TRUE(footer.miniTuner.isShowing());
    EXPECT_EQ(status(), 1.0f) << "the mini tuner keeps the tuner on";
    // Clears the wish in the session data alone; the footer has to pick it up at a refresh, hide
    // the mini tuner and switch the tuner off.
    processor->setSessionMetadata(MetadataKeys::tunerMiniVisibility, Pyrix::Variant(false));
    PyrixTest::runMessageLoopUntil([&] { return !footer.miniTuner.isVisible() && status() == 0.0f; }, 5000);
    EXPECT_FALSE(footer.miniTuner.isVisible());
    EXPECT_EQ(status(), 0.0f) << "no tuner on screen, yet the tuner runs";
    EXPECT_FALSE(footer.tunerButton.getToggleState());

    // MIDI learn: the prompt opens while the application learns and closes
    // when learning ends.
    ASSERT_NE(processor->getMidiLearnHandler(), nullptr);
    processor->startMidiLearn(1, 71, 0.0f, 1.0f, Pyrix::Variant(), false, nullptr);
    // The prompt can be null until learning first starts, so the pointer is tested before it is
    // used.
    PyrixTest::runMessageLoopUntil(
        [&] { return footer.midiLearnPrompt != nullptr && footer.midiLearnPrompt->isCurrentlyModal(true); }, 5000);
    ASSERT_NE(footer.midiLearnPrompt, nullptr);
    EXPECT_TRUE(footer.midiLearnPrompt->isCurrentlyModal(true));
    processor->stopMidiLearn();
    // The prompt object stays after learning ends; it is hidden and no longer modal, so it can be
    // asked without a null check.
    PyrixTest::runMessageLoopUntil(
        [&] { return !footer.midiLearnPrompt->isCurrentlyModal(false) && !footer.midiLearnPrompt->isVisible(); }, 5000);
    EXPECT_FALSE(footer.midiLearnPrompt->isCurrentlyModal(false));
    EXPECT_FALSE(footer.midiLearnPrompt->isVisible());
    EXPECT_FALSE(processor->getMidiLearnHandler()->isLearning());
    editor.stopTimer();
}
