// The editor's preset and bank commands driven through their dialogs as a
// user drives them: typing into the dialog's text field and pressing its
// buttons. The banks in memory and the bank files in the (temporary) banks
// folder are checked after each answer. A plain component on the desktop
// stands in for the main editor.

#include "gui/editor/PresetBankCommands.h"

#include "app/PluginProperties.h"
#include "app/RigdeckLookAndFeel.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "app/presets/BankFiles.h"
#include "core/JSON.h"
#include "framework/ProgramBankFiles.h"
#include "framework/juce_ext/StringConversions.h"
#include "gui/popups/EditorAlerts.h"
#include "support/FileSizeLimit.h"
#include "support/MessageLoop.h"
#include "support/NumberedBank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Pyrix::juce_ext::fromJuceString;
using Pyrix::juce_ext::toJuceString;

namespace
{
Pyrix::String text(const char* t)
{
    return Pyrix::String(t);
}

// Reads the file byte for byte, so two results can be compared to prove that nothing was written.
// A file that cannot be opened gives an empty string.
std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The topmost modal component as an alert window (dialogs, prompts and
// error boxes are all modal), or null.
juce::AlertWindow* topAlert()
{
    // Index 0 is the topmost modal component. If that is not an alert window the result is null,
    // even with an alert further down.
    auto* manager = juce::ModalComponentManager::getInstance();
    if (manager->getNumModalComponents() == 0)
        return nullptr;
    return dynamic_cast<juce::AlertWindow*>(manager->getModalComponent(0));
}

// The message as the window's accessible label holds it ("<title>. <message>").
juce::String messageOf(juce::AlertWindow* window)
{
    // Cuts the title and the dot off the label: for a box named "Error", "Error. No space" gives
    // "No space". The result is empty if the title is not found.
    for (auto* child : window->getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label->getText().fromFirstOccurrenceOf(window->getName() + ". ", false, false);
    return {};
}

// Finds a button by its exact text, null if there is none with it.
juce::Button* buttonOf(juce::AlertWindow* window, const juce::String& name)
{
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == name)
            return button;
    return nullptr;
}

// Holds a processor with three banks, their files and the commands under test. A test opens a
// dialog, answers it with type() and press(), then compares the banks in memory with the files
// read back. The members are public because tables in the tests hold functions that reach them
// through a reference to this class.
class PresetBankCommandsTest : public ::testing::Test
{
public:
    // Can be run again in the middle of a test: it empties the folder, rebuilds the banks and
    // replaces the commands. Tests that loop over cases call it to give each case the same start.
    void SetUp() override
    {
        folder = fs::path(PluginProperties::getInstance().getBanksFolder().getPath().toStdString());
        fs::create_directories(folder);
        // Files of an earlier test or case would otherwise be merged into what the commands write.
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove_all(entry.path());

        // Two writable banks and a read-only factory bank, with their files.
        auto& banks = processor.getProgramBankAggregator();
        // The order fixes the indices that the tests use: 0 Studio, 1 Live, 2 Factory.
        banks.removeAllBanks();
        banks.putBank(makeBank("Studio", {"Clean", "Crunch", "Lead"}, false), false);
        banks.putBank(makeBank("Live", {"Stage"}, false), false);
        banks.putBank(makeBank("Factory", {"Factory Clean", "Factory Lead"}, true), false);
        for (int i = 0; i < banks.getNumBanks(); ++i)
            ASSERT_TRUE(BankFiles::writeBankFile(banks.getBank(i), bankFile(banks.getBank(i).getName())).ok);
        // The tests start on Studio's first preset, Clean, with its value 0.1 applied to the
        // processor.
        banks.setCurrentBankIndex(0);
        processor.selectProgram(0, true);

        host.setSize(800, 450);
        host.addToDesktop(0);
        host.setVisible(true);
        commands = makeCommands(host);
    }

    void TearDown() override
    {
        // The commands go first, so closing the leftover boxes cannot make them open a new dialog.
        commands.reset();
        // Whatever box is still open goes.
        runMessageLoop();
        // Closing one box can uncover another, and a closed box stays modal until the loop has
        // run, so it is asked for again after each pass.
        while (auto* alert = topAlert())
        {
            alert->exitModalState(0);
            runMessageLoop();
        }
        host.removeFromDesktop();
    }

    // Makes commands for any editor component over the one processor, which fills both of the
    // first two parameters. Each refresh request is noted with its nameOnly flag.
    std::unique_ptr<PresetBankCommands> makeCommands(juce::Component& editor)
    {
        return std::make_unique<PresetBankCommands>(processor, processor, editor,
                                                    [this](bool nameOnly) { refreshes.push_back(nameOnly); });
    }

    // Programs made from the default program, each with its own value of
    // parameter 0 (0.1, 0.2, ...).
    Pyrix::ProgramBank makeBank(const char* name, const std::vector<std::string>& programs, bool readOnly)
    {
        return PyrixTest::numberedBank(name, programs, readOnly, processor.getDefaultProgram(),
                                       &processor.getDescriptor());
    }

    // Goes through the product's own naming, so the tests find a bank's file wherever the commands
    // put it.
    Pyrix::File bankFile(const Pyrix::String& bankName) const
    {
        return BankFiles::bankFileFor(PluginProperties::getInstance().getBanksFolder(), bankName);
    }

    fs::path bankPath(const char* bankName) const { return fs::path(bankFile(text(bankName)).getPath().toStdString()); }

    // The bank as its file holds it.
    struct StoredBank
    {
        bool read = false;
        std::vector<std::string> names;
        int defaultProgram = -1;
        std::vector<float> firstValues;
    };

    // Reads into a separate bank with a placeholder name, so the result shows what is on disk and
    // leaves the processor's banks untouched.
    StoredBank readFile(const char* bankName)
    {
        StoredBank result;
        Pyrix::ProgramBank bank(text("?"), processor.getDefaultProgram(), &processor.getDescriptor());
        result.read = Pyrix::ProgramBankFiles::readBankFile(bankFile(text(bankName)), bank, nullptr).ok;
        if (!result.read)
            return result;
        for (int i = 0; i < bank.getNumPrograms(); ++i)
        {
            result.names.push_back(bank.getProgram(i)->getName().toStdString());
            result.firstValues.push_back(bank.getProgram(i)->getParameterValue(0));
        }
        // The index is the program that the file marks as current, which can differ from the
        // current one in memory.
        result.defaultProgram = bank.getCurrentProgramIndex();
        return result;
    }

    // Names in bank order, so a comparison also catches a preset that moved or appears twice.
    std::vector<std::string> namesInMemory(int bankIndex)
    {
        std::vector<std::string> names;
        auto& bank = banks().getBank(bankIndex);
        for (int i = 0; i < bank.getNumPrograms(); ++i)
            names.push_back(bank.getProgram(i)->getName().toStdString());
        return names;
    }

    std::vector<std::string> bankNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < banks().getNumBanks(); ++i)
            names.push_back(banks().getBank(i).getName().toStdString());
        return names;
    }

    // This and the two accessors below look their object up at each call, so they follow the
    // commands when a bank or preset is added, removed or made current.
    Pyrix::ProgramBankAggregator& banks() { return processor.getProgramBankAggregator(); }
    Pyrix::ProgramBank& currentBank() { return banks().getCurrentBank(); }
    Pyrix::Program& currentProgram() { return *currentBank().getCurrentProgram(); }

    // The bank comes first, because the program index is counted within the current bank.
    void selectProgram(int bankIndex, int programIndex)
    {
        processor.setCurrentBank(bankIndex);
        processor.selectProgram(programIndex, true);
    }

    // One fixed wait for the whole fixture, long enough for a posted answer to arrive and a
    // follow-up box to open.
    static void runMessageLoop() { PyrixTest::runMessageLoop(60); }

