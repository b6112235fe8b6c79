// The six amplifier panels on a real processor: every control at its design
// place, bound to its own host parameter (a drag or click moves the
// parameter, the parameter moves the frame shown), MIDI learn on the right
// parameter, channel buttons, the reset action of the power controls, and
// a snapshot of each panel at defaults and at full settings.

#include "amps/svt/AmpegSVTControlDecoding.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "circuit/AmpModelSupport.h"
#include "gui/panels/AmpegSVTComponent.h"
#include "gui/panels/BassmanComponent.h"
#include "gui/panels/Plexi1987Component.h"
#include "gui/panels/SuperReverbComponent.h"
#include "gui/panels/UberschallComponent.h"
#include "gui/panels/WizardComponent.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace PyrixTest;

namespace
{
// What the host hears from the processor: value changes and gestures.
struct HostRecorder : juce::AudioProcessorListener
{
    // One notification as it arrived: the host parameter index and the normalised value. Both are
    // copied, so a test can read them after the callback has returned.
    struct Change
    {
        int index;
        float value;
    };
    // Changes are appended in arrival order, and the power control test depends on it: it compares
    // the sequence of indices with the expected order of the reset.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back({index, value});
    }
    // The listener interface declares this as pure virtual, so it must be defined even though the
    // tests do not look at such notifications.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end go into the same list, told apart by the flag, so that gestureAround can judge
    // which came first.
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        gestures.push_back({index, true});
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        gestures.push_back({index, false});
    }
    // Both lists are emptied together so that they cover the same stretch of time. Tests call this
    // after their own set-up writes, which are recorded here as well.
    void clear()
    {
        changes.clear();
        gestures.clear();
    }
    std::vector<Change> changes;
    std::vector<std::pair<int, bool>> gestures;
};

// The kind picks the branch a row takes in the knob and switch test. Power and channel rows are
// skipped there and have tests of their own.
enum class Kind
{
    knob,
    threeWay,
    toggle,
    power,
    // A channelOn row and its channelOff row name the same parameter: the first button writes 1 to
    // it, the second writes 0.
    channelOn,
    channelOff
};

using Accessor = juce::Component& (*)(BaseAmpComponent&);

// The lambda captures nothing, so it converts to the plain function pointer Accessor. The
// static_cast is unchecked: Panel must be the class that makePanel builds for the row's panel
// index, otherwise the member access is undefined behaviour.
#define CONTROL(Panel, member) [](BaseAmpComponent& p) -> juce::Component& { return static_cast<Panel&>(p).member; }
// Expands to the same code as CONTROL; the second name only marks the label's column in the table.
#define LABEL(Panel, member) [](BaseAmpComponent& p) -> juce::Component& { return static_cast<Panel&>(p).member; }

// The design table of every panel: the control, what it is, its host
// parameter, its visible centre, its scale (0: no transform, 40 x 40) and,
// for a knob, its value label and the label's centre.
struct Row
{
    // The index makePanel takes. Tests build one panel at a time and skip the rows that carry
    // another index.
    int panel;
    const char* name;
    Accessor control;
    Kind kind;
    // The index passed to getHostParameter, or -1 for a power control, which has no parameter of
    // its own.
    int parameter;
    // Centres are in pixels of a panel 1600 wide and 900 high; tests multiply them by the actual
    // width divided by 1600.
    int x, y;
    float scale;
    // Stays null for everything but knobs, and the layout test checks a label only where this is
    // set.
    Accessor label = nullptr;
    int labelX = 0, labelY = 0;
};

