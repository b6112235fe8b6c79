/*
 * Drives the MIDI settings window on top of a product processor and checks that its tables, the
 * learn handler's bindings and the global bindings file agree. Bindings enter through the learn
 * helper, through JSON or through clicks on table cells, and are read back as "name | message"
 * lines. Clicks and host controllers take effect through the message loop, so the helpers run it
 * before a test looks at the result. SetUp first empties the global bindings, since the tests
 * count on exact rows. The last tests cover layout, column widths and sort order.
 */
#include "gui/midi/MidiSettingsComponent.h"

#include "core/File.h"
#include "core/FileInputStream.h"
#include "core/JSON.h"
#include "core/NamedVariant.h"
#include "core/SafeFileOutputStream.h"
#include "framework/MidiBinding.h"
#include "framework/MidiLearnHandler.h"
#include "framework/juce_ext/StringConversions.h"
#include "support/MessageLoop.h"
#include "support/ProductProcessor.h"
#include "support/TestEnvironment.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace PyrixTest;
using Pyrix::MidiBinding;
using Row = MidiSettingsTableCommons::DataEntry;
using ActionButton = MidiSettingsTableCommons::MidiBindingActionButton;
using ValueSlider = MidiSettingsTableCommons::MidiValueSlider;

namespace
{
constexpr int delayMix = HostParameters::delayMix; // shown as "Delay Level"
constexpr int ampGain = 25;                        // "Amp1 Gain", shown as "Amp 1 Gain"

// The window with its error boxes recorded instead of shown.
class Window : public MidiSettingsComponent
{
public:
    using MidiSettingsComponent::MidiSettingsComponent;
    // Grows with each reported error; a test clears it before an action whose errors it wants to
    // count.
    std::vector<juce::String> errors;

protected:
    // The message is only stored, so no box waits for a click and the exact wording can be
    // compared.
    void showError(const juce::String& message) override { errors.push_back(message); }
};

// A null String becomes an empty text, so a row without a name still gives a line that can be
// compared.
std::string text(const Pyrix::String& s)
{
    return s.isNull() ? std::string() : s.toStdString();
}

// "name | message" of every row, in display order.
std::vector<std::string> rowTexts(const MidiSettingsTableCommons::BindingsTable& table)
{
    std::vector<std::string> lines;
    const auto& rows = table.getRows();
    for (int i = 0; i < rows.size(); ++i)
        lines.push_back(text(rows[i].name) + " | " + text(rows[i].getMessageText()));
    return lines;
}

// JUCE returns an empty string for a file it cannot read, so a search in a missing file finds
// nothing instead of failing.
std::string fileText(const juce::File& file)
{
    return file.loadFileAsString().toStdString();
}

class MidiSettingsComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useGeneratedArchives();
        processor = makeProductProcessor();
        handler = processor->getMidiLearnHandler();
        // A fatal failure here ends SetUp and skips the test body, so the null handler is never
        // used.
        ASSERT_NE(handler, nullptr);
        globalFile = juce::File(Pyrix::juce_ext::toJuceString(handler->getGlobalBindingsFile()));
        // Every test starts without global bindings.
        for (int kind : {MidiBinding::controlChange, MidiBinding::programChange})
            while (removeAnyGlobal(kind))
                ;
        // Named after the running test, so the tests do not mix up their files.
        folder = juce::File(makeTemporaryFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Built after the clean-up, so the window starts with no global bindings to show.
        window = std::make_unique<Window>(processor.get());
    }

    bool removeAnyGlobal(int kind)
    {
        for (const auto& entry : handler->getBindingTable(MidiBinding::globalScope, kind))
            for (const MidiBinding& b : entry.value)
            {
                // Removing changes the table that both loops walk through, so the function returns
                // at once and leaves the next binding to a new call with a fresh table.
                handler->removeGlobalBinding(b.target, {kind, static_cast<uint8_t>(b.number)});
                return true;
            }
        return false;
    }

    // A binding learned at once, as from a control's menu.
    void learn(int scope, int target, int kind, int number, float minimum = 0.0f, float maximum = 1.0f,
               const Pyrix::Variant& data = {}, bool tap = false)
    {
        // The template holds the scope, target, range, data and tap flag but no message yet. The
        // call to learn below supplies kind and number, which completes the binding.
        handler->beginLearning(
            MidiBinding(scope, target, MidiBinding::noKind, MidiBinding::noNumber, minimum, maximum, data, tap),
            nullptr);
        // A failed ASSERT leaves only this helper; the test goes on with the failure recorded.
        ASSERT_NE(handler->learn({kind, static_cast<uint8_t>(number), 0.5f, 1}, true), nullptr);
    }