    // Types into the dialog's text field as a user does: select all, then
    // the new text replaces it.
    static void type(juce::AlertWindow* window, const char* field, const juce::String& typed)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so later checks
        // still run and may report too.
        ASSERT_NE(window, nullptr);
        // The field takes its initial text through a posted update: the
        // user types after it has arrived.
        runMessageLoop();
        auto* editor = window->getTextEditor(field);
        ASSERT_NE(editor, nullptr) << field;
        editor->selectAll();
        editor->insertTextAtCaret(typed);
    }

    // Clicks the button with a synthetic mouse press and release, then lets
    // the answer arrive.
    static void press(juce::AlertWindow* window, const juce::String& name)
    {
        ASSERT_NE(window, nullptr);
        auto* button = buttonOf(window, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        // The press and the release share this point inside the button; JUCE counts a click when
        // the button is still under the mouse at release.
        const auto centre = button->getLocalBounds().getCentre().toFloat();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto time = juce::Time::getCurrentTime();
        const juce::MouseEvent down(source, centre, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f,
                                    0.0f, button, button, time, centre, time, 1, false);
        // The release carries no button modifier, since the mouse button is up by then.
        const juce::MouseEvent up(source, centre, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, button, button,
                                  time, centre, time, 1, false);
        // Button keeps its mouse handlers protected, so they are called through the Component
        // base, where they are public.
        juce::Component& component = *button;
        component.mouseDown(down);
        component.mouseUp(up);
        // The window may have been deleted when this returns, so a caller should look the open box
        // up again.
        runMessageLoop();
    }

    static void pressKey(juce::AlertWindow* window, int key)
    {
        ASSERT_NE(window, nullptr);
        // AlertWindow keeps keyPressed() protected; the Component base makes it reachable.
        static_cast<juce::Component*>(window)->keyPressed(juce::KeyPress(key));
        runMessageLoop();
    }

    // The one open dialog, visible.
    juce::AlertWindow* openDialog()
    {
        // The commands keep an answered dialog as the active one but hide it, so visibility tells
        // an open dialog from an answered one.
        auto* dialog = commands->getActiveDialog();
        return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
    }

    void expectErrorBox(const std::string& message)
    {
        auto* box = topAlert();
        ASSERT_NE(box, nullptr) << "no box for: " << message;
        // The box has to be a window of its own, not the dialog whose answer caused it.
        EXPECT_NE(box, commands->getActiveDialog());
        EXPECT_EQ(box->getName().toStdString(), "Error");
        EXPECT_EQ(messageOf(box).toStdString(), message);
    }

    std::string folderPath() const { return PluginProperties::getInstance().getBanksFolder().getPath().toStdString(); }

    // The order is the order of construction, and destruction runs backwards: the commands go
    // before the host and the processor they refer to, and JUCE goes last.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    VDKSonavelXQAudioApplication processor;
    fs::path folder;
    juce::Component host;
    std::unique_ptr<PresetBankCommands> commands;
    // Grows with each refresh request and is not emptied by SetUp(), so a comparison covers the
    // whole test so far.
    std::vector<bool> refreshes;
};

// The message up to the folder; the tests append folderPath() to it.
const std::string presetSaveError =
    "Error while saving the preset.\nPlease check your user permissions for the bank folder:\n\n";
}

// ---- Presets ------------------------------------------------------------------------

TEST_F(PresetBankCommandsTest, NewPresetTakesTheCurrentSettingsIntoMemoryAndTheBankFile)
{
    // Clean was saved with 0.1, so 0.9 is an unsaved edit that the new preset should take over.
    currentProgram().setValue(0, 0.9f);
    ASSERT_TRUE(currentProgram().isModified());
    commands->showCreatePresetDialog();
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName().toStdString(), "Create preset");
    EXPECT_EQ(dialog->getTextEditorContents("PresetName"), "New Preset");
    EXPECT_TRUE(dialog->isCurrentlyModal());
    // The blanks around the name test the trimming.
    type(dialog, "PresetName", "  Solo  ");
    press(dialog, "OK");

    EXPECT_EQ(openDialog(), nullptr) << "the answered dialog is hidden";
    // The window is still alive, so comparing its pointer is sound; it is replaced when the next
    // dialog opens.
    EXPECT_EQ(commands->getActiveDialog(), dialog) << "and kept until the next dialog";
    EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead", "Solo"}));
    EXPECT_EQ(currentProgram().getName().toStdString(), "Solo") << "the blanks around the name are dropped";
    EXPECT_FLOAT_EQ(currentProgram().getParameterValue(0), 0.9f);
    EXPECT_FALSE(currentProgram().isModified());
    // Clean has to fall back to 0.1: the edit belongs to Solo now and must not remain in both
    // presets.
    const auto& clean = *currentBank().getProgram(0);
    EXPECT_FLOAT_EQ(clean.getParameterValue(0), 0.1f) << "the unsaved edits moved into the new preset";
    EXPECT_FALSE(clean.isModified());
    const StoredBank file = readFile("Studio");
    ASSERT_TRUE(file.read);
    EXPECT_EQ(file.names, (std::vector<std::string>{"Clean", "Crunch", "Lead", "Solo"}));
    // In memory Solo is current at index 3, but the file stays on its first preset.
    EXPECT_EQ(file.defaultProgram, 0);
    EXPECT_FLOAT_EQ(file.firstValues[3], 0.9f);
    // One refresh for the whole command, with nameOnly set.
    EXPECT_EQ(refreshes, std::vector<bool>{true});
}

// "No" must leave bank and file alone and ask for another name, "Yes" must replace the preset in
// its place.
TEST_F(PresetBankCommandsTest, OverwriteQuestionNamesTheBankAndEachAnswerDoesItsPart)
{
    struct Case
    {
        const char* answer;
        bool overwritten;
    };
    for (const Case c : {Case{"No", false}, Case{"Yes", true}})
    {
        SCOPED_TRACE(c.answer);
        // Runs on top of the fixture's own SetUp(), which is harmless because it starts by
        // clearing everything; TearDown() at the end of the loop can likewise be repeated.
        SetUp();
        currentProgram().setValue(0, 0.7f);
        commands->showCreatePresetDialog();
        auto* dialog = openDialog();
        // Lower case on purpose: the bank holds "Crunch", and names are compared without regard to
        // case.
        type(dialog, "PresetName", "crunch");
        press(dialog, "OK");
        auto* question = topAlert();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getName().toStdString(), "Warning");
        EXPECT_EQ(messageOf(question),
                  "A Preset named 'crunch' already exists in the current bank, do you wish to overwrite it?");
        EXPECT_EQ(question->getParentComponent(), &host) << "the prompt lives inside the editor";
        press(question, c.answer);
        const StoredBank file = readFile("Studio");
        if (c.overwritten)
        {
            // The preset keeps its place at index 1 and takes the spelling that was typed.
            EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "crunch", "Lead"}));
            EXPECT_EQ(currentBank().getCurrentProgramIndex(), 1);
            EXPECT_EQ(file.names, (std::vector<std::string>{"Clean", "crunch", "Lead"}));
            EXPECT_FLOAT_EQ(file.firstValues[1], 0.7f);
            EXPECT_EQ(openDialog(), nullptr);
        }
        else
        {
            EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
            // Crunch is the second program, so its saved value is 0.2.
            EXPECT_FLOAT_EQ(file.firstValues[1], 0.2f);
            auto* again = openDialog();
            ASSERT_NE(again, nullptr) << "\"No\" asks for another name";
            // A new window with the initial name, not the old one shown again.
            EXPECT_NE(again, dialog);
            EXPECT_EQ(again->getName().toStdString(), "Create preset");
            EXPECT_EQ(again->getTextEditorContents("PresetName"), "New Preset");
        }
        TearDown();
    }
}