// The table is built on the first call and shared by later ones, so the returned reference stays
// valid for the whole run. A control missing from it goes unchecked by the tests that loop over
// rows.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table{
        {0, "Amp1 gain", CONTROL(UberschallComponent, gainKnob), Kind::knob, 25, 1037, 603, 0.62f,
         LABEL(UberschallComponent, gainLabel), 1037, 662},
        {0, "Amp1 bass", CONTROL(UberschallComponent, bassKnob), Kind::knob, 26, 562, 603, 0.62f,
         LABEL(UberschallComponent, bassLabel), 562, 662},
        {0, "Amp1 mids", CONTROL(UberschallComponent, midsKnob), Kind::knob, 27, 657, 603, 0.62f,
         LABEL(UberschallComponent, midsLabel), 657, 662},
        {0, "Amp1 treble", CONTROL(UberschallComponent, trebleKnob), Kind::knob, 28, 752, 603, 0.62f,
         LABEL(UberschallComponent, trebleLabel), 752, 662},
        {0, "Amp1 presence", CONTROL(UberschallComponent, presenceKnob), Kind::knob, 29, 847, 603, 0.62f,
         LABEL(UberschallComponent, presenceLabel), 847, 662},
        {0, "Amp1 master", CONTROL(UberschallComponent, masterKnob), Kind::knob, 30, 1132, 603, 0.62f,
         LABEL(UberschallComponent, masterLabel), 1132, 662},
        {0, "Amp1 contour", CONTROL(UberschallComponent, contourKnob), Kind::knob, 24, 942, 603, 0.62f,
         LABEL(UberschallComponent, contourLabel), 942, 662},
        {0, "Amp1 power switch", CONTROL(UberschallComponent, powerSwitch), Kind::power, -1, 372, 603, 0.62f},
        {0, "Amp1 power LED", CONTROL(UberschallComponent, powerLed), Kind::power, -1, 467, 603, 0.62f},

        {1, "Amp2 gain", CONTROL(WizardComponent, gainKnob), Kind::knob, 32, 946, 610, 0.6f,
         LABEL(WizardComponent, gainLabel), 946, 520},
        {1, "Amp2 bass", CONTROL(WizardComponent, bassKnob), Kind::knob, 33, 554, 610, 0.6f,
         LABEL(WizardComponent, bassLabel), 554, 520},
        {1, "Amp2 mids", CONTROL(WizardComponent, midsKnob), Kind::knob, 34, 652, 610, 0.6f,
         LABEL(WizardComponent, midsLabel), 652, 520},
        {1, "Amp2 treble", CONTROL(WizardComponent, trebleKnob), Kind::knob, 35, 750, 610, 0.6f,
         LABEL(WizardComponent, trebleLabel), 750, 520},
        {1, "Amp2 presence", CONTROL(WizardComponent, presenceKnob), Kind::knob, 36, 848, 610, 0.6f,
         LABEL(WizardComponent, presenceLabel), 848, 520},
        {1, "Amp2 master", CONTROL(WizardComponent, masterKnob), Kind::knob, 37, 1044, 610, 0.6f,
         LABEL(WizardComponent, masterLabel), 1044, 520},
        {1, "Amp2 power switch", CONTROL(WizardComponent, powerSwitch), Kind::power, -1, 392, 610, 0.6f},
        {1, "Amp2 power LED", CONTROL(WizardComponent, powerLed), Kind::power, -1, 456, 610, 0.6f},
        {1, "Amp2 lead", CONTROL(WizardComponent, leadChannelButton), Kind::channelOn, 31, 1146, 575, 0.0f},
        {1, "Amp2 clean", CONTROL(WizardComponent, cleanChannelButton), Kind::channelOff, 31, 1146, 646, 0.0f},

        {2, "Amp3 gain", CONTROL(Plexi1987Component, gainKnob), Kind::knob, 39, 940, 622, 0.6667f,
         LABEL(Plexi1987Component, gainLabel), 940, 530},
        {2, "Amp3 bass", CONTROL(Plexi1987Component, bassKnob), Kind::knob, 40, 568, 622, 0.6667f,
         LABEL(Plexi1987Component, bassLabel), 568, 530},
        {2, "Amp3 mids", CONTROL(Plexi1987Component, midsKnob), Kind::knob, 41, 661, 622, 0.6667f,
         LABEL(Plexi1987Component, midsLabel), 661, 530},
        {2, "Amp3 treble", CONTROL(Plexi1987Component, trebleKnob), Kind::knob, 42, 754, 622, 0.6667f,
         LABEL(Plexi1987Component, trebleLabel), 754, 530},
        {2, "Amp3 presence", CONTROL(Plexi1987Component, presenceKnob), Kind::knob, 43, 847, 622, 0.6667f,
         LABEL(Plexi1987Component, presenceLabel), 847, 530},
        {2, "Amp3 master", CONTROL(Plexi1987Component, masterKnob), Kind::knob, 44, 1033, 622, 0.6667f,
         LABEL(Plexi1987Component, masterLabel), 1033, 530},
        {2, "Amp3 power switch", CONTROL(Plexi1987Component, powerSwitch), Kind::power, -1, 415, 622, 0.6f},
        {2, "Amp3 power LED", CONTROL(Plexi1987Component, powerLed), Kind::power, -1, 475, 622, 0.62f},
        {2, "Amp3 bright", CONTROL(Plexi1987Component, brightChannelButton), Kind::channelOn, 38, 1127, 590, 0.0f},
        {2, "Amp3 normal", CONTROL(Plexi1987Component, normalChannelButton), Kind::channelOff, 38, 1127, 658, 0.0f},

        {3, "Amp4 gain", CONTROL(SuperReverbComponent, gainKnob), Kind::knob, 46, 997, 412, 0.62f,
         LABEL(SuperReverbComponent, gainLabel), 997, 482},
        {3, "Amp4 bass", CONTROL(SuperReverbComponent, bassKnob), Kind::knob, 47, 477, 412, 0.62f,
         LABEL(SuperReverbComponent, bassLabel), 477, 482},
        {3, "Amp4 mids", CONTROL(SuperReverbComponent, midsKnob), Kind::knob, 48, 607, 412, 0.62f,
         LABEL(SuperReverbComponent, midsLabel), 607, 482},
        {3, "Amp4 treble", CONTROL(SuperReverbComponent, trebleKnob), Kind::knob, 49, 737, 412, 0.62f,
         LABEL(SuperReverbComponent, trebleLabel), 737, 482},
        {3, "Amp4 presence", CONTROL(SuperReverbComponent, presenceKnob), Kind::knob, 50, 867, 412, 0.62f,
         LABEL(SuperReverbComponent, presenceLabel), 867, 482},
        {3, "Amp4 master", CONTROL(SuperReverbComponent, masterKnob), Kind::knob, 51, 1127, 412, 0.62f,
         LABEL(SuperReverbComponent, masterLabel), 1127, 482},
        {3, "Amp4 bright", CONTROL(SuperReverbComponent, brightSwitch), Kind::toggle, 45, 347, 414, 0.62f},
        {3, "Amp4 power", CONTROL(SuperReverbComponent, powerButton), Kind::power, -1, 1257, 412, 0.62f},

        {4, "Amp5 gain", CONTROL(BassmanComponent, gainKnob), Kind::knob, 53, 978, 672, 0.667f,
         LABEL(BassmanComponent, gainLabel), 978, 572},
        {4, "Amp5 bass", CONTROL(BassmanComponent, bassKnob), Kind::knob, 54, 502, 672, 0.667f,
         LABEL(BassmanComponent, bassLabel), 502, 572},
        {4, "Amp5 mids", CONTROL(BassmanComponent, midsKnob), Kind::knob, 55, 621, 672, 0.667f,
         LABEL(BassmanComponent, midsLabel), 621, 572},
        {4, "Amp5 treble", CONTROL(BassmanComponent, trebleKnob), Kind::knob, 56, 740, 672, 0.667f,
         LABEL(BassmanComponent, trebleLabel), 740, 572},
        {4, "Amp5 presence", CONTROL(BassmanComponent, presenceKnob), Kind::knob, 57, 859, 672, 0.667f,
         LABEL(BassmanComponent, presenceLabel), 859, 572},
        {4, "Amp5 master", CONTROL(BassmanComponent, masterKnob), Kind::knob, 58, 1097, 672, 0.667f,
         LABEL(BassmanComponent, masterLabel), 1097, 572},
        {4, "Amp5 bright", CONTROL(BassmanComponent, brightSwitch), Kind::toggle, 52, 1248, 672, 0.667f},
        {4, "Amp5 power switch", CONTROL(BassmanComponent, powerSwitch), Kind::power, -1, 335, 672, 0.667f},
        {4, "Amp5 power LED", CONTROL(BassmanComponent, powerLed), Kind::power, -1, 398, 672, 0.667f},

        {5, "Amp6 gain", CONTROL(AmpegSVTComponent, gainKnob), Kind::knob, 60, 604, 349, 0.61f,
         LABEL(AmpegSVTComponent, gainLabel), 604, 399},
        {5, "Amp6 bass", CONTROL(AmpegSVTComponent, bassKnob), Kind::knob, 63, 898, 349, 0.61f,
         LABEL(AmpegSVTComponent, bassLabel), 898, 399},
        {5, "Amp6 mids", CONTROL(AmpegSVTComponent, midsKnob), Kind::knob, 64, 800, 349, 0.61f,
         LABEL(AmpegSVTComponent, midsLabel), 800, 399},
        {5, "Amp6 treble", CONTROL(AmpegSVTComponent, trebleKnob), Kind::knob, 66, 702, 349, 0.61f,
         LABEL(AmpegSVTComponent, trebleLabel), 702, 399},
        {5, "Amp6 master", CONTROL(AmpegSVTComponent, masterKnob), Kind::knob, 67, 996, 349, 0.61f,
         LABEL(AmpegSVTComponent, masterLabel), 996, 399},
        {5, "Amp6 ultra low", CONTROL(AmpegSVTComponent, ultraLowSwitch), Kind::threeWay, 61, 897, 243, 0.61f},
        {5, "Amp6 ultra high", CONTROL(AmpegSVTComponent, ultraHighSwitch), Kind::toggle, 62, 703, 243, 0.61f},
        {5, "Amp6 midrange", CONTROL(AmpegSVTComponent, midrangeSwitch), Kind::threeWay, 65, 800, 243, 0.61f},
        {5, "Amp6 power switch", CONTROL(AmpegSVTComponent, powerSwitch), Kind::power, -1, 1269, 342, 0.61f},
        {5, "Amp6 power LED", CONTROL(AmpegSVTComponent, powerLed), Kind::power, -1, 1258, 243, 0.61f},
        {5, "Amp6 bright", CONTROL(AmpegSVTComponent, brightInputButton), Kind::channelOn, 59, 260, 340, 0.0f},
        {5, "Amp6 normal", CONTROL(AmpegSVTComponent, normalInputButton), Kind::channelOff, 59, 337, 340, 0.0f},
    };
    return table;
}

