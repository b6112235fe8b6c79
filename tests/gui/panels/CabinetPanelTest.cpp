/*
 * Runs the two-cabinet panel without a desktop and checks that its controls, the application's
 * parameters and the program metadata agree in both directions. A source parameter below 0.5
 * selects a built-in cabinet, from 0.5 an impulse-response file; the names of cabinets and files
 * are kept as metadata. Panel records chooser and error box calls, so a test gives the user's
 * answer itself through handleChosenImpulseResponse or closeAlert. After changing a parameter or
 * metadata, tests refresh the panel or rebuild its menus before reading the controls.
 * ImpulseResponseFilesTest adds a temporary folder of responses to the same fixture.
 */
#include "gui/views/CabViewComponent.h"
#include "gui/PluginResourceLoader.h"
#include "gui/panels/CabinetLegacyComponent.h"

#include "framework/juce_ext/StringConversions.h"
#include "simulators/cabinet/CabSimulatorBuiltInIR.h"
#include "simulators/cabinet/CabSimulatorCabinetHandler.h"
#include "support/PanelTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

#include <functional>

using namespace PyrixTest;

namespace
{
// A panel whose chooser and error box are recorded instead of shown (there
// is no desktop here).
class Panel : public CabinetLegacyComponent
{
public:
    using CabinetLegacyComponent::CabinetLegacyComponent;

    // Returns at once, as if the dialog were still open. The test supplies the outcome later by
    // calling handleChosenImpulseResponse with the same zero-based cabinet index.
    void launchFileChooser(int cabinetIndex, const juce::File& initialFile) override
    {
        chooserCabinets.push_back(cabinetIndex);
        chooserFiles.push_back(initialFile);
    }
    // The callback is kept rather than run, so a test can check the state while the box is open
    // and then what closing it does. A further alert replaces the stored callback but adds to the
    // list of messages.
    void showErrorAlert(const juce::String& message, std::function<void()> onClose) override
    {
        alerts.add(message);
        closeAlert = std::move(onClose);
    }

    std::vector<int> chooserCabinets;
    std::vector<juce::File> chooserFiles;
    juce::StringArray alerts;
    std::function<void()> closeAlert;
};

// The two cabinets are not one fixed offset apart: the source parameters differ by 12 (69 and 81),
// the filters by 10 (76 and 86). An index for cabinet 2 therefore cannot be computed from cabinet
// 1 with a single constant.
constexpr int cabModel = 69, cab2Model = 81, cabHpf = 76, cab2Hpf = 86, cabLevel = 80, balance = 91;

juce::String text(const Pyrix::Variant& v)
{
    // A missing or non-string value turns into a visible marker, so a failed comparison prints
    // something readable and getString is called on strings alone.
    return v.isString() ? Pyrix::juce_ext::toJuceString(v.getString()) : juce::String("<not text>");
}

// A short decaying response, a valid impulse-response file.
void writeWav(const juce::File& file)
{
    // juce::FileOutputStream continues at the end of an existing file, so an old file has to go
    // first or the new header would land behind the old data.
    file.deleteFile();
    juce::WavAudioFormat format;
    // Once created, the writer owns the stream. Both are released when the function returns, which
    // completes the WAV header and closes the file before a test reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(new juce::FileOutputStream(file), 48000.0, 1, 24, {}, 0));
    ASSERT_NE(writer, nullptr);
    juce::AudioBuffer<float> buffer(1, 512);
    for (int i = 0; i < 512; ++i)
        buffer.setSample(0, i, std::exp(-0.02f * static_cast<float>(i)) * (i % 2 == 0 ? 0.5f : -0.3f));
    writer->writeFromAudioSampleBuffer(buffer, 0, 512);
}

// The menu's entries as text: headings "#", items "name=id" ("*" when
// ticked), sub-menus "[name*: ...]".
juce::String describe(const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        // The order of these tests matters: a sub-menu has to be recognised before the final
        // branch, which would print it as an ordinary item and lose its contents. The recursion
        // nests the text, as in "[Custom Bass: Cab 7 - ...=106|...]".
        if (item.isSectionHeader)
            parts.add("#" + item.text);
        else if (item.subMenu != nullptr)
            parts.add("[" + item.text + (item.isTicked ? "*" : "") + ": " + describe(*item.subMenu) + "]");
        else if (item.isSeparator)
            parts.add("-");
        else
            parts.add(item.text + "=" + juce::String(item.itemID) + (item.isTicked ? "*" : ""));
    }
    return parts.joinIntoString("|");
}

const juce::PopupMenu::Item* findItem(const juce::PopupMenu& menu, int id)
{
    // The iterator descends into sub-menus, since most built-in cabinets sit inside a category.
    // Entries that open a sub-menu are passed over, so the match is one a user could choose. The
    // returned pointer refers into the menu and must not be used after the menu is rebuilt.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().itemID == id && it.getItem().subMenu == nullptr)
            return &it.getItem();
    return nullptr;
}

class CabinetPanelTest : public ::testing::Test
{
protected:
    void setMeta(const char* key, const Pyrix::Variant& value)
    {
        // A fatal assertion leaves just this helper, not the calling test, so after a failed write
        // the test runs on with the old metadata.
        ASSERT_TRUE(app->setProgramMetadataUndoable(key, value).ok) << key;
    }
    juce::String meta(const char* key) { return text(app->getProgramMetadata(key)); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<VDKSonavelXQAudioApplication> app = makeProductApplication();
    Panel panel{app.get(), "CabinetLegacyComponent"};
};
}

