/*
 * Ties controls to the application in two ways: plain controls report to this editor's listener
 * callbacks, while parameter controls get lambdas that look up the host parameter by index
 * whenever they fire and write to it. Values come back the other way through refreshFromProcessor,
 * called on becoming visible and by counted ticks. A control's lambdas capture this editor, so it
 * must still exist whenever a control can fire.
 */
#include "framework/juce_ext/AudioApplicationEditor.h"

#include "framework/juce_ext/AudioApplication.h"

namespace Pyrix::juce_ext
{
namespace
{
constexpr int maximumTitleLength = 72;
}

AudioApplicationEditor::AudioApplicationEditor(AudioApplication& owner, const juce::String& componentName)
    : juce::AudioProcessorEditor(owner), processor(owner)
{
    setName(componentName);
}

AudioApplicationEditor::AudioApplicationEditor(AudioApplication* owner, const juce::String& componentName)
    : AudioApplicationEditor(*owner, componentName)
{}

AudioApplicationEditor::~AudioApplicationEditor()
{
    // Stopped while the members that a tick uses still exist; the juce::Timer base is destroyed
    // only after them.
    stopTimer();
}

juce::AudioProcessorParameter* AudioApplicationEditor::hostParameter(int32_t index) const
{
    return processor.getHostParameter(index);
}

void AudioApplicationEditor::visibilityChanged()
{
    // Ticks are skipped while hidden, so the controls may be stale by now. The hook below runs on
    // hiding too, so a subclass that cares must check which it was.
    if (isVisible())
        refreshFromProcessor();
    onVisibilityChanged();
}

void AudioApplicationEditor::resized()
{
    layoutComponents();
}

void AudioApplicationEditor::timerCallback()
{
    tick(false);
}

void AudioApplicationEditor::tick(bool evenIfHidden)
{
    // isShowing is also false when a parent is hidden. A skipped tick does not advance tickCount
    // either.
    if (!evenIfHidden && !isShowing())
        return;
    onTick();
    ++tickCount;
    // Counted after the increment: an interval of 4 refreshes on ticks 4, 8 and 12.
    // setRefreshInterval keeps the divisor at 1 or more.
    if (tickCount % static_cast<std::uint64_t>(refreshInterval) == 0)
        refreshFromProcessor();
}

void AudioApplicationEditor::addControl(juce::ComboBox* control, int32_t zOrder)
{
    if (control == nullptr)
        return;
    // JUCE does not take ownership of the child, so the caller keeps it alive.
    addAndMakeVisible(control, zOrder);
    control->addListener(this);
}

void AudioApplicationEditor::addControl(juce::Button* control, int32_t zOrder)
{
    if (control == nullptr)
        return;
    addAndMakeVisible(control, zOrder);
    control->addListener(this);
}

void AudioApplicationEditor::addControl(juce::Slider* control, int32_t zOrder)
{
    if (control == nullptr)
        return;
    addAndMakeVisible(control, zOrder);
    control->addListener(this);
}

void AudioApplicationEditor::addControl(juce::ComboBox& control, int32_t zOrder)
{
    addControl(&control, zOrder);
}

void AudioApplicationEditor::addControl(juce::Button& control, int32_t zOrder)
{
    addControl(&control, zOrder);
}

void AudioApplicationEditor::addControl(juce::Slider& control, int32_t zOrder)
{
    addControl(&control, zOrder);
}

void AudioApplicationEditor::addParameterControl(juce::Button* control, int32_t parameterIndex, int32_t zOrder)
{
    if (control == nullptr)
        return;
    addAndMakeVisible(control, zOrder);
    // A click is a whole edit, so it opens and closes its own gesture around one value, 1 for on
    // and 0 for off. An index without a parameter leaves the click without effect.
    control->onClick = [this, control, parameterIndex] {
        if (auto* parameter = hostParameter(parameterIndex))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(control->getToggleState() ? 1.0f : 0.0f);
            parameter->endChangeGesture();
        }
    };
    if (auto* parameter = hostParameter(parameterIndex))
        control->setTitle(parameter->getName(maximumTitleLength));
}

void AudioApplicationEditor::addParameterControl(juce::Slider* control, int32_t parameterIndex, int32_t zOrder)
{
    if (control == nullptr)
        return;
    if (auto* parameter = hostParameter(parameterIndex))
    {
        const double minimum = control->getMinimum();
        const double maximum = control->getMaximum();
        // The normalised default is mapped linearly onto the slider's range: 0.25 on a range of 0
        // to 200 resets to 50. The range is read once here, so it must be set before this call.
        control->setDoubleClickReturnValue(
            true, minimum + static_cast<double>(parameter->getDefaultValue()) * (maximum - minimum),
            juce::ModifierKeys::altModifier);
    }
    addAndMakeVisible(control, zOrder);
    // The reverse mapping, with the range read anew on each change: 6 on a range of -12 to 12
    // gives 18 / 24 = 0.75. A refresh must set the slider without notification, or the value goes
    // to the host as an edit.
    control->onValueChange = [this, control, parameterIndex] {
        if (auto* parameter = hostParameter(parameterIndex))
        {
            const double minimum = control->getMinimum();
            const double maximum = control->getMaximum();
            const auto value = static_cast<float>((control->getValue() - minimum) / (maximum - minimum));
            parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
        }
    };
    // Drag start and end bracket all values of one drag, so that the host sees a single gesture.
    control->onDragStart = [this, parameterIndex] {
        if (auto* parameter = hostParameter(parameterIndex))
            parameter->beginChangeGesture();
    };
    control->onDragEnd = [this, parameterIndex] {
        if (auto* parameter = hostParameter(parameterIndex))
            parameter->endChangeGesture();
    };
    if (auto* parameter = hostParameter(parameterIndex))
        control->setTitle(parameter->getName(maximumTitleLength));
}

void AudioApplicationEditor::addParameterControl(juce::Button& control, int32_t parameterIndex, int32_t zOrder)
{
    addParameterControl(&control, parameterIndex, zOrder);
}

void AudioApplicationEditor::addParameterControl(juce::Slider& control, int32_t parameterIndex, int32_t zOrder)
{
    addParameterControl(&control, parameterIndex, zOrder);
}

void AudioApplicationEditor::setDesignSize(int32_t width, int32_t height)
{
    if (resizeHelper != nullptr)
        return;
    // The helper must exist before setSize, which calls resized and so layoutComponents, where
    // subclasses may already use it.
    resizeHelper = std::make_unique<ComponentResizeHelper>(this, width, height);
    setSize(width, height);
}
}