    // The component the list box holds in a cell (the table lays out its
    // visible rows when its content is updated).
    template <typename T>
    T* cell(MidiSettingsTableCommons::BindingsTable& table, int row, int column)
    {
        // The table takes the column before the row, the reverse of this helper's order. Columns
        // count from 1 and rows from 0. The cast gives null for an empty cell and for a component
        // of another type, so a test can also check which kind of component a cell holds.
        return dynamic_cast<T*>(table.getCellComponent(column, row));
    }

    int rowOf(const MidiSettingsTableCommons::BindingsTable& table, const std::string& line)
    {
        // Rows move when names or messages change, so tests look them up by text. The first match
        // wins; without one the failure is recorded and -1 returned.
        const auto lines = rowTexts(table);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line)
                return static_cast<int>(i);
        ADD_FAILURE() << "no row " << line;
        return -1;
    }

    // A click of the mouse on the button, at once: the list box makes new
    // cell components whenever it updates a row, so a cell is clicked before
    // the message loop runs again.
    void clickAndWait(juce::Button* button)
    {
        // Catches a cell that held no button of the expected type, for which the cell helper
        // returned null.
        ASSERT_NE(button, nullptr);
        click(*button, button->getLocalBounds().getCentre().toFloat(), leftButton);
        runMessageLoop(30);
    }

    // A control change from the host, on the calling thread as its audio
    // thread, then the message thread's share.
    void controlChangeFromHost(int controller)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::controllerEvent(1, controller, 64), 0);
        // One block of silence, 512 samples long, with the controller at its first sample.
        processMono(*processor, std::vector<float>(512, 0.0f), 512, midi);
        // Waits much longer than after a click, because an open window has to pick up the new
        // binding by itself in this time; no test step calls refreshTables for it.
        runMessageLoop(250);
    }

    // Members are destroyed in reverse order: the window goes before the processor it was built
    // on, and both go before JUCE is shut down.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<VDKSonavelXQAudioApplication> processor;
    // Comes from the processor and is not deleted here.
    Pyrix::MidiLearnHandler* handler = nullptr;
    juce::File globalFile;
    juce::File folder;
    std::unique_ptr<Window> window;
};
}

TEST_F(MidiSettingsComponentTest, AFreshWindowShowsTheGlobalPageWithTheFourCommandPlaceholders)
{
    EXPECT_FALSE(window->isVisible()) << "built hidden";
    window->setVisible(true);
    EXPECT_EQ(window->getName(), "MidiSettingsView");
    EXPECT_EQ(window->getWidth(), 900);
    EXPECT_EQ(window->getHeight(), 780);
    EXPECT_FALSE(window->isCurrentlyModal()) << "the editor stays usable";

    // Starts as true, so the false expected below can only come from the call.
    bool self = true, children = false;
    EXPECT_TRUE(window->isShowingGlobalPage());
    EXPECT_FALSE(window->presetBindingsTab.getToggleState());
    window->globalBindingsTab.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    for (juce::Component* shown : std::initializer_list<juce::Component*>{
             &window->globalBindingsTable, &window->specialBindingsTable, &window->importButton, &window->exportButton})
        EXPECT_TRUE(shown->isVisible()) << shown->getName();
    EXPECT_FALSE(window->presetBindingsTable.isVisible());
    EXPECT_FALSE(window->presetNoteLabel.isVisible());

    // Each command without a global binding gets a placeholder row with the message "None", so the
    // table is never empty. The rows are ordered by name.
    EXPECT_EQ(rowTexts(window->specialBindingsTable),
              (std::vector<std::string>{"Preset - Next | None", "Preset - Previous | None", "Tap Tempo | None",
                                        "Tuner - Show/Hide | None"}));
    // Column 3 of the command table is the content and column 4 the Remove button. With nothing
    // bound there is nothing to remove, so the button is disabled and half transparent.
    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE(row);
        auto* content = cell<juce::Label>(window->specialBindingsTable, row, 3);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->getText(), " -");
        auto* remove = cell<ActionButton>(window->specialBindingsTable, row, 4);
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(remove->getButtonText(), "Remove");
        EXPECT_FALSE(remove->isEnabled());
        // JUCE keeps a component's alpha in eight bits, so 0.5 does not come back exactly.
        EXPECT_NEAR(remove->getAlpha(), 0.5f, 0.01f);
    }
    EXPECT_TRUE(window->globalBindingsTable.getRows().isEmpty());
    // The table has no rows, so even row 0 is out of range and must give no component.
    EXPECT_EQ(window->globalBindingsTable.refreshComponentForCell(0, 1, false, nullptr), nullptr);
}