TEST_F(CabinetPanelTest, CabinetMenusListTheBuiltInCabinetsByCategory)
{
    panel.rebuildCabinetMenus();
    const auto& handler = CabSimulator::CabinetHandler::getInstance();
    ASSERT_EQ(handler.getBuiltInIRs().size(), 64);
    // Expected, from the built-in list: the cabinets without a category at
    // the top, then one sub-menu per category in the handler's order.
    juce::StringArray top{"#Internal cabinets"};
    std::map<juce::String, juce::StringArray> byCategory;
    int j = 0;
    for (const auto& entry : handler.getBuiltInIRs())
    {
        // The counter runs over the whole built-in list, whether an entry goes to the top level or
        // into a category. An id is thus 100 plus the list position: Cab 7 is the seventh entry
        // and gets 106 although it is the first item of its sub-menu.
        const auto item = Pyrix::juce_ext::toJuceString(entry.key) + " - " +
                          Pyrix::juce_ext::toJuceString(entry.value->name) + "=" + juce::String(100 + j++);
        const auto category = Pyrix::juce_ext::toJuceString(entry.value->category);
        if (category.isEmpty())
            top.add(item);
        else
            byCategory[category].add(item);
    }
    top.add("#Internal IRs");
    // byCategory is a map and sorts its keys by name, so the sub-menus are taken in the order of
    // getCategories instead, which is the order the panel has to show.
    for (int k = 0; k < handler.getCategories().size(); ++k)
    {
        const auto category = Pyrix::juce_ext::toJuceString(handler.getCategories().get(k));
        top.add("[" + category + ": " + byCategory[category].joinIntoString("|") + "]");
    }
    const auto expected = top.joinIntoString("|");
    // The first program plays "Cab 1", built in: its item is ticked.
    setHostValue(*app, cabModel, 1.0f);
    setHostValue(*app, cab2Model, 1.0f);
    panel.rebuildCabinetMenus();
    // The tick marks are removed because this test compares structure and ids; which entry is
    // marked is checked by the next test.
    EXPECT_EQ(describe(*panel.cabinet1Menu.getRootMenu()).replace("*", ""), expected);
    EXPECT_EQ(describe(*panel.cabinet2Menu.getRootMenu()).replace("*", ""), expected);

    // The data's own shape, as the user sees it.
    const auto menu = describe(*panel.cabinet1Menu.getRootMenu());
    EXPECT_TRUE(menu.startsWith("#Internal cabinets|Cab 1 - Matching Amp 1=100|")) << menu;
    EXPECT_TRUE(menu.contains("|Cab 6 - Matching Amp 6=105|#Internal IRs|[Custom Bass: Cab 7 - ")) << menu;
    EXPECT_TRUE(menu.contains("[Custom Guitar: Cab 19 - ")) << menu;
    EXPECT_TRUE(menu.contains("[VKO Guitar: Cab 31 - ")) << menu;
    EXPECT_TRUE(menu.contains("[VKO Bass: Cab 51 - ")) << menu;
    EXPECT_TRUE(menu.endsWith("=163]")) << menu;
}

TEST_F(CabinetPanelTest, CabinetMenusMarkTheCurrentBuiltInCabinet)
{
    struct Case
    {
        float model;
        const char* name;
        int selected;
        const char* tickedCategory;
    };
    // The id is 99 plus the number in the name, so Cab 20 is 119 and Cab 64 is 163. At 0.5 the
    // source is already the file and nothing is selected, while 0.49 still counts as built in. Cab
    // 3 stands at the top level, so no category is ticked with it.
    const Case cases[] = {{0.0f, "Cab 20", 119, "Custom Guitar"},
                          {0.0f, "Cab 3", 102, nullptr},
                          {0.5f, "Cab 20", 0, nullptr},
                          {1.0f, "Cab 3", 0, nullptr},
                          {0.49f, "Cab 64", 163, "VKO Bass"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.model) + " " + c.name);
        setHostValue(*app, cabModel, c.model);
        setMeta("InternalCabinet", Pyrix::Variant(c.name));
        // Cabinet 2 stays on Cab 7 through all the cases. Its id of 106 would change if the panel
        // read cabinet 1's name or source for the second menu.
        setHostValue(*app, cab2Model, 0.0f);
        setMeta("InternalCabinet2", Pyrix::Variant("Cab 7"));
        panel.rebuildCabinetMenus();
        EXPECT_EQ(panel.cabinet1Menu.getSelectedId(), c.selected);
        EXPECT_EQ(panel.cabinet2Menu.getSelectedId(), 106) << "cabinet 2 follows its own cabinet";
        juce::StringArray ticked;
        for (juce::PopupMenu::MenuItemIterator it(*panel.cabinet1Menu.getRootMenu()); it.next();)
            if (it.getItem().subMenu != nullptr && it.getItem().isTicked)
                ticked.add(it.getItem().text);
        EXPECT_EQ(ticked.joinIntoString(","), c.tickedCategory != nullptr ? c.tickedCategory : "");
        if (c.selected == 0)
        {
            EXPECT_EQ(panel.cabinet1Menu.getTextWhenNothingSelected(), "Select a cabinet...");
        }
    }
}

