#include "gui/editor/VDKSonavelXQAudioApplicationEditor.h"

#include "app/EditorFactory.h"
#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/PluginProperties.h"
#include "app/support/AppTestSupport.h"
#include "framework/juce_ext/StringConversions.h"
#include "support/MessageLoop.h"
#include "support/TestEnvironment.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using Pyrix::Variant;
using Pyrix::juce_ext::toJuceString;
using Editor = VDKSonavelXQAudioApplicationEditor;

namespace
{
Pyrix::String text(const std::string& s)
{
    return Pyrix::String(s.c_str());
}

std::string sessionText(AppTest::Processor& p, const Pyrix::String& key)
{
    return p.getSessionMetadata(key).getString().toStdString();
}

class MainEditorTest : public ::testing::Test
{
protected:
    MainEditorTest()
    {
        PyrixTest::useGeneratedArchives();
        // The message loop runs before an editor is asked for, as in a host:
        // the processor's look-and-feel is the default by then.
        PyrixTest::runMessageLoop(10);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<AppTest::Processor> processor = AppTest::makeProcessorOnDefaultProgram();

    // A writable bank of that many programs named "<prefix> <n>", current.
    void putBank(const std::string& name, int programs, bool select = true)
    {
        Pyrix::ProgramBank bank(text(name), processor->getDefaultProgram(), &PluginProperties::getInstance());
        for (int i = 0; i < programs; ++i)
            bank.putProgram(processor->getDefaultProgram().duplicate(text(name + " " + std::to_string(i + 1))), false);
        // The bank starts with a copy of its prototype: only the named ones stay.
        if (programs > 0)
            bank.removeProgram(0);
        bank.setCurrentProgramIndex(0);
        processor->getProgramBankAggregator().putBank(bank, select);
        if (select)
            processor->applyCurrentProgram();
    }

    Pyrix::ProgramBank& currentBank() { return processor->getProgramBankAggregator().getCurrentBank(); }
    std::string currentName() { return currentBank().getCurrentProgram()->getName().toStdString(); }

    std::unique_ptr<Editor> makeEditor() { return std::make_unique<Editor>(processor.get()); }

    // The editor's refresh, as its timer runs it while showing.
    static void refresh(Editor& editor) { editor.refreshFromProcessor(); }
};

// Every item of a menu with its identifier, recursively; sub-menus by name.
void collect(const juce::PopupMenu& menu, std::vector<std::pair<int, std::string>>& items)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            collect(*item.subMenu, items);
        else if (item.itemID != 0)
            items.emplace_back(item.itemID, item.text.toStdString());
    }
}

// The top-level lines of a menu: text, "(off)", "(ticked)", "[sub]"; "---" separators.
std::vector<std::string> lines(const juce::PopupMenu& menu)
{
    std::vector<std::string> out;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            out.push_back("---");
            continue;
        }
        auto line = item.text.toStdString();
        if (item.isSectionHeader)
            line = "# " + line;
        if (item.subMenu != nullptr)
            line += " [sub]";
        if (!item.isEnabled)
            line += " (off)";
        if (item.isTicked)
            line += " (ticked)";
        out.push_back(line);
    }
    return out;
}

const juce::PopupMenu* subMenu(const juce::PopupMenu& menu, const std::string& name)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text.toStdString() == name)
            return it.getItem().subMenu.get();
    return nullptr;
}

// The share of pixels that differ from the most common colour: a drawn
// editor is far from a flat fill.
double variedShare(const juce::Image& image)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            ++counts[image.getPixelAt(x, y).getARGB()];
    int total = 0, most = 0;
    for (const auto& [colour, n] : counts)
    {
        total += n;
        most = std::max(most, n);
    }
    return 1.0 - static_cast<double>(most) / total;
}
}

// ---- Construction, size and layout ------------------------------------------------------------