// Maps a panel index to its class, in step with the panel column of rows(). Index 5 and any index
// outside 0 to 4 reach the default branch, so a new panel needs its own case here as well as its
// rows.
std::unique_ptr<BaseAmpComponent> makePanel(int index, Pyrix::juce_ext::AudioApplication* app)
{
    switch (index)
    {
        case 0:
            return std::make_unique<UberschallComponent>(app, "RhythmAmp1");
        case 1:
            return std::make_unique<WizardComponent>(app, "RhythmAmp2");
        case 2:
            return std::make_unique<Plexi1987Component>(app, "LeadAmp1");
        case 3:
            return std::make_unique<SuperReverbComponent>(app, "CleanAmp1");
        case 4:
            return std::make_unique<BassmanComponent>(app, "CleanAmp2");
        default:
            return std::make_unique<AmpegSVTComponent>(app, "Amp6");
    }
}

// The point is in the component's own coordinates, before any scaling transform, because the
// simulated mouse events are given relative to the component they are sent to.
juce::Point<float> localCentre(const juce::Component& c)
{
    return c.getLocalBounds().toFloat().getCentre();
}

// The folder is a sibling of the resources build directory: the path goes up one level and then
// into "screenshots". It may not exist yet, so the snapshot test creates it.
juce::File screenshotFolder()
{
    return juce::File(PYRIX_RESOURCES_BUILD_DIR).getParentDirectory().getChildFile("screenshots");
}

