/*
 * Builds, lays out and refreshes the tuner popup. Its controls write mute, sensitivity and
 * reference pitch to the session metadata, and each refresh reads them back together with the
 * newest tuner reading, so the session stays the source of what is shown. Note naming, the cents
 * figure and number parsing are static functions without state. Positions are given in design
 * units, which the resize helper turns into real bounds.
 */
#include "gui/tuner/TunerComponent.h"

#include "app/EditorConnection.h"
#include "app/MetadataKeys.h"
#include "app/RigdeckLookAndFeel.h"
#include "framework/ParameterRange.h"
#include "gui/PluginResourceLoader.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace
{
constexpr int designWidth = 1000;
constexpr int designHeight = 331;
constexpr float knobScale = 0.666f;

// A number of the session: an int or a double; anything else reads as 0.
double numberOf(const Pyrix::Variant& value)
{
    if (value.isInt())
        return static_cast<double>(value.getInt());
    if (value.isNumber())
        return value.getDouble();
    return 0.0;
}

juce::Font interRegular(float height)
{
    return juce::Font(RigdeckLookAndFeel::getInstance().getInterRegularTypeface()).withHeight(height);
}

void caption(juce::Label& label, const juce::String& text, float height, juce::Justification justification)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(interRegular(height));
    label.setJustificationType(justification);
    // Captions are hidden from screen readers; the mute button and the sensitivity knob carry
    // titles of their own for that purpose.
    label.setAccessible(false);
}
}

TunerComponent::TunerComponent(Pyrix::juce_ext::AudioApplication* application, EditorConnection& connection_)
    : BasePopupComponent(application, "TunerView"),
      closeButton(PluginResourceLoader::loadCommonsImage("IconClose.png"), 0.75f, ""),
      needleMeter(RigdeckLookAndFeel::getInstance().colourSteelBlue(), 400, "TunerMeter"),
      muteButton(PluginResourceLoader::loadCommonsImage("ButtonMute.png"), 0.75f, ""),
      sensitivityKnob(PluginResourceLoader::loadCommonsImage("KnobTuner.png"), 111, false, "TunerSensitivity", false),
      connection(connection_)
{
    const auto& lookAndFeel = RigdeckLookAndFeel::getInstance();

    titleLabel.setText("Tuner", juce::dontSendNotification);
    titleLabel.setFont(juce::Font(lookAndFeel.getInterBoldTypeface()).withHeight(20.0f));
    titleLabel.setJustificationType(juce::Justification::centred);
    titleLabel.setAccessible(false);
    titleLabel.setSize(798, 32);

    closeButton.setSize(28, 28);
    // Escape goes through the same button as a click, and that only hides the view. The object
    // stays alive and can be shown again.
    closeButton.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    closeButton.setTitle("Close window");
    closeButton.onClick = [this] { setVisible(false); };

    needleMeter.setSize(880, 45);
    needleMeter.setBackgroundColour(juce::Colours::transparentBlack);
    needleMeter.setOutlineColour(juce::Colours::transparentBlack);

    rightScaleLabel.setSize(scaleLabelWidth, scaleLabelHeight);
    caption(rightScaleLabel, "+50", 20.0f, juce::Justification::centred);
    leftScaleLabel.setSize(scaleLabelWidth, scaleLabelHeight);
    caption(leftScaleLabel, "-50", 20.0f, juce::Justification::centred);
    muteCaption.setSize(120, 17);
    caption(muteCaption, "MUTE", 16.0f, juce::Justification::centred);
    sensitivityCaption.setSize(120, 17);
    caption(sensitivityCaption, "SENSITIVITY", 16.0f, juce::Justification::centred);

    noteLabel.setSize(160, 104);
    noteLabel.setFont(juce::Font(lookAndFeel.getAlarmClockTypeface()).withHeight(40.0f));
    noteLabel.setJustificationType(juce::Justification::centred);

    referenceCaption.setSize(120, 17);
    caption(referenceCaption, "REFERENCE", 16.0f, juce::Justification::centred);

    referenceField.setSize(120, 60);
    referenceField.setFont(juce::Font(lookAndFeel.getAlarmClockTypeface()).withHeight(28.0f));
    referenceField.setJustification(juce::Justification::centred);
    referenceField.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    referenceField.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    referenceField.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    referenceField.setColour(juce::TextEditor::textColourId, lookAndFeel.colourWhite());
    referenceField.setSelectAllWhenFocused(true);
    showTunerReference();
    // Only Return stores the typed text. Text left without it is replaced by the stored value at
    // the next refresh after the field loses the focus.
    referenceField.onReturnKey = [this] { commitReference(); };

    muteButton.setSize(74, 74);
    muteButton.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    muteButton.setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    muteButton.setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    muteButton.setTitle("Mute Audio Output");
    muteButton.onClick = [this] {
        // Stored as a bool, the one type refreshFromProcessor accepts as "muted"; any other type
        // shows the button off.
        processor.setSessionMetadata(MetadataKeys::tunerMute, Pyrix::Variant(muteButton.getToggleState()));
    };

    sensitivityKnob.setRange(0.0, 1.0);
    sensitivityKnob.setTitle("Tuner Sensitivity");
    // The stored value is loaded silently and before onValueChange is assigned, so building the
    // view writes nothing back to the session.
    sensitivityKnob.setValue(numberOf(processor.getSessionMetadata(MetadataKeys::tunerSensitivity)),
                             juce::dontSendNotification);
    sensitivityKnob.onValueChange = [this] {
        processor.setSessionMetadata(MetadataKeys::tunerSensitivity, Pyrix::Variant(sensitivityKnob.getValue()));
    };
    sensitivityKnob.setValueLabel(&sensitivityValueLabel, Pyrix::ParameterTextToValueMapper(
                                                              50.0f, 150.0f, Pyrix::ParameterRange::Linear, 0, "%"));

    addAndMakeVisible(titleLabel);
    addAndMakeVisible(closeButton);
    addAndMakeVisible(needleMeter);
    addAndMakeVisible(rightScaleLabel);
    addAndMakeVisible(leftScaleLabel);
    addAndMakeVisible(muteCaption);
    addAndMakeVisible(sensitivityCaption);
    addAndMakeVisible(noteLabel);
    addAndMakeVisible(referenceCaption);
    addAndMakeVisible(referenceField);
    addAndMakeVisible(muteButton);
    addAndMakeVisible(sensitivityKnob);
    addChildComponent(sensitivityValueLabel);

    setDesignSize(designWidth, designHeight);
}