TEST_F(PresetBankCommandsTest, NameThatAnotherInstanceStoredMeanwhileIsRefusedAndItsPresetsAreKept)
{
    // Another instance adds Solo to the Studio bank file.
    {
        // Written from a separate bank object, so the file holds Solo while the bank in memory
        // does not know of it.
        Pyrix::ProgramBank other = makeBank("Studio", {"Clean", "Crunch", "Lead", "Solo"}, false);
        ASSERT_TRUE(BankFiles::writeBankFile(other, bankFile(text("Studio"))).ok);
    }
    // Taken after the foreign write, so the comparison below shows that the refused command left
    // the file untouched.
    const std::string before = readWhole(bankPath("Studio"));
    commands->showCreatePresetDialog();
    type(openDialog(), "PresetName", "Solo");
    press(openDialog(), "OK");
    expectErrorBox("A preset named 'Solo' has already been stored by another instance, please choose another name.");
    EXPECT_EQ(readWhole(bankPath("Studio")), before) << "nothing written";
    EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
    EXPECT_EQ(openDialog(), nullptr);
    // The error has to be answered first; the next dialog is opened afresh after it.
    press(topAlert(), "OK");

    commands->showCreatePresetDialog();
    type(openDialog(), "PresetName", "Rhythm");
    press(openDialog(), "OK");
    // The file keeps the foreign Solo and gets Rhythm behind it, while memory gains Rhythm alone:
    // the command merges into the file but does not load from it.
    EXPECT_EQ(readFile("Studio").names, (std::vector<std::string>{"Clean", "Crunch", "Lead", "Solo", "Rhythm"}));
    EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead", "Rhythm"}));

    // The same for a rename.
    commands->showRenamePresetDialog();
    // Lower case again: the clash with the file's "Solo" is found regardless of case.
    type(openDialog(), "PresetName", "solo");
    press(openDialog(), "OK");
    expectErrorBox("A preset named 'solo' has already been stored by another instance, please choose another name.");
    EXPECT_EQ(currentProgram().getName().toStdString(), "Rhythm");
}

// Runs the same steps over five dialogs: blanks are refused with an error, the dialog returns with
// its initial text, and Escape ends it without changing anything.
TEST_F(PresetBankCommandsTest, EmptyNamesAreRefusedAndTheDialogComesBackFresh)
{
    struct Case
    {
        // The title identifies the dialog, both the first one and the one that returns after the
        // error.
        const char* title;
        std::function<void(PresetBankCommands&)> open;
        const char* field;
        const char* message;
        // The text the field starts with, expected again in the second dialog in place of the
        // blanks that were typed.
        const char* initial;
    };
    const std::vector<Case> cases{
        {"Create preset", [](PresetBankCommands& c) { c.showCreatePresetDialog(); }, "PresetName",
         "Preset name cannot be empty.", "New Preset"},
        {"Edit preset name", [](PresetBankCommands& c) { c.showRenamePresetDialog(); }, "PresetName",
         "Preset name cannot be empty.", "Clean"},
        {"Set preset name", [](PresetBankCommands& c) { c.showSavePresetIntoBankDialog(1); }, "PresetName",
         "Preset name cannot be empty.", "Clean"},
        {"Create new Bank", [](PresetBankCommands& c) { c.showCreateBankDialog(); }, "BankName",
         "Bank name cannot be empty.", "My Bank"},
        {"Edit bank name", [](PresetBankCommands& c) { c.showRenameBankDialog(); }, "BankName",
         "Bank name cannot be empty.", "Studio"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        c.open(*commands);
        auto* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getName(), c.title);
        // Three blanks are trimmed to nothing and so count as an empty name.
        type(dialog, c.field, "   ");
        // Return answers the dialog as its OK button would.
        pressKey(dialog, juce::KeyPress::returnKey);
        expectErrorBox(c.message);
        press(topAlert(), "OK");
        auto* again = openDialog();
        ASSERT_NE(again, nullptr);
        // The first dialog still exists when the second one opens, so the two pointers are sure to
        // differ if a new window was made.
        EXPECT_NE(again, dialog);
        EXPECT_EQ(again->getName(), c.title);
        EXPECT_EQ(again->getTextEditorContents(c.field), c.initial) << "filled afresh";
        // Escape must end the dialog for good, without an error box or another dialog.
        pressKey(again, juce::KeyPress::escapeKey);
        EXPECT_EQ(openDialog(), nullptr);
    }
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Studio", "Live", "Factory"}));
    EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
}

TEST_F(PresetBankCommandsTest, RenamePresetRenamesInMemoryAndFileAndKeepsItsEdits)
{
    selectProgram(0, 1);
    // Crunch was saved with 0.2; the edit to 0.55 must stay in memory and must not slip into the
    // file with the rename.
    currentProgram().setValue(0, 0.55f);
    commands->showRenamePresetDialog();
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName().toStdString(), "Edit preset name");
    EXPECT_EQ(dialog->getTextEditorContents("PresetName"), "Crunch");
    type(dialog, "PresetName", "Heavy");
    press(dialog, "OK");
    // The preset keeps its index, so the current program stays the same one under a new name.
    EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Heavy", "Lead"}));
    EXPECT_EQ(currentBank().getCurrentProgramIndex(), 1);
    EXPECT_TRUE(currentProgram().isModified()) << "a rename keeps the unsaved edits";
    EXPECT_FLOAT_EQ(currentProgram().getParameterValue(0), 0.55f);
    const StoredBank file = readFile("Studio");
    EXPECT_EQ(file.names, (std::vector<std::string>{"Clean", "Heavy", "Lead"}));
    EXPECT_FLOAT_EQ(file.firstValues[1], 0.2f) << "the file keeps the saved values";
    EXPECT_EQ(refreshes, std::vector<bool>{true});

    // A change of letter case only closes the dialog.
    const std::string before = readWhole(bankPath("Studio"));
    // "HEAVY" equals "Heavy" apart from case, so neither the name in memory nor a byte of the file
    // may change.
    commands->showRenamePresetDialog();
    type(openDialog(), "PresetName", "HEAVY");
    press(openDialog(), "OK");
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(currentProgram().getName().toStdString(), "Heavy");
    EXPECT_EQ(readWhole(bankPath("Studio")), before);
}

TEST_F(PresetBankCommandsTest, RenameOntoAnotherPresetReplacesItAfterTheQuestion)
{
    selectProgram(0, 2); // Lead
    commands->showRenamePresetDialog();
    // "clean" clashes with Clean at index 0, while the preset being renamed is Lead at index 2.
    type(openDialog(), "PresetName", "clean");
    press(openDialog(), "OK");
    auto* question = topAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(messageOf(question),
              "A Preset named 'clean' already exists in the current bank, do you wish to overwrite it?");
    // Return chooses "Yes" in this question.
    pressKey(question, juce::KeyPress::returnKey);
    // Lead stays and is renamed, Clean is removed, so the three presets become two and the renamed
    // one moves from index 2 to index 1.
    EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Crunch", "clean"}));
    EXPECT_EQ(currentProgram().getName().toStdString(), "clean");
    // 0.3 was Lead's value; 0.1 would mean that the overwritten Clean had survived.
    EXPECT_FLOAT_EQ(currentProgram().getParameterValue(0), 0.3f) << "the renamed preset, not the overwritten one";
    const StoredBank file = readFile("Studio");
    EXPECT_EQ(file.names, (std::vector<std::string>{"Crunch", "clean"}));
    EXPECT_EQ(file.defaultProgram, 1) << "the file's current preset is the renamed one";
}

