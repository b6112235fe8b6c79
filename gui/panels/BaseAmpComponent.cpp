/*
 * Builds and runs an amplifier panel from a table of controls. The constructor creates the
 * widgets, points them at MIDI learn, binds them to host parameters and adds them as children, in
 * that order. Afterwards refreshFromProcessor carries host values to the widgets without
 * notifying, while resetKnobs and selectChannel write to the host. Widgets and table rows are
 * matched by index throughout, so both lists keep the same order and length.
 */
#include "gui/panels/BaseAmpComponent.h"

#include "framework/juce_ext/AudioApplication.h"
#include "gui/PluginResourceLoader.h"

#include <cmath>
#include <utility>

namespace
{
constexpr int knobFrames = 111;
constexpr int designWidth = 1600;
constexpr int designHeight = 900;
constexpr int channelButtonSize = 40;

// A learn target spanning the parameter's whole normalised range, 0 to 1.
MidiLearnTarget targetFor(int parameter)
{
    MidiLearnTarget target;
    target.target = parameter;
    target.minimum = 0.0f;
    target.maximum = 1.0f;
    target.data = Pyrix::Variant();
    target.tap = false;
    return target;
}

// The scale is a transform, so the component's own size stays as it was: with 0.61 a strip frame
// 100 wide is drawn 61 wide.
void scaleAndPlace(Pyrix::juce_ext::ComponentResizeHelper& helper, juce::Component& c, float scale,
                   BaseAmpComponent::Position centre)
{
    c.setTransform(juce::AffineTransform::scale(scale));
    helper.placeComponent(&c, centre.x, centre.y);
}
}

// Visibility is tested when the request arrives, not when the menu was opened. isVisible reads the
// panel's own flag and does not look at its parents. A request that fails the test is dropped.
void BaseAmpComponent::ShownPanelLearnGate::midiLearnRequested(MidiLearnRequest& request)
{
    if (panel.processor != nullptr && panel.isVisible())
        panel.processor->midiLearnRequested(request);
}

// The table is kept by reference and must outlive the panel. Every widget is created before the
// constructor ends, because the derived panels bind references to them straight afterwards.
BaseAmpComponent::BaseAmpComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName,
                                   const PanelSpec& panelSpec)
    : AudioApplicationEditor(application, componentName), processor(application), spec(panelSpec)
{
    // The controls, each from its film strip in the panel's archive.
    for (const auto& k : spec.knobs)
        knobs.add(new FilmStripKnob(image(k.strip), knobFrames, false, {}, false));
    // The kind picks the concrete class here, and every later cast or binding chooses by the same
    // field, so the two must agree.
    for (const auto& s : spec.switches)
    {
        if (s.kind == SwitchKind::threePosition)
            switchComponents.push_back(
                std::make_unique<FilmStripMultiStateButton>(image(s.strip), 3, s.inverted, juce::String(), false));
        else
            switchComponents.push_back(
                std::make_unique<FilmStripToggleButton>(image(s.strip), s.inverted, juce::String(), false));
    }
    // Without a channel these four pointers stay null, so code that touches them has to ask
    // hasChannel() first.
    if (hasChannel())
    {
        onButton = std::make_unique<juce::TextButton>();
        offButton = std::make_unique<juce::TextButton>();
        onIndicator = std::make_unique<juce::ImageComponent>();
        offIndicator = std::make_unique<juce::ImageComponent>();
    }
    for (const auto& p : spec.power)
        powerControls.add(new FilmStripToggleButton(image(p.strip), p.inverted, {}, false));
    // One label per knob under the same index; layout and setValueLabel rely on that pairing.
    for (int i = 0; i < knobs.size(); ++i)
        labels.add(new KnobListeningValueLabel());

    // MIDI learn on every bound control, knobs first.
    for (int i = 0; i < knobs.size(); ++i)
        knobs[i]->configureMidiLearn(&learnGate, targetFor(spec.knobs[static_cast<size_t>(i)].parameter));
    // The vector holds plain components, so the learn interface is reached by a cast; a switch
    // without it would be left out.
    for (size_t i = 0; i < switchComponents.size(); ++i)
        if (auto* midi = dynamic_cast<MidiConfigurableControl*>(switchComponents[i].get()))
            midi->configureMidiLearn(&learnGate, targetFor(spec.switches[i].parameter));

    // The channel indicators lie below every control.
    if (hasChannel())
    {
        onIndicator->setImage(image(spec.channel.onIndicator));
        offIndicator->setImage(image(spec.channel.offIndicator));
        // A button with alpha 0 is not seen but still takes clicks, since JUCE goes by visibility
        // and not by opacity. Hiding the buttons instead would stop the channel from being
        // switched.
        onButton->setAlpha(0.0f);
        offButton->setAlpha(0.0f);
        // Added hidden: neither lamp is lit until refreshFromProcessor or selectChannel shows one.
        addChildComponent(onIndicator.get(), -1);
        addChildComponent(offIndicator.get(), -1);
    }

    // An index of -1 puts a child in front of those already there, so the order of these blocks is
    // also the stacking order.
    for (int i = 0; i < knobs.size(); ++i)
        addParameterControl(knobs[i], spec.knobs[static_cast<size_t>(i)].parameter, -1);
    for (size_t i = 0; i < switchComponents.size(); ++i)
    {
        if (spec.switches[i].kind == SwitchKind::threePosition)
            addParameterControl(&multiStateSwitch(static_cast<int>(i)), spec.switches[i].parameter, -1);
        else
            addParameterControl(&toggleSwitch(static_cast<int>(i)), spec.switches[i].parameter, -1);
    }

    if (hasChannel())
    {
        if (spec.channel.offButtonFirst)
        {
            addAndMakeVisible(offButton.get(), -1);
            addAndMakeVisible(onButton.get(), -1);
        }
        else
        {
            addAndMakeVisible(onButton.get(), -1);
            addAndMakeVisible(offButton.get(), -1);
        }
        onButton->onClick = [this] { selectChannel(true); };
        offButton->onClick = [this] { selectChannel(false); };
        onButton->setTitle(spec.channel.onTitle);
        offButton->setTitle(spec.channel.offTitle);
    }
    // Each power control runs the same reset, the LED as well as the switch. Capturing this is
    // sound because the panel owns the buttons that hold the callbacks.
    for (auto* p : powerControls)
    {
        addAndMakeVisible(p, -1);
        p->momentary = true;
        p->onClick = [this] { resetKnobs(); };
    }

    for (int i = 0; i < knobs.size(); ++i)
        knobs[i]->setValueLabel(
            labels[i], Pyrix::ParameterTextToValueMapper(spec.labelStart, spec.labelEnd, 0, 1, Pyrix::String()));
    // Added last and hidden, so that a label lies in front of the controls once it is shown.
    for (auto* l : labels)
        addChildComponent(l, -1);

    setDesignSize(designWidth, designHeight);
}

