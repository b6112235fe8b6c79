/*
 * Derives the session's input level from the loudest peak played. Each refresh shows the stored
 * level, then compares the connection's held input peak with the largest one seen; a louder peak
 * goes through levelForPeak and is stored, and the next refresh shows the result. Picking another
 * pickup type or gaining a parent restarts the measurement. The knob and the meter only display;
 * the pickup box is the one setting the user makes here.
 */
#include "gui/editor/InputLevelListenerComponent.h"

#include "app/EditorConnection.h"
#include "app/MetadataKeys.h"
#include "app/RigdeckLookAndFeel.h"
#include "framework/juce_ext/AudioApplication.h"
#include "gui/PluginResourceLoader.h"

#include <cmath>

namespace
{
// The title bar's width is written as 798 where it is sized, so it has to follow a change of this
// value.
constexpr int designWidth = 798;
constexpr int designHeight = 360;
constexpr float knobScale = 0.75f;

const char* const instructions =
    "1. Select your pickup type\n\n2. Set your guitar volume potentiometer to max\n\n3. Adjust your soundcard "
    "input level to peak around -6dB\n\n4. Play a few chords (5-10 seconds), the software will automatically "
    "adjust the Input Level for best performances";
}

InputLevelListenerComponent::InputLevelListenerComponent(Pyrix::juce_ext::AudioApplication* application,
                                                         EditorConnection& connection_)
    : BasePopupComponent(application, "InputLevelListenerView"), titleLabel("", "Input Level Listener"),
      closeButton(PluginResourceLoader::loadCommonsImage("IconClose.png"), 0.75f, ""),
      levelMeter(RigdeckLookAndFeel::getInstance().colourSteelBlue(),
                 RigdeckLookAndFeel::getInstance().colourSteelBlue().withBrightness(0.2f), 48, "InputLevelMeter"),
      levelKnob(PluginResourceLoader::loadCommonsImage("KnobDefault.png"), 111, false, "InputLevelKnob", false),
      levelLabel("", ""), instructionsLabel("", instructions), pickupCaption("", "Pickup Type"), connection(connection_)
{
    const auto& lookAndFeel = RigdeckLookAndFeel::getInstance();
    const juce::Font bold(lookAndFeel.getInterBoldTypeface());
    const juce::Font regular(lookAndFeel.getInterRegularTypeface());

    titleLabel.setSize(798, 32);
    titleLabel.setFontWithHeightRatio(bold, 0.75f);
    titleLabel.setColour(juce::Label::backgroundColourId, lookAndFeel.colourCharcoal());
    titleLabel.setColour(juce::Label::outlineColourId, lookAndFeel.colourCharcoal());
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setAccessible(false);

    closeButton.setSize(28, 28);
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    closeButton.setTitle("Close window");
    closeButton.onClick = [this] { setVisible(false); };

    levelMeter.setSize(24, 280);
    levelMeter.setEnabled(false);
    levelMeter.setOpaque(true);

    levelKnob.setRange(0.0, 1.0);
    levelKnob.setEnabled(false);

    pickupTypeBox.setSize(200, 36);
    pickupTypeBox.addItem("Low Output", 1);
    pickupTypeBox.addItem("Medium Output", 2);
    pickupTypeBox.addItem("High Output", 3);
    // Id 2 gives the neutral factor 1 in targetFactor. It is set without notification, so building
    // the popup does not start a measurement through comboBoxChanged.
    pickupTypeBox.setSelectedId(2, juce::dontSendNotification);

    levelLabel.setSize(128, 36);
    levelLabel.setFontWithHeightRatio(regular, 0.5f);
    levelLabel.setColour(juce::Label::backgroundColourId, lookAndFeel.colourCharcoal());
    levelLabel.setColour(juce::Label::outlineColourId, lookAndFeel.colourCharcoal());
    levelLabel.setColour(juce::Label::textColourId, lookAndFeel.colourWhite());
    levelLabel.setJustificationType(juce::Justification::centred);
    levelLabel.setMinimumHorizontalScale(1.0f);

    instructionsLabel.setSize(512, 280);
    instructionsLabel.setFontWithHeightRatio(regular, 0.07f);
    instructionsLabel.setJustificationType(juce::Justification::topLeft);
    instructionsLabel.setMinimumHorizontalScale(1.0f);

    pickupCaption.setSize(128, 36);
    pickupCaption.setFontWithHeightRatio(regular, 0.5f);
    pickupCaption.setJustificationType(juce::Justification::centred);
    pickupCaption.setMinimumHorizontalScale(1.0f);

    addAndMakeVisible(titleLabel);
    addAndMakeVisible(closeButton);
    addAndMakeVisible(levelMeter);
    addControl(pickupTypeBox, -1);
    addAndMakeVisible(levelKnob);
    addAndMakeVisible(levelLabel);
    addAndMakeVisible(instructionsLabel);
    addAndMakeVisible(pickupCaption);

    levelKnob.setValue(readInputLevel(), juce::dontSendNotification);
    setDesignSize(designWidth, designHeight);
}

InputLevelListenerComponent::~InputLevelListenerComponent() = default;

// Integers are read through their own getter, other numbers as double. A missing or non-numeric
// entry gives 0, which displays as -12 dB.
double InputLevelListenerComponent::readInputLevel() const
{
    const Pyrix::Variant& value = processor.getSessionMetadata(MetadataKeys::inputLevel);
    if (value.isInt())
        return static_cast<double>(value.getInt());
    if (value.isNumber())
        return value.getDouble();
    return 0.0;
}