TEST_F(MidiSettingsComponentTest, TheTablesListTheHandlersBindings)
{
    // As an imported file can hold them: "Tap Tempo" on a control change
    // and on a program change, two "Preset - User selected" for different
    // presets, one of them without a text "Preset".
    Pyrix::Variant bindings;
    // In the file the message number is the key and the parameter name its value. The file's names
    // differ from the shown ones: "Amp1 Gain" appears as "Amp 1 Gain" and "Delay Mix" as "Delay
    // Level".
    ASSERT_TRUE(Pyrix::JSON::parseJsonText(
                    "{ \"CC\" : [ { \"7\" : \"Amp1 Gain\", \"Min\" : 0.2, \"Max\" : 0.8, \"Data\" : null, "
                    "\"Tap\" : false }, { \"10\" : \"Tap Tempo\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, "
                    "\"Tap\" : true } ], \"PC\" : [ { \"3\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1, \"Data\" : "
                    "null, \"Tap\" : false }, { \"11\" : \"Tap Tempo\", \"Min\" : 0, \"Max\" : 1, \"Data\" : "
                    "null, \"Tap\" : true }, { \"5\" : \"Preset - User selected\", \"Min\" : 0, \"Max\" : 1, "
                    "\"Data\" : { \"Bank\" : \"Live\", \"Preset\" : \"Solo\" }, \"Tap\" : false }, { \"6\" : "
                    "\"Preset - User selected\", \"Min\" : 0, \"Max\" : 1, \"Data\" : { \"Bank\" : \"Live\", "
                    "\"Preset\" : 3 }, \"Tap\" : false } ] }",
                    bindings)
                    .ok);
    ASSERT_TRUE(handler->readBindings(bindings, false).ok);
    learn(MidiBinding::presetScope, delayMix, MidiBinding::controlChange, 20, 0.1f, 0.9f);
    // Bound in the preset only. The command table still has to show "Preset - Next | None", and
    // the preset table has to leave the command out.
    learn(MidiBinding::presetScope, MidiBinding::presetNext, MidiBinding::controlChange, 21);
    window->setVisible(true);

    EXPECT_EQ(rowTexts(window->globalBindingsTable),
              (std::vector<std::string>{"Amp 1 Gain | CC # 7", "Delay Level | PC # 3"}));
    // Columns 3 and 4 of a parameter table hold the two ends of the range, here 0.2 and 0.8 from
    // the file.
    auto* minimum = cell<ValueSlider>(window->globalBindingsTable, 0, 3);
    auto* maximum = cell<ValueSlider>(window->globalBindingsTable, 0, 4);
    ASSERT_NE(minimum, nullptr);
    ASSERT_NE(maximum, nullptr);
    EXPECT_NEAR(minimum->getValue(), 0.2, 1e-6);
    EXPECT_NEAR(maximum->getValue(), 0.8, 1e-6);
    EXPECT_TRUE(maximum->isMaximum);
    EXPECT_EQ(cell<ActionButton>(window->globalBindingsTable, 0, 2)->getTooltip(),
              "Click to bind a different MIDI message");

    // Commands: both "Tap Tempo" bindings and no placeholder for it; two
    // "Preset - User selected" rows with their content; placeholders for
    // the three unbound commands.
    // Rows of equal names keep no defined order among themselves.
    auto special = rowTexts(window->specialBindingsTable);
    // Compares only the part before " | ", because the table promises an order by name and none
    // between equal names.
    EXPECT_TRUE(std::is_sorted(special.begin(), special.end(), [](const std::string& x, const std::string& y) {
        return x.substr(0, x.find(" | ")) < y.substr(0, y.find(" | "));
    }));
    // Sorting the whole lines fixes the order of the equal names, so the list can be compared
    // exactly.
    std::sort(special.begin(), special.end());
    EXPECT_EQ(special,
              (std::vector<std::string>{"Preset - Next | None", "Preset - Previous | None",
                                        "Preset - User selected | PC # 5", "Preset - User selected | PC # 6",
                                        "Tap Tempo | CC # 10", "Tap Tempo | PC # 11", "Tuner - Show/Hide | None"}));
    // The content column joins the bank and the preset from the binding's data.
    EXPECT_EQ(cell<juce::Label>(window->specialBindingsTable,
                                rowOf(window->specialBindingsTable, "Preset - User selected | PC # 5"), 3)
                  ->getText(),
              "Live : Solo");
    // The preset in this data is the number 3 and not a text, so the cell falls back to the dash
    // of an empty content.
    EXPECT_EQ(cell<juce::Label>(window->specialBindingsTable,
                                rowOf(window->specialBindingsTable, "Preset - User selected | PC # 6"), 3)
                  ->getText(),
              " -");
    EXPECT_TRUE(
        cell<ActionButton>(window->specialBindingsTable, rowOf(window->specialBindingsTable, "Tap Tempo | CC # 10"), 4)
            ->isEnabled());

    // The preset's own table lists its parameter binding only.
    EXPECT_EQ(rowTexts(window->presetBindingsTable), (std::vector<std::string>{"Delay Level | CC # 20"}));

    // A tap binding of a parameter: " [TAP]" and no range sliders.
    learn(MidiBinding::globalScope, ampGain, MidiBinding::programChange, 9, 0.0f, 1.0f, {}, true);
    // The binding was made directly in the handler while the window was open, so the tables are
    // rebuilt before they are read.
    window->refreshTables();
    // The row's own name lacks the " [TAP]" suffix; only the label in the cell adds it. The lookup
    // therefore uses the plain name.
    const int tapRow = rowOf(window->globalBindingsTable, "Amp 1 Gain | PC # 9");
    auto* tapName = cell<juce::Label>(window->globalBindingsTable, tapRow, 1);
    ASSERT_NE(tapName, nullptr);
    EXPECT_EQ(tapName->getText(), "Amp 1 Gain [TAP]");
    for (int column : {3, 4})
    {
        auto* dash = cell<juce::Label>(window->globalBindingsTable, tapRow, column);
        ASSERT_NE(dash, nullptr);
        EXPECT_EQ(dash->getText(), "-");
    }
}