class AmpPanelsTest : public ::testing::Test
{
protected:
    // JUCE has to be initialised before any of its GUI or message objects exist, and the archives
    // are chosen before the application is built. The application is shared by the whole suite, so
    // parameter values left by one test are still there in the next, and each test has to set the
    // values it relies on.
    static void SetUpTestSuite()
    {
        initialiser = new juce::ScopedJuceInitialiser_GUI();
        useGeneratedArchives();
        app = new VDKSonavelXQAudioApplication();
    }
    // Runs in the reverse order of the set-up: the application goes first, while JUCE is still
    // initialised.
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
        delete initialiser;
        initialiser = nullptr;
    }
    // The recorder belongs to the fixture, which is new for each test, while the application lives
    // on. It must be removed again in TearDown, or the application would keep a pointer to a
    // destroyed listener.
    void SetUp() override { app->addListener(&host); }
    void TearDown() override { app->removeListener(&host); }

    // Takes a normalised value and notifies the host, so the recorder hears this write too. Tests
    // that examine what a control sends clear the recorder after calling it.
    static void set(int index, float value) { app->getHostParameter(index)->setValueNotifyingHost(value); }
    static float valueOf(int index) { return app->getHostParameter(index)->getValue(); }

    // Every value change the host heard since the last clear, for one index.
    std::vector<float> changesOf(int index) const
    {
        std::vector<float> out;
        for (const auto& c : host.changes)
            if (c.index == index)
                out.push_back(c.value);
        return out;
    }
    // True once a begin for this index is followed by an end for it. Entries for other parameters
    // may lie between them, and an end without an earlier begin is ignored: begin, end gives true,
    // while end, begin gives false. It does not check that a value change fell inside the pair.
    bool gestureAround(int index) const
    {
        bool began = false;
        for (const auto& [i, begin] : host.gestures)
            if (i == index)
            {
                if (begin)
                    began = true;
                else if (began)
                    return true;
            }
        return false;
    }

    // Held as pointers so that SetUpTestSuite and TearDownTestSuite decide when the objects live,
    // rather than static initialisation order.
    static juce::ScopedJuceInitialiser_GUI* initialiser;
    static VDKSonavelXQAudioApplication* app;
    HostRecorder host;
};

juce::ScopedJuceInitialiser_GUI* AmpPanelsTest::initialiser = nullptr;
VDKSonavelXQAudioApplication* AmpPanelsTest::app = nullptr;
}

// Scales the design table to the panel's width and compares it with the bounds the parent sees. At
// width 800 the factor is 0.5, so the Amp1 bass knob at 562, 603 is expected near 281, 301.5.
TEST_F(AmpPanelsTest, EveryControlSitsAtItsDesignCentreAtFullAndHalfWidth)
{
    for (int p = 0; p < 6; ++p)
    {
        auto panel = makePanel(p, app);
        // The same panel is resized from full to half width, so the second pass also shows that
        // the layout is worked out again on a resize.
        for (const int width : {1600, 800})
        {
            panel->setSize(width, width * 900 / 1600);
            const double k = width / 1600.0;
            for (const auto& row : rows())
            {
                if (row.panel != p)
                    continue;
                auto& control = row.control(*panel);
                // The bounds below are relative to the direct parent, so they can be compared with
                // panel coordinates only if the panel itself is that parent.
                ASSERT_EQ(control.getParentComponent(), panel.get()) << row.name;
                // getBoundsInParent includes the component's transform, which getBounds does not;
                // a scaled control's visible place can only be read this way.
                const auto seen = control.getBoundsInParent().toFloat();
                EXPECT_NEAR(seen.getCentreX(), row.x * k, 1.0) << row.name << " at width " << width;
                EXPECT_NEAR(seen.getCentreY(), row.y * k, 1.0) << row.name << " at width " << width;
                if (row.scale > 0.0f)
                {
                    // A film-strip control is seen at its scale times its
                    // frame, times the panel's scale.
                    int frameWidth = 0;
                    // A knob's frame width comes from its strip, which does not change with the
                    // panel. A toggle's own width follows the panel, so it is brought back to
                    // design size, multiplying first to keep the integer division exact enough. A
                    // scaled control of neither type leaves 0 here and fails the assertion below.
                    if (auto* knob = dynamic_cast<FilmStripKnob*>(&control))
                        frameWidth = knob->getStrip().getWidth();
                    else if (auto* toggle = dynamic_cast<FilmStripToggleButton*>(&control))
                        frameWidth = toggle->getWidth() * 1600 / width;
                    ASSERT_GT(frameWidth, 0) << row.name << ": its strip is missing";
                    // The bounds seen enclose the transformed area, rounded outwards.
                    EXPECT_NEAR(seen.getWidth(), row.scale * frameWidth * k, 2.0) << row.name;
                }
                else
                {
                    // A row with scale 0 has no strip to measure: the control is a 40 by 40 square
                    // in the design, so 20 by 20 at half width.
                    EXPECT_NEAR(seen.getWidth(), 40 * k, 1.0) << row.name;
                    EXPECT_NEAR(seen.getHeight(), 40 * k, 1.0) << row.name;
                }
                if (row.label != nullptr)
                {
                    auto& label = row.label(*panel);
                    // Labels carry no transform, so plain getBounds is compared, and exactly. The
                    // Amp1 bass label at 562, 662 must be centred on 281, 331 at half width.
                    EXPECT_EQ(label.getBounds().getCentre(),
                              juce::Point<int>(juce::roundToInt(row.labelX * k), juce::roundToInt(row.labelY * k)))
                        << row.name << " label at width " << width;
                    // The position follows the panel but the width does not: 48 is expected at
                    // 1600 and at 800 alike. The label is also hidden as long as no knob is held.
                    EXPECT_EQ(label.getWidth(), 48) << "a value label keeps its own size";
                    EXPECT_FALSE(label.isVisible());
                }
            }
        }
    }
}