TunerComponent::~TunerComponent() = default;

juce::String TunerComponent::showReading(EditorConnection& connection, VectorSimpleTunerMeterV2& needleMeter,
                                         juce::Label& noteLabel)
{
    Pyrix::TunerReading reading;
    connection.getTunerReading(reading);
    const juce::String note = getShownNoteName(reading);
    // Without a note the indicator rests at the centre: a position off it
    // beside an empty note box would read as a measurement.
    const double position = connection.getTunerSmoothedPosition();
    // A clear note at position 0.53 moves the needle to 0.53; the same position without a note
    // leaves it at 0.5.
    needleMeter.setValue(note.isNotEmpty() ? static_cast<float>(position) : 0.5f);
    noteLabel.setText(note, juce::dontSendNotification);
    return note;
}

juce::String TunerComponent::getNoteName(int pitchClass)
{
    // Index 0 is A, not C: pitch class 3 gives "C" and 11 gives "G#".
    static const char* const names[12] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
    if (pitchClass < 0 || pitchClass > 11)
        return "Error";
    return names[pitchClass];
}

bool TunerComponent::hasClearNote(const Pyrix::TunerReading& reading)
{
    // NaN fails the first comparison and infinity fails isfinite. A clarity of exactly 0.5 still
    // counts as clear.
    return reading.frequency > 0.0 && std::isfinite(reading.frequency) && reading.clarity >= 0.5;
}

juce::String TunerComponent::getShownNoteName(const Pyrix::TunerReading& reading)
{
    return hasClearNote(reading) ? getNoteName(reading.pitchClass) : juce::String();
}

int TunerComponent::deviationCents(double position)
{
    // Position 0.5 is dead centre and the range 0 to 1 spans -50 to +50 cents: 0.62 gives 12 and
    // 0.25 gives -25.
    return static_cast<int>(std::round(100.0 * (position - 0.5)));
}

juce::String TunerComponent::statusText(double position, bool noteShown)
{
    if (!noteShown)
        return "No clear note detected.";
    const int d = deviationCents(position);
    // The test uses the rounded figure, so position 0.524 (2.4 cents) is in tune while 0.526 (2.6
    // cents) reads "3 cents sharp".
    if (std::abs(d) <= 2)
        return "In tune";
    if (d > 2)
        return juce::String(d) + " cents sharp";
    // Only values of -3 and below get here; the sign is dropped because the word carries it, so
    // position 0.4 reads "10 cents flat".
    return juce::String(-d) + " cents flat";
}

bool TunerComponent::parseReference(const juce::String& text, double& value)
{
    std::istringstream in(text.toStdString());
    // The classic locale fixes the decimal point as a dot whatever the system's language, so
    // "440.5" is read whole and "440,5" stops at the comma and is refused.
    in.imbue(std::locale::classic());
    double parsed = 0.0;
    in >> parsed;
    // Empty text fails the extraction, and "440 Hz" fails because a character is left over; even
    // one trailing blank is refused. The caller's value is untouched in those cases.
    if (in.fail() || in.peek() != std::char_traits<char>::eof())
        return false;
    value = parsed;
    return true;
}