TEST_F(MidiSettingsComponentTest, LearnEditAndDeleteThroughTheTablesReachTheHandler)
{
    // A range other than 0 to 1, so the test can see whether the new binding takes it over.
    learn(MidiBinding::globalScope, ampGain, MidiBinding::controlChange, 7, 0.2f, 0.8f);
    window->setVisible(true);
    ASSERT_EQ(rowTexts(window->globalBindingsTable), (std::vector<std::string>{"Amp 1 Gain | CC # 7"}));

    // Learn: the message button starts learning in place of CC 7; the next
    // controller from the host becomes the binding, keeping its range; the
    // open window shows it without being told.
    clickAndWait(cell<ActionButton>(window->globalBindingsTable, 0, 2));
    ASSERT_TRUE(handler->isLearning());
    EXPECT_EQ(handler->getLearnTemplate().target, ampGain);
    EXPECT_EQ(handler->getLearnTemplate().scope, MidiBinding::globalScope);
    controlChangeFromHost(30);
    EXPECT_FALSE(handler->isLearning());
    EXPECT_EQ(rowTexts(window->globalBindingsTable), (std::vector<std::string>{"Amp 1 Gain | CC # 30"}));
    const MidiBinding* learned = handler->findBinding(1, MidiBinding::controlChange, ampGain, 30);
    ASSERT_NE(learned, nullptr);
    EXPECT_FLOAT_EQ(learned->minimum, 0.2f);
    EXPECT_FLOAT_EQ(learned->maximum, 0.8f);
    // The new message takes the place of CC 7 rather than joining it.
    EXPECT_EQ(handler->findBinding(1, MidiBinding::controlChange, ampGain, 7), nullptr);
    EXPECT_NE(fileText(globalFile).find("\"30\" : \"Amp1 Gain\""), std::string::npos) << fileText(globalFile);

    // Edit: the end of a drag hands the slider's value to the handler, which
    // saves the global file.
    auto* minimum = cell<ValueSlider>(window->globalBindingsTable, 0, 3);
    ASSERT_NE(minimum, nullptr);
    // Set without a notification, so the handler learns the value only from the sliderDragEnded
    // call that follows.
    minimum->setValue(0.45, juce::dontSendNotification);
    window->globalBindingsTable.sliderDragEnded(minimum);
    EXPECT_FLOAT_EQ(handler->findBinding(1, MidiBinding::controlChange, ampGain, 30)->minimum, 0.45f);
    EXPECT_NE(fileText(globalFile).find("\"Min\" : 0.45"), std::string::npos) << fileText(globalFile);

    // Delete.
    clickAndWait(cell<ActionButton>(window->globalBindingsTable, 0, 5));
    EXPECT_EQ(handler->findBinding(1, MidiBinding::controlChange, ampGain, 30), nullptr);
    EXPECT_TRUE(window->globalBindingsTable.getRows().isEmpty());
    EXPECT_EQ(fileText(globalFile).find("Amp1 Gain"), std::string::npos);

    // Commands: a placeholder's "None" learns with kind 3 and number 255 as
    // the binding to replace; removing the only binding brings the
    // placeholder back.
    const int next = rowOf(window->specialBindingsTable, "Preset - Next | None");
    auto* none = cell<ActionButton>(window->specialBindingsTable, next, 2);
    ASSERT_NE(none, nullptr);
    // A number above 127 is not a MIDI data value, so 255 can never match a real message.
    EXPECT_EQ(none->kind, 3);
    EXPECT_EQ(none->number, 255);
    clickAndWait(none);
    ASSERT_TRUE(handler->isLearning());
    EXPECT_EQ(handler->getLearnTemplate().target, MidiBinding::presetNext);
    controlChangeFromHost(40);
    // Row 0 because "Preset - Next" comes first by name; the click below relies on that.
    EXPECT_EQ(rowOf(window->specialBindingsTable, "Preset - Next | CC # 40"), 0);
    clickAndWait(cell<ActionButton>(window->specialBindingsTable, 0, 4));
    EXPECT_EQ(handler->findBinding(1, MidiBinding::controlChange, MidiBinding::presetNext, 40), nullptr);
    EXPECT_EQ(rowTexts(window->specialBindingsTable)[0], "Preset - Next | None");

    // The preset table changes only the preset's bindings.
    learn(MidiBinding::presetScope, delayMix, MidiBinding::controlChange, 20);
    window->showPresetBindingsPage();
    ASSERT_EQ(rowTexts(window->presetBindingsTable), (std::vector<std::string>{"Delay Level | CC # 20"}));
    // The whole text is kept, so any write that changes the global file during the preset deletion
    // would show.
    const std::string before = fileText(globalFile);
    clickAndWait(cell<ActionButton>(window->presetBindingsTable, 0, 5));
    EXPECT_EQ(handler->findBinding(0, MidiBinding::controlChange, delayMix, 20), nullptr);
    EXPECT_TRUE(window->presetBindingsTable.getRows().isEmpty());
    EXPECT_EQ(fileText(globalFile), before);
}