// Takes each bound control through both directions: first mouse input and the parameter it moves,
// then values set from the host and the frame shown after a refresh.
TEST_F(AmpPanelsTest, KnobsAndSwitchesMoveTheirOwnParameterAndShowIt)
{
    for (int p = 0; p < 6; ++p)
    {
        auto panel = makePanel(p, app);
        for (const auto& row : rows())
        {
            // Power rows have no parameter, and the two buttons of a channel share one, so neither
            // fits the checks of one control against one parameter made here.
            if (row.panel != p || row.parameter < 0 || row.kind == Kind::channelOn || row.kind == Kind::channelOff)
                continue;
            auto& control = row.control(*panel);
            // The learn interface is reached by a cast from the component. The assertion after it
            // stops the test before a null pointer could be used.
            auto* learnable = dynamic_cast<MidiConfigurableControl*>(&control);
            ASSERT_NE(learnable, nullptr) << row.name;
            EXPECT_EQ(learnable->getLearnTarget().target, row.parameter) << row.name << ": MIDI learn target";
            EXPECT_EQ(learnable->getLearnTarget().minimum, 0.0f);
            EXPECT_EQ(learnable->getLearnTarget().maximum, 1.0f);

            set(row.parameter, 0.0f);
            // The control is brought to zero first, which leaves the drag room to go up and fixes
            // the state the clicks start from. The recorder is cleared afterwards so that the
            // set-up write does not count as the control's own.
            panel->refreshFromProcessor();
            host.clear();
            if (row.kind == Kind::knob)
            {
                auto& knob = dynamic_cast<FilmStripKnob&>(control);
                const auto c = localCentre(knob);
                // Screen coordinates grow downwards, so an offset of -60 is an upward drag.
                drag(knob, c, c.translated(0.0f, -60.0f), leftButton);
                // The bound is deliberately loose: it proves the direction and a real movement
                // without fixing the knob's drag sensitivity.
                EXPECT_GT(valueOf(row.parameter), 0.1f) << row.name << ": an upward drag turns it up";
                EXPECT_TRUE(gestureAround(row.parameter)) << row.name;
                // Catches a knob bound to a neighbour's parameter, or one that moves a second
                // parameter along with its own.
                for (const auto& other : host.changes)
                    EXPECT_EQ(other.index, row.parameter) << row.name << " moved another parameter";
                // The frames run from 0 to 110 and the expected one is the value times 110 with
                // the fraction dropped: 0.25 gives 27.5 and shows 27. The 1.5 at the end must stop
                // at the last frame instead of running past the strip.
                for (const auto& [value, frame] : {std::pair{0.25f, 27}, {1.0f, 110}, {0.0f, 0}, {1.5f, 110}})
                {
                    set(row.parameter, value);
                    panel->refreshFromProcessor();
                    EXPECT_EQ(knob.getFrameIndex(), frame) << row.name << " at " << value;
                }
            }
            else if (row.kind == Kind::threeWay)
            {
                auto& sw = dynamic_cast<FilmStripMultiStateButton&>(control);
                const auto c = localCentre(sw);
                // Each click steps to the next position and writes the middle of its third,
                // (position + 0.5) / 3. Starting from position 0, the clicks give 0.5, then 5/6,
                // then wrap round to 1/6.
                for (const float expected : {0.5f, 5.0f / 6.0f, 1.0f / 6.0f})
                {
                    click(sw, c, leftButton);
                    EXPECT_NEAR(valueOf(row.parameter), expected, 1e-4) << row.name;
                }
                // Read back, the range is split into equal thirds: 0.34 and 0.66 both lie in the
                // middle one and 0.67 in the last. The value 1.0 must give position 2, although
                // 1.0 times 3 would be 3.
                for (const auto& [value, state] : {std::pair{1.0f, 2}, {0.0f, 0}, {0.34f, 1}, {0.66f, 1}, {0.67f, 2}})
                {
                    set(row.parameter, value);
                    panel->refreshFromProcessor();
                    EXPECT_EQ(sw.getFrameIndex(), state) << row.name << " at " << value;
                }
            }
            else if (row.kind == Kind::toggle)
            {
                auto& sw = dynamic_cast<FilmStripToggleButton&>(control);
                const auto c = localCentre(sw);
                // The parameter was set to 0 above, so the first click must turn the switch on and
                // the second off. A two-position switch writes the ends of the range, not the
                // middle of a position.
                click(sw, c, leftButton);
                EXPECT_EQ(valueOf(row.parameter), 1.0f) << row.name;
                EXPECT_TRUE(gestureAround(row.parameter)) << row.name;
                click(sw, c, leftButton);
                EXPECT_EQ(valueOf(row.parameter), 0.0f) << row.name;
                // Inverted strips: the upper frame while on.
                for (const auto& [value, frame] : {std::pair{0.5f, 0}, {0.49f, 1}, {1.0f, 0}, {0.0f, 1}})
                {
                    set(row.parameter, value);
                    panel->refreshFromProcessor();
                    EXPECT_EQ(shownFrameTag(snapshot(sw)), frame) << row.name << " at " << value;
                }
            }
            // The set calls above were recorded too, so they are dropped before the refresh. A
            // refresh that wrote back would send the host a change it did not ask for each time
            // the panel followed a parameter.
            host.clear();
            panel->refreshFromProcessor();
            EXPECT_TRUE(host.changes.empty()) << row.name << ": a refresh writes nothing back";
        }
    }
}

