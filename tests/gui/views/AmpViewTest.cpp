// The amplifier view and the model selector on a real processor: the view
// shows exactly the panel of "Amp Model" whether the value comes from the
// host, a MIDI controller or a preset; the selector lists the six models
// with their guide images and the disclaimer, and a choice sets "Amp Model"
// (and the cabinets while they follow the amplifier) and closes it.

#include "app/VDKSonavelXQAudioApplication.h"
#include "core/JSON.h"
#include "gui/views/AmpViewComponent.h"
#include "gui/modelselector/ModelSelectorTableDisclaimerItem.h"
#include "gui/modelselector/ModelSelectorTableItem.h"
#include "support/AmpViewTestSupport.h"
#include "support/MessageLoop.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace PyrixTest;

namespace
{
// Index of "Amp Model" among the host parameters, and also in a preset's own values, where the
// preset test writes through the same index.
constexpr int ampModel = 20;

// One application serves the whole suite, while each test gets a new view. Parameters, metadata
// and presets therefore carry over from one test to the next, and a test that depends on a model
// must set it first.
class AmpViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // JUCE comes first, because components and the message loop need its message manager. The
        // archives are chosen before the application is constructed.
        initialiser = new juce::ScopedJuceInitialiser_GUI();
        useGeneratedArchives();
        app = new VDKSonavelXQAudioApplication();
        // prepareToPlay does not store the rate in the base processor, so the rate and block size
        // are recorded separately for getSampleRate and getBlockSize.
        app->setRateAndBufferSizeDetails(48000.0, 256);
        app->prepareToPlay(48000.0, 256);
    }
    static void TearDownTestSuite()
    {
        // Teardown runs in the reverse order of the setup: the application has to be gone before
        // JUCE shuts down its message manager.
        app->releaseResources();
        delete app;
        app = nullptr;
        delete initialiser;
        initialiser = nullptr;
    }
    void SetUp() override
    {
        view = std::make_unique<AmpViewComponent>(app, "Amp View");
        // A test that locked the cabinets leaves that metadata in the shared application, so every
        // test starts again from the unlocked state.
        app->setProgramMetadataUndoable("AmpCabinetLocked", Pyrix::Variant(false));
    }
    void TearDown() override { view.reset(); }

    // Takes the normalised value, 0 to 1, and notifies listeners as a change by host automation
    // would.
    static void set(int index, float value) { app->getHostParameter(index)->setValueNotifyingHost(value); }
    static float valueOf(int index) { return app->getHostParameter(index)->getValue(); }
    // Returns an empty string when the entry holds no string, so a missing or mistyped entry fails
    // the comparison in the test instead of breaking the read.
    static juce::String metadata(const char* key)
    {
        const auto& v = app->getProgramMetadata(key);
        return v.isString() ? juce::String(v.getString().toStdString()) : juce::String();
    }

    // The index of the one visible panel, -1 for none, -2 for several.
    int shownPanel() const { return PyrixTest::shownPanel(*view); }

    // Raw pointers, because the suite hooks decide when both objects die. Left to static
    // destruction, they would outlive the end of the test run.
    static juce::ScopedJuceInitialiser_GUI* initialiser;
    static VDKSonavelXQAudioApplication* app;
    std::unique_ptr<AmpViewComponent> view;
};

juce::ScopedJuceInitialiser_GUI* AmpViewTest::initialiser = nullptr;
VDKSonavelXQAudioApplication* AmpViewTest::app = nullptr;
}

TEST_F(AmpViewTest, OwnsTheSixPanelsInModelOrderAndPlacesThemOverTheView)
{
    const char* names[] = {"RhythmAmp1", "RhythmAmp2", "LeadAmp1", "CleanAmp1", "CleanAmp2", "Amp6"};
    ASSERT_EQ(view->getNumPanels(), 6);
    EXPECT_EQ(view->getWidth(), 1600);
    EXPECT_EQ(shownPanel(), -1) << "no panel before the first refresh";
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(view->getPanel(i)->getName(), names[i]);
        EXPECT_EQ(view->getPanel(i)->getBounds(), juce::Rectangle<int>(0, 0, 1600, 900));
    }
    EXPECT_EQ(view->getModelButton().getBounds(), juce::Rectangle<int>(670, 147, 260, 36));
    // The selector reaches down to 130 + 840 = 970, which is 70 pixels below the 900 of the
    // panels.
    EXPECT_EQ(view->getModelSelector().getBounds(), juce::Rectangle<int>(0, 130, 1600, 840));
    EXPECT_FALSE(view->getModelSelector().isVisible());
    EXPECT_TRUE(view->getModelButton().isAlwaysOnTop());

    view->setSize(800, 450);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(view->getPanel(i)->getBounds(), juce::Rectangle<int>(0, 0, 800, 450));
    // The button's centre at full size is (670 + 130, 147 + 18) = (800, 165). Half of that is
    // (400, 82.5), and the integer centre drops the fraction.
    EXPECT_EQ(view->getModelButton().getBounds().getCentre(), juce::Point<int>(400, 82));
}