TEST_F(CabinetPanelTest, ChoosingABuiltInCabinetSetsTheCabinetParameters)
{
    struct Case
    {
        ComboBoxWithClickCallback* menu;
        int model;
        const char* key;
        int id;
        const char* name;
    };
    for (const auto& c : {Case{&panel.cabinet1Menu, cabModel, "InternalCabinet", 119, "Cab 20"},
                          Case{&panel.cabinet2Menu, cab2Model, "InternalCabinet2", 106, "Cab 7"},
                          Case{&panel.cabinet2Menu, cab2Model, "InternalCabinet2", 163, "Cab 64"}})
    {
        // Starting from the file source with the lock taken means the choice has to change both;
        // otherwise the checks after the action could pass without it doing anything.
        setHostValue(*app, c.model, 1.0f);
        setMeta("AmpCabinetLocked", Pyrix::Variant(true));
        panel.rebuildCabinetMenus();
        const auto* item = findItem(*c.menu->getRootMenu(), c.id);
        ASSERT_NE(item, nullptr) << c.id;
        ASSERT_TRUE(item->action != nullptr);
        ParameterRecorder recorder(*app);
        // Running the item's own action stands in for a click in the open menu. It has to switch
        // the source to built in, store the name under this cabinet's key and release the lock.
        item->action();
        EXPECT_FLOAT_EQ(hostValue(*app, c.model), 0.0f);
        EXPECT_EQ(recorder.gesturesOf(c.model), 0) << "a menu choice sends no gesture";
        EXPECT_EQ(meta(c.key), c.name);
        EXPECT_FALSE(app->getProgramMetadata("AmpCabinetLocked").getBool());
    }
    // Ids below 100 and beyond the list do nothing.
    const auto before = meta("InternalCabinet");
    // With 64 cabinets the valid ids are 100 to 163, so 99 and 164 are the nearest values outside,
    // and 0 is what a menu returns when dismissed. The source is set to the file first, so a
    // wrongly accepted id would show as a change to 0.
    for (const int id : {99, 0, 164})
    {
        setHostValue(*app, cabModel, 1.0f);
        // The cabinet number counts from 1 here, as it does in stepImpulseResponse, while
        // handleChosenImpulseResponse, getChooserInitialFile and refreshImpulseResponseList count
        // from 0.
        panel.selectBuiltInCabinet(1, id);
        EXPECT_FLOAT_EQ(hostValue(*app, cabModel), 1.0f) << id;
        EXPECT_EQ(meta("InternalCabinet"), before) << id;
    }
}

TEST_F(CabinetPanelTest, InternalCabinetArrowsStepAndWrap)
{
    struct Case
    {
        int cabinet;
        int direction;
        const char* from;
        const char* to;
    };
    // The list is a ring: going back from Cab 1 reaches Cab 64, and going forward from Cab 64
    // reaches Cab 1. The remaining rows are plain steps for both cabinets.
    const Case cases[] = {{1, -1, "Cab 2", "Cab 1"},  {1, -1, "Cab 1", "Cab 64"}, {1, -1, "Cab 64", "Cab 63"},
                          {1, +1, "Cab 64", "Cab 1"}, {2, +1, "Cab 9", "Cab 10"}, {2, -1, "Cab 1", "Cab 64"}};
    for (const auto& c : cases)
    {
        const char* key = c.cabinet == 1 ? "InternalCabinet" : "InternalCabinet2";
        // The lock first: taking it re-selects the cabinets of the amplifier.
        setMeta("AmpCabinetLocked", Pyrix::Variant(true));
        setMeta(key, Pyrix::Variant(c.from));
        // The cabinet is set to play its file. The arrows still change the stored built-in name,
        // but unlike a menu choice they leave the source where it is.
        setHostValue(*app, c.cabinet == 1 ? cabModel : cab2Model, 1.0f);
        auto& button = c.cabinet == 1 ? (c.direction < 0 ? panel.cabinet1PrevMicButton : panel.cabinet1NextMicButton)
                                      : (c.direction < 0 ? panel.cabinet2PrevMicButton : panel.cabinet2NextMicButton);
        click(button, button.getLocalBounds().getCentre().toFloat(), leftButton);
        EXPECT_EQ(meta(key), c.to) << c.from;
        EXPECT_FALSE(app->getProgramMetadata("AmpCabinetLocked").getBool());
        EXPECT_FLOAT_EQ(hostValue(*app, c.cabinet == 1 ? cabModel : cab2Model), 1.0f) << "the source stays";
    }
}