// First drives the parameter and checks indicators and buttons, then clicks both buttons in turn.
// The parameter index comes from the panel's own spec here, not from the table.
TEST_F(AmpPanelsTest, ChannelButtonsSelectTheChannelAndOnlyTheOtherOneIsClickable)
{
    for (int p = 0; p < 6; ++p)
    {
        auto panel = makePanel(p, app);
        if (!panel->hasChannel())
            continue;
        const int parameter = panel->getSpec().channel.parameter;
        auto& on = panel->channelOnButton();
        auto& off = panel->channelOffButton();
        // The buttons are fully transparent click areas; what the user sees of the channel is the
        // indicators. JUCE still delivers the mouse to a component with zero alpha.
        EXPECT_EQ(on.getAlpha(), 0.0f);
        EXPECT_EQ(off.getAlpha(), 0.0f);
        // The order matters: the last value is 0, which leaves the "on" button enabled for the
        // click that follows.
        for (const auto& [value, isOn] : {std::pair{0.5f, true}, {0.49f, false}, {1.0f, true}, {0.0f, false}})
        {
            set(parameter, value);
            panel->refreshFromProcessor();
            EXPECT_EQ(panel->channelOnIndicator().isVisible(), isOn) << p << " at " << value;
            EXPECT_EQ(panel->channelOffIndicator().isVisible(), !isOn) << p << " at " << value;
            // The button of the channel already selected is disabled, so exactly one of the two
            // can be clicked after a refresh.
            EXPECT_EQ(on.isEnabled(), !isOn);
            EXPECT_EQ(off.isEnabled(), isOn);
        }
        host.clear();
        click(on, localCentre(on), leftButton);
        EXPECT_EQ(valueOf(parameter), 1.0f);
        EXPECT_TRUE(gestureAround(parameter));
        EXPECT_TRUE(panel->channelOnIndicator().isVisible()) << "the indicator swaps at once";
        EXPECT_FALSE(panel->channelOffIndicator().isVisible());
        // The click updates the indicators directly, but the enabled states still date from the
        // last refresh, so the button just clicked is enabled until the next one.
        EXPECT_TRUE(on.isEnabled()) << "the buttons swap at the next refresh";
        panel->refreshFromProcessor();
        EXPECT_FALSE(on.isEnabled());
        EXPECT_TRUE(off.isEnabled());
        // This click works only because the refresh above has enabled the "off" button.
        click(off, localCentre(off), leftButton);
        EXPECT_EQ(valueOf(parameter), 0.0f);
        EXPECT_TRUE(panel->channelOffIndicator().isVisible());
    }
}