TEST_F(MidiSettingsComponentTest, AControllerFromTheAudioThreadWhileTheWindowIsOpenUpdatesItWithoutARace)
{
    // The host's audio thread plays blocks, with a controller in some,
    // while the message thread learns through the table, refreshes the
    // window and reads the bindings. Run under ThreadSanitizer too.
    learn(MidiBinding::globalScope, ampGain, MidiBinding::controlChange, 1);
    window->setVisible(true);

    std::atomic<bool> stop{false};
    // A one-place mailbox for the audio thread: zero means empty, so controller 0 cannot be sent
    // this way. The rounds use 2 to 9.
    std::atomic<int> controller{0};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        while (!stop.load())
        {
            buffer.clear();
            midi.clear();
            // Reading and emptying in one step makes each stored number go out in exactly one
            // block, even if the test stores the next one at that moment.
            const int c = controller.exchange(0);
            if (c > 0)
                midi.addEvent(juce::MidiMessage::controllerEvent(1, c, 100), 10);
            processor->processBlock(buffer, midi);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    // Each round replaces the binding of the round before: CC 1 becomes CC 2 and so on up to CC 9,
    // always in the same single row.
    for (int round = 2; round <= 9; ++round)
    {
        SCOPED_TRACE(round);
        const int row = 0;
        clickAndWait(cell<ActionButton>(window->globalBindingsTable, row, 2));
        ASSERT_TRUE(handler->isLearning());
        // Stored only once learning has begun; a controller that arrived earlier would be played
        // as an ordinary message and the round would wait in vain.
        controller.store(round);
        // The window reads the tables on the message thread while the audio
        // thread plays.
        for (int i = 0;
             i < 40 && rowTexts(window->globalBindingsTable)[0] != "Amp 1 Gain | CC # " + std::to_string(round); ++i)
        {
            runMessageLoop(10);
            window->refreshTables();
        }
        EXPECT_EQ(rowTexts(window->globalBindingsTable),
                  (std::vector<std::string>{"Amp 1 Gain | CC # " + std::to_string(round)}));
    }
    // The flag must be set before the join, since the thread's loop has no other way to end.
    stop.store(true);
    audio.join();
    EXPECT_NE(fileText(globalFile).find("\"9\" : \"Amp1 Gain\""), std::string::npos);
}

TEST_F(MidiSettingsComponentTest, ExportAndImportOfBindingsFiles)
{
    learn(MidiBinding::globalScope, ampGain, MidiBinding::controlChange, 7);
    // One parameter and one command, so both tables on the global page have a bound row that a
    // failed import could damage.
    learn(MidiBinding::globalScope, MidiBinding::tapTempo, MidiBinding::controlChange, 8);
    window->setVisible(true);

    const juce::File exported = folder.getChildFile("Mine.rdmb");
    window->exportGlobalBindingsTo(exported);
    EXPECT_TRUE(window->errors.empty());
    ASSERT_TRUE(exported.existsAsFile());
    // The export must match the saved global file character by character.
    EXPECT_EQ(fileText(exported), fileText(globalFile));

    // Failures show the reader's reason and leave every table as it was.
    const auto globalRows = rowTexts(window->globalBindingsTable);
    const auto specialRows = rowTexts(window->specialBindingsTable);
    struct Bad
    {
        const char* name;
        // Tells a missing file from an empty one: null writes nothing, while an empty text creates
        // a file without content.
        const char* content; // null: no file
        std::string message;
    };
    const juce::File missing = folder.getChildFile("Missing.rdmb");
    // The missing file has a message of its own with its path. Content that is empty, not JSON, an
    // array, an object without a known table or cut off in the middle shares one message.
    const Bad cases[] = {
        {"Missing.rdmb", nullptr, "File does not exist: " + missing.getFullPathName().toStdString()},
        {"Empty.rdmb", "", "The selected file doesn't contain valid MIDI bindings data"},
        {"Text.rdmb", "these are no bindings", "The selected file doesn't contain valid MIDI bindings data"},
        {"Array.rdmb", "[1, 2]", "The selected file doesn't contain valid MIDI bindings data"},
        {"NoTables.rdmb", "{ \"Other\" : 1 }", "The selected file doesn't contain valid MIDI bindings data"},
        {"Cut.rdmb", "{ \"CC\" : [ { \"7\" : \"Amp1", "The selected file doesn't contain valid MIDI bindings data"}};
    for (const Bad& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File file = folder.getChildFile(c.name);
        if (c.content != nullptr)
        {
            ASSERT_TRUE(file.replaceWithText(c.content));
        }
        // Emptied for each case, so the count of one below belongs to this import alone.
        window->errors.clear();
        window->importGlobalBindingsFrom(file);
        ASSERT_EQ(window->errors.size(), 1u);
        EXPECT_EQ(window->errors[0].toStdString(), c.message);
        EXPECT_EQ(rowTexts(window->globalBindingsTable), globalRows);
        EXPECT_EQ(rowTexts(window->specialBindingsTable), specialRows);
    }

    // A good file replaces the global and command rows at once and becomes
    // the global bindings file.
    const juce::File other = folder.getChildFile("Other.rdmb");
    ASSERT_TRUE(other.replaceWithText(
        "{ \"CC\" : [ { \"12\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false } ], "
        "\"PC\" : [ { \"4\" : \"Preset - Previous\", \"Min\" : 0, \"Max\" : 1, \"Data\" : null, \"Tap\" : false } ] "
        "}"));
    window->errors.clear();
    // The import replaces and does not merge: the old amp gain row disappears, and Tap Tempo,
    // bound to CC 8 before, falls back to its placeholder.
    window->importGlobalBindingsFrom(other);
    EXPECT_TRUE(window->errors.empty());
    EXPECT_EQ(rowTexts(window->globalBindingsTable), (std::vector<std::string>{"Delay Level | CC # 12"}));
    EXPECT_EQ(rowTexts(window->specialBindingsTable),
              (std::vector<std::string>{"Preset - Next | None", "Preset - Previous | PC # 4", "Tap Tempo | None",
                                        "Tuner - Show/Hide | None"}));
    const std::string saved = fileText(globalFile);
    EXPECT_NE(saved.find("\"12\" : \"Delay Mix\""), std::string::npos) << saved;
    // The old binding must be gone from the saved file as well, not just from the tables.
    EXPECT_EQ(saved.find("Amp1 Gain"), std::string::npos) << saved;

    // Export to a folder that cannot be written.
    const juce::File locked = folder.getChildFile("locked");
    ASSERT_TRUE(locked.createDirectory());
    ASSERT_TRUE(locked.setReadOnly(true));
    const juce::File refused = locked.getChildFile("Out.rdmb");
    window->errors.clear();
    window->exportGlobalBindingsTo(refused);
    if (!refused.existsAsFile()) // root may write anywhere
    {
        ASSERT_EQ(window->errors.size(), 1u);
        EXPECT_EQ(window->errors[0],
                  "Error writing file: " + refused.getFullPathName() +
                      "\nCheck your user permission for the selected folder and the available drive space.");
    }
    // Gives back the write permission, so the folder does not stay locked on disk after the test.
    locked.setReadOnly(false);
}

TEST_F(MidiSettingsComponentTest, PagesSwitchOnlyFromTheInactiveTabAndSurviveClosing)
{
    window->setVisible(true);
    // JUCE posts a triggered click instead of running it at once, so the loop has to run before
    // the page has changed.
    window->presetBindingsTab.triggerClick();
    runMessageLoop(20);
    EXPECT_FALSE(window->isShowingGlobalPage());
    EXPECT_TRUE(window->presetBindingsTab.getToggleState());
    EXPECT_TRUE(window->presetBindingsTable.isVisible());
    EXPECT_TRUE(window->presetNoteLabel.isVisible());
    for (juce::Component* hidden : std::initializer_list<juce::Component*>{
             &window->globalBindingsTable, &window->specialBindingsTable, &window->importButton, &window->exportButton})
        EXPECT_FALSE(hidden->isVisible());
    bool self = false, children = false;
    window->presetBindingsTab.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self) << "the active tab takes no clicks";
    window->globalBindingsTab.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);

    // Closing and reopening keeps the page; bindings learnt meanwhile show.
    window->closeButton.triggerClick();
    runMessageLoop(20);
    EXPECT_FALSE(window->isVisible());
    // Learnt while the window is hidden and without a refresh, so showing the window must itself
    // reload the tables.
    learn(MidiBinding::presetScope, ampGain, MidiBinding::controlChange, 50);
    window->setVisible(true);
    EXPECT_FALSE(window->isShowingGlobalPage());
    EXPECT_EQ(rowTexts(window->presetBindingsTable), (std::vector<std::string>{"Amp 1 Gain | CC # 50"}));

    window->globalBindingsTab.triggerClick();
    runMessageLoop(20);
    EXPECT_TRUE(window->isShowingGlobalPage());
    EXPECT_FALSE(window->presetBindingsTab.getToggleState());
    EXPECT_TRUE(window->globalBindingsTable.isVisible());
    EXPECT_FALSE(window->presetNoteLabel.isVisible());
}