TEST_F(PresetBankCommandsTest, RemovePresetMakesTheNeighbourCurrentInMemoryAndFile)
{
    struct Case
    {
        int removed;
        std::vector<std::string> left;
        std::string nowCurrent;
    };
    // The preset before the removed one becomes current, or the new first one if there was none
    // before: removing index 0 gives Crunch, index 2 gives Crunch and index 1 gives Clean.
    for (const Case& c : {Case{0, {"Crunch", "Lead"}, "Crunch"}, Case{2, {"Clean", "Crunch"}, "Crunch"},
                          Case{1, {"Clean", "Lead"}, "Clean"}})
    {
        SCOPED_TRACE(c.removed);
        SetUp();
        selectProgram(0, c.removed);
        // Read before the removal, since the program is gone afterwards.
        const std::string name = currentProgram().getName().toStdString();
        commands->showRemovePresetDialog();
        auto* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getName().toStdString(), "Remove preset");
        EXPECT_EQ(messageOf(dialog).toStdString(), "Are you sure to delete '" + name + "'?");
        // The question has no text field; it shares the dialog mechanism but asks for no name.
        EXPECT_EQ(dialog->getTextEditor("PresetName"), nullptr);
        press(dialog, "OK");
        EXPECT_EQ(namesInMemory(0), c.left);
        EXPECT_EQ(currentProgram().getName().toStdString(), c.nowCurrent);
        const StoredBank file = readFile("Studio");
        EXPECT_EQ(file.names, c.left);
        // Checked before it is used as an index, as it is -1 when the file could not be read.
        ASSERT_GE(file.defaultProgram, 0);
        EXPECT_EQ(file.names[size_t(file.defaultProgram)], c.nowCurrent);
        TearDown();
    }
}

TEST_F(PresetBankCommandsTest, RemovingAPresetTheFileDoesNotHoldWritesNothing)
{
    // A copy of Clean under another name, marked as stored and put into the bank in memory alone;
    // the file is not told of it.
    Pyrix::Program fromHost(*currentBank().getProgram(0));
    fromHost.setName(text("From Host"));
    fromHost.setStored(true);
    currentBank().putProgram(fromHost, true);
    const std::string before = readWhole(bankPath("Studio"));
    commands->showRemovePresetDialog();
    // Memory loses the preset, but the file has nothing to remove and must stay the same byte for
    // byte.
    press(openDialog(), "OK");
    EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
    EXPECT_EQ(readWhole(bankPath("Studio")), before);
}

TEST_F(PresetBankCommandsTest, SaveIntoAnotherBankMakesItCurrentWithTheNewPreset)
{
    // An unsaved edit on Clean in Studio; it must travel into the copy that is saved in Live.
    currentProgram().setValue(0, 0.66f);
    // The argument is the index of the target bank, here Live.
    commands->showSavePresetIntoBankDialog(1);
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName().toStdString(), "Set preset name");
    EXPECT_EQ(messageOf(dialog), "Enter the preset name:");
    EXPECT_EQ(dialog->getTextEditorContents("PresetName"), "Clean");
    // The suggested name is accepted as it stands, and Live has no Clean yet, so no question comes
    // up.
    press(dialog, "OK");
    EXPECT_EQ(banks().getCurrentBankIndex(), 1);
    EXPECT_EQ(namesInMemory(1), (std::vector<std::string>{"Stage", "Clean"}));
    EXPECT_EQ(currentProgram().getName().toStdString(), "Clean");
    EXPECT_FLOAT_EQ(currentProgram().getParameterValue(0), 0.66f);
    EXPECT_FLOAT_EQ(processor.getStoredParameterValue(0), 0.66f) << "applied to the processor";
    // As with a new preset, the edits move along: the original returns to 0.1 instead of keeping
    // them.
    EXPECT_FALSE(banks().getBank(0).getProgram(0)->isModified()) << "the old preset went back to its saved values";
    EXPECT_EQ(readFile("Live").names, (std::vector<std::string>{"Stage", "Clean"}));

    // Into a bank that holds the name: the question says "selected".
    selectProgram(0, 0);
    // Live holds Clean from the first half of the test, so the same command now has to ask.
    commands->showSavePresetIntoBankDialog(1);
    press(openDialog(), "OK");
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(messageOf(topAlert()),
              "A Preset named 'Clean' already exists in the selected bank, do you wish to overwrite it?");
    // "No" brings back the same kind of dialog for another name.
    press(topAlert(), "No");
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->getName().toStdString(), "Set preset name");
}