// Takes the centres from the panel's spec and the size from the indicator's own picture, and
// checks that both shrink with the panel.
TEST_F(AmpPanelsTest, ChannelIndicatorsLieOverTheirLampsAtTheirPicturesSize)
{
    for (int p = 0; p < 6; ++p)
    {
        auto panel = makePanel(p, app);
        if (!panel->hasChannel())
            continue;
        const auto& channel = panel->getSpec().channel;
        for (const int width : {1600, 800})
        {
            panel->setSize(width, width * 900 / 1600);
            const double k = width / 1600.0;
            for (const auto& [indicator, centre] : {std::pair{&panel->channelOnIndicator(), channel.onCentre},
                                                    {&panel->channelOffIndicator(), channel.offCentre}})
            {
                const auto& picture = indicator->getImage();
                // Must come before the width limit: an invalid image has width 0 and would pass
                // it.
                ASSERT_TRUE(picture.isValid()) << p;
                // A lamp and its glow, not a picture of the whole panel.
                EXPECT_LT(picture.getWidth(), 200) << p;
                const auto seen = indicator->getBoundsInParent().toFloat();
                EXPECT_NEAR(seen.getCentreX(), centre.x * k, 1.0) << p << " at width " << width;
                EXPECT_NEAR(seen.getCentreY(), centre.y * k, 1.0) << p << " at width " << width;
                EXPECT_NEAR(seen.getWidth(), picture.getWidth() * k, 1.0) << p << " at width " << width;
                EXPECT_NEAR(seen.getHeight(), picture.getHeight() * k, 1.0) << p << " at width " << width;
            }
        }
    }
}

// Clicks each power control in turn and compares the recorded changes with the table below, then
// checks what the knobs and labels show after the reset.
TEST_F(AmpPanelsTest, PowerControlsResetTheKnobsInOrderWithoutGesturesAndLeaveSwitchesAlone)
{
    struct Case
    {
        int panel;
        // The parameters the reset must write, in the order the host must hear them.
        std::vector<int> order;
        // The switch and channel parameters of the panel, which must keep their value through the
        // reset.
        std::vector<int> untouched;
        // The text each knob's label must show at the reset value. On panel 4 the same 0.5 reads
        // "6.5", where the other panels read "5.0".
        const char* labelText;
    };
    // The order is not numerical. On panels 0 to 4 it follows the knobs from left to right, so
    // panel 0 writes contour (24) and gain (25) after presence (29) and ends with master (30).
    // Panel 5 differs: its gain (60) comes last, after master (67).
    const Case cases[] = {
        {0, {26, 27, 28, 29, 24, 25, 30}, {}, "5.0"}, {1, {33, 34, 35, 36, 32, 37}, {31}, "5.0"},
        {2, {40, 41, 42, 43, 39, 44}, {38}, "5.0"},   {3, {47, 48, 49, 50, 46, 51}, {45}, "5.0"},
        {4, {54, 55, 56, 57, 53, 58}, {52}, "6.5"},   {5, {63, 64, 66, 67, 60}, {59, 61, 62, 65}, "5.0"},
    };
    for (const auto& c : cases)
    {
        auto panel = makePanel(c.panel, app);
        // Four of the panels have a separate switch and LED and another has a single button, so
        // the count is asked for. Each control must do the full reset on its own, which is why the
        // values are set again for every pass.
        for (int i = 0; i < panel->getNumPowerControls(); ++i)
        {
            auto& power = panel->powerControl(i);
            EXPECT_TRUE(power.momentary);
            EXPECT_EQ(dynamic_cast<MidiConfigurableControl&>(power).getLearnTarget().target, -1) << "no MIDI learn";
            // Any value other than 0.5 would do; it lets a knob that was reset be told from one
            // that was left alone.
            for (const int index : c.order)
                set(index, 0.9f);
            for (const int index : c.untouched)
                set(index, 0.9f);
            // Without this the set-up writes of 0.9 would stand at the front of the sequence
            // compared below.
            host.clear();
            click(power, localCentre(power), leftButton);
            std::vector<int> heard;
            for (const auto& change : host.changes)
            {
                heard.push_back(change.index);
                EXPECT_EQ(change.value, 0.5f);
            }
            // Comparing whole vectors fails on a wrong order, a missing parameter, a repeated
            // write and a write to any other parameter.
            EXPECT_EQ(heard, c.order) << "panel " << c.panel << " power control " << i;
            // This differs from the knobs, toggles and channel buttons, whose changes are wrapped
            // in a begin and end gesture.
            EXPECT_TRUE(host.gestures.empty()) << "the reset sends no gestures";
            for (const int index : c.untouched)
                EXPECT_EQ(valueOf(index), 0.9f) << "panel " << c.panel << " parameter " << index;
            // The look follows the press only, whatever the toggle state.
            EXPECT_EQ(shownFrameTag(snapshot(power)), power.frameFor(false));
        }
        // The clicks changed only the parameters as far as this test assumes; the refresh brings
        // the knobs in line before their frames are read. Frame 55 is 0.5 times 110.
        panel->refreshFromProcessor();
        for (int k = 0; k < panel->getNumKnobs(); ++k)
        {
            auto& knob = panel->knob(k);
            EXPECT_EQ(knob.getFrameIndex(), 55);
            // The label shows fresh text when the knob is taken.
            knob.mouseDown(mouseEvent(knob, localCentre(knob), leftButton));
            EXPECT_EQ(panel->label(k).getText(), c.labelText) << "panel " << c.panel << " knob " << k;
            // Ends the press begun above, so that no knob is still held when the next one is
            // taken.
            knob.mouseUp(mouseEvent(knob, localCentre(knob), leftButton));
        }
    }
}