BaseAmpComponent::~BaseAmpComponent() = default;

// Index i must be a threePosition row. A cast to a reference cannot return null, so another kind
// throws std::bad_cast; toggleSwitch follows the same rule for twoPosition rows.
FilmStripMultiStateButton& BaseAmpComponent::multiStateSwitch(int i) const
{
    return dynamic_cast<FilmStripMultiStateButton&>(switchControl(i));
}

FilmStripToggleButton& BaseAmpComponent::toggleSwitch(int i) const
{
    return dynamic_cast<FilmStripToggleButton&>(switchControl(i));
}

juce::Image BaseAmpComponent::image(const char* name) const
{
    return PluginResourceLoader::loadImage(spec.archive, name);
}

// Null without a processor and for an index out of range, which includes the -1 of noChannel.
// Callers test for null and leave their control as it is.
juce::AudioProcessorParameter* BaseAmpComponent::parameter(int index) const
{
    if (processor == nullptr)
        return nullptr;
    const auto& parameters = processor->getParameters();
    return juce::isPositiveAndBelow(index, parameters.size()) ? parameters[index] : nullptr;
}

void BaseAmpComponent::updateSliderFromParameter(juce::Slider& slider, int index)
{
    const auto* p = parameter(index);
    if (p == nullptr)
        return;
    const auto minimum = static_cast<float>(slider.getMinimum());
    const auto maximum = static_cast<float>(slider.getMaximum());
    // A comparison with NaN is false, so the negated test below catches NaN together with the
    // negative values; a plain v < 0 would let NaN through to the slider.
    float v = p->getValue();
    // The amplifier reads a value that is not a number as 0 and clamps the
    // rest to 0..1; the control shows the same.
    if (!(v >= 0.0f))
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    // On a slider running from 0 to 2, for example, a parameter at 0.5 is shown as 1.
    slider.setValue(minimum + (maximum - minimum) * v, juce::dontSendNotification);
}