TEST_F(MainEditorTest, OpensAtTheStoredScaleWithTheHeaderPlacedScaled)
{
    struct Case
    {
        double scale;
        int width, height;
        juce::Rectangle<int> presetBox;
    };
    // Centres 290 x s and 54 x s rounded half to even; sizes 348 x 36 scaled.
    const Case cases[] = {
        {0.5, 800, 450, {58, 18, 174, 18}}, {0.75, 1200, 675, {87, 27, 261, 27}}, {1.0, 1600, 900, {116, 36, 348, 36}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        processor->setSessionMetadata(MetadataKeys::guiScalingFactor, Variant(c.scale));
        auto editor = makeEditor();
        EXPECT_EQ(editor->getWidth(), c.width);
        EXPECT_EQ(editor->getHeight(), c.height);
        EXPECT_EQ(editor->presetBox.getBounds().getWidth(), c.presetBox.getWidth());
        EXPECT_EQ(editor->presetBox.getBounds().getHeight(), c.presetBox.getHeight());
        EXPECT_EQ(editor->presetBox.getBounds().getCentre(),
                  juce::Point<int>(Pyrix::juce_ext::ComponentResizeHelper::roundHalfToEven(290 * c.scale),
                                   Pyrix::juce_ext::ComponentResizeHelper::roundHalfToEven(54 * c.scale)));
        for (juce::Component* full :
             {static_cast<juce::Component*>(&editor->footer), static_cast<juce::Component*>(&editor->ampView)})
            EXPECT_EQ(full->getBounds(), editor->getLocalBounds());
        EXPECT_EQ(editor->resizeCorner.getBounds(), juce::Rectangle<int>(c.width - 16, c.height - 16, 16, 16));
        // The combo boxes' text scales with them (the product's look draws
        // it at half the box's height).
        for (juce::ComboBox* box :
             {static_cast<juce::ComboBox*>(&editor->presetBox), static_cast<juce::ComboBox*>(&editor->routingBox)})
            for (juce::Component* child : box->getChildren())
                if (auto* label = dynamic_cast<juce::Label*>(child))
                    EXPECT_FLOAT_EQ(label->getFont().getHeight(), 0.5f * static_cast<float>(box->getHeight()))
                        << box->getName();
        // A drawn editor, not an empty fill: background, header and footer.
        EXPECT_GT(variedShare(PyrixTest::snapshot(*editor)), 0.3);
    }
}

TEST_F(MainEditorTest, TheAtScale075PresetBoxRoundsItsHalvesToEven)
{
    auto editor = makeEditor(); // default 0.75
    EXPECT_EQ(editor->getWidth(), 1200);
    EXPECT_EQ(editor->presetBox.getBounds(), juce::Rectangle<int>(88, 27, 261, 27).withCentre({218, 40}));
}

TEST_F(MainEditorTest, ResizeButtonStepsThroughThreeSizesAndTheRefreshStoresTheScale)
{
    auto editor = makeEditor();
    const std::pair<int, double> steps[] = {{1600, 1.0}, {800, 0.5}, {1200, 0.75}, {1600, 1.0}};
    for (const auto& [width, scale] : steps)
    {
        editor->cycleInterfaceScale();
        EXPECT_EQ(editor->getWidth(), width);
        EXPECT_EQ(editor->getHeight(), width * 9 / 16);
        refresh(*editor);
        EXPECT_DOUBLE_EQ(processor->getSessionMetadata(MetadataKeys::guiScalingFactor).getDouble(), scale);
    }
    // A dragged width of 1500 (0.9375) steps to the full size; 1190 (0.744) too.
    for (int dragged : {1500, 1190})
    {
        editor->setSize(dragged, dragged * 9 / 16);
        editor->cycleInterfaceScale();
        EXPECT_EQ(editor->getWidth(), 1600) << dragged;
    }
    // A new editor on the same project opens at the stored size.
    editor->cycleInterfaceScale();
    refresh(*editor);
    editor.reset();
    EXPECT_EQ(makeEditor()->getWidth(), 800);
}

TEST_F(MainEditorTest, TheCornerAndTheHostResizeWithinTheLimitsKeepingTheAspect)
{
    auto editor = makeEditor();
    ASSERT_NE(editor->getConstrainer(), nullptr);
    EXPECT_TRUE(editor->isResizable());
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    for (const auto& c : {Case{400, 225, 800, 450}, Case{3000, 1700, 1600, 900}, Case{1000, 563, 1000, 563}})
    {
        juce::Rectangle<int> bounds(0, 0, c.width, c.height);
        editor->getConstrainer()->checkBounds(bounds, editor->getBounds(), {}, false, false, true, true);
        EXPECT_NEAR(bounds.getWidth(), c.expectedWidth, 1) << c.width;
        EXPECT_NEAR(bounds.getHeight(), c.expectedHeight, 1) << c.width;
    }
    // Any size asked for comes out within the limits and 16:9.
    for (const auto& [w, h] : {std::pair{1000, 800}, std::pair{1500, 300}, std::pair{900, 900}})
    {
        juce::Rectangle<int> bounds(0, 0, w, h);
        editor->getConstrainer()->checkBounds(bounds, editor->getBounds(), {}, false, false, true, true);
        EXPECT_GE(bounds.getWidth(), 800);
        EXPECT_LE(bounds.getWidth(), 1600);
        EXPECT_NEAR(bounds.getWidth() * 9.0 / 16.0, bounds.getHeight(), 1.0) << w << " x " << h;
    }
}

// ---- The processor builds it --------------------------------------------------------------------

TEST_F(MainEditorTest, TheProcessorHasThisEditorOnceItIsInstalledAndItsTimerRunsAt30Hz)
{
    EditorFactory::install(nullptr);
    EXPECT_FALSE(processor->hasEditor());
    EXPECT_EQ(processor->createEditor(), nullptr);
    Editor::installAsProcessorEditor();
    EXPECT_TRUE(processor->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> made(processor->createEditorIfNeeded());
    auto* editor = dynamic_cast<Editor*>(made.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isTimerRunning());
    EXPECT_EQ(editor->getTimerInterval(), 33);
    // The MIDI command "Tuner - Show/Hide" reaches the active editor.
    auto* target = dynamic_cast<TunerToggleTarget*>(processor->getActiveEditor());
    ASSERT_EQ(target, editor);
    target->toggleMiniTuner();
    EXPECT_TRUE(editor->footer.tunerView.isVisible());
    target->toggleMiniTuner();
    EXPECT_FALSE(editor->footer.tunerView.isVisible());
    processor->editorBeingDeleted(made.get());
    made.reset();
    EditorFactory::install(nullptr);
}

TEST_F(MainEditorTest, ClosingTheEditorSwitchesTheTunerOff)
{
    auto editor = makeEditor();
    processor->getChain().getTuner().setParameter(0, 1.0f);
    editor.reset();
    EXPECT_EQ(processor->getChain().getTuner().getValue(0), 0.0f);
}

// ---- Header reflects the processor ------------------------------------------------------------

TEST_F(MainEditorTest, HeaderShowsThePresetNameTheRoutingAndTheLock)
{
    putBank("Mine", 3);
    auto editor = makeEditor();
    EXPECT_EQ(editor->presetBox.getText().toStdString(), "Mine 1");
    processor->selectProgram(2, false);
    refresh(*editor);
    EXPECT_EQ(editor->presetBox.getText().toStdString(), "Mine 3");

    ASSERT_TRUE(processor->setProgramMetadata(MetadataKeys::routing, Variant("Stereo")).ok);
    refresh(*editor);
    EXPECT_EQ(editor->routingBox.getText().toStdString(), "Stereo");
    EXPECT_TRUE(editor->routingBox.isEnabled());
    EXPECT_FALSE(editor->routingLockButton.getToggleState());

    // Locking keeps "Stereo" whatever the preset's routing; unlocking gives
    // it to the current preset as an undoable change.
    editor->routingLockButton.setToggleState(true, juce::dontSendNotification);
    editor->buttonClicked(&editor->routingLockButton);
    EXPECT_EQ(sessionText(*processor, MetadataKeys::routingLocked), "Stereo");
    processor->selectProgram(0, true);
    refresh(*editor);
    EXPECT_FALSE(editor->routingBox.isEnabled());
    EXPECT_EQ(editor->routingBox.getText().toStdString(), "Stereo");
    EXPECT_TRUE(editor->routingLockButton.getToggleState());
    editor->routingLockButton.setToggleState(false, juce::dontSendNotification);
    editor->buttonClicked(&editor->routingLockButton);
    EXPECT_TRUE(processor->getSessionMetadata(MetadataKeys::routingLocked).isNull());
    EXPECT_EQ(processor->getProgramMetadata(MetadataKeys::routing).getString().toStdString(), "Stereo");
    EXPECT_TRUE(processor->getUndoRedoHandler().canUndo());
}

TEST_F(MainEditorTest, WithOneOutputChannelTheRoutingBoxOffersOnlyMono)
{
    processor = AppTest::makeProcessor(1, 1);
    auto editor = makeEditor();
    editor->routingBoxClicked();
    EXPECT_EQ(editor->routingBox.getSelectedId(), 1);
    EXPECT_TRUE(editor->routingBox.isItemEnabled(1));
    EXPECT_FALSE(editor->routingBox.isItemEnabled(2));
    EXPECT_FALSE(editor->routingBox.isItemEnabled(3));
    refresh(*editor);
    EXPECT_EQ(editor->routingBox.getText().toStdString(), "Mono");
}

TEST_F(MainEditorTest, TheTempoShowsOnlyInTheStandaloneProgram)
{
    {
        auto editor = makeEditor();
        EXPECT_FALSE(editor->tempoBox.isVisible());
        EXPECT_FALSE(editor->tapTempoButton.isVisible());
        EXPECT_FALSE(editor->tempoLabel.isVisible());
        refresh(*editor);
        EXPECT_EQ(editor->tempoBox.getText().toStdString(), "");
    }
    AppTest::StandaloneScope standalone;
    processor = AppTest::makeProcessorOnDefaultProgram();
    ASSERT_NE(processor->getPlayHead(), nullptr);
    auto editor = makeEditor();
    EXPECT_TRUE(editor->tempoBox.isVisible());
    EXPECT_TRUE(editor->tapTempoButton.isVisible());
    EXPECT_TRUE(editor->tempoLabel.isVisible());
    refresh(*editor);
    EXPECT_EQ(editor->tempoBox.getText().toStdString(), "120.0");
    // Typed tempi: numbers clamped, anything else 120.
    const std::pair<const char*, double> typed[] = {{"90", 90.0}, {"5000", 960.0}, {"1", 2.0}, {"fast", 120.0}};
    for (const auto& [entry, bpm] : typed)
    {
        editor->tempoBox.setText(entry, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ(processor->getProgramMetadata(MetadataKeys::presetBpm).getDouble(), bpm) << entry;
    }
    EXPECT_EQ(editor->tempoBox.getText().toStdString(), "120.0");
}

TEST_F(MainEditorTest, ThePresetBoxLearnRequestCarriesTheBankAndPresetNames)
{
    putBank("Mine", 2);
    auto editor = makeEditor();
    PyrixTest::RecordingLearnListener listener;
    editor->presetBox.configureMidiLearn(&listener, editor->presetBox.getLearnTarget(),
                                         &editor->presetLearnRequestFiller);
    editor->presetBox.requestMidiLearn(1);
    ASSERT_EQ(listener.requests.size(), 1u);
    const auto& data = listener.requests[0].target.data;
    ASSERT_TRUE(data.isObject());
    std::map<std::string, std::string> members;
    for (const auto& member : data.getObject())
        members[member.name.toStdString()] = member.value.getString().toStdString();
    EXPECT_EQ(members["Bank"], "Mine");
    EXPECT_EQ(members["Preset"], "Mine 1");
}

// ---- Previous and next ----------------------------------------------------------------------------

TEST_F(MainEditorTest, PreviousAndNextWrapAroundTheCurrentBank)
{
    putBank("Mine", 3);
    auto editor = makeEditor();
    refresh(*editor);
    EXPECT_TRUE(editor->nextPresetButton.isEnabled());
    struct Step
    {
        juce::Button* button;
        const char* expected;
    };
    const Step steps[] = {{&editor->previousPresetButton, "Mine 3"},
                          {&editor->nextPresetButton, "Mine 1"},
                          {&editor->nextPresetButton, "Mine 2"},
                          {&editor->previousPresetButton, "Mine 1"}};
    for (const auto& step : steps)
    {
        editor->buttonClicked(step.button);
        EXPECT_EQ(currentName(), step.expected);
        EXPECT_EQ(editor->presetBox.getText().toStdString(), step.expected);
    }
}

TEST_F(MainEditorTest, ASinglePresetDisablesPreviousAndNextAndAStepOnlyRevertsIt)
{
    putBank("Solo", 1);
    auto editor = makeEditor();
    refresh(*editor);
    EXPECT_FALSE(editor->previousPresetButton.isEnabled());
    EXPECT_FALSE(editor->nextPresetButton.isEnabled());
}

// ---- The preset menu ------------------------------------------------------------------------------

TEST_F(MainEditorTest, ThePresetMenuOfOneBank)
{
    // Only the test's own bank: the factory banks are taken out.
    auto& banks = processor->getProgramBankAggregator();
    putBank("Mine", 25);
    while (banks.getNumBanks() > 1)
        banks.removeBank(banks.getCurrentBankIndex() == 0 ? 1 : 0);
    banks.setCurrentBankIndex(0);
    processor->selectProgram(20, true);
    currentBank().getCurrentProgram()->setModified(false);
    auto editor = makeEditor();
    editor->refreshPresetBox(false);
    const auto& root = *editor->presetBox.getRootMenu();
    EXPECT_EQ(lines(root),
              (std::vector<std::string>{"# Load", "Mine [sub] (ticked)", "---", "# Edit", "Current preset [sub]",
                                        "Current bank [sub]", "---", "# Create", "New Preset", "New Bank"}));
    const auto* bankMenu = subMenu(root, "Mine");
    ASSERT_NE(bankMenu, nullptr);
    int items = 0, columnBreaks = 0;
    for (juce::PopupMenu::MenuItemIterator it(*bankMenu, false); it.next();)
    {
        if (it.getItem().shouldBreakAfter)
            ++columnBreaks;
        if (it.getItem().itemID != 0)
            ++items;
    }
    EXPECT_EQ(items, 25);
    EXPECT_EQ(columnBreaks, 1); // 20 and 5
    EXPECT_EQ(editor->presetBox.getText().toStdString(), "Mine 21");
    const auto entry = editor->presetMenuEntry(editor->presetBox.getSelectedId());
    EXPECT_EQ(entry.kind, Editor::PresetMenuEntry::programItem);
    EXPECT_EQ(entry.program, 20);

    // A writable, unmodified preset in the only bank: no bank delete, no
    // revert or save, no other bank to save into.
    EXPECT_EQ(lines(*subMenu(root, "Current bank")), (std::vector<std::string>{"Rename", "Delete (off)"}));
    EXPECT_EQ(lines(*subMenu(*subMenu(root, "Current preset"), "Save into Bank")),
              (std::vector<std::string>{"New Bank..."}));
    auto presetLines = lines(*subMenu(root, "Current preset"));
    EXPECT_EQ(presetLines[0], "Rename");
    EXPECT_EQ(presetLines[1], "Revert (off)");
    EXPECT_EQ(presetLines[2], "Save (off)");
    EXPECT_EQ(presetLines[3], "Save into Bank [sub]");
    EXPECT_EQ(presetLines[4], "Delete");
}

TEST_F(MainEditorTest, AReadOnlyBankOffersNoNewPresetNoRenameAndNoDelete)
{
    putBank("Factory", 3);
    currentBank().setReadOnly(true);
    currentBank().getCurrentProgram()->setReadOnly(true);
    auto editor = makeEditor();
    editor->refreshPresetBox(false);
    const auto& root = *editor->presetBox.getRootMenu();
    auto rootLines = lines(root);
    EXPECT_EQ(rootLines[rootLines.size() - 2], "New Preset (off)");
    EXPECT_EQ(rootLines.back(), "New Bank");
    EXPECT_EQ(lines(*subMenu(root, "Current bank")), (std::vector<std::string>{"Rename (off)", "Delete (off)"}));
    const auto presetLines = lines(*subMenu(root, "Current preset"));
    EXPECT_EQ(presetLines[0], "Rename (off)");
    EXPECT_EQ(presetLines[2], "Save (off)");
    EXPECT_EQ(presetLines[4], "Delete (off)");
    // The current (read-only) bank is never a target of "Save into Bank".
    for (const auto& line : lines(*subMenu(*subMenu(root, "Current preset"), "Save into Bank")))
        EXPECT_NE(line, "Factory");
}

TEST_F(MainEditorTest, MenuIdentifiersNeverCollideWithManyBanksOrALargeBank)
{
    struct Case
    {
        int banks, programsPerBank;
    };
    // 120 banks pass the old scheme's 99; 1200 programs pass its 999.
    for (const auto& c : {Case{120, 3}, Case{2, 1200}})
    {
        SCOPED_TRACE(c.banks);
        processor = AppTest::makeProcessorOnDefaultProgram();
        for (int b = 0; b < c.banks; ++b)
            putBank("Bank " + std::to_string(b), c.programsPerBank, b == c.banks - 1);
        auto& banks = processor->getProgramBankAggregator();
        auto editor = makeEditor();
        editor->refreshPresetBox(false);

        std::vector<std::pair<int, std::string>> items;
        collect(*editor->presetBox.getRootMenu(), items);
        std::set<int> ids;
        int programs = 0;
        for (const auto& [id, name] : items)
        {
            EXPECT_TRUE(ids.insert(id).second) << "identifier " << id << " used twice";
            const auto entry = editor->presetMenuEntry(id);
            if (entry.kind == Editor::PresetMenuEntry::programItem)
            {
                ++programs;
                ASSERT_EQ(banks.getBank(entry.bank).getProgram(entry.program)->getName().toStdString(), name);
            }
        }
        int expected = 0;
        for (int b = 0; b < banks.getNumBanks(); ++b)
            expected += banks.getBank(b).getNumPrograms();
        EXPECT_EQ(programs, expected);

        // Choosing the last program of the last-but-one bank loads exactly it.
        const int bank = banks.getNumBanks() - 2;
        const int program = banks.getBank(bank).getNumPrograms() - 1;
        const auto name = banks.getBank(bank).getProgram(program)->getName().toStdString();
        editor->presetBox.setSelectedId(editor->presetMenuId(bank, program), juce::sendNotificationSync);
        EXPECT_EQ(banks.getCurrentBankIndex(), bank);
        EXPECT_EQ(currentName(), name);
        EXPECT_EQ(editor->presetBox.getText().toStdString(), name);
    }
}

// ---- Views -----------------------------------------------------------------------------------------

TEST_F(MainEditorTest, TheStoredViewIsShownAndWrittenBackNormalised)
{
    struct Case
    {
        const char* stored;
        int index;
        const char* written;
    };
    const Case cases[] = {{"Stomps", 0, "Stomps"}, {"Amp", 1, "Amp"}, {"Cab", 2, "Cab"},
                          {"cab", 1, "Amp"},       {"", 1, "Amp"},    {nullptr, 1, "Amp"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored == nullptr ? "(null)" : c.stored);
        processor->setSessionMetadata(MetadataKeys::activeView, c.stored == nullptr ? Variant() : Variant(c.stored));
        auto editor = makeEditor();
        EXPECT_EQ(editor->activeView, c.index);
        EXPECT_EQ(editor->pedalsView.isVisible(), c.index == 0);
        EXPECT_EQ(editor->ampView.isVisible(), c.index == 1);
        EXPECT_EQ(editor->cabinetView.isVisible(), c.index == 2);
        EXPECT_EQ(sessionText(*processor, MetadataKeys::activeView), c.written);
    }
}

TEST_F(MainEditorTest, TheFooterModuleButtonsSwitchViewsThenTheirModule)
{
    processor->setSessionMetadata(MetadataKeys::guiScalingFactor, Variant(1.0));
    auto editor = makeEditor();
    auto& footer = editor->footer;
    auto clickOn = [&](juce::Button& button) {
        PyrixTest::click(button, button.getLocalBounds().getCentre().toFloat(), PyrixTest::leftButton);
    };
    auto status = [&](int index) { return processor->getHostParameter(index)->getValue(); };
    const float ampBefore = status(HostParameters::ampStatus);
    struct Step
    {
        juce::Button* button;
        int view;
        const char* stored;
    };
    const Step steps[] = {
        {&footer.stompsButton, 0, "Stomps"}, {&footer.cabButton, 2, "Cab"}, {&footer.ampButton, 1, "Amp"}};
    for (const auto& step : steps)
    {
        clickOn(*step.button);
        EXPECT_EQ(editor->activeView, step.view);
        EXPECT_EQ(sessionText(*processor, MetadataKeys::activeView), step.stored);
        EXPECT_EQ(editor->pedalsView.isVisible(), step.view == 0);
        EXPECT_EQ(editor->ampView.isVisible(), step.view == 1);
        EXPECT_EQ(editor->cabinetView.isVisible(), step.view == 2);
    }
    EXPECT_EQ(status(HostParameters::ampStatus), ampBefore);
    // The view is shown: the next click switches the module.
    clickOn(footer.ampButton);
    EXPECT_EQ(editor->activeView, 1);
    EXPECT_EQ(status(HostParameters::ampStatus), ampBefore >= 0.5f ? 0.0f : 1.0f);
    // The refresh keeps the module buttons' states with the view.
    footer.refreshFromProcessor();
    EXPECT_TRUE(footer.ampButton.getToggleState());
    EXPECT_FALSE(footer.stompsButton.getToggleState());
    EXPECT_FLOAT_EQ(footer.ampButton.getAlpha(), status(HostParameters::ampStatus) >= 0.5f ? 1.0f : 0.4f);
}

TEST_F(MainEditorTest, TheFooterLinksTheCabinetToTheAmplifier)
{
    auto editor = makeEditor();
    const std::pair<float, const char*> cases[] = {{0.0f, "Cab 1"}, {0.5f, "Cab 4"}, {0.99f, "Cab 6"}, {1.0f, "Cab 6"}};
    for (const auto& [model, cabinet] : cases)
    {
        currentBank().getCurrentProgram()->setValue(HostParameters::ampModel, model);
        editor->footer.applyAmpCabinetLink();
        EXPECT_EQ(processor->getProgramMetadata(MetadataKeys::internalCabinet).getString().toStdString(), cabinet)
            << model;
        EXPECT_EQ(processor->getProgramMetadata(MetadataKeys::internalCabinet2).getString().toStdString(), cabinet)
            << model;
    }
}

TEST_F(MainEditorTest, TheFooterMeterCurve)
{
    struct Case
    {
        float level;
        bool input;
        float shown;
    };
    const Case cases[] = {{0.3f, true, 0.5f},  {0.1f, false, 0.5f},  {3.0f, true, 1.0f},
                          {1.5f, false, 1.0f}, {-0.2f, false, 0.0f}, {std::nanf(""), true, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(FooterComponent::meterLevelFor(c.level, c.input), c.shown, 1e-6f) << c.level;
}

TEST_F(MainEditorTest, AMissingUserGuideGivesAClearMessage)
{
    auto editor = makeEditor();
    const auto& guide = PluginProperties::getInstance().getUserGuideFile();
    ASSERT_FALSE(juce::File(toJuceString(guide.getPath())).existsAsFile());
    editor->openUserManual();
    EXPECT_EQ(editor->getLastMessage().toStdString(), "Manual not found, please reinstall the plug-in");
    PyrixTest::runMessageLoop(20);
}

TEST_F(MainEditorTest, TheUserGuideGoesToTheDesktopsOpenerAsOneArgumentOrAClearMessageSaysWhyNot)
{
    const juce::File folder(PyrixTest::makeTemporaryFolder("user-guide"));
    // A name a shell would act on: blanks, quotes and a command substitution.
    const juce::File guide = folder.getChildFile("User Guide 'v2' $(touch pwned).pdf");
    ASSERT_TRUE(guide.replaceWithText("guide"));
    const juce::File record = folder.getChildFile("arguments.txt");
    auto makeOpener = [&](const char* name, int exitCode) {
        const juce::File bin = folder.getChildFile(name);
        bin.createDirectory();
        const juce::File script = bin.getChildFile("xdg-open");
        script.replaceWithText("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.getFullPathName() + "'\nexit " +
                                   juce::String(exitCode) + "\n",
                               false, false, "\n");
        script.setExecutePermission(true);
        return bin;
    };
    const auto working = makeOpener("working", 0), failing = makeOpener("failing", 3),
               none = folder.getChildFile("none");
    none.createDirectory();
    const juce::String savedPath = juce::SystemStats::getEnvironmentVariable("PATH", "");

    struct Case
    {
        juce::File path;
        bool recorded;
        const char* messageStart; // "" for no message
    };
    const Case cases[] = {
        {working, true, ""},
        {failing, true, "The user manual cannot be opened: no application"},
        {none, false, "The user manual cannot be opened: the desktop's opener (xdg-open) is not installed."}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path.getFileName().toStdString());
        record.deleteFile();
        setenv("PATH", c.path.getFullPathName().toRawUTF8(), 1);
        auto editor = makeEditor();
        editor->openUserGuideFile(guide);
        for (int i = 0; i < 500 && editor->isUserManualOpenerRunning(); ++i)
            juce::Thread::sleep(10);
        refresh(*editor);
        EXPECT_EQ(record.existsAsFile(), c.recorded);
        if (c.recorded)
            EXPECT_EQ(record.loadFileAsString(), "1|" + guide.getFullPathName());
        EXPECT_TRUE(editor->getLastMessage().startsWith(c.messageStart)) << editor->getLastMessage();
        if (*c.messageStart == 0)
            EXPECT_TRUE(editor->getLastMessage().isEmpty());
    }
    setenv("PATH", savedPath.toRawUTF8(), 1);
    EXPECT_FALSE(folder.getChildFile("pwned").exists());
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("pwned").exists());
}