// Sends the same request twice and changes only the panel's visibility between them, so the
// differing result can come from nothing else.
TEST_F(AmpPanelsTest, ALearnRequestFromAHiddenPanelStartsNoLearning)
{
    auto panel = makePanel(1, app);
    auto* handler = app->getMidiLearnHandler();
    ASSERT_NE(handler, nullptr);
    panel->setVisible(false);
    panel->knob(0).requestMidiLearn(0);
    EXPECT_FALSE(handler->isLearning()) << "a menu left open on a panel that went away";
    panel->setVisible(true);
    panel->knob(0).requestMidiLearn(0);
    EXPECT_TRUE(handler->isLearning());
    // The handler belongs to the application shared by the suite, so learning left on would carry
    // over into later tests.
    handler->stopLearning();
}

// Besides writing the pictures, this checks the size and an opaque centre pixel. It does not
// compare them with reference images.
TEST_F(AmpPanelsTest, SnapshotsAtDefaultsAndAtFullSettings)
{
    const auto folder = screenshotFolder();
    // Also succeeds when the folder already exists, so repeated runs pass.
    ASSERT_TRUE(folder.createDirectory());
    for (int p = 0; p < 6; ++p)
    {
        auto panel = makePanel(p, app);
        panel->setSize(1600, 900);
        for (const bool full : {false, true})
        {
            // The range 24 to 67 covers the parameters of all six panels. The defaults have to be
            // written explicitly, since earlier tests and the full pass of the previous panel
            // leave other values behind.
            for (int index = 24; index <= 67; ++index)
                set(index, full ? 1.0f : app->getHostParameter(index)->getDefaultValue());
            panel->refreshFromProcessor();
            const auto shot = snapshot(*panel);
            ASSERT_EQ(shot.getWidth(), 1600);
            // The skin covers the panel: no transparent pixel in its middle.
            EXPECT_EQ(shot.getPixelAt(800, 450).getAlpha(), 255);
            const auto file =
                folder.getChildFile("AmpPanel" + juce::String(p + 1) + (full ? "-full" : "-defaults") + ".png");
            // A juce::FileOutputStream opened on an existing file writes at its end. Without the
            // delete, a second run would append the new picture behind the old one.
            file.deleteFile();
            // The stream is local to the loop body, so its buffer is flushed and the file closed
            // before the next picture is made.
            juce::FileOutputStream out(file);
            ASSERT_TRUE(out.openedOk());
            ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
        }
    }
}

// The expected positions come from the decoding functions rather than from constants, so the test
// fails if the panel and the decoder ever round a value differently.
TEST_F(AmpPanelsTest, SwitchesAndChannelsShowThePositionTheAmplifierPlays)
{
    // Values between and at the positions, and the neighbours of each
    // boundary in single precision.
    std::vector<float> values;
    // An even grid of 201 values from 0 to 1 in steps of 0.005.
    for (int i = 0; i <= 200; ++i)
        values.push_back(static_cast<float>(i) / 200.0f);
    // Adds each boundary with the float just below and just above it, where a comparison done in
    // another way or precision would first differ. The neighbour above 1.0 is out of range and
    // dropped, which leaves 11 extra values.
    for (const float boundary : {1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 1.0f})
        for (const float v : {std::nextafter(boundary, 0.0f), boundary, std::nextafter(boundary, 2.0f)})
            if (v <= 1.0f)
                values.push_back(v);
    for (int p = 0; p < 6; ++p)
    {
        auto panel = makePanel(p, app);
        for (int s = 0; s < panel->getNumSwitches(); ++s)
        {
            // One index serves the spec list and both accessors below; the kind in the spec
            // decides which accessor is valid for it.
            const auto& spec = panel->getSpec().switches[static_cast<size_t>(s)];
            for (const float v : values)
            {
                set(spec.parameter, v);
                panel->refreshFromProcessor();
                if (spec.kind == BaseAmpComponent::SwitchKind::threePosition)
                    EXPECT_EQ(panel->multiStateSwitch(s).getFrameIndex(), PyrixLib::choicePosition(v, 3))
                        << "parameter " << spec.parameter << " at " << v;
                else
                    EXPECT_EQ(panel->toggleSwitch(s).getToggleState(), PyrixLib::decodeTwoPositionSwitch(v) == 1)
                        << "parameter " << spec.parameter << " at " << v;
            }
        }
        if (!panel->hasChannel())
            continue;
        const int channel = panel->getSpec().channel.parameter;
        for (const float v : values)
        {
            set(channel, v);
            panel->refreshFromProcessor();
            // The lamp must light for exactly the values the decoder reads as position 1, the same
            // rule the toggles follow above.
            EXPECT_EQ(panel->channelOnIndicator().isVisible(), PyrixLib::decodeTwoPositionSwitch(v) == 1)
                << "parameter " << channel << " at " << v;
        }
    }
}