TEST_F(AmpViewTest, ShowsExactlyThePanelOfAmpModelFromTheHost)
{
    struct Case
    {
        float value;
        int panel;
    };
    // The range splits into six equal bands, so the panel is the whole part of value * 6: 0.25
    // gives 1.5 and panel 1, 0.1666 gives 0.9996 and still panel 0. 1.0 would give 6 and is held
    // at 5. The odd fractions are the middles of the bands, such as 0.5 / 6 = 0.0833.
    const Case cases[] = {{0.0f, 0},        {0.083333336f, 0}, {0.25f, 1},       {0.41666669f, 2}, {0.5f, 3},
                          {0.58333331f, 3}, {0.75f, 4},        {0.91666669f, 5}, {1.0f, 5},        {0.1666f, 0}};
    for (const auto& c : cases)
    {
        set(ampModel, c.value);
        // Refreshing by hand keeps the check independent of any timer.
        view->tick(true);
        EXPECT_EQ(shownPanel(), c.panel) << "Amp Model " << c.value;
        EXPECT_EQ(view->getModelButton().getButtonText(), "Amp " + juce::String(c.panel + 1));
    }
    // Outside the range (a host may send it): the amplifier plays the
    // nearest model, and the view shows that one instead of none.
    EXPECT_EQ(AmpViewComponent::modelIndexFor(-0.5f), 0);
    EXPECT_EQ(AmpViewComponent::modelIndexFor(1.5f), 5);
    // NaN compares false with both limits, so an ordinary clamp lets it through, and converting it
    // to an integer is undefined. It has to be caught and land on the first model.
    EXPECT_EQ(AmpViewComponent::modelIndexFor(std::nanf("")), 0);
}

TEST_F(AmpViewTest, ANewlyShownPanelShowsTheCurrentValuesAtOnce)
{
    set(ampModel, 0.0f);
    // This first refresh shows Amp 1, so the gain below changes while its own panel is hidden.
    view->tick(true);
    set(32, 1.0f); // "Amp2 Gain" while the Amp 2 panel is hidden
    set(ampModel, 0.25f);
    view->tick(true);
    auto& panel = *view->getPanel(1);
    ASSERT_TRUE(panel.isVisible());
    // A strip of 111 frames has indices 0 to 110, so the value 1.0 shows the last one.
    EXPECT_EQ(panel.knob(0).getFrameIndex(), 110);
}

