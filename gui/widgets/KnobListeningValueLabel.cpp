/*
 * Turns a slider's movements into text, and typed text back into slider movements. The slider's
 * callbacks bring a value in, getKnobProportion scales it to 0..1 and displayText words it; the
 * Return key runs the other way, parsing to 0..1 and stretching that over the slider's range. A
 * drag shows the label, and the end of the drag or of the editing hides it unless keepVisible is
 * set.
 */
#include "gui/widgets/KnobListeningValueLabel.h"

#include "framework/juce_ext/StringConversions.h"
#include "gui/widgets/SliderMidiAware.h"

KnobListeningValueLabel::KnobListeningValueLabel(juce::Slider* knobToFollow)
    : juce::Label(juce::String(), juce::String()), knob(knobToFollow), mapper(0.0f, 1.0f, 0, 2, Pyrix::String(""))
{
    setJustificationType(juce::Justification::centred);
    auto& lf = getLookAndFeel();
    setColour(juce::Label::backgroundColourId, lf.findColour(juce::Slider::textBoxBackgroundColourId));
    setColour(juce::Label::outlineColourId, lf.findColour(juce::Slider::textBoxOutlineColourId));
    setColour(juce::Label::textColourId, lf.findColour(juce::Slider::textBoxTextColourId));
    setSize(48, 20);
    setMinimumHorizontalScale(0.5f);
    setEditable(true, false, false);
    if (knob != nullptr)
        knob->addListener(this);
    onEditorHide = [this] {
        if (!keepVisible)
            setVisible(false);
    };
}

KnobListeningValueLabel::~KnobListeningValueLabel()
{
    // The pointer reads null when the slider was deleted first, and then nothing is left to
    // detach. Otherwise both links must go: the listener entry and a SliderMidiAware's raw
    // pointer, which would dangle.
    if (auto* followed = knob.getComponent())
    {
        followed->removeListener(this);
        if (auto* midiAware = dynamic_cast<SliderMidiAware*>(followed))
            midiAware->releaseValueLabel(this);
    }
}

float KnobListeningValueLabel::getKnobProportion(const juce::Slider& slider)
{
    const auto minimum = static_cast<float>(slider.getMinimum());
    const auto maximum = static_cast<float>(slider.getMaximum());
    const auto value = static_cast<float>(slider.getValue());
    // An empty range would divide by zero below. Written as a negation, the test also catches NaN
    // limits.
    if (!(maximum > minimum))
        return 0.0f;
    // With a range of -12 to 12, a value of 6 gives 18 / 24 = 0.75.
    return juce::jlimit(0.0f, 1.0f, (value - minimum) / (maximum - minimum));
}

juce::String KnobListeningValueLabel::displayText(float proportion) const
{
    if (valueToTextFunction)
        return valueToTextFunction(proportion);
    return Pyrix::juce_ext::toJuceString(mapper.toAlternateText(proportion)).trim();
}

void KnobListeningValueLabel::sliderValueChanged(juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    setText(displayText(getKnobProportion(*slider)), juce::dontSendNotification);
}

void KnobListeningValueLabel::sliderDragStarted(juce::Slider* slider)
{
    setVisible(true);
    sliderValueChanged(slider);
}

void KnobListeningValueLabel::sliderDragEnded(juce::Slider*)
{
    // The editor is a child of the label, so hiding the label now would hide the text being typed.
    if (!keepVisible && !isBeingEdited())
        setVisible(false);
}

juce::TextEditor* KnobListeningValueLabel::createEditorComponent()
{
    // JUCE fills the new editor from the label's text, so that text is first replaced by the
    // mapper's toText form; valueToTextFunction plays no part here.
    if (knob != nullptr)
        setText(Pyrix::juce_ext::toJuceString(mapper.toText(getKnobProportion(*knob))).trim(),
                juce::dontSendNotification);
    auto* editor = juce::Label::createEditorComponent();
    editor->setJustification(juce::Justification::centred);
    return editor;
}

void KnobListeningValueLabel::closeEditorAndHide()
{
    // True discards the editor's content, so the typed text does not become the label's text.
    hideEditor(true);
    if (!keepVisible)
        setVisible(false);
}

void KnobListeningValueLabel::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // The text is copied out now because closing the editor destroys it.
    const auto typed = editor.getText().replaceCharacter(',', '.');
    // The editor goes first: the value change below shows the knob's text.
    closeEditorAndHide();
    if (knob == nullptr || typed.isEmpty())
        return;
    float normalised = 0.0f;
    const bool parsed = textToValueFunction ? textToValueFunction(typed, normalised)
                                            : mapper.parseText(Pyrix::juce_ext::fromJuceString(typed), &normalised);
    if (!parsed)
        return;
    const auto minimum = static_cast<float>(knob->getMinimum());
    const auto maximum = static_cast<float>(knob->getMaximum());
    {
        // One change gesture around the value, as a drag makes, so hosts
        // record the typed value as one automation and undo step.
        juce::Slider::ScopedDragNotification gesture(*knob);
        // With a range of 0 to 10, a normalised 0.25 sets 2.5. The synchronous notification
        // delivers the change before the gesture ends.
        knob->setValue(minimum + (maximum - minimum) * normalised, juce::sendNotificationSync);
    }
    if (!keepVisible)
        setVisible(false);
}

void KnobListeningValueLabel::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    closeEditorAndHide();
}

void KnobListeningValueLabel::textEditorFocusLost(juce::TextEditor&)
{
    // Losing the focus drops the typed text just as Escape does; only Return passes a value on to
    // the knob.
    closeEditorAndHide();
}