TEST_F(PresetBankCommandsTest, SaveWritesTheCurrentPresetMergedIntoTheFile)
{
    // Another instance has added a preset, and the file's current preset is
    // not the first.
    {
        Pyrix::ProgramBank other = makeBank("Studio", {"Clean", "Crunch", "Lead", "Other"}, false);
        // The file is left standing on index 2, so that the index after the save tells whether it
        // was written.
        other.setCurrentProgramIndex(2);
        ASSERT_TRUE(BankFiles::writeBankFile(other, bankFile(text("Studio"))).ok);
    }
    selectProgram(0, 1);
    currentProgram().setValue(0, 0.44f);
    // The preset is writable and has its place in the bank, so it is stored without a dialog.
    commands->saveCurrentPreset();
    EXPECT_EQ(topAlert(), nullptr) << "nothing to answer";
    EXPECT_FALSE(currentProgram().isModified());
    const StoredBank file = readFile("Studio");
    EXPECT_EQ(file.names, (std::vector<std::string>{"Clean", "Crunch", "Lead", "Other"}));
    EXPECT_FLOAT_EQ(file.firstValues[1], 0.44f);
    // The file came in with index 2 and the preset saved has index 1, yet after the save the file
    // stands on its first preset.
    EXPECT_EQ(file.defaultProgram, 0);
    // The foreign preset is kept in the file but is not taken into memory.
    EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
    commands->revertCurrentPreset();
    // The saved 0.44 has become the value to go back to; 0.2 would mean that the save had not
    // reached the preset's stored state.
    EXPECT_FLOAT_EQ(currentProgram().getParameterValue(0), 0.44f) << "revert returns to what was just saved";

    // A missing file is written from memory first, then with the preset.
    fs::remove(bankPath("Studio"));
    // Makes a new edit after the file was removed. The whole bank must come back, not just the
    // edited preset.
    currentProgram().setValue(0, 0.33f);
    commands->saveCurrentPreset();
    EXPECT_EQ(readFile("Studio").names, (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
    EXPECT_FLOAT_EQ(readFile("Studio").firstValues[1], 0.33f);
}

TEST_F(PresetBankCommandsTest, SaveThatCannotWriteSaysSoAndKeepsThePresetModified)
{
    // A folder where the bank file should be: no write can replace it (also
    // for root, who ignores permissions).
    fs::remove(bankPath("Studio"));
    // A directory of the same name makes the write fail whoever runs the test.
    fs::create_directory(bankPath("Studio"));
    currentProgram().setValue(0, 0.8f);
    commands->saveCurrentPreset();
    expectErrorBox(presetSaveError + folderPath());
    // The edits must still count as unsaved, so they are not lost and can be saved later.
    EXPECT_TRUE(currentProgram().isModified());
    press(topAlert(), "OK");

    // The same for a new preset: the error, then the dialog again.
    commands->showCreatePresetDialog();
    type(openDialog(), "PresetName", "Solo");
    press(openDialog(), "OK");
    expectErrorBox(presetSaveError + folderPath());
    // The failed preset must not remain in memory either, or memory and file would differ.
    EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
    // Answering the error opens the dialog again, so the user can try once more.
    press(topAlert(), "OK");
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->getName().toStdString(), "Create preset");
}

TEST_F(PresetBankCommandsTest, AFailedWriteLeavesTheBankFileAsItWas)
{
    // A disk that fills up during the write: the old file must survive whole
    // (it is replaced only once the new content is stored), memory stays.
    struct Case
    {
        const char* what;
        // Opening and answering are kept apart so that the size limit covers the write alone, not
        // the dialog work before it.
        std::function<void(PresetBankCommandsTest&)> start;  // opens the dialog, if any
        std::function<void(PresetBankCommandsTest&)> answer; // writes
        std::string message;
    };
    const std::string removeError =
        "Error while removing the preset.\nPlease check your user permissions for the bank folder:\n\n";
    const std::string bankError =
        "Error while saving the bank.\nPlease check your user permissions for the bank folder:\n\n";
    const std::vector<Case> cases{
        {"save", [](PresetBankCommandsTest& t) { t.currentProgram().setValue(0, 0.9f); },
         [](PresetBankCommandsTest& t) { t.commands->saveCurrentPreset(); }, presetSaveError},
        {"new preset",
         [](PresetBankCommandsTest& t) {
             t.commands->showCreatePresetDialog();
             type(t.openDialog(), "PresetName", "Solo");
         },
         [](PresetBankCommandsTest& t) { press(t.openDialog(), "OK"); }, presetSaveError},
        {"rename preset",
         [](PresetBankCommandsTest& t) {
             t.commands->showRenamePresetDialog();
             type(t.openDialog(), "PresetName", "Heavy");
         },
         [](PresetBankCommandsTest& t) { press(t.openDialog(), "OK"); }, presetSaveError},
        {"remove preset", [](PresetBankCommandsTest& t) { t.commands->showRemovePresetDialog(); },
         [](PresetBankCommandsTest& t) { press(t.openDialog(), "OK"); }, removeError},
        {"rename bank",
         [](PresetBankCommandsTest& t) {
             t.commands->showRenameBankDialog();
             type(t.openDialog(), "BankName", "Elsewhere");
         },
         [](PresetBankCommandsTest& t) { press(t.openDialog(), "OK"); }, bankError},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        // Taken after SetUp(), since each case starts with newly written files.
        const std::string before = readWhole(bankPath("Studio"));
        // The file must be clearly larger than the limit of 512 bytes below; otherwise the write
        // might fit and the case would prove nothing.
        ASSERT_GT(before.size(), 1024u);
        c.start(*this);
        {
            // Limits the size of written files while this object lives. The block ends before the
            // file is read back and the next case is set up.
            PyrixTest::FileSizeLimit full(512);
            ASSERT_TRUE(full.active);
            c.answer(*this);
        }
        expectErrorBox(c.message + folderPath());
        EXPECT_EQ(readWhole(bankPath("Studio")), before);
        EXPECT_EQ(bankNames(), (std::vector<std::string>{"Studio", "Live", "Factory"}));
        EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
        // Matters for the bank rename: a half-written file under the new name must not stay
        // behind.
        EXPECT_FALSE(fs::exists(bankPath("Elsewhere")));
        TearDown();
    }
}

TEST_F(PresetBankCommandsTest, CopyAndPasteShareOneClipboardAcrossEditors)
{
    // The clipboard is shared by the whole process, so an earlier test may have filled it; pasting
    // from an empty one can be tested only when it is still empty.
    const bool hadClipboard = PresetBankCommands::getPresetClipboard() != nullptr;
    if (!hadClipboard)
    {
        const float before = currentProgram().getParameterValue(0);
        commands->pastePreset();
        EXPECT_FLOAT_EQ(currentProgram().getParameterValue(0), before) << "paste before any copy does nothing";
        EXPECT_FALSE(currentProgram().isModified());
    }
    selectProgram(0, 2); // Lead, 0.3
    // Takes Lead with its value 0.3, which the paste below must bring to another bank.
    commands->copyCurrentPreset();
    ASSERT_NE(PresetBankCommands::getPresetClipboard(), nullptr);

    // Another editor (another instance of the process) pastes it.
    juce::Component otherHost;
    // Separate commands over another component but the same processor; they share no state with
    // the first ones except the clipboard.
    auto other = makeCommands(otherHost);
    selectProgram(1, 0); // Stage
    other->pastePreset();
    // A paste takes the values and leaves the name, so Stage becomes an edited Stage, not a second
    // Lead.
    EXPECT_EQ(currentProgram().getName().toStdString(), "Stage") << "the name stays";
    EXPECT_FLOAT_EQ(currentProgram().getParameterValue(0), 0.3f);
    EXPECT_TRUE(currentProgram().isModified());
    EXPECT_FLOAT_EQ(processor.getStoredParameterValue(0), 0.3f) << "applied again";
}

// ---- Banks --------------------------------------------------------------------------

TEST_F(PresetBankCommandsTest, NewBankHoldsTheCurrentSettingsAndBecomesCurrent)
{
    // Clean in Studio holds an unsaved 0.77, which the new bank's preset should start with.
    currentProgram().setValue(0, 0.77f);
    commands->showCreateBankDialog();
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName().toStdString(), "Create new Bank");
    EXPECT_EQ(messageOf(dialog), "Enter the new Bank name:");
    EXPECT_EQ(dialog->getTextEditorContents("BankName"), "My Bank");
    press(dialog, "OK");
    // The new bank goes to the end of the list, at index 3.
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Studio", "Live", "Factory", "My Bank"}));
    EXPECT_EQ(banks().getCurrentBankIndex(), 3);
    EXPECT_EQ(currentProgram().getName().toStdString(), "Clean");
    EXPECT_FLOAT_EQ(currentProgram().getParameterValue(0), 0.77f);
    EXPECT_FALSE(currentProgram().isModified());
    // Unlike a new preset in the same bank, a new bank leaves the edits of the old preset where
    // they were.
    EXPECT_TRUE(banks().getBank(0).getProgram(0)->isModified()) << "the old bank keeps its edits";
    const StoredBank file = readFile("My Bank");
    ASSERT_TRUE(file.read);
    // The new bank starts with a single preset, named after the one that was current.
    EXPECT_EQ(file.names, std::vector<std::string>{"Clean"});

    // A name in other letter case is taken.
    commands->showCreateBankDialog();
    // "studio" and "Studio" count as the same bank name.
    type(openDialog(), "BankName", "studio");
    press(openDialog(), "OK");
    expectErrorBox("A Bank named 'studio' already exists, please remove it and try again or choose another name.");
    press(topAlert(), "OK");
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->getName().toStdString(), "Create new Bank");
}

TEST_F(PresetBankCommandsTest, BankNamesBecomeFileNamesOnlyInsideTheBanksFolder)
{
    // Names with path parts: a step upwards, a subfolder, the parent folder itself and an absolute
    // path.
    for (const char* name : {"../Escaped", "sub/dir", "..", "/tmp/abs"})
    {
        SCOPED_TRACE(name);
        commands->showCreateBankDialog();
        type(openDialog(), "BankName", name);
        press(openDialog(), "OK");
        // A name may be accepted or refused, so both a box and a returning dialog are closed if
        // they are there; the loop can then go on from either.
        if (auto* box = topAlert())
            press(box, "OK");
        if (auto* again = openDialog())
            pressKey(again, juce::KeyPress::escapeKey);
    }
    // Starts one level above the banks folder, so a file written next to it would be found too.
    for (const auto& entry : fs::recursive_directory_iterator(folder.parent_path()))
    {
        if (entry.path().extension() == ".bank")
        {
            EXPECT_EQ(entry.path().parent_path(), folder) << entry.path();
        }
    }
    EXPECT_FALSE(fs::exists("/tmp/abs.bank"));
    // The path parts are dropped and the rest is kept: "../Escaped" gives Escaped.bank and
    // "sub/dir" gives subdir.bank, both in the banks folder.
    EXPECT_TRUE(fs::exists(folder / "Escaped.bank"));
    EXPECT_TRUE(fs::exists(folder / "subdir.bank"));
}