// Halving or doubling the target moves the wanted gain by about 6 dB down or up. Ids other than 1
// and 3 count as medium.
float InputLevelListenerComponent::targetFactor(int type)
{
    switch (type)
    {
        case 1:
            return 0.5f;
        case 3:
            return 2.0f;
        default:
            return 1.0f;
    }
}

// Finds the gain that brings the peak to 6 dB below the target, then maps -12..12 dB to 0..1. A
// peak of 0.5 with type 2 needs 6.02 - 6 = 0.02 dB, a level of about 0.501; type 1 gives 0.25. A
// faint peak of 0.05 asks for about 20 dB and is clamped to 1. The peak must be above zero, which
// the caller's comparison with peakSeen ensures.
double InputLevelListenerComponent::levelForPeak(float peak, int type)
{
    const double wanted = 20.0 * std::log10(static_cast<double>(targetFactor(type)) / static_cast<double>(peak)) - 6.0;
    return juce::jlimit(0.0, 1.0, (wanted + 12.0) / 24.0);
}

// Uses the curve of the footer's input meters, so a reading of 0.3 fills half the meter and 3
// fills it.
float InputLevelListenerComponent::meterLevelFor(float reading)
{
    const float x = juce::jlimit(0.0f, 1.0f, reading / 3.0f);
    return 9.0f * x / (8.0f * x + 1.0f);
}

juce::String InputLevelListenerComponent::levelText(float levelDb)
{
    return juce::String(levelDb, 1) + " dB";
}

// Both values go back together: with only peakSeen cleared, the old held peak would count as a new
// one at the next refresh.
void InputLevelListenerComponent::restartMeasurement()
{
    connection.resetHeldInputPeak();
    peakSeen = 0.0f;
}

void InputLevelListenerComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &pickupTypeBox)
        return;
    pickupType = pickupTypeBox.getSelectedId();
    // Marking the choice as delivered tells the refresh that box and pickupType agree. The stored
    // level stays until a new peak arrives.
    deliveredPickupType = pickupType;
    restartMeasurement();
}

void InputLevelListenerComponent::parentHierarchyChanged()
{
    BasePopupComponent::parentHierarchyChanged();
    // JUCE also calls this on removal, when there is no parent and nothing to measure.
    if (getParentComponent() != nullptr)
        restartMeasurement();
}

void InputLevelListenerComponent::paint(juce::Graphics& g)
{
    g.fillAll(RigdeckLookAndFeel::getInstance().colourCharcoal());
}

void InputLevelListenerComponent::refreshFromProcessor()
{
    const double v = readInputLevel();
    // The inverse of the mapping in levelForPeak: 0 is -12 dB, 0.5 is 0 dB and 1 is 12 dB.
    const auto levelDb = static_cast<float>(24.0 * v - 12.0);

    levelMeter.setLevel(meterLevelFor(connection.getInputLevel(0)));
    levelKnob.setValue(v, juce::dontSendNotification);
    // An unchanged level gives exactly the same float, so the text is rebuilt only when the level
    // moves.
    if (levelDb != shownLevelDb)
    {
        levelLabel.setText(levelText(levelDb), juce::dontSendNotification);
        shownLevelDb = levelDb;
    }

    const float peak = connection.getHeldInputPeak();
    // The strict comparison stores each held peak once, so later edits of the level last until
    // something louder is played. A hidden popup leaves the level alone.
    if (peak > peakSeen && isVisible())
    {
        peakSeen = peak;
        processor.setSessionMetadata(MetadataKeys::inputLevel, Pyrix::Variant(levelForPeak(peak, pickupType)));
    }

    // The box shows another id than the one last delivered while its own
    // change is on the way: that change wins.
    if (pickupTypeBox.getSelectedId() == deliveredPickupType)
    {
        pickupTypeBox.setSelectedId(pickupType, juce::dontSendNotification);
        deliveredPickupType = pickupType;
    }
}

void InputLevelListenerComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int w = helper->getDesignWidth();
    // The old scale is cleared before the knob is placed and put back at the end, around the
    // centre it then has.
    levelKnob.setTransform({});
    titleLabel.setSize(798, 32);
    closeButton.setSize(28, 28);
    levelMeter.setSize(24, 280);
    pickupTypeBox.setSize(200, 36);
    levelLabel.setSize(128, 36);
    instructionsLabel.setSize(512, 280);
    pickupCaption.setSize(128, 36);
    helper->placeComponent(&titleLabel, w / 2, 20);
    helper->placeComponent(&closeButton, w - 20, 20);
    helper->placeComponent(&levelMeter, 36, 182);
    helper->placeComponent(&levelKnob, 160, 164);
    helper->placeComponent(&levelLabel, 160, 74);
    helper->placeComponent(&pickupTypeBox, 160, 302);
    helper->placeComponent(&pickupCaption, 160, 266);
    helper->placeComponent(&instructionsLabel, 532, 200);
    // The knob's strip is drawn at three quarters of its size, around the
    // centre it was placed at.
    const auto centre = levelKnob.getBounds().getCentre().toFloat();
    // The pivot is in the parent's coordinates, as are the bounds, so scaling leaves the knob's
    // centre where it was placed.
    levelKnob.setTransform(juce::AffineTransform::scale(knobScale, knobScale, centre.x, centre.y));
}