// Pulls the current host values into the widgets. Three-position switches go through their slider
// range, two-position ones through the 0.5 threshold, where exactly 0.5 counts as on.
void BaseAmpComponent::refreshFromProcessor()
{
    for (int i = 0; i < knobs.size(); ++i)
        updateSliderFromParameter(*knobs[i], spec.knobs[static_cast<size_t>(i)].parameter);
    for (size_t i = 0; i < switchComponents.size(); ++i)
        if (spec.switches[i].kind == SwitchKind::threePosition)
            updateSliderFromParameter(multiStateSwitch(static_cast<int>(i)), spec.switches[i].parameter);
    for (size_t i = 0; i < switchComponents.size(); ++i)
        if (spec.switches[i].kind == SwitchKind::twoPosition)
            if (const auto* p = parameter(spec.switches[i].parameter))
                toggleSwitch(static_cast<int>(i)).setToggleState(isOn(p->getValue()), juce::dontSendNotification);
    if (hasChannel())
        if (const auto* p = parameter(spec.channel.parameter))
        {
            // The button of the playing channel is disabled and the other one enabled, so a click
            // can only switch over. Exactly one lamp is lit.
            const bool on = isOn(p->getValue());
            offButton->setEnabled(on);
            onButton->setEnabled(!on);
            onIndicator->setVisible(on);
            offIndicator->setVisible(!on);
        }
}

// Places everything at design coordinates through the resize helper, and does nothing while there
// is none.
void BaseAmpComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    if (hasChannel())
    {
        // Each indicator is a lamp-sized picture laid over its lamp, which
        // is where the lamp's click button lies.
        const std::pair<juce::ImageComponent*, Position> indicators[] = {{onIndicator.get(), spec.channel.onCentre},
                                                                         {offIndicator.get(), spec.channel.offCentre}};
        for (const auto& [indicator, centre] : indicators)
        {
            // The indicator takes its picture's size; a null image reports 0 x 0 and leaves
            // nothing to draw.
            const auto& picture = indicator->getImage();
            indicator->setSize(picture.getWidth(), picture.getHeight());
            helper->placeComponent(indicator, centre.x, centre.y);
        }
    }
    for (int i = 0; i < knobs.size(); ++i)
        scaleAndPlace(*helper, *knobs[i], spec.controlScale, spec.knobs[static_cast<size_t>(i)].centre);
    for (size_t i = 0; i < switchComponents.size(); ++i)
        scaleAndPlace(*helper, *switchComponents[i], spec.controlScale, spec.switches[i].centre);
    for (int i = 0; i < powerControls.size(); ++i)
    {
        // Power controls carry their own scale, so a change of controlScale does not reach them.
        const auto& p = spec.power[static_cast<size_t>(i)];
        scaleAndPlace(*helper, *powerControls[i], p.scale, p.centre);
    }
    if (hasChannel())
    {
        onButton->setSize(channelButtonSize, channelButtonSize);
        offButton->setSize(channelButtonSize, channelButtonSize);
        helper->placeComponent(onButton.get(), spec.channel.onCentre.x, spec.channel.onCentre.y);
        helper->placeComponent(offButton.get(), spec.channel.offCentre.x, spec.channel.offCentre.y);
    }
    for (int i = 0; i < labels.size(); ++i)
    {
        // The label has its own centre, not an offset from the knob: Amp 6 puts it 50 below (349
        // and 399), Amp 5 puts it 100 above (672 and 572).
        const auto& c = spec.knobs[static_cast<size_t>(i)].labelCentre;
        helper->setScaledCentre(labels[i], c.x, c.y);
    }
}

// The skin fills the whole bounds whatever their proportions, with the shared shadow over it.
// Child components are painted after this, so the shadow does not darken them.
void BaseAmpComponent::paint(juce::Graphics& g)
{
    const auto area =
        juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    g.drawImage(PluginResourceLoader::loadImage(spec.archive, spec.skin), area, juce::RectanglePlacement::stretchToFit,
                false);
    g.drawImage(PluginResourceLoader::loadCommonsImage("BackgroundShadow.png"), area,
                juce::RectanglePlacement::stretchToFit, false);
}

// Only parameters are written here, not the sliders. An index without a parameter is skipped and
// the rest still run.
void BaseAmpComponent::resetKnobs()
{
    for (const int index : spec.resetOrder)
        if (auto* p = parameter(index))
            p->setValueNotifyingHost(0.5f);
}

// Needs a panel with channel buttons, as the indicators are used without a null check.
void BaseAmpComponent::selectChannel(bool on)
{
    if (auto* p = parameter(spec.channel.parameter))
    {
        p->beginChangeGesture();
        p->setValueNotifyingHost(on ? 1.0f : 0.0f);
        p->endChangeGesture();
    }
    // Lit at once, without waiting for a refresh. Which button is enabled is not changed here;
    // refreshFromProcessor does that from the parameter.
    onIndicator->setVisible(on);
    offIndicator->setVisible(!on);
}