TEST_F(AmpViewTest, FollowsAmpModelFromAMidiControllerAndFromAPreset)
{
    // A controller bound to "Amp Model" over its whole range.
    const std::string json =
        R"({ "CC" : [ { "21" : "Amp Model", "Min" : 0.0, "Max" : 1.0, "Data" : null, "Tap" : false } ] })";
    Pyrix::Variant bindings;
    ASSERT_TRUE(Pyrix::JSON::parseJsonText(Pyrix::String(json.c_str()), bindings).ok);
    // Both steps are asserted, since without a binding the controller event below would change
    // nothing and the failure would appear far from its cause.
    ASSERT_TRUE(app->getMidiLearnHandler()->readBindings(bindings, false).ok);
    set(ampModel, 0.0f);
    view->tick(true);
    ASSERT_EQ(shownPanel(), 0);
    // The block has the 256 samples announced to prepareToPlay.
    juce::AudioBuffer<float> buffer(app->getTotalNumOutputChannels(), 256);
    buffer.clear();
    juce::MidiBuffer midi;
    // The controller number matches the "21" of the binding. With the range 0 to 1 the value is
    // 0.756, and 0.756 * 6 = 4.5 selects panel 4.
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 21, 96), 0); // 96 / 127 = 0.756
    app->processBlock(buffer, midi);
    // Gives anything that processBlock posted to the message thread time to arrive before the view
    // is refreshed.
    runMessageLoop(50);
    view->tick(true);
    EXPECT_EQ(shownPanel(), 4) << "Amp Model " << valueOf(ampModel);

    // A preset of another model.
    auto& bank = app->getProgramBankAggregator().getCurrentBank();
    // A copy of the current preset differs from it in nothing but its name and the model set
    // below, so the change of panel can be put down to that one value.
    auto preset = bank.getCurrentProgram()->duplicate("Amp 2 preset");
    preset.setValue(ampModel, 0.25f);
    // The bank belongs to the shared application, so this preset stays there for the tests that
    // run afterwards.
    bank.putProgram(preset, false);
    app->selectProgramByName("Amp 2 preset", true);
    view->tick(true);
    EXPECT_EQ(shownPanel(), 1);
    EXPECT_EQ(view->getModelButton().getButtonText(), "Amp 2");
}

TEST_F(AmpViewTest, TheButtonOpensTheSelectorAboveEverythingModalAndItClosesOnEscape)
{
    auto& selector = view->getModelSelector();
    set(ampModel, 0.75f);
    view->tick(true);
    // Calling the handler directly opens the selector before the call returns, with no mouse event
    // or message loop involved.
    view->getModelButton().onClick();
    EXPECT_TRUE(selector.isVisible());
    EXPECT_TRUE(selector.isCurrentlyModal(false));
    // JUCE paints the last child last. The model button is an always-on-top component, so the
    // selector must be raised above that group too.
    EXPECT_EQ(view->getIndexOfChildComponent(&selector), view->getNumChildComponents() - 1) << "on top";

    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;
    selector.addChangeListener(&listener);
    // A false result tells JUCE that the key was not used, so it can be offered to other
    // components.
    EXPECT_FALSE(
        selector.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), &selector))
        << "not with Shift";
    EXPECT_TRUE(selector.isVisible());
    EXPECT_TRUE(selector.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey), &selector));
    EXPECT_FALSE(selector.isVisible());
    EXPECT_FALSE(selector.isCurrentlyModal(false));
    // Change messages arrive asynchronously, so the count is read after the loop has run.
    runMessageLoop(30);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_NEAR(valueOf(ampModel), 0.75f, 1e-6) << "Escape changes nothing";
    // The selector outlives this local listener and must not keep a pointer to it.
    selector.removeChangeListener(&listener);
}