TEST_F(PresetBankCommandsTest, RenameBankMovesItsFileAndKeepsTheCurrentPreset)
{
    selectProgram(0, 2);
    // An unsaved edit on Lead, which has to survive the rename of its bank.
    currentProgram().setValue(0, 0.12f);
    commands->showRenameBankDialog();
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName().toStdString(), "Edit bank name");
    EXPECT_EQ(dialog->getTextEditorContents("BankName"), "Studio");
    type(dialog, "BankName", "Stage Rig");
    press(dialog, "OK");
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Stage Rig", "Live", "Factory"}));
    EXPECT_EQ(banks().getCurrentBankIndex(), 0);
    EXPECT_EQ(currentProgram().getName().toStdString(), "Lead");
    EXPECT_TRUE(currentProgram().isModified());
    // The old file must be gone, or the bank would exist twice on disk.
    EXPECT_FALSE(fs::exists(bankPath("Studio")));
    const StoredBank file = readFile("Stage Rig");
    EXPECT_EQ(file.names, (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
    // Lead at index 2 is current in memory, but the file keeps the first preset as its own.
    EXPECT_EQ(file.defaultProgram, 0);

    commands->showRenameBankDialog();
    // "live" clashes with the bank Live apart from case; the rename must be refused as a new bank
    // would be.
    type(openDialog(), "BankName", "live");
    press(openDialog(), "OK");
    expectErrorBox("A Bank named 'live' already exists, please remove it and try again or choose another name.");
}

TEST_F(PresetBankCommandsTest, RemoveBankDeletesItsFileAndSelectsTheBankBefore)
{
    struct Case
    {
        int removed;
        std::vector<std::string> left;
        std::string nowCurrent;
    };
    // With the first bank removed, the next one moves up and becomes current; with the second
    // removed, the one before it does.
    for (const Case& c : {Case{0, {"Live", "Factory"}, "Live"}, Case{1, {"Studio", "Factory"}, "Studio"}})
    {
        SCOPED_TRACE(c.removed);
        SetUp();
        selectProgram(c.removed, 0);
        // The name is needed after the bank is gone, to build the path of its file.
        const std::string name = currentBank().getName().toStdString();
        commands->showRemoveBankDialog();
        auto* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getName().toStdString(), "Remove bank");
        EXPECT_EQ(messageOf(dialog).toStdString(),
                  "Are you sure to delete '" + name + "'?\nCurrent settings will be discarded.");
        // This question is answered with "Yes", whereas the one for a preset has "OK".
        press(dialog, "Yes");
        EXPECT_EQ(bankNames(), c.left);
        EXPECT_EQ(currentBank().getName().toStdString(), c.nowCurrent);
        EXPECT_FALSE(fs::exists(bankPath(name.c_str())));
        TearDown();
    }
}

// ---- Read-only banks ------------------------------------------------------------------

TEST_F(PresetBankCommandsTest, ReadOnlyBankOpensNoDialogThatWouldChangeIt)
{
    selectProgram(2, 0);
    const std::string before = readWhole(bankPath("Factory"));
    // The four commands that would rename or remove something in the bank. None of them may open a
    // dialog or an error box.
    for (auto open : std::vector<std::function<void()>>{
             [this] { commands->showRenamePresetDialog(); }, [this] { commands->showRemovePresetDialog(); },
             [this] { commands->showRenameBankDialog(); }, [this] { commands->showRemoveBankDialog(); }})
    {
        open();
        EXPECT_EQ(openDialog(), nullptr);
        EXPECT_EQ(topAlert(), nullptr);
    }
    EXPECT_EQ(readWhole(bankPath("Factory")), before);
}

TEST_F(PresetBankCommandsTest, NewPresetInAReadOnlyBankOffersTheWritableBanks)
{
    selectProgram(2, 1);
    // The edit cannot be saved in the factory bank; it must travel into the preset stored
    // elsewhere.
    currentProgram().setValue(0, 0.91f);
    const std::string before = readWhole(bankPath("Factory"));
    // Saving a factory preset offers the same choice.
    commands->saveCurrentPreset();
    // The save opened the dialog for a new preset instead of writing, because the current bank is
    // read-only.
    auto* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName().toStdString(), "Create preset");
    EXPECT_EQ(messageOf(dialog),
              "The bank 'Factory' is read-only.\nEnter the new preset name and choose the bank to store it in:");
    auto* choice = dialog->getComboBoxComponent("Bank");
    ASSERT_NE(choice, nullptr);
    // Two entries for three banks: the read-only bank is left out.
    ASSERT_EQ(choice->getNumItems(), 2);
    EXPECT_EQ(choice->getItemText(0), "Studio");
    EXPECT_EQ(choice->getItemText(1), "Live");
    EXPECT_EQ(dialog->getTextEditorContents("PresetName"), "Factory Lead");
    // Picks the second entry, Live, so the test does not pass by simply using the first one
    // offered.
    choice->setSelectedItemIndex(1);
    type(dialog, "PresetName", "My Lead");
    press(dialog, "OK");
    EXPECT_EQ(readWhole(bankPath("Factory")), before) << "the factory bank is never written";
    EXPECT_EQ(namesInMemory(2), (std::vector<std::string>{"Factory Clean", "Factory Lead"}));
    // The bank that was chosen becomes current, with the new preset selected in it.
    EXPECT_EQ(currentBank().getName().toStdString(), "Live");
    EXPECT_EQ(currentProgram().getName().toStdString(), "My Lead");
    EXPECT_FLOAT_EQ(currentProgram().getParameterValue(0), 0.91f);
    EXPECT_EQ(readFile("Live").names, (std::vector<std::string>{"Stage", "My Lead"}));
}

TEST_F(PresetBankCommandsTest, ReadOnlyOnlyBanksSayWhyNothingCanBeStored)
{
    banks().removeBank(0);
    // Live moved to index 0 when Studio was removed, so the same index is removed twice.
    banks().removeBank(0); // only Factory is left
    banks().setCurrentBankIndex(0);
    commands->showCreatePresetDialog();
    // With no bank to choose, an error takes the place of the dialog.
    EXPECT_EQ(openDialog(), nullptr);
    expectErrorBox("The bank 'Factory' is read-only and cannot hold new presets.\nCreate a bank of your own with "
                   "\"New Bank\" first, then store the preset there.");
    press(topAlert(), "OK");
    // A preset a host restored into the factory bank is writable, but its
    // bank is not: it is not saved there either.
    Pyrix::Program fromHost(*currentBank().getProgram(0));
    // The program itself is made writable, so the refusal below can come from its bank alone.
    fromHost.setReadOnly(false);
    fromHost.setName(text("From Host"));
    currentBank().putProgram(fromHost, true);
    const std::string before = readWhole(bankPath("Factory"));
    // The file must stay as it is and the same message must appear as for a new preset.
    commands->saveCurrentPreset();
    EXPECT_EQ(readWhole(bankPath("Factory")), before);
    expectErrorBox("The bank 'Factory' is read-only and cannot hold new presets.\nCreate a bank of your own with "
                   "\"New Bank\" first, then store the preset there.");
}

// ---- Dialogs outlived -----------------------------------------------------------------

TEST_F(PresetBankCommandsTest, AnswerOfAReplacedDialogIsIgnored)
{
    commands->showCreatePresetDialog();
    auto* first = openDialog();
    // Typed but not yet confirmed; the name must not turn up in the bank later.
    type(first, "PresetName", "Ignored");
    // The answer is on its way when a newer dialog replaces the window.
    static_cast<juce::Component*>(first)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // Called without running the loop in between, so the first answer is still waiting when its
    // dialog is replaced.
    commands->showCreateBankDialog();
    runMessageLoop();
    EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->getName().toStdString(), "Create new Bank");
    // The new dialog is also the topmost modal window, so the replaced one no longer blocks it.
    EXPECT_EQ(topAlert(), openDialog());
}

