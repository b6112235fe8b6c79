/*
 * Sorts mouse input before JUCE's slider sees it: a menu trigger opens the context menu on
 * release, kValueEditModifiers opens the label's editor, and other presses go to the base class.
 * Slider and label point at each other, and the label also listens to the slider, so setValueLabel
 * and releaseValueLabel have to keep both sides in step.
 */
#include "gui/widgets/SliderMidiAware.h"

#include "app/GlobalConstants.h"
#include "gui/widgets/KnobListeningValueLabel.h"

SliderMidiAware::SliderMidiAware(int sliderStyle, const juce::String& componentName) : juce::Slider(componentName)
{
    setSliderStyle(static_cast<juce::Slider::SliderStyle>(sliderStyle));
    setSliderSnapsToMousePosition(false);
    setMouseDragSensitivity(250);
    setRange(0.0, 1.0, 0.0);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    setDoubleClickReturnValue(true, 0.5, juce::ModifierKeys(juce::ModifierKeys::altModifier));
    setPopupMenuEnabled(false);
}

SliderMidiAware::~SliderMidiAware() = default;

void SliderMidiAware::setValueLabel(KnobListeningValueLabel* label, const Pyrix::ParameterTextToValueMapper& mapper)
{
    jassert(label != nullptr);
    if (label == nullptr)
        return;
    valueLabel = label;
    addListener(label);
    // A label coming from another slider is cut loose there first, or both sliders would write to
    // it and the former one would go on showing and hiding it.
    if (auto* previous = label->getKnob(); previous != nullptr && previous != this)
    {
        previous->removeListener(label);
        if (auto* midiAware = dynamic_cast<SliderMidiAware*>(previous))
            midiAware->releaseValueLabel(label);
    }
    label->followKnob(this);
    // JUCE's listener list holds a listener once, so a label already registered here still gets
    // one callback per change.
    addListener(label);
    label->setMapper(mapper);
    // Cleared before the refresh below, so that the text shown comes from the new mapper. The
    // refresh is a direct call because attaching a label changes no value and so triggers no
    // notification.
    label->valueToTextFunction = nullptr;
    label->sliderValueChanged(this);
}

void SliderMidiAware::releaseValueLabel(const KnobListeningValueLabel* label)
{
    // The comparison protects a newer label: releasing a former one leaves the current pointer
    // alone.
    if (valueLabel == label)
        valueLabel = nullptr;
}

void SliderMidiAware::mouseExit(const juce::MouseEvent& e)
{
    juce::Slider::mouseExit(e);
    // The label stays while its editor is open: the pointer leaves the knob
    // on its way to the text being typed.
    if (valueLabel != nullptr && valueLabel->isVisible() && !valueLabel->isKeptVisible() &&
        !valueLabel->isBeingEdited())
        valueLabel->setVisible(false);
}

void SliderMidiAware::mouseDown(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
        return;
    // The flags must match exactly, so one more modifier key makes this an ordinary press. A
    // matching press is swallowed even when there is no label.
    if (e.mods.getRawFlags() == kValueEditModifiers.getRawFlags())
    {
        if (valueLabel != nullptr)
        {
            valueLabel->setVisible(true);
            valueLabel->showEditor();
        }
        return;
    }
    juce::Slider::mouseDown(e);
}

void SliderMidiAware::mouseDrag(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
        return;
    juce::Slider::mouseDrag(e);
}

void SliderMidiAware::mouseUp(const juce::MouseEvent& e)
{
    if (isMenuTrigger(e.mods))
    {
        showMenu();
        return;
    }
    juce::Slider::mouseUp(e);
}

void SliderMidiAware::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    juce::Slider::mouseDoubleClick(e);
}

void SliderMidiAware::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove(e, wheel);
    // The wheel turn is a complete change gesture, and its end hides the label through
    // sliderDragEnded. It is shown again here and stays until mouseExit.
    if (valueLabel != nullptr && !valueLabel->isVisible())
        valueLabel->setVisible(true);
}

bool SliderMidiAware::keyPressed(const juce::KeyPress& key)
{
    const bool arrow = key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey) ||
                       key.isKeyCode(juce::KeyPress::leftKey) || key.isKeyCode(juce::KeyPress::rightKey);
    // Keys that do not step the slider get no gesture, which would announce an edit to the
    // listeners where no value changes.
    if (!arrow || key.getModifiers().isAnyModifierKeyDown() || !isEnabled())
        return juce::Slider::keyPressed(key);
    juce::Slider::ScopedDragNotification gesture(*this);
    return juce::Slider::keyPressed(key);
}