TEST_F(AmpViewTest, TheSelectorListsTheModelsWithTheirGuideImagesAndTheDisclaimer)
{
    auto& list = view->getModelSelector().getModelList();
    // Six models and one row for the disclaimer.
    ASSERT_EQ(list.getNumRows(), 7);
    EXPECT_EQ(list.getHeaderHeight(), 0);
    // The signs are written as UTF-8 bytes, so the encoding of the source does not matter. The
    // space after each escape also ends it, since a hexadecimal escape swallows all hex digits
    // that follow. The article is part of each entry because it varies between "a" and "an".
    const char* amplifiers[] = {
        "a Bogner\xc2\xa9 Uberschall",   "a Wizard\xc2\xa9 Classic 50", "a 1974 Marshall\xc2\xa9 Super Lead 100",
        "a Fender\xc2\xa9 Super Reverb", "a Fender\xc2\xa9 Bassman",    "an Ampeg\xc2\xa9 SVT 100"};
    for (int row = 0; row < 6; ++row)
    {
        // The caller owns the returned cell when no table adopts it, hence the unique_ptr. Column
        // ids start at 1 in JUCE, and nullptr says that there is no old cell to replace.
        std::unique_ptr<juce::Component> cell(list.refreshComponentForCell(row, 1, false, nullptr));
        auto* item = dynamic_cast<ModelSelectorTableItem*>(cell.get());
        ASSERT_NE(item, nullptr) << row;
        EXPECT_EQ(item->getModel(), row);
        EXPECT_EQ(item->getNameLabel().getText(), "Amp " + juce::String(row + 1));
        // fromUTF8 is needed because the plain constructor of juce::String expects ASCII.
        const auto description = juce::String::fromUTF8(
            ("This model is based on " + std::string(amplifiers[row]) + "\xe2\x84\xa2 amplifier.").c_str());
        EXPECT_EQ(item->getDescriptionLabel().getText(), description);
        EXPECT_TRUE(item->getGuideImage().isValid()) << "the guide image of Amp " << row + 1;
        EXPECT_EQ(item->getNameLabel().getBounds(), juce::Rectangle<int>(383, 42, 1125, 36));
    }
    std::unique_ptr<juce::Component> last(list.refreshComponentForCell(6, 1, false, nullptr));
    auto* disclaimer = dynamic_cast<ModelSelectorTableDisclaimerItem*>(last.get());
    ASSERT_NE(disclaimer, nullptr);
    EXPECT_EQ(disclaimer->getTitleLabel().getText(), "Disclaimer:");
    EXPECT_TRUE(disclaimer->getTextLabel().getText().startsWith("All names of amps"));
    // Row 7 lies past the end and yields no component.
    EXPECT_EQ(list.refreshComponentForCell(7, 1, false, nullptr), nullptr);

    EXPECT_EQ(ModelSelectorTableListBox::getAmpIndex("Amp 6"), 5);
    // The lookup is case-sensitive, and a name it does not find gives model 0, not -1.
    EXPECT_EQ(ModelSelectorTableListBox::getAmpIndex("amp 6"), 0);
    // Index 6 is a valid row but not a model, so the disclaimer gets no model description.
    EXPECT_EQ(ModelSelectorTableListBox::getModelDescription(6), "");
    EXPECT_EQ(ModelSelectorTableListBox::getModelDescription(-1), "");
}

TEST_F(AmpViewTest, PressingARowSetsAmpModelAndTheLinkedCabinetsAndCloses)
{
    struct Case
    {
        int row;
        bool locked;
        float value;
    };
    // Each value is the middle of the model's band, (row + 0.5) / 6: row 2 gives 2.5 / 6 = 0.4167.
    // This keeps the choice clear of rounding at the band edges.
    const Case cases[] = {
        {2, true, 0.41666669f}, {5, false, 0.91666669f}, {0, true, 0.083333336f}, {3, true, 0.58333331f}};
    auto& selector = view->getModelSelector();
    auto& list = selector.getModelList();
    for (const auto& c : cases)
    {
        app->setProgramMetadataUndoable("AmpCabinetLocked", Pyrix::Variant(c.locked));
        // No row maps to "Cab 9", so a cabinet left alone can be told from one that was set.
        app->setProgramMetadataUndoable("InternalCabinet", Pyrix::Variant("Cab 9"));
        app->setProgramMetadataUndoable("InternalCabinet2", Pyrix::Variant("Cab 9"));
        view->getModelButton().onClick();
        ASSERT_TRUE(selector.isVisible());
        std::unique_ptr<juce::Component> cell(list.refreshComponentForCell(c.row, 1, false, nullptr));
        // The cell stands outside the table, which would otherwise size it.
        cell->setSize(1500, 152);
        // The choice is made on the press, with no release needed.
        cell->mouseDown(mouseEvent(*cell, {700.0f, 70.0f}, leftButton));
        EXPECT_FLOAT_EQ(valueOf(ampModel), c.value) << "row " << c.row;
        // While locked, row 2 gives "Cab 3"; unlocked, both cabinets keep the name set above.
        const auto expectedCabinet = c.locked ? "Cab " + juce::String(c.row + 1) : juce::String("Cab 9");
        EXPECT_EQ(metadata("InternalCabinet"), expectedCabinet) << "row " << c.row;
        EXPECT_EQ(metadata("InternalCabinet2"), expectedCabinet) << "row " << c.row;
        // The parameter and cabinets were checked before this, so they must change during the
        // press itself. Closing may wait for a message.
        runMessageLoop(30);
        EXPECT_FALSE(selector.isVisible()) << "the selector closes after a choice";
        view->tick(true);
        EXPECT_EQ(shownPanel(), c.row);
    }
}