TEST_F(PresetBankCommandsTest, EditorGoneBeforeTheAnswerDoesNothing)
{
    const std::string before = readWhole(bankPath("Studio"));
    // Each case leaves something open or on its way when the editor closes.
    struct Case
    {
        const char* what;
        std::function<void()> open;
    };
    const std::vector<Case> cases{
        {"dialog answered",
         [this] {
             commands->showCreatePresetDialog();
             type(openDialog(), "PresetName", "Gone");
             static_cast<juce::Component*>(openDialog())->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
         }},
        {"dialog open", [this] { commands->showRenameBankDialog(); }},
        {"error box open",
         [this] { commands->showErrorBox(text("Error"), [this] { commands->showCreateBankDialog(); }); }},
    };
    for (const auto& c : cases)
    {
        // Each case has an editor of its own that can be destroyed, while the fixture's host
        // stays.
        SCOPED_TRACE(c.what);
        auto editor = std::make_unique<juce::Component>();
        editor->setSize(400, 300);
        editor->addToDesktop(0);
        editor->setVisible(true);
        commands = makeCommands(*editor);
        c.open();
        // The commands go before their editor, and the loop runs after both are gone, so late
        // answers arrive with neither left.
        commands.reset();
        editor.reset();
        runMessageLoop();
        // A box that survived is answered as well; its follow-up must not open the dialog for a
        // new bank.
        if (auto* box = topAlert())
            press(box, "OK");
        EXPECT_EQ(bankNames(), (std::vector<std::string>{"Studio", "Live", "Factory"}));
        EXPECT_EQ(namesInMemory(0), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
        EXPECT_EQ(readWhole(bankPath("Studio")), before);
    }
    // Gives the fixture commands over its own host again.
    commands = makeCommands(host);
}

// ---- Prompts -------------------------------------------------------------------------

TEST_F(PresetBankCommandsTest, UnsavedEditsAskToSaveDiscardOrCancel)
{
    struct Case
    {
        const char* answer;
        bool continues;
        bool modifiedAfter;
        float valueAfter;
        float fileValue;
    };
    // Crunch is saved with 0.2 and edited to 0.5. Save puts 0.5 into the file, Discard returns
    // memory to 0.2, and Cancel keeps 0.5 in memory with 0.2 in the file.
    for (const Case& c : {Case{"Save", true, false, 0.5f, 0.5f}, Case{"Discard", true, false, 0.2f, 0.2f},
                          Case{"Cancel", false, true, 0.5f, 0.2f}})
    {
        SCOPED_TRACE(c.answer);
        SetUp();
        selectProgram(0, 1);
        currentProgram().setValue(0, 0.5f);
        int continued = 0, cancelled = 0;
        commands->confirmDiscardPresetChanges(
            currentProgram(), [&] { ++continued; }, [&] { ++cancelled; });
        // Neither function may run before the answer, so the call returns with both counts at 0.
        EXPECT_EQ(continued + cancelled, 0) << "the answer comes later";
        auto* prompt = topAlert();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->getParentComponent(), &host);
        EXPECT_EQ(prompt->getNumButtons(), 3);
        EXPECT_EQ(messageOf(prompt), "The preset 'Crunch' has unsaved changes. Do you wish to save them first?");
        press(prompt, c.answer);
        // The two counts together show that exactly one of the functions ran, and once.
        EXPECT_EQ(continued, c.continues ? 1 : 0);
        EXPECT_EQ(cancelled, c.continues ? 0 : 1);
        // Reached by fixed indices, so the check does not depend on which preset is current after
        // the answer.
        const auto& crunch = *banks().getBank(0).getProgram(1);
        EXPECT_EQ(crunch.isModified(), c.modifiedAfter);
        EXPECT_FLOAT_EQ(crunch.getParameterValue(0), c.valueAfter);
        EXPECT_FLOAT_EQ(readFile("Studio").firstValues[1], c.fileValue);
        TearDown();
    }
}

TEST_F(PresetBankCommandsTest, SwitchPromptsTable)
{
    // What the preset is like before the switch, the prompt it should bring up and how the given
    // key answers it.
    struct Case
    {
        const char* what;
        std::function<void(PresetBankCommandsTest&)> prepare;
        const char* message; // null: continues at once
        // 0 means that no prompt is expected; the key is not used then.
        int buttons;
        int key;
        bool continues;
    };
    const char* storedMessage = "Current preset is not saved and will be discarded, do you wish to continue?";
    const char* readOnlyMessage = "Currently unsaved settings will be discarded, do you wish to continue?\n\n"
                                  "'Factory Clean' is read-only.\nTo keep the changes, use \"New Preset\" or "
                                  "\"Save into Bank\".";
    // A program put into the bank in memory as a host would restore it: marked as stored, with no
    // counterpart in the file.
    auto stored = [](PresetBankCommandsTest& t) {
        Pyrix::Program fromHost(*t.currentBank().getProgram(0));
        fromHost.setName(text("From Host"));
        fromHost.setStored(true);
        t.currentBank().putProgram(fromHost, true);
    };
    // An edit to a read-only preset. It cannot be saved in place, so the prompt has two buttons
    // and says where the changes can go.
    auto factoryEdited = [](PresetBankCommandsTest& t) {
        t.selectProgram(2, 0);
        t.currentProgram().setValue(0, 0.9f);
    };
    const std::vector<Case> cases{
        {"unchanged preset", [](PresetBankCommandsTest&) {}, nullptr, 0, 0, true},
        {"stored, Return", stored, storedMessage, 2, juce::KeyPress::returnKey, true},
        {"stored, Escape", stored, storedMessage, 2, juce::KeyPress::escapeKey, false},
        {"read-only edited, Return", factoryEdited, readOnlyMessage, 2, juce::KeyPress::returnKey, true},
        {"read-only edited, Escape", factoryEdited, readOnlyMessage, 2, juce::KeyPress::escapeKey, false},
        {"edited, Escape", [](PresetBankCommandsTest& t) { t.currentProgram().setValue(0, 0.9f); }, nullptr, 3,
         juce::KeyPress::escapeKey, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare(*this);
        int continued = 0, cancelled = 0;
        commands->confirmDiscardPresetChanges(
            currentProgram(), [&] { ++continued; }, [&] { ++cancelled; });
        if (c.buttons == 0)
        {
            // With nothing to lose the function runs within the call itself, so no loop is needed
            // before the check.
            EXPECT_EQ(continued, 1);
            EXPECT_EQ(topAlert(), nullptr);
        }
        else
        {
            auto* prompt = topAlert();
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->getName().toStdString(), "Warning");
            EXPECT_EQ(prompt->getNumButtons(), c.buttons);
            // The last case has a prompt but no text to compare; its wording is checked in the
            // test before this one.
            if (c.message != nullptr)
            {
                EXPECT_EQ(messageOf(prompt), c.message);
            }
            pressKey(prompt, c.key);
            // Return goes on and Escape stops, whatever the kind of prompt.
            EXPECT_EQ(continued, c.continues ? 1 : 0);
            EXPECT_EQ(cancelled, c.continues ? 0 : 1);
            EXPECT_EQ(topAlert(), nullptr) << "one question only";
        }
        TearDown();
    }
}

TEST_F(PresetBankCommandsTest, PromptWhoseEditorClosedRunsNeitherContinuation)
{
    // A separate editor, so it can be destroyed under its prompts while the fixture's host
    // remains.
    auto editor = std::make_unique<juce::Component>();
    editor->setSize(400, 300);
    editor->addToDesktop(0);
    editor->setVisible(true);
    auto own = makeCommands(*editor);
    int ran = 0;
    currentProgram().setValue(0, 0.9f);
    // Two prompts are opened one over the other, and all four functions raise the same counter, so
    // a single stray call would show.
    own->confirmDiscardPresetChanges(
        currentProgram(), [&] { ++ran; }, [&] { ++ran; });
    own->confirmPresetOverwrite(
        text("Crunch"), 0, true, [&] { ++ran; }, [&] { ++ran; });
    ASSERT_NE(topAlert(), nullptr);
    // Neither prompt has been answered when commands and editor go; they have to disappear without
    // counting as answered.
    own.reset();
    editor.reset();
    runMessageLoop();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(topAlert(), nullptr);
}