TEST_F(MidiSettingsComponentTest, LayoutScalesWithTheWidth)
{
    struct Placed
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // Bounds at the starting size of 900 by 780. The tables, for instance, are 860 wide, which
    // leaves 20 on either side.
    const Placed placed[] = {
        {&window->specialBindingsTable, {20, 120, 860, 280}}, {&window->globalBindingsTable, {20, 416, 860, 280}},
        {&window->presetBindingsTable, {20, 122, 860, 576}},  {&window->globalBindingsTab, {19, 56, 430, 36}},
        {&window->presetBindingsTab, {451, 56, 430, 36}},     {&window->exportButton, {770, 722, 100, 36}},
        {&window->importButton, {650, 722, 100, 36}},         {&window->closeButton, {866, 6, 28, 28}}};
    for (const Placed& p : placed)
        EXPECT_EQ(p.child->getBounds(), p.bounds) << p.child->getName();
    EXPECT_FLOAT_EQ(window->titleLabel.getFont().getHeight(), 24.0f);

    // Half the starting size, so the table width of 860 becomes 430 and the title's font height of
    // 24 becomes 12.
    window->setSize(450, 390);
    EXPECT_EQ(window->globalBindingsTable.getWidth(), 430);
    EXPECT_EQ(window->presetBindingsTable.getWidth(), 430);
    EXPECT_FLOAT_EQ(window->titleLabel.getFont().getHeight(), 12.0f);
}