void TunerComponent::commitReference()
{
    double reference = 0.0;
    if (parseReference(referenceField.getText(), reference))
        processor.setSessionMetadata(MetadataKeys::tunerFrequency,
                                     Pyrix::Variant(juce::jlimit(200.0, 600.0, reference)));
    // Runs for refused text as well, so a bad entry is overwritten by the reference in force. An
    // entry of 700 is stored as 600.
    showTunerReference();
    // With the focus gone, refreshFromProcessor may update the field again.
    referenceField.giveAwayKeyboardFocus();
}

void TunerComponent::showTunerReference()
{
    // The cast cuts off the fraction instead of rounding: 442.7 shows as "442". Passing false
    // keeps the field from sending a change message.
    referenceField.setText(juce::String(static_cast<int>(connection.getTunerCalibrationFrequency())), false);
}

void TunerComponent::paint(juce::Graphics& g)
{
    g.drawImage(PluginResourceLoader::loadCommonsImage("TunerView.png"), getLocalBounds().toFloat(),
                juce::RectanglePlacement::stretchToFit);
}

void TunerComponent::refreshFromProcessor()
{
    const juce::String note = showReading(connection, needleMeter, noteLabel);
    muteButton.setToggleState(processor.getSessionMetadata(MetadataKeys::tunerMute).isBool() &&
                                  processor.getSessionMetadata(MetadataKeys::tunerMute).getBool(),
                              juce::dontSendNotification);
    sensitivityKnob.setValue(numberOf(processor.getSessionMetadata(MetadataKeys::tunerSensitivity)),
                             juce::sendNotificationAsync);
    // Without this check the repeated refresh would overwrite a number while it is being typed.
    // Passing true also counts focus held by a child of the field.
    if (!referenceField.hasKeyboardFocus(true))
    {
        const juce::String shown(numberOf(processor.getSessionMetadata(MetadataKeys::tunerFrequency)));
        if (referenceField.getText() != shown)
            referenceField.setText(shown, false);
    }
    const double position = connection.getTunerSmoothedPosition();
    // Puts the needle's deviation into words for screen readers, from the same smoothed position;
    // the note returned above decides whether there is a deviation to report.
    noteLabel.setDescription(statusText(position, note.isNotEmpty()));
}

void TunerComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int w = helper->getDesignWidth();
    // Clears the scaling of the previous pass, whose fixed point was the old centre, before the
    // knob is placed again.
    sensitivityKnob.setTransform({});
    // These three return to their design sizes on each pass, so a size left by an earlier layout
    // is not carried into this one.
    titleLabel.setSize(798, 32);
    closeButton.setSize(28, 28);
    needleMeter.setSize(880, 45);
    helper->placeComponent(&titleLabel, w / 2, 24);
    helper->placeComponent(&closeButton, w - 24, 24);
    // The scale's end values stand centred under its end marks (4 units in
    // from the meter's ends), below the marks.
    helper->placeComponent(&rightScaleLabel, 500 + 880 / 2 - 4, 172);
    // The meter is 880 wide around 500, so its ends lie at 60 and 940 and the two labels stand at
    // 64 and 936.
    helper->placeComponent(&leftScaleLabel, 500 - 880 / 2 + 4, 172);
    helper->placeComponent(&noteLabel, 500, 248);
    helper->placeComponent(&needleMeter, 500, 121);
    helper->placeComponent(&muteButton, 120, 244);
    helper->placeComponent(&sensitivityKnob, 306, 244);
    helper->placeComponent(&referenceField, 882, 244);
    helper->placeComponent(&muteCaption, 120, 309);
    helper->placeComponent(&sensitivityCaption, 306, 309);
    helper->placeComponent(&referenceCaption, 882, 309);
    // The knob's strip is drawn at two thirds of its size, around the
    // centre it was placed at.
    const auto centre = sensitivityKnob.getBounds().getCentre().toFloat();
    // The centre is taken after placement, since it is the fixed point of the scaling: a point 30
    // away from it is drawn about 20 away, and the knob stays where it was put.
    sensitivityKnob.setTransform(juce::AffineTransform::scale(knobScale, knobScale, centre.x, centre.y));
    helper->applyScaledFont(titleLabel, 24.0f);
    helper->applyScaledFont(rightScaleLabel, 20.0f);
    helper->applyScaledFont(leftScaleLabel, 20.0f);
    helper->applyScaledFont(muteCaption, 20.0f);
    helper->applyScaledFont(sensitivityCaption, 20.0f);
    helper->applyScaledFont(referenceCaption, 20.0f);
    // Stands straight above the knob, 50 units over its centre at 244.
    helper->setScaledCentre(&sensitivityValueLabel, 306, 194);
}