// ---- Alert functions ------------------------------------------------------------------

TEST_F(PresetBankCommandsTest, AlertOverEditorKeepsOrHandsBackItsWindow)
{
    // Runs the same alert twice: without keep the window deletes itself after the answer, with
    // keep it is handed back.
    for (const bool keep : {false, true})
    {
        SCOPED_TRACE(keep);
        int answer = -1;
        auto* window = showAlertOverEditor(juce::MessageBoxIconType::WarningIcon, "T", "M", host, nullptr);
        ASSERT_EQ(window->getParentComponent(), &host);
        // The window stays hidden until it is launched, so buttons can be added and its size
        // changed first.
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(window->isAlwaysOnTop());
        EXPECT_FALSE(window->isOpaque());
        window->addButton("A", 1, juce::KeyPress(juce::KeyPress::returnKey));
        // Measured after the button was added, since that lays the window out again.
        const int height = window->getHeight();
        // Passes an extra component with 40 more pixels of height for it; the window must grow by
        // that much and still be centred in the host.
        launchAlertAsync(window,
                         std::unique_ptr<juce::ModalComponentManager::Callback>(
                             juce::ModalCallbackFunction::create([&answer](int r) { answer = r; })),
                         keep, std::make_unique<juce::Component>(), 40);
        EXPECT_EQ(window->getHeight(), height + 40);
        EXPECT_EQ(window->getBounds().getCentre(), host.getLocalBounds().getCentre());
        EXPECT_TRUE(window->isCurrentlyModal());
        // Watches the window without owning it, to tell a deleted window from a kept one.
        juce::Component::SafePointer<juce::AlertWindow> watch(window);
        pressKey(window, juce::KeyPress::returnKey);
        EXPECT_EQ(answer, 1);
        if (keep)
        {
            ASSERT_NE(watch, nullptr) << "a kept window is not deleted";
            EXPECT_EQ(watch->getParentComponent(), nullptr) << "and belongs to the caller";
            // The kept window has no parent and no owner any more, so the test has to delete it.
            delete watch.getComponent();
        }
        else
            EXPECT_EQ(watch, nullptr);
    }
}

TEST_F(PresetBankCommandsTest, AlertWhoseHostIsGoneDropsItsCallback)
{
    auto editor = std::make_unique<juce::Component>();
    editor->setSize(400, 300);
    editor->addToDesktop(0);
    editor->setVisible(true);
    // The callback would write 1 or 0, so -1 at the end shows that it did not run.
    int answer = -1;
    showTwoButtonAlert(juce::MessageBoxIconType::WarningIcon, "T", "M", "Yes", "No", *editor,
                       std::unique_ptr<juce::ModalComponentManager::Callback>(
                           juce::ModalCallbackFunction::create([&answer](int r) { answer = r; })),
                       nullptr, false, 0);
    // The host takes its alert with it; the loop then gives a late callback the chance to arrive.
    editor.reset();
    runMessageLoop();
    EXPECT_EQ(answer, -1);
}

// ---- Snapshots --------------------------------------------------------------------------

// Every dialog, prompt and error box as the product draws it, written to
// build/screenshots/dialogs/ for review.
TEST_F(PresetBankCommandsTest, DialogSnapshots)
{
    // Sets the product's look for the whole process, so it is reset at the end of the test, or
    // later tests would draw with it.
    juce::LookAndFeel::setDefaultLookAndFeel(&RigdeckLookAndFeel::getInstance());
    host.sendLookAndFeelChange();
    const juce::File out = juce::File(PYRIX_SCREENSHOTS_DIR).getChildFile("dialogs");
    out.createDirectory();
    // Draws the window into an image, checks that it is not empty and writes it as a PNG. A failed
    // ASSERT leaves this function only, so the remaining snapshots are still taken.
    auto snapshot = [&out](juce::AlertWindow* window, const char* name) {
        ASSERT_NE(window, nullptr) << name;
        runMessageLoop();
        const auto image = window->createComponentSnapshot(window->getLocalBounds(), true, 1.0f);
        // Something is drawn: the window is not one flat colour.
        const auto corner = image.getPixelAt(2, 2);
        // Compares every third pixel in both directions with one near the corner and stops at the
        // first that differs.
        bool varied = false;
        for (int y = 0; y < image.getHeight() && !varied; y += 3)
            for (int x = 0; x < image.getWidth() && !varied; x += 3)
                varied = image.getPixelAt(x, y) != corner;
        EXPECT_TRUE(varied) << name;
        const auto file = out.getChildFile(juce::String(name) + ".png");
        // A JUCE file stream appends to an existing file, so the picture of an earlier run has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(stream.openedOk());
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream)) << name;
    };
    // Closes the open boxes one after the other, as TearDown() does, but keeps the commands for
    // the next picture.
    auto dismiss = [] {
        while (auto* alert = topAlert())
        {
            alert->exitModalState(0);
            runMessageLoop();
        }
    };

    struct Case
    {
        const char* name;
        std::function<void()> open;
    };
    // These are the commands' own dialogs, found through openDialog(); the prompts and error boxes
    // further down are found as the topmost alert.
    const std::vector<Case> dialogs{
        {"CreatePreset", [this] { commands->showCreatePresetDialog(); }},
        {"RenamePreset", [this] { commands->showRenamePresetDialog(); }},
        {"RemovePreset", [this] { commands->showRemovePresetDialog(); }},
        {"SavePresetIntoBank", [this] { commands->showSavePresetIntoBankDialog(1); }},
        {"CreateBank", [this] { commands->showCreateBankDialog(); }},
        {"RenameBank", [this] { commands->showRenameBankDialog(); }},
        {"RemoveBank", [this] { commands->showRemoveBankDialog(); }},
        {"CreatePresetInReadOnlyBank",
         [this] {
             selectProgram(2, 0);
             commands->showCreatePresetDialog();
         }},
    };
    for (const auto& c : dialogs)
    {
        c.open();
        snapshot(openDialog(), c.name);
        dismiss();
        // The last case moves to the factory bank, so the selection returns to Studio's first
        // preset after each picture.
        selectProgram(0, 0);
    }

    // The prompts are given empty functions, since they are drawn and closed but their answers are
    // of no interest.
    const std::vector<Case> boxes{
        {"PromptOverwrite", [this] { commands->confirmPresetOverwrite(text("Crunch"), 0, true, {}, {}); }},
        {"PromptUnsavedChanges",
         [this] {
             currentProgram().setValue(0, 0.9f);
             commands->confirmDiscardPresetChanges(currentProgram(), {}, {});
         }},
        {"PromptUnsavedReadOnly",
         [this] {
             selectProgram(2, 0);
             currentProgram().setValue(0, 0.9f);
             commands->confirmDiscardPresetChanges(currentProgram(), {}, {});
         }},
        {"ErrorStoredElsewhere", [this] { showPresetStoredElsewhereError(host, text("Lead")); }},
        {"ErrorSave", [this] { commands->showErrorBox(text(presetSaveError.c_str()).concat(folderPath().c_str())); }},
    };
    for (const auto& c : boxes)
    {
        c.open();
        snapshot(topAlert(), c.name);
        // Closes with code 0, which the prompt for unsaved changes takes as cancel, so nothing is
        // saved between two pictures.
        dismiss();
        selectProgram(0, 0);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