TEST_F(AmpViewTest, TheHiddenComboListsTheModelsAndAChoiceSetsAmpModel)
{
    auto& selector = view->getModelSelector();
    auto& combo = selector.getModelCombo();
    EXPECT_FALSE(combo.isVisible());
    EXPECT_EQ(combo.getBounds().getCentre(), juce::Point<int>(800, 50));
    selector.fillModelCombo();
    ASSERT_EQ(combo.getNumItems(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(combo.getItemText(i), "Amp " + juce::String(i + 1));
        // JUCE reserves the item id 0 for "nothing selected", so the ids cannot be the bare model
        // indices. The offset of 1000 is taken off to find the model.
        EXPECT_EQ(combo.getItemId(i), 1000 + i);
    }
    app->setProgramMetadataUndoable("AmpCabinetLocked", Pyrix::Variant(true));
    view->getModelButton().onClick();
    // The synchronous notification runs the handler before returning, so the checks need no
    // message loop. Id 1003 is model 3: the value is 3.5 / 6 = 0.5833 and the cabinet "Cab 4".
    combo.setSelectedId(1003, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(valueOf(ampModel), 0.58333331f);
    EXPECT_EQ(metadata("InternalCabinet"), "Cab 4");
    EXPECT_EQ(metadata("InternalCabinet2"), "Cab 4");
    EXPECT_FALSE(selector.isVisible());
    selector.fillModelCombo();
    EXPECT_EQ(combo.getNumItems(), 6) << "rebuilt, not appended";
}

TEST_F(AmpViewTest, ScreenshotOfTheModelSelector)
{
    auto& selector = view->getModelSelector();
    selector.setVisible(true);
    auto& list = selector.getModelList();
    // Brings the rows up to date before the picture is taken, as no message loop runs in between.
    list.updateContent();
    const auto shot = selector.createComponentSnapshot(selector.getLocalBounds(), true, 1.0f);
    // The comparison includes alpha, so an overlay that let something through would fail.
    EXPECT_EQ(shot.getPixelAt(5, 5), juce::Colour(21, 21, 21)) << "the overlay is opaque charcoal";
    const auto folder = juce::File(PYRIX_RESOURCES_BUILD_DIR).getParentDirectory().getChildFile("screenshots");
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("ModelSelector.png");
    // FileOutputStream appends to an existing file, so an earlier picture has to go first or the
    // new one would be written behind it.
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
    selector.setVisible(false);
}

TEST_F(AmpViewTest, ABackgroundPressClosesWithoutAChoiceAndTheDisclaimerTakesNoPress)
{
    auto& selector = view->getModelSelector();
    auto& list = selector.getModelList();
    set(ampModel, 0.25f);
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;
    list.addChangeListener(&listener);
    view->getModelButton().onClick();
    list.cellClicked(6, 1, mouseEvent(list, {10.0f, 10.0f}, leftButton));
    // Without running the loop a count of 0 would prove nothing, since a broadcast would still be
    // waiting.
    runMessageLoop(30);
    EXPECT_EQ(listener.calls, 0) << "the disclaimer row broadcasts nothing";
    EXPECT_TRUE(selector.isVisible());
    list.backgroundClicked(mouseEvent(list, {10.0f, 600.0f}, leftButton));
    runMessageLoop(30);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_FALSE(selector.isVisible());
    EXPECT_FLOAT_EQ(valueOf(ampModel), 0.25f);
    list.removeChangeListener(&listener);

    // A click outside the open selector closes it too.
    view->getModelButton().onClick();
    // JUCE calls this when a click lands on a component blocked by the modal one.
    selector.inputAttemptWhenModal();
    EXPECT_FALSE(selector.isVisible());
    EXPECT_FALSE(selector.isCurrentlyModal(false));
}

TEST_F(AmpViewTest, TheViewCanGoWhileTheSelectorIsOpen)
{
    view->getModelButton().onClick();
    ASSERT_TRUE(view->getModelSelector().isCurrentlyModal(false));
    // The open selector is destroyed with its view and must leave the modal stack, or the stack
    // would go on blocking input for a component that no longer exists.
    view.reset();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // Messages still queued from the opening must cope with the view being gone.
    runMessageLoop(30);
}

TEST_F(AmpViewTest, ARowAwayFromTheMouseIsCharcoalWithItsGuideFadedAndASeparator)
{
    auto& list = view->getModelSelector().getModelList();
    std::unique_ptr<juce::Component> cell(list.refreshComponentForCell(0, 1, false, nullptr));
    // Casting to a reference throws on a wrong type, which ends the test here.
    auto& item = dynamic_cast<ModelSelectorTableItem&>(*cell);
    const auto first = item.createComponentSnapshot(item.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(first.getPixelAt(1400, 20), juce::Colour(21, 21, 21)) << "beyond the guide image and the text";
    EXPECT_EQ(first.getPixelAt(1400, 151), juce::Colour(60, 67, 72)) << "the separator on the last line";
    // The guide image at 0.8 alpha over charcoal differs from the image.
    const auto guide = item.getGuideImage();
    const auto at = juce::Point<int>(guide.getWidth() / 2, guide.getHeight() / 2);
    // A channel of 200 in the image becomes 0.8 * 200 + 0.2 * 21 = 164 in the row.
    EXPECT_NE(first.getPixelAt(at.x, at.y), guide.getPixelAt(at.x, at.y));
    // Had painting faded the stored image itself, this second pass would show it at 0.8 * 0.8 =
    // 0.64 alpha.
    const auto second = item.createComponentSnapshot(item.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(second.getPixelAt(at.x, at.y), first.getPixelAt(at.x, at.y)) << "no cumulative fading";

    std::unique_ptr<juce::Component> last(list.refreshComponentForCell(6, 1, false, nullptr));
    const auto disclaimer = last->createComponentSnapshot(last->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(disclaimer.getPixelAt(1400, 151), juce::Colour(21, 21, 21)) << "the disclaimer has no separator";

    // At half the width every place and font halves.
    item.setSize(750, 76);
    EXPECT_FLOAT_EQ(item.getNameLabel().getFont().getHeight(), 13.5f);
    EXPECT_FLOAT_EQ(item.getDescriptionLabel().getFont().getHeight(), 12.0f);
    // The centre at full size is (383 + 562, 42 + 18) = (945, 60), and half of it with the
    // fraction dropped is (472, 30).
    EXPECT_EQ(item.getNameLabel().getBounds().getCentre(), juce::Point<int>(472, 30));
}

TEST_F(AmpViewTest, EveryCellRefreshGivesANewRowAndDeletesTheOldOne)
{
    auto& list = view->getModelSelector().getModelList();
    // Held as a raw pointer because the next refresh takes the cell over and deletes it.
    auto* first = list.refreshComponentForCell(2, 1, false, nullptr);
    // A SafePointer turns null when its component is deleted, so the deletion can be seen without
    // touching freed memory.
    juce::Component::SafePointer<juce::Component> watch(first);
    std::unique_ptr<juce::Component> second(list.refreshComponentForCell(2, 1, false, first));
    EXPECT_EQ(watch.getComponent(), nullptr) << "the first row was deleted";
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dynamic_cast<ModelSelectorTableItem&>(*second).getModel(), 2);
}

TEST_F(AmpViewTest, TheTableOfTwoColumnsAndTheSelectorAtThreeQuartersScale)
{
    ModelSelectorTableListBox twoColumns(app, 2);
    EXPECT_EQ(twoColumns.getWidth(), 3000);
    EXPECT_EQ(twoColumns.getHeight(), 615);
    EXPECT_EQ(twoColumns.getHeader().getNumColumns(false), 2);
    // Seven cells, six models and the disclaimer, need four rows of two. The disclaimer is cell 3
    // * 2 + 0 = 6, which leaves cell 7 in the second column empty.
    EXPECT_EQ(twoColumns.getNumRows(), 4);
    EXPECT_EQ(twoColumns.refreshComponentForCell(3, 2, false, nullptr), nullptr) << "the cell after the disclaimer";

    auto& selector = view->getModelSelector();
    auto& list = selector.getModelList();
    EXPECT_EQ(list.getBounds().getCentre(), juce::Point<int>(800, 310));
    EXPECT_EQ(list.getRowHeight(), 143);
    // 1200 / 1600 and 630 / 840 are both 0.75. The row height becomes 143 * 0.75 = 107.25, cut to
    // 107, and the list width 1500 * 0.75 = 1125, while the column takes the full 1200 of the
    // selector.
    selector.setSize(1200, 630);
    EXPECT_EQ(list.getRowHeight(), 107);
    EXPECT_EQ(list.getHeader().getColumnWidth(1), 1200);
    EXPECT_EQ(list.getWidth(), 1125);
}