TEST_F(CabinetPanelTest, PowerAndLinkButtonsSetSourcesAndLinks)
{
    struct Power
    {
        juce::Button* button;
        int parameter;
        float value;
    };
    for (const auto& p :
         {Power{&panel.external1PowerButton, cabModel, 1.0f}, Power{&panel.internal1PowerButton, cabModel, 0.0f},
          Power{&panel.external2PowerButton, cab2Model, 1.0f}, Power{&panel.internal2PowerButton, cab2Model, 0.0f}})
    {
        // 0.3 is neither of the two target values, so each press has to produce a real write, and
        // the recorder can show that it went to this one parameter in one gesture.
        setHostValue(*app, p.parameter, 0.3f);
        ParameterRecorder recorder(*app);
        click(*p.button, p.button->getLocalBounds().getCentre().toFloat(), leftButton);
        EXPECT_FLOAT_EQ(hostValue(*app, p.parameter), p.value);
        EXPECT_EQ(recorder.gesturesOf(p.parameter), 1);
        for (const auto& e : recorder.events)
            EXPECT_EQ(e.index, p.parameter);
    }

    setMeta("CabsLinkHPF", Pyrix::Variant(false));
    panel.refreshFromProcessor();
    // The click writes the shared metadata at once, but the other cabinet's button is still off.
    // It catches up in refreshFromProcessor, which reads the link for both buttons.
    click(panel.linkHpf2Button, {18.0f, 18.0f}, leftButton);
    ASSERT_TRUE(app->getProgramMetadata("CabsLinkHPF").isBool());
    EXPECT_TRUE(app->getProgramMetadata("CabsLinkHPF").getBool());
    EXPECT_FALSE(panel.linkHpf1Button.getToggleState());
    panel.refreshFromProcessor();
    EXPECT_TRUE(panel.linkHpf1Button.getToggleState()) << "both buttons show the shared link";

    // A linked knob carries its change to the other cabinet.
    setHostValue(*app, cabHpf, 0.1f);
    // Synchronous notification runs the knob's listeners before setValue returns, so the
    // parameters can be read on the next line without a message loop. With the link on, 0.6 goes
    // to indices 86 and 76 alike.
    panel.hpf2Knob.setValue(0.6, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(hostValue(*app, cab2Hpf), 0.6f);
    EXPECT_FLOAT_EQ(hostValue(*app, cabHpf), 0.6f);
    setMeta("CabsLinkHPF", Pyrix::Variant(false));
    panel.hpf2Knob.setValue(0.2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(hostValue(*app, cabHpf), 0.6f) << "unlinked: only its own parameter";
}

TEST_F(CabinetPanelTest, EachCabinetsControlsDriveItsOwnParametersUnderItsOwnTitles)
{
    // The links must be off first. A linked distance or filter knob also writes the other
    // cabinet's parameter and would break the check that a control touches one index.
    for (const char* key : {"CabsLinkDistance", "CabsLinkHPF", "CabsLinkLPF"})
        setMeta(key, Pyrix::Variant(false));
    struct Case
    {
        juce::Slider* control;
        double value;
        int parameter;
        float expected;
        const char* title;
    };
    auto& one = panel.columns[0];
    auto& two = panel.columns[1];
    // The knobs and the blend slider pass their value through unchanged. The level sliders work in
    // decibels from -18 to 18, so 9 becomes (9 + 18) / 36 = 0.75 and -9 becomes 0.25.
    const Case cases[] = {{&one.distanceKnob, 0.7, 74, 0.7f, "Cabinet 1 Microphone Distance"},
                          {&one.angleKnob, 0.7, 75, 0.7f, "Cabinet 1 Microphone Angle"},
                          {&one.hpfKnob, 0.7, 76, 0.7f, "Cabinet 1 High Pass Filter"},
                          {&one.lpfKnob, 0.3, 77, 0.3f, "Cabinet 1 Low Pass Filter"},
                          {&one.resonanceKnob, 0.7, 78, 0.7f, "Cabinet 1 Resonance Level"},
                          {&one.levelSlider, 9.0, 80, 0.75f, "Cabinet 1 Output Level"},
                          {&two.distanceKnob, 0.6, 84, 0.6f, "Cabinet 2 Microphone Distance"},
                          {&two.angleKnob, 0.6, 85, 0.6f, "Cabinet 2 Microphone Angle"},
                          {&two.hpfKnob, 0.6, 86, 0.6f, "Cabinet 2 High Pass Filter"},
                          {&two.lpfKnob, 0.2, 87, 0.2f, "Cabinet 2 Low Pass Filter"},
                          {&two.resonanceKnob, 0.6, 88, 0.6f, "Cabinet 2 Resonance Level"},
                          {&two.levelSlider, -9.0, 90, 0.25f, "Cabinet 2 Output Level"},
                          {&panel.blendSlider, 0.4, 91, 0.4f, "Cabinets Blend"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.control->getTitle(), c.title);
        EXPECT_EQ(c.control->getTooltip(), c.title);
        ParameterRecorder recorder(*app);
        c.control->setValue(c.value, juce::sendNotificationSync);
        EXPECT_NEAR(hostValue(*app, c.parameter), c.expected, 1e-5);
        // Without this check the loop below would pass on an empty recording, that is, for a
        // control connected to nothing.
        ASSERT_FALSE(recorder.events.empty());
        for (const auto& e : recorder.events)
            EXPECT_EQ(e.index, c.parameter) << "only its own parameter";
    }

    // The phase switches, and the pads on their cabinet's X axis.
    for (const auto& [column, phase, micX] : {std::tuple{&one, 79, 72}, std::tuple{&two, 89, 82}})
    {
        SCOPED_TRACE(phase);
        setHostValue(*app, phase, 0.0f);
        click(column->phaseButton, {18.0f, 18.0f}, leftButton);
        EXPECT_FLOAT_EQ(hostValue(*app, phase), 1.0f);

        auto& other = column == &one ? two : one;
        // Both pads are refreshed before and after X goes from 0 to 1. A pad bound to the wrong
        // cabinet would then either stay put, failing the comparison with left, or move along with
        // the other one, failing the equality.
        setHostValue(*app, micX, 0.0f);
        column->micPositioner.refreshFromProcessor();
        other.micPositioner.refreshFromProcessor();
        const auto left = column->micPositioner.pointer.getBoundsInParent().getCentreX();
        const auto untouched = other.micPositioner.pointer.getBoundsInParent();
        setHostValue(*app, micX, 1.0f);
        column->micPositioner.refreshFromProcessor();
        other.micPositioner.refreshFromProcessor();
        EXPECT_GT(column->micPositioner.pointer.getBoundsInParent().getCentreX(), left);
        EXPECT_EQ(other.micPositioner.pointer.getBoundsInParent(), untouched);
    }
}

TEST_F(CabinetPanelTest, RefreshShowsTheParametersAndWritesNothing)
{
    struct Case
    {
        float balance, level, model;
        const char* left;
        const char* right;
        const char* levelText;
        float internalAlpha, externalAlpha;
    };
    // The right label cuts the percentage down and the left one takes the rest: 0.289 gives 28%
    // and 72%, so the pair still adds up to 100. The level text is -18 + 36 * level, which makes
    // 0.25 into -9.0. The source that is not playing is dimmed to 0.4, with the switch at 0.5.
    const Case cases[] = {{0.5f, 0.5f, 0.0f, "50%", "50%", "0.0\ndB", 1.0f, 0.4f},
                          {1.0f, 0.0f, 0.5f, "0%", "100%", "-18.0\ndB", 0.4f, 1.0f},
                          {0.0f, 1.0f, 1.0f, "100%", "0%", "18.0\ndB", 0.4f, 1.0f},
                          {0.289f, 0.25f, 0.49f, "72%", "28%", "-9.0\ndB", 1.0f, 0.4f}};
    for (const auto& c : cases)
    {
        setHostValue(*app, balance, c.balance);
        setHostValue(*app, cabLevel, c.level);
        setHostValue(*app, cabModel, c.model);
        ParameterRecorder recorder(*app);
        panel.refreshFromProcessor();
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_EQ(panel.blend1Label.getText(), c.left) << c.balance;
        EXPECT_EQ(panel.blend2Label.getText(), c.right) << c.balance;
        EXPECT_EQ(panel.level1ValueLabel.getText(), c.levelText) << c.level;
        EXPECT_NEAR(panel.level1Slider.getValue(), -18.0 + 36.0 * c.level, 1e-6);
        EXPECT_FLOAT_EQ(panel.cabinet1Menu.getAlpha(), c.internalAlpha);
        EXPECT_FLOAT_EQ(panel.micPositioner1.getAlpha(), c.internalAlpha);
        EXPECT_FLOAT_EQ(panel.ir1Menu.getAlpha(), c.externalAlpha);
        const bool external = c.model >= 0.5f;
        EXPECT_EQ(panel.external1PowerButton.getToggleState(), external);
        // getInterceptsMouseClicks fills both flags, and self alone matters here. A lit power
        // button ignores clicks, because the source is changed by pressing the opposite button and
        // not by switching the current one off.
        bool self = false, children = false;
        panel.external1PowerButton.getInterceptsMouseClicks(self, children);
        EXPECT_EQ(self, !external) << "the lit one takes no click";
        panel.internal1PowerButton.getInterceptsMouseClicks(self, children);
        EXPECT_EQ(self, external);
    }
    setMeta("InternalCabinet", Pyrix::Variant("Cab 3"));
    panel.refreshFromProcessor();
    EXPECT_EQ(panel.cabinet1NameLabel.getText(), "Cab 3 - Matching Amp 3");
}

TEST_F(CabinetPanelTest, ControlsSitAtTheirDesignPlacesAndScale)
{
    struct Case
    {
        juce::Component* c;
        int x, y;
    };
    // Centres are in the 1600 by 900 design space. At width 800 the scale is 0.5, so the blend
    // slider moves from (800, 160) to (400, 80). The two pads mirror each other about the middle:
    // 582 + 1018 = 1600.
    const Case cases[] = {{&panel.blendSlider, 800, 160},
                          {&panel.level2Slider, 1499, 444},
                          {&panel.cabinet1Menu, 383, 160},
                          {&panel.ir2Menu, 1216, 740},
                          {&panel.micPositioner1, 582, 506},
                          {&panel.micPositioner2, 1018, 506},
                          {&panel.distance1Knob, 202, 309},
                          {&panel.resonance2Knob, 1401, 629},
                          {&panel.ir1WarningIcon, 61, 740},
                          {&panel.cabinet2NextMicButton, 1458, 160},
                          {&panel.impulseResponse2Caption, 1280, 700}};
    for (const int width : {1600, 800})
    {
        panel.setSize(width, width * 9 / 16);
        const double s = width / 1600.0;
        for (const auto& c : cases)
        {
            const auto centre = visibleCentre(*c.c);
            EXPECT_NEAR(centre.x, c.x * s, 1.0) << c.x << "," << c.y << " at " << width;
            EXPECT_NEAR(centre.y, c.y * s, 1.0) << c.x << "," << c.y << " at " << width;
        }
        // The knob is laid out at 128 units and shrunk by 0.33, about 42 pixels at full size and
        // 21 at half. The bounds in the parent include that transform.
        EXPECT_NEAR(panel.distance1Knob.getBoundsInParent().getWidth(), 128 * 0.33 * s, 2.0);
    }
    // The level sliders stay above every other child.
    EXPECT_TRUE(panel.level1Slider.isAlwaysOnTop());
    EXPECT_GT(panel.getIndexOfChildComponent(&panel.level1Slider),
              panel.getIndexOfChildComponent(&panel.distance2ValueLabel));
}

TEST_F(CabinetPanelTest, TheBackgroundIsComposedOncePerSizeAndSourceState)
{
    panel.setSize(1600, 900);
    setHostValue(*app, cabModel, 0.0f);
    setHostValue(*app, cab2Model, 1.0f);
    // Compositions are counted relative to this value, since the panel may have composed its
    // background before. Ten paints at one size and in one state must then add just one.
    const int before = panel.getBackgroundCompositions();
    juce::Image image(juce::Image::ARGB, 1600, 900, true);
    for (int i = 0; i < 10; ++i)
    {
        juce::Graphics g(image);
        panel.paint(g);
    }
    EXPECT_EQ(panel.getBackgroundCompositions(), before + 1);
    panel.setSize(800, 450);
    {
        juce::Graphics g(image);
        panel.paint(g);
        panel.paint(g);
    }
    EXPECT_EQ(panel.getBackgroundCompositions(), before + 2) << "again after a resize";
    // The test calls no refresh between this change and the paint, so a changed source has to make
    // the stored background out of date just as a new size does.
    setHostValue(*app, cabModel, 1.0f);
    {
        juce::Graphics g(image);
        panel.paint(g);
    }
    EXPECT_EQ(panel.getBackgroundCompositions(), before + 3) << "again when a cabinet's source changed";

    // It draws what the pictures drawn one by one give: each cabinet at 0.4
    // opacity while it plays its file, then the shadow.
    panel.setSize(1600, 900);
    // The three states dim the right cabinet, the left one and neither. They follow each other on
    // one panel, so a background kept from the previous state would differ from the reference.
    for (const auto& [ext1, ext2] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}})
    {
        setHostValue(*app, cabModel, ext1 ? 1.0f : 0.0f);
        setHostValue(*app, cab2Model, ext2 ? 1.0f : 0.0f);
        juce::Image painted(juce::Image::ARGB, 1600, 900, true);
        {
            juce::Graphics g(painted);
            panel.paint(g);
        }
        juce::Image reference(juce::Image::ARGB, 1600, 900, true);
        {
            juce::Graphics g(reference);
            for (const auto& [name, dim] :
                 {std::pair{"CabMesa2001LeftBlur2.png", ext1}, std::pair{"CabMesa2001RightBlur2.png", ext2},
                  std::pair{"BackgroundShadow.png", false}})
            {
                // juce::Image is a shared handle to its pixels. Changing the alpha without a copy
                // could also dim the loader's picture, and with it the panel's own drawing.
                auto copy = PluginResourceLoader::loadCommonsImage(name).createCopy();
                ASSERT_TRUE(copy.isValid()) << name;
                copy.multiplyAllAlphas(dim ? 0.4f : 1.0f);
                g.drawImage(copy, {0.0f, 0.0f, 1600.0f, 900.0f}, juce::RectanglePlacement::stretchToFit, false);
            }
        }
        int worst = 0;
        // Sampling each seventh pixel both ways compares 129 rows of 229 pixels rather than all
        // 1.44 million, and the worst channel difference is kept.
        for (int y = 0; y < 900; y += 7)
            for (int x = 0; x < 1600; x += 7)
            {
                const auto a = painted.getPixelAt(x, y), b = reference.getPixelAt(x, y);
                worst = std::max({worst, std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                  std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
            }
        // The panel may blend the pictures in a different sequence of roundings than the reference
        // does, so a channel may be off by up to 3 of 255. A wrong opacity or a missing picture
        // would go well beyond that where the pictures are visible.
        EXPECT_LE(worst, 3) << ext1 << ext2;
    }
}

TEST_F(CabinetPanelTest, CabinetViewHostsThePanelOverItsWholeArea)
{
    CabViewComponent view(app.get(), "CabinetView");
    EXPECT_EQ(view.cabinetPanel.getName(), "CabinetLegacyComponent");
    // Checked before the first setSize of the test, so the constructor itself must already have
    // laid the panel out over the view.
    EXPECT_EQ(view.cabinetPanel.getBounds(), view.getLocalBounds());
    view.setSize(1200, 675);
    EXPECT_EQ(view.cabinetPanel.getWidth(), 1200);
    EXPECT_EQ(view.cabinetPanel.getHeight(), 675);
    EXPECT_NEAR(view.cabinetPanel.getBounds().getCentreY(), 338, 1);
    view.setSize(1600, 900);
    setHostValue(*app, cabModel, 0.0f);
    setHostValue(*app, cab2Model, 1.0f);
    view.cabinetPanel.refreshFromProcessor();
    // The pads are refreshed separately here so that the picture shows their pointers at the
    // current parameter values.
    for (auto* pad : {&view.cabinetPanel.micPositioner1, &view.cabinetPanel.micPositioner2})
        pad->refreshFromProcessor();
    juce::Image image(juce::Image::ARGB, 1600, 900, true);
    {
        juce::Graphics g(image);
        // The view does not paint this backdrop itself, so it is drawn first and the snapshot laid
        // over it. The alpha of 255 in the middle confirms that the result has no hole there.
        g.drawImage(PluginResourceLoader::loadCommonsImage("Background.png"), image.getBounds().toFloat());
        g.drawImageAt(snapshot(view), 0, 0);
    }
    writeScreenshot(image, "CabinetView");
    EXPECT_EQ(image.getPixelAt(800, 450).getAlpha(), 255);
}

namespace
{
class ImpulseResponseFilesTest : public CabinetPanelTest
{
protected:
    void SetUp() override
    {
        // The folder mixes three usable responses, one with an upper-case extension, with two
        // entries that must stay out of the list: a text file and a directory whose name ends in
        // .wav.
        folder = juce::File(makeTemporaryFolder("irs"));
        for (const char* name : {"b.wav", "A.WAV", "a2.wav"})
            writeWav(folder.getChildFile(name));
        folder.getChildFile("c.txt").replaceWithText("not a response");
        folder.getChildFile("d.wav").createDirectory();
        current = folder.getChildFile("a2.wav");
    }

    juce::String playedPath(int cabinet)
    {
        // Cabinet 0 uses convolver 0 and cabinet 1 uses convolver 2. The path comes from the
        // metadata of the response in the convolver, so it tells what is loaded, whereas
        // meta("IRPath") tells what the program has stored.
        auto& convolver = app->getChain().getCabSimulator().getConvolver(cabinet * 2);
        return text(convolver.getMetadata(CabSimulator::Convolver::metadataKey()));
    }

    juce::StringArray items(const juce::ComboBox& box)
    {
        juce::StringArray out;
        for (int i = 0; i < box.getNumItems(); ++i)
            out.add(box.getItemText(i) + "=" + juce::String(box.getItemId(i)));
        return out;
    }

    juce::File folder;
    juce::File current;
};
}

TEST_F(ImpulseResponseFilesTest, AChosenWavLoadsAndItsFolderIsListedWithItsNameShown)
{
    panel.handleChosenImpulseResponse(0, current);
    EXPECT_TRUE(panel.alerts.isEmpty()) << panel.alerts.joinIntoString("\n");
    EXPECT_EQ(meta("IRPath"), current.getFullPathName());
    EXPECT_EQ(playedPath(0), current.getFullPathName());
    // The list starts with the load entry, and the files follow from id 1000, sorted and without
    // extension. The chosen a2.wav is the second file, hence 1001; c.txt and the directory d.wav
    // are missing as intended.
    EXPECT_EQ(items(panel.ir1Menu).joinIntoString("|"), "Load...=1|A=1000|a2=1001|b=1002");
    EXPECT_EQ(panel.ir1Menu.getSelectedId(), 1001);
    EXPECT_EQ(panel.ir1Menu.getText(), "a2");
    EXPECT_FALSE(panel.ir1WarningIcon.isVisible());

    // The arrows step through the list while the cabinet plays its file.
    setHostValue(*app, cabModel, 1.0f);
    struct Step
    {
        juce::Button* button;
        const char* file;
        int id;
    };
    // From a2 (1001) the first step reaches b (1002). The next one wraps to A (1000), and going
    // back wraps to b again, so the load entry is not part of the ring.
    for (const auto& s : {Step{&panel.ir1NextButton, "b.wav", 1002}, Step{&panel.ir1NextButton, "A.WAV", 1000},
                          Step{&panel.ir1PrevButton, "b.wav", 1002}})
    {
        click(*s.button, s.button->getLocalBounds().getCentre().toFloat(), leftButton);
        EXPECT_EQ(meta("IRPath"), folder.getChildFile(s.file).getFullPathName());
        EXPECT_EQ(panel.ir1Menu.getSelectedId(), s.id);
    }
    // Built in: the arrows do nothing.
    setHostValue(*app, cabModel, 0.0f);
    click(panel.ir1NextButton, {18.0f, 18.0f}, leftButton);
    EXPECT_EQ(meta("IRPath"), folder.getChildFile("b.wav").getFullPathName());

    // Picking a listed file from the box loads it.
    panel.ir1Menu.setSelectedId(1000, juce::sendNotificationSync);
    EXPECT_EQ(meta("IRPath"), folder.getChildFile("A.WAV").getFullPathName());
}

TEST_F(ImpulseResponseFilesTest, ARefusedFileShowsTheReasonAndKeepsThePreviousResponse)
{
    panel.handleChosenImpulseResponse(1, current);
    ASSERT_EQ(meta("IRPath2"), current.getFullPathName());

    const auto notAudio = folder.getChildFile("notaudio.wav");
    // The name passes as a WAV and the text even begins like one, so the refusal has to come from
    // trying to read the content and not from the extension.
    notAudio.replaceWithText("RIFF, but not really");
    const auto fifo = folder.getChildFile("fifo.wav");
    // A FIFO exists and has the right extension, but an ordinary blocking open for reading would
    // wait for a writer that does not come. The case would hang rather than fail if the file were
    // opened that way.
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // A name of 5000 characters is beyond what common file systems accept, so no such file can be
    // there. The path must be reported as not existing and still appear in full in the message.
    const auto tooLong = folder.getChildFile(juce::String::repeatedString("x", 5000) + ".wav");
    struct Case
    {
        const char* what;
        juce::File file;
        const char* reason;
    };
    for (const auto& c :
         {Case{"not audio", notAudio, " is not a valid audio format"},
          Case{"a FIFO", fifo, " is not a valid audio format"}, Case{"too long a path", tooLong, " does not exist"}})
    {
        SCOPED_TRACE(c.what);
        panel.alerts.clear();
        panel.handleChosenImpulseResponse(1, c.file);
        ASSERT_EQ(panel.alerts.size(), 1);
        EXPECT_TRUE(panel.alerts[0].startsWith(CabinetLegacyComponent::invalidFormatMessage)) << panel.alerts[0];
        EXPECT_TRUE(panel.alerts[0].contains("File: " + c.file.getFullPathName() + c.reason)) << panel.alerts[0];
        // Stored path and loaded response are checked separately, since a refusal that came too
        // late could keep one and lose the other.
        EXPECT_EQ(meta("IRPath2"), current.getFullPathName()) << "the previous file stays";
        EXPECT_EQ(playedPath(1), current.getFullPathName()) << "and so does its response";
        // Closing the box lists the folder again with the previous file.
        ASSERT_TRUE(panel.closeAlert != nullptr);
        // Calling the stored callback plays the user closing the box. It is tested for null first
        // because calling an empty std::function throws.
        panel.closeAlert();
        EXPECT_EQ(panel.ir2Menu.getText(), "a2");
    }
}

TEST_F(ImpulseResponseFilesTest, LoadOpensTheChooserOnTheBestFileAndCancelKeepsEverything)
{
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    // Choosing the load entry opens the chooser through the overridden launchFileChooser. Its
    // starting point is the cabinet's own file, then the other cabinet's file, then the documents
    // folder; the steps below go through these in reverse.
    panel.ir1Menu.setSelectedId(CabinetLegacyComponent::loadItemId, juce::sendNotificationSync);
    ASSERT_EQ(panel.chooserCabinets.size(), 1u);
    EXPECT_EQ(panel.chooserCabinets[0], 0);
    EXPECT_EQ(panel.chooserFiles[0], documents) << "neither cabinet has a file";

    panel.handleChosenImpulseResponse(1, current);
    EXPECT_EQ(panel.getChooserInitialFile(0), current) << "the other cabinet's file";
    panel.handleChosenImpulseResponse(0, folder.getChildFile("b.wav"));
    EXPECT_EQ(panel.getChooserInitialFile(0), folder.getChildFile("b.wav")) << "its own file";

    // Cancelled: nothing written, the box shows the current file again.
    const auto before = meta("IRPath");
    // An empty juce::File stands for a cancelled chooser. It must be told apart from a file that
    // cannot be read, so no error box appears.
    panel.handleChosenImpulseResponse(0, juce::File());
    EXPECT_EQ(meta("IRPath"), before);
    EXPECT_TRUE(panel.alerts.isEmpty());
    EXPECT_EQ(panel.ir1Menu.getText(), "b");
}

TEST_F(ImpulseResponseFilesTest, AMissingFileShowsTheWarning)
{
    panel.handleChosenImpulseResponse(0, current);
    panel.refreshImpulseResponseList(0);
    EXPECT_FALSE(panel.ir1WarningIcon.isVisible());
    // The file disappears while the program still names it. juce::File holds just a path, so
    // current can still be used to build the expected text, and the panel notices the loss when
    // the list is refreshed.
    current.deleteFile();
    panel.refreshImpulseResponseList(0);
    EXPECT_TRUE(panel.ir1WarningIcon.isVisible());
    EXPECT_EQ(panel.ir1WarningIcon.getTooltip(), "Error loading IR from path:\n" + current.getFullPathName() +
                                                     ".\nCheck if the file exists on your drive");
    // A.WAV and b.wav are still in the folder, yet they are not offered: without the stored file
    // the list shrinks to the load entry and the selection is cleared.
    EXPECT_EQ(items(panel.ir1Menu).joinIntoString("|"), "Load...=1");
    EXPECT_EQ(panel.ir1Menu.getSelectedId(), 0);
    EXPECT_EQ(panel.ir1Menu.getTextWhenNothingSelected(), "No external IR Selected");
    // Nothing stored: no warning.
    EXPECT_FALSE(panel.ir2WarningIcon.isVisible());
}

TEST_F(ImpulseResponseFilesTest, PickingAListedFileThatWasDeletedMeanwhileShowsTheBoxAndRelists)
{
    panel.handleChosenImpulseResponse(0, current);
    ASSERT_EQ(panel.ir1Menu.getNumItems(), 4);
    // The box was filled before this deletion and is not refreshed, so id 1002 still stands for
    // b.wav. Picking it has to fail on loading, leaving the stored path on a2.wav.
    folder.getChildFile("b.wav").deleteFile();
    panel.ir1Menu.setSelectedId(1002, juce::sendNotificationSync);
    ASSERT_EQ(panel.alerts.size(), 1);
    EXPECT_TRUE(panel.alerts[0].contains(" does not exist")) << panel.alerts[0];
    EXPECT_EQ(meta("IRPath"), current.getFullPathName());
    // Relisting waits until the box is closed. It then drops b and selects the file that is still
    // stored, so the failed choice does not remain visible.
    panel.closeAlert();
    EXPECT_EQ(items(panel.ir1Menu).joinIntoString("|"), "Load...=1|A=1000|a2=1001");
    EXPECT_EQ(panel.ir1Menu.getText(), "a2");
}

TEST_F(ImpulseResponseFilesTest, AStoredPlaceholderPathIsListedExpanded)
{
    // A program written elsewhere may name its file under "${documents}".
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    const auto irs = documents.getChildFile("Impulse Responses");
    irs.createDirectory();
    writeWav(irs.getChildFile("room.wav"));
    writeWav(irs.getChildFile("hall.wav"));
    // The placeholder is written straight into the metadata, as a loaded program would have it.
    // Listing, selection and the chooser's starting file must expand it before they can find the
    // folder.
    setMeta("IRPath", Pyrix::Variant("${documents}/Impulse Responses/room.wav"));
    panel.refreshImpulseResponseList(0);
    EXPECT_EQ(items(panel.ir1Menu).joinIntoString("|"), "Load...=1|hall=1000|room=1001");
    EXPECT_EQ(panel.ir1Menu.getText(), "room");
    EXPECT_EQ(panel.getChooserInitialFile(0), irs.getChildFile("room.wav"));
    // Stepping stores the absolute path.
    setHostValue(*app, cabModel, 1.0f);
    // Cabinet 1 counts from 1 in this call. Going back from room (1001) reaches hall (1000), and
    // the new path is stored in full, so the placeholder is not carried over to the next file.
    panel.stepImpulseResponse(1, -1);
    EXPECT_EQ(meta("IRPath"), irs.getChildFile("hall.wav").getFullPathName());
}