TEST_F(MidiSettingsComponentTest, ColumnWidthsFollowTheTableWidthAboveTheirMinimum)
{
    struct Case
    {
        MidiSettingsTableCommons::BindingsTable* table;
        int width;
        std::vector<int> columns;
    };
    // At 860 the widths add up to 850 and split it 30, 20, 20, 20 and 10 percent; the content
    // column takes 40 percent in place of two. At 258 the same split would leave about 25 for the
    // last column, so its minimum of 40 applies. The columns then add up to 285, more than the
    // table is wide.
    const Case cases[] = {{&window->globalBindingsTable, 860, {255, 170, 170, 170, 85}},
                          {&window->specialBindingsTable, 860, {255, 170, 340, 85}},
                          {&window->globalBindingsTable, 258, {75, 50, 60, 60, 40}},
                          {&window->specialBindingsTable, 258, {75, 50, 120, 40}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        c.table->setSize(c.width, 280);
        // Column ids start at 1, the vector's index at 0.
        for (size_t i = 0; i < c.columns.size(); ++i)
            EXPECT_EQ(c.table->getHeader().getColumnWidth(static_cast<int>(i) + 1), c.columns[i]) << i + 1;
        // An id that belongs to no column gives a width of 0.
        EXPECT_EQ(c.table->getColumnAutoSizeWidth(99), 0);
    }
    EXPECT_EQ(window->globalBindingsTable.getHeader().getColumnName(1), "Parameter");
    EXPECT_EQ(window->specialBindingsTable.getHeader().getColumnName(3), "Content");
    EXPECT_EQ(window->globalBindingsTable.getHeaderHeight(), 24);
}

TEST_F(MidiSettingsComponentTest, MessageTextsAndSortOrders)
{
    struct Text
    {
        int kind;
        int number;
        const char* text;
    };
    // A number above 127 reads "None" whatever its kind, so 128 and 255 do while 127 is still
    // printed. Kind 3 has an empty prefix, which leaves " # 5", and the unknown kind 7 gives
    // "N.A.".
    const Text texts[] = {{0, 7, "CC # 7"},   {1, 0, "PC # 0"}, {2, 5, "EXP # 5"}, {3, 5, " # 5"},
                          {7, 5, "N.A. # 5"}, {0, 255, "None"}, {1, 128, "None"},  {0, 127, "CC # 127"}};
    for (const Text& t : texts)
    {
        Row row;
        row.kind = t.kind;
        row.number = static_cast<uint8_t>(t.number);
        EXPECT_EQ(text(row.getMessageText()), t.text);
    }

    // Sorting the global table by its "Message" and "Parameter" titles.
    for (int n : {2, 10, 1, 127})
        learn(MidiBinding::globalScope, ampGain + n % 5, MidiBinding::controlChange, n);
    learn(MidiBinding::globalScope, delayMix, MidiBinding::programChange, 3);
    auto& table = window->globalBindingsTable;
    table.refresh();
    table.getHeader().setSortColumnId(2, true);
    // The header reports a new sort column asynchronously, so the rows are in their new order only
    // after the loop has run.
    runMessageLoop(30);
    auto messages = [&table] {
        std::vector<std::string> out;
        for (int i = 0; i < table.getRows().size(); ++i)
            out.push_back(text(table.getRows()[i].getMessageText()));
        return out;
    };
    // Messages are ordered as text and not by number, so "CC # 10" comes before "CC # 2".
    EXPECT_EQ(messages(), (std::vector<std::string>{"CC # 1", "CC # 10", "CC # 127", "CC # 2", "PC # 3"}));
    table.getHeader().setSortColumnId(2, false);
    runMessageLoop(30);
    EXPECT_EQ(messages(), (std::vector<std::string>{"PC # 3", "CC # 2", "CC # 127", "CC # 10", "CC # 1"}));
    // The comparators are shared instances, so the address alone tells which one the table uses.
    EXPECT_EQ(table.getComparator(), &MidiSettingsTableCommons::MidiBindingsMidiMessageComparator::getInstance());
    // A column that does not sort keeps the order.
    table.sortOrderChanged(3, true);
    EXPECT_EQ(table.getComparator(), &MidiSettingsTableCommons::MidiBindingsMidiMessageComparator::getInstance());
    // Called directly on the table and not through the header, so no message loop is needed before
    // the rows are read.
    table.sortOrderChanged(1, true);
    // Neighbours may be equal, because two of the bindings share a target and so a name.
    for (int i = 1; i < table.getRows().size(); ++i)
        EXPECT_LE(table.getRows()[i - 1].name.compare(table.getRows()[i].name, 0), 0) << i;
    EXPECT_EQ(rowTexts(table).back(), "Delay Level | PC # 3");

    // Names compare byte by byte; equality is the target's.
    const auto& byName = MidiSettingsTableCommons::MidiBindingsParameterNameComparator::getInstance();
    Row a, b;
    a.name = "Amp 1 Gain";
    b.name = "Amp1 Gain";
    a.target = 25;
    b.target = 25;
    b.number = 4;
    // The names differ first at the fourth character, where the space of "Amp 1" sorts before the
    // "1" of "Amp1".
    EXPECT_EQ(byName.compare(a, b), -1);
    EXPECT_EQ(byName.compare(b, a), 1);
    EXPECT_EQ(byName.compare(a, a), 0);
    // Order and equality follow different fields: these rows compare as -1 by name and still count
    // as equal, because both have target 25. Changing the target alone ends the equality.
    EXPECT_TRUE(byName.equals(a, b));
    EXPECT_TRUE(a == b);
    b.target = 26;
    EXPECT_FALSE(byName.equals(a, b));
}
