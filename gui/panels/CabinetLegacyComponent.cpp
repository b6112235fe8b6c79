#include "gui/panels/CabinetLegacyComponent.h"

#include "app/RigdeckLookAndFeel.h"
#include "core/HashMap.h"
#include "core/NumberText.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/StringConversions.h"
#include "gui/PluginResourceLoader.h"
#include "gui/panels/PanelSupport.h"
#include "simulators/CabSimulatorBuiltInIR.h"
#include "simulators/CabSimulatorCabinetHandler.h"

namespace
{
constexpr int knobFrames = 111;
constexpr float buttonIconScale = 0.75f;
constexpr float knobScale = 0.33f;
constexpr float dimmed = 0.4f;

// Host parameters of the panel.
enum Parameter : int
{
    cabModel = 69,
    cabMicX = 72,
    cabMicZ = 74,
    cabMicW = 75,
    cabHpf = 76,
    cabLpf = 77,
    cabResonance = 78,
    cabPhase = 79,
    cabLevel = 80,
    cab2Model = 81,
    cab2MicX = 82,
    cab2MicZ = 84,
    cab2MicW = 85,
    cab2Hpf = 86,
    cab2Lpf = 87,
    cab2Resonance = 88,
    cab2Phase = 89,
    cab2Level = 90,
    balance = 91
};

juce::Image commons(const char* name)
{
    return PluginResourceLoader::loadCommonsImage(name);
}

juce::Font interFont()
{
    return juce::Font(RigdeckLookAndFeel::getInterRegularTypeface());
}

CabSimulator::CabinetHandler& cabinets()
{
    return CabSimulator::CabinetHandler::getInstance();
}

Pyrix::String textOf(const Pyrix::Variant& value)
{
    return value.isString() ? value.getString() : Pyrix::String("");
}

bool boolOf(const Pyrix::Variant& value)
{
    return value.isBool() && value.getBool();
}

juce::String levelText(double dB)
{
    return juce::String(dB, 1) + "\ndB";
}
}

const juce::String CabinetLegacyComponent::invalidFormatMessage =
    "The selected audio file format is not valid for this plug-in.";

const Pyrix::String& CabinetLegacyComponent::getProgramMetadataKey(const Pyrix::String& simulatorName)
{
    static const Pyrix::String irPath("IRPath");
    static const Pyrix::String internalCabinet("InternalCabinet");
    static const Pyrix::String ampLock("AmpLock");
    static const Pyrix::String ampCabinetLocked("AmpCabinetLocked");
    static const Pyrix::String irPath2("IRPath2");
    static const Pyrix::String internalCabinet2("InternalCabinet2");
    static const Pyrix::String none("");
    if (simulatorName == irPath)
        return irPath;
    if (simulatorName == internalCabinet)
        return internalCabinet;
    if (simulatorName == ampLock)
        return ampCabinetLocked;
    if (simulatorName == irPath2)
        return irPath2;
    if (simulatorName == internalCabinet2)
        return internalCabinet2;
    return none;
}

CabinetLegacyComponent::CabinetLegacyComponent(Pyrix::juce_ext::AudioApplication* application_,
                                               const juce::String& componentName)
    : AudioApplicationEditor(application_, componentName), application(application_), cabinet1Menu(""),
      cabinet2Menu(""), ir1Menu(""), ir2Menu(""), cabinet1PrevMicButton(commons("IconPrev.png"), buttonIconScale, ""),
      cabinet1NextMicButton(commons("IconNext.png"), buttonIconScale, ""),
      cabinet2PrevMicButton(commons("IconPrev.png"), buttonIconScale, ""),
      cabinet2NextMicButton(commons("IconNext.png"), buttonIconScale, ""),
      ir1PrevButton(commons("IconPrev.png"), buttonIconScale, ""),
      ir1NextButton(commons("IconNext.png"), buttonIconScale, ""),
      ir2PrevButton(commons("IconPrev.png"), buttonIconScale, ""),
      ir2NextButton(commons("IconNext.png"), buttonIconScale, ""),
      internal1PowerButton(commons("ButtonPower.png"), buttonIconScale, ""),
      internal2PowerButton(commons("ButtonPower.png"), buttonIconScale, ""),
      external1PowerButton(commons("ButtonPower.png"), buttonIconScale, ""),
      external2PowerButton(commons("ButtonPower.png"), buttonIconScale, ""),
      phase1Button(commons("ButtonPhase.png"), buttonIconScale, ""),
      phase2Button(commons("ButtonPhase.png"), buttonIconScale, ""),
      linkDistance1Button(commons("ButtonLink.png"), buttonIconScale, ""),
      linkDistance2Button(commons("ButtonLink.png"), buttonIconScale, ""),
      linkHpf1Button(commons("ButtonLink.png"), buttonIconScale, ""),
      linkHpf2Button(commons("ButtonLink.png"), buttonIconScale, ""),
      linkLpf1Button(commons("ButtonLink.png"), buttonIconScale, ""),
      linkLpf2Button(commons("ButtonLink.png"), buttonIconScale, ""), cabinet1NameLabel("", ""),
      cabinet2NameLabel("", ""), blend1Label("", ""), blend2Label("", ""), level1ValueLabel("", ""),
      level2ValueLabel("", ""), internal1Caption("", ""), internal2Caption("", ""), impulseResponse1Caption("", ""),
      impulseResponse2Caption("", ""), distance1Caption("", ""), angle1Caption("", ""), hpf1Caption("", ""),
      lpf1Caption("", ""), resonance1Caption("", ""), distance2Caption("", ""), angle2Caption("", ""),
      hpf2Caption("", ""), lpf2Caption("", ""), resonance2Caption("", ""),
      micPositioner1(application_, "CabinetMicPositionerView"),
      micPositioner2(application_, "CabinetMicPositionerView"),
      distance1Knob(commons("KnobDefault.png"), knobFrames, false, "", true),
      angle1Knob(commons("KnobDefault.png"), knobFrames, false, "", true),
      resonance1Knob(commons("KnobDefault.png"), knobFrames, false, "", true),
      hpf1Knob(commons("KnobDefault.png"), knobFrames, false, "", true),
      lpf1Knob(commons("KnobDefault.png"), knobFrames, false, "", true),
      distance2Knob(commons("KnobDefault.png"), knobFrames, false, "", true),
      angle2Knob(commons("KnobDefault.png"), knobFrames, false, "", true),
      resonance2Knob(commons("KnobDefault.png"), knobFrames, false, "", true),
      hpf2Knob(commons("KnobDefault.png"), knobFrames, false, "", true),
      lpf2Knob(commons("KnobDefault.png"), knobFrames, false, "", true),
      blendSlider(juce::Slider::LinearHorizontal, ""), level1Slider(juce::Slider::LinearVertical, ""),
      level2Slider(juce::Slider::LinearVertical, "")
{
    ir1WarningIcon.setImage(commons("IconWarning.png"));
    ir2WarningIcon.setImage(commons("IconWarning.png"));

    // Labels: the six that show values let clicks through (a name label lies
    // over its cabinet's menu); the captions carry fixed texts.
    for (auto* label : {&blend1Label, &blend2Label, &cabinet1NameLabel, &cabinet2NameLabel})
    {
        label->setFontWithHeightRatio(interFont(), 0.5f);
        label->setJustificationType(juce::Justification::centred);
        label->setInterceptsMouseClicks(false, true);
    }
    for (auto* label : {&level1ValueLabel, &level2ValueLabel})
    {
        label->setFontWithHeightRatio(interFont(), 0.25f);
        label->setJustificationType(juce::Justification::centred);
        label->setInterceptsMouseClicks(false, true);
    }
    struct Caption
    {
        AutoResizableLabel* label;
        const char* text;
        juce::Justification justification;
    };
    const Caption captions[] = {
        {&internal1Caption, "INTERNAL CABINET", juce::Justification::centredLeft},
        {&internal2Caption, "INTERNAL CABINET", juce::Justification::centredRight},
        {&impulseResponse1Caption, "IMPULSE RESPONSE", juce::Justification::centredLeft},
        {&impulseResponse2Caption, "IMPULSE RESPONSE", juce::Justification::centredRight},
        {&distance1Caption, "DISTANCE", juce::Justification::centred},
        {&distance2Caption, "DISTANCE", juce::Justification::centred},
        {&angle1Caption, "ANGLE", juce::Justification::centred},
        {&angle2Caption, "ANGLE", juce::Justification::centred},
        {&hpf1Caption, "HPF", juce::Justification::centred},
        {&hpf2Caption, "HPF", juce::Justification::centred},
        {&lpf1Caption, "LPF", juce::Justification::centred},
        {&lpf2Caption, "LPF", juce::Justification::centred},
        {&resonance1Caption, "RESONANCE", juce::Justification::centred},
        {&resonance2Caption, "RESONANCE", juce::Justification::centred},
    };
    for (const auto& c : captions)
    {
        c.label->setFontWithHeightRatio(interFont(), 1.0f);
        c.label->setJustificationType(c.justification);
        c.label->setText(c.text, juce::dontSendNotification);
        c.label->setInterceptsMouseClicks(false, false);
    }
    for (auto* label : {&cabinet1NameLabel,
                        &cabinet2NameLabel,
                        &blend1Label,
                        &blend2Label,
                        &level1ValueLabel,
                        &level2ValueLabel,
                        &internal1Caption,
                        &internal2Caption,
                        &impulseResponse1Caption,
                        &impulseResponse2Caption,
                        &distance1Caption,
                        &angle1Caption,
                        &hpf1Caption,
                        &lpf1Caption,
                        &resonance1Caption,
                        &distance2Caption,
                        &angle2Caption,
                        &hpf2Caption,
                        &lpf2Caption,
                        &resonance2Caption})
        label->setMinimumHorizontalScale(1.0f);

    blendSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    blendSlider.setSize(320, 36);
    blendSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    blendSlider.setRange(0.0, 1.0, 0.0);
    for (auto* level : {&level1Slider, &level2Slider})
    {
        level->setSliderStyle(juce::Slider::LinearVertical);
        level->setSize(72, 320);
        level->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        level->setRange(-18.0, 18.0, 0.1);
        level->setAlwaysOnTop(true);
    }

    refreshImpulseResponseList(0);
    refreshImpulseResponseList(1);

    addParameterControl(level1Slider, cabLevel, -1);
    addParameterControl(level2Slider, cab2Level, -1);
    addParameterControl(blendSlider, balance, -1);
    addParameterControl(phase1Button, cabPhase, -1);
    addParameterControl(phase2Button, cab2Phase, -1);

    addChildComponent(ir1WarningIcon, -1);
    addChildComponent(ir2WarningIcon, -1);

    for (int axis = 0; axis < 4; ++axis)
    {
        micPositioner1.bindParameter(cabMicX + axis, axis);
        micPositioner2.bindParameter(cab2MicX + axis, axis);
    }

    for (auto* menu : {&cabinet1Menu, &cabinet2Menu})
    {
        menu->addListener(this);
        menu->setColour(juce::ComboBox::textColourId, juce::Colours::transparentBlack);
    }
    for (auto* menu : {&ir1Menu, &ir2Menu})
    {
        menu->setTextWhenNothingSelected("No external IR Selected");
        menu->addListener(this);
    }

    for (juce::Component* c : std::initializer_list<juce::Component*>{&cabinet1Menu,
                                                                      &cabinet2Menu,
                                                                      &ir1Menu,
                                                                      &ir2Menu,
                                                                      &linkDistance1Button,
                                                                      &linkDistance2Button,
                                                                      &linkHpf1Button,
                                                                      &linkHpf2Button,
                                                                      &linkLpf1Button,
                                                                      &linkLpf2Button,
                                                                      &cabinet1NextMicButton,
                                                                      &cabinet1PrevMicButton,
                                                                      &cabinet2NextMicButton,
                                                                      &cabinet2PrevMicButton,
                                                                      &ir1NextButton,
                                                                      &ir1PrevButton,
                                                                      &ir2NextButton,
                                                                      &ir2PrevButton,
                                                                      &internal1PowerButton,
                                                                      &external1PowerButton,
                                                                      &internal2PowerButton,
                                                                      &external2PowerButton,
                                                                      &phase1Button,
                                                                      &phase2Button,
                                                                      &blend1Label,
                                                                      &blend2Label,
                                                                      &cabinet1NameLabel,
                                                                      &internal1Caption,
                                                                      &impulseResponse1Caption,
                                                                      &cabinet2NameLabel,
                                                                      &internal2Caption,
                                                                      &impulseResponse2Caption,
                                                                      &distance1Caption,
                                                                      &angle1Caption,
                                                                      &hpf1Caption,
                                                                      &lpf1Caption,
                                                                      &resonance1Caption,
                                                                      &distance2Caption,
                                                                      &angle2Caption,
                                                                      &hpf2Caption,
                                                                      &lpf2Caption,
                                                                      &resonance2Caption,
                                                                      &level1ValueLabel,
                                                                      &level2ValueLabel,
                                                                      &micPositioner1,
                                                                      &micPositioner2})
        if (c->getParentComponent() != this)
            addAndMakeVisible(c, -1);

    struct KnobBinding
    {
        FilmStripKnob* knob;
        int parameter;
        KnobListeningValueLabel* label;
        float minimum;
        float maximum;
        int decimals;
        const char* unit;
        const char* title;
    };
    const KnobBinding knobs[] = {
        {&distance1Knob, cabMicZ, &distance1ValueLabel, 0.0f, 100.0f, 0, "%", "Cabinet 1 Microphone Distance"},
        {&angle1Knob, cabMicW, &angle1ValueLabel, 0.0f, 45.0f, 0, "", "Cabinet 1 Microphone Angle"},
        {&resonance1Knob, cabResonance, &resonance1ValueLabel, 0.0f, 100.0f, 0, "%", "Cabinet 1 Resonance Level"},
        {&hpf1Knob, cabHpf, &hpf1ValueLabel, 10.0f, 400.0f, 0, "Hz", "Cabinet 1 High Pass Filter"},
        {&lpf1Knob, cabLpf, &lpf1ValueLabel, 6.0f, 22.05f, 1, "KHz", "Cabinet 1 Low Pass Filter"},
        {&distance2Knob, cab2MicZ, &distance2ValueLabel, 0.0f, 100.0f, 0, "%", "Cabinet 2 Microphone Distance"},
        {&angle2Knob, cab2MicW, &angle2ValueLabel, 0.0f, 45.0f, 0, "", "Cabinet 2 Microphone Angle"},
        {&resonance2Knob, cab2Resonance, &resonance2ValueLabel, 0.0f, 100.0f, 0, "%", "Cabinet 2 Resonance Level"},
        {&hpf2Knob, cab2Hpf, &hpf2ValueLabel, 10.0f, 400.0f, 0, "Hz", "Cabinet 2 High Pass Filter"},
        {&lpf2Knob, cab2Lpf, &lpf2ValueLabel, 6.0f, 22.05f, 1, "KHz", "Cabinet 2 Low Pass Filter"},
    };
    for (const auto& k : knobs)
        addParameterControl(*k.knob, k.parameter, -1);
    for (const auto& k : knobs)
        k.knob->setValueLabel(k.label, Pyrix::ParameterTextToValueMapper(k.minimum, k.maximum, 0, k.decimals, k.unit));
    for (const auto& k : knobs)
        addChildComponent(k.label, -1);

    for (auto* knob : {&distance1Knob, &hpf1Knob, &lpf1Knob, &distance2Knob, &hpf2Knob, &lpf2Knob})
        knob->addListener(this);
    micPositioner1.addMicPositionListener(this);
    micPositioner2.addMicPositionListener(this);

    cabinet1PrevMicButton.onClick = [this] { stepInternalCabinet(1, -1); };
    cabinet1NextMicButton.onClick = [this] { stepInternalCabinet(1, +1); };
    cabinet2PrevMicButton.onClick = [this] { stepInternalCabinet(2, -1); };
    cabinet2NextMicButton.onClick = [this] { stepInternalCabinet(2, +1); };
    ir1PrevButton.onClick = [this] { stepImpulseResponse(1, -1); };
    ir1NextButton.onClick = [this] { stepImpulseResponse(1, +1); };
    ir2PrevButton.onClick = [this] { stepImpulseResponse(2, -1); };
    ir2NextButton.onClick = [this] { stepImpulseResponse(2, +1); };
    internal1PowerButton.onClick = [this] { setCabinetSource(1, false); };
    internal2PowerButton.onClick = [this] { setCabinetSource(2, false); };
    external1PowerButton.onClick = [this] { setCabinetSource(1, true); };
    external2PowerButton.onClick = [this] { setCabinetSource(2, true); };
    linkDistance1Button.onClick = [this] { setCabinetLink("CabsLinkDistance", linkDistance1Button); };
    linkDistance2Button.onClick = [this] { setCabinetLink("CabsLinkDistance", linkDistance2Button); };
    linkHpf1Button.onClick = [this] { setCabinetLink("CabsLinkHPF", linkHpf1Button); };
    linkHpf2Button.onClick = [this] { setCabinetLink("CabsLinkHPF", linkHpf2Button); };
    linkLpf1Button.onClick = [this] { setCabinetLink("CabsLinkLPF", linkLpf1Button); };
    linkLpf2Button.onClick = [this] { setCabinetLink("CabsLinkLPF", linkLpf2Button); };
    for (auto* link : {&linkDistance1Button, &linkDistance2Button, &linkHpf1Button, &linkHpf2Button, &linkLpf1Button,
                       &linkLpf2Button})
        link->addListener(this);
    cabinet1Menu.clickCallback = [this] { rebuildCabinetMenus(); };
    cabinet2Menu.clickCallback = [this] { rebuildCabinetMenus(); };
    ir1Menu.clickCallback = [this] { refreshImpulseResponseList(0); };
    ir2Menu.clickCallback = [this] { refreshImpulseResponseList(1); };

    MidiLearnListener* listener = application;
    for (const auto& k : knobs)
        k.knob->configureMidiLearn(listener, PanelSupport::parameterTarget(k.parameter));
    level1Slider.configureMidiLearn(listener, PanelSupport::parameterTarget(cabLevel));
    level2Slider.configureMidiLearn(listener, PanelSupport::parameterTarget(cab2Level));
    blendSlider.configureMidiLearn(listener, PanelSupport::parameterTarget(balance));
    phase1Button.configureMidiLearn(listener, PanelSupport::parameterTarget(cabPhase));
    phase2Button.configureMidiLearn(listener, PanelSupport::parameterTarget(cab2Phase));

    // Titles for accessibility, which also serve as tooltips.
    const std::pair<juce::Component*, const char*> titles[] = {
        {&cabinet1PrevMicButton, "Internal Cabinet 1 Previous Microphone"},
        {&cabinet1NextMicButton, "Internal Cabinet 1 Next Microphone"},
        {&cabinet2PrevMicButton, "Internal Cabinet 2 Previous Microphone"},
        {&cabinet2NextMicButton, "Internal Cabinet 2 Next Microphone"},
        {&ir1PrevButton, "External Cabinet 1 Previous Impulse Response"},
        {&ir1NextButton, "External Cabinet 1 Next Impulse Response"},
        {&ir2PrevButton, "External Cabinet 2 Previous Impulse Response"},
        {&ir2NextButton, "External Cabinet 2 Next Impulse Response"},
        {&internal1PowerButton, "Internal Cabinet 1 Model"},
        {&internal2PowerButton, "Internal Cabinet 2 Model"},
        {&external1PowerButton, "External Cabinet 1 Impulse Response"},
        {&external2PowerButton, "External Cabinet 2 Impulse Response"},
        {&phase1Button, "Cabinet 1 Phase Switch"},
        {&phase2Button, "Cabinet 2 Phase Switch"},
        {&linkDistance1Button, "Cabinet 1 Link Distance"},
        {&linkDistance2Button, "Cabinet 2 Link Distance"},
        {&linkHpf1Button, "Cabinet 1 Link High Pass Filter"},
        {&linkHpf2Button, "Cabinet 2 Link High Pass Filter"},
        {&linkLpf1Button, "Cabinet 1 Link Low pass Filter"},
        {&linkLpf2Button, "Cabinet 2 Link Low pass Filter"},
        {&blendSlider, "Cabinets Blend"},
        {&level1Slider, "Cabinet 1 Output Level"},
        {&level2Slider, "Cabinet 2 Output Level"},
    };
    for (const auto& [component, title] : titles)
    {
        component->setTitle(title);
        if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*>(component))
            tooltipClient->setTooltip(title);
    }
    for (const auto& k : knobs)
    {
        k.knob->setTitle(k.title);
        k.knob->setTooltip(k.title);
    }
    for (const auto& c : captions)
        c.label->setAccessible(false);
    micPositioner1.setAccessible(false);
    micPositioner2.setAccessible(false);

    setDesignSize(1600, 900);
}

CabinetLegacyComponent::~CabinetLegacyComponent()
{
    // A chooser still open must not answer a panel that is gone.
    fileChooser.reset();
}

float CabinetLegacyComponent::parameterValue(int index) const
{
    return PanelSupport::parameterValue(processor, index);
}

const Pyrix::Variant& CabinetLegacyComponent::metadata(const char* simulatorName) const
{
    return processor.getProgramMetadata(getProgramMetadataKey(simulatorName));
}

void CabinetLegacyComponent::setMetadata(const char* simulatorName, const Pyrix::Variant& value)
{
    processor.setProgramMetadataUndoable(getProgramMetadataKey(simulatorName), value);
}

// ------------------------------------------------------------------ refresh

void CabinetLegacyComponent::refreshFromProcessor()
{
    blendSlider.setValue(parameterValue(balance), juce::dontSendNotification);
    auto toDecibels = [](const juce::Slider& slider, float value) {
        const juce::NormalisableRange<double> range(slider.getMinimum(), slider.getMaximum());
        return range.convertFrom0to1(juce::jlimit(0.0, 1.0, static_cast<double>(value)));
    };
    const double dB1 = toDecibels(level1Slider, parameterValue(cabLevel));
    const double dB2 = toDecibels(level2Slider, parameterValue(cab2Level));
    level1Slider.setValue(dB1, juce::dontSendNotification);
    level2Slider.setValue(dB2, juce::dontSendNotification);
    phase1Button.setToggleState(PanelSupport::isOn(parameterValue(cabPhase)), juce::dontSendNotification);
    phase2Button.setToggleState(PanelSupport::isOn(parameterValue(cab2Phase)), juce::dontSendNotification);

    const Pyrix::String name1 = textOf(metadata("InternalCabinet"));
    const Pyrix::String name2 = textOf(metadata("InternalCabinet2"));
    const bool ext1 = PanelSupport::isOn(parameterValue(cabModel));
    const bool ext2 = PanelSupport::isOn(parameterValue(cab2Model));

    const std::pair<FilmStripKnob*, int> knobs[] = {{&distance1Knob, cabMicZ},
                                                    {&angle1Knob, cabMicW},
                                                    {&resonance1Knob, cabResonance},
                                                    {&hpf1Knob, cabHpf},
                                                    {&lpf1Knob, cabLpf},
                                                    {&distance2Knob, cab2MicZ},
                                                    {&angle2Knob, cab2MicW},
                                                    {&resonance2Knob, cab2Resonance},
                                                    {&hpf2Knob, cab2Hpf},
                                                    {&lpf2Knob, cab2Lpf}};
    for (const auto& [knob, index] : knobs)
        knob->setValue(parameterValue(index), juce::dontSendNotification);

    // A name that is not a built-in cabinet (the processor keeps such names
    // out) shows as it is.
    auto nameText = [](const Pyrix::String& name) {
        juce::String text = Pyrix::juce_ext::toJuceString(name);
        if (const auto* entry = cabinets().getBuiltInIRs().findEntry(name))
            text << " - " << Pyrix::juce_ext::toJuceString(entry->value->name);
        return text;
    };
    cabinet1NameLabel.setText(nameText(name1), juce::dontSendNotification);
    cabinet2NameLabel.setText(nameText(name2), juce::dontSendNotification);

    const bool linkDistance = boolOf(processor.getProgramMetadata("CabsLinkDistance"));
    const bool linkHpf = boolOf(processor.getProgramMetadata("CabsLinkHPF"));
    const bool linkLpf = boolOf(processor.getProgramMetadata("CabsLinkLPF"));

    // The lit source button of a pair takes no clicks; the dark one switches.
    internal1PowerButton.setToggleState(!ext1, juce::dontSendNotification);
    internal1PowerButton.setInterceptsMouseClicks(ext1, false);
    external1PowerButton.setToggleState(ext1, juce::dontSendNotification);
    external1PowerButton.setInterceptsMouseClicks(!ext1, false);
    internal2PowerButton.setToggleState(!ext2, juce::dontSendNotification);
    internal2PowerButton.setInterceptsMouseClicks(ext2, false);
    external2PowerButton.setToggleState(ext2, juce::dontSendNotification);
    external2PowerButton.setInterceptsMouseClicks(!ext2, false);

    const float internal1Alpha = ext1 ? dimmed : 1.0f;
    const float internal2Alpha = ext2 ? dimmed : 1.0f;
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &cabinet1Menu, &cabinet1NameLabel, &cabinet1PrevMicButton, &cabinet1NextMicButton, &distance1Knob,
             &angle1Knob, &internal1Caption, &micPositioner1})
        c->setAlpha(internal1Alpha);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &cabinet2Menu, &cabinet2NameLabel, &cabinet2PrevMicButton, &cabinet2NextMicButton, &distance2Knob,
             &angle2Knob, &internal2Caption, &micPositioner2})
        c->setAlpha(internal2Alpha);
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&ir1Menu, &ir1PrevButton, &ir1NextButton, &impulseResponse1Caption})
        c->setAlpha(ext1 ? 1.0f : dimmed);
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&ir2Menu, &ir2PrevButton, &ir2NextButton, &impulseResponse2Caption})
        c->setAlpha(ext2 ? 1.0f : dimmed);

    linkDistance1Button.setToggleState(linkDistance, juce::dontSendNotification);
    linkDistance2Button.setToggleState(linkDistance, juce::dontSendNotification);
    linkHpf1Button.setToggleState(linkHpf, juce::dontSendNotification);
    linkHpf2Button.setToggleState(linkHpf, juce::dontSendNotification);
    linkLpf1Button.setToggleState(linkLpf, juce::dontSendNotification);
    linkLpf2Button.setToggleState(linkLpf, juce::dontSendNotification);

    const int b = static_cast<int>(parameterValue(balance) * 100.0f);
    blend1Label.setText(juce::String(100 - b) + "%", juce::dontSendNotification);
    blend2Label.setText(juce::String(b) + "%", juce::dontSendNotification);
    level1ValueLabel.setText(levelText(dB1), juce::dontSendNotification);
    level2ValueLabel.setText(levelText(dB2), juce::dontSendNotification);

    // The pictures dim with the source: repaint when it changed since the
    // background was last composed (automation, presets, undo).
    if (backgroundState >= 0 && backgroundState != (ext1 ? 1 : 0) + (ext2 ? 2 : 0))
        repaint();

    micPositioner1.tick(false);
    micPositioner2.tick(false);
}

// ------------------------------------------------------------------ linking

void CabinetLegacyComponent::sliderValueChanged(juce::Slider* slider)
{
    struct Link
    {
        juce::Slider* knob;
        const char* key;
        int target;
    };
    const Link links[] = {{&distance1Knob, "CabsLinkDistance", cab2MicZ},
                          {&hpf1Knob, "CabsLinkHPF", cab2Hpf},
                          {&lpf1Knob, "CabsLinkLPF", cab2Lpf},
                          {&distance2Knob, "CabsLinkDistance", cabMicZ},
                          {&hpf2Knob, "CabsLinkHPF", cabHpf},
                          {&lpf2Knob, "CabsLinkLPF", cabLpf}};
    for (const auto& link : links)
        if (link.knob == slider)
        {
            if (boolOf(processor.getProgramMetadata(link.key)))
                if (auto* parameter = processor.getHostParameter(link.target))
                    parameter->setValueNotifyingHost(static_cast<float>(slider->getValue()));
            return;
        }
}

void CabinetLegacyComponent::micPositionChanged(CabinetMicPositionerComponent* positioner)
{
    if (!boolOf(processor.getProgramMetadata("CabsLinkDistance")))
        return;
    int from = -1, to = -1;
    if (positioner == &micPositioner1)
    {
        from = cabMicZ;
        to = cab2MicZ;
    }
    else if (positioner == &micPositioner2)
    {
        from = cab2MicZ;
        to = cabMicZ;
    }
    if (from < 0)
        return;
    if (auto* parameter = processor.getHostParameter(to))
        parameter->setValueNotifyingHost(parameterValue(from));
}

void CabinetLegacyComponent::micDragStarted(CabinetMicPositionerComponent*)
{
    repaint();
}

void CabinetLegacyComponent::micDragEnded(CabinetMicPositionerComponent*)
{
    repaint();
}

// ------------------------------------------------------------------- layout

void CabinetLegacyComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    constexpr int W = 1600;
    for (auto* menu : {&cabinet1Menu, &cabinet2Menu, &ir1Menu, &ir2Menu})
        menu->setSize(360, 36);
    for (juce::Component* button : std::initializer_list<juce::Component*>{
             &cabinet1PrevMicButton, &cabinet1NextMicButton, &cabinet2PrevMicButton, &cabinet2NextMicButton,
             &ir1PrevButton,         &ir1NextButton,         &ir2PrevButton,         &ir2NextButton,
             &internal1PowerButton,  &internal2PowerButton,  &external1PowerButton,  &external2PowerButton,
             &phase1Button,          &phase2Button,          &linkDistance1Button,   &linkDistance2Button,
             &linkHpf1Button,        &linkHpf2Button,        &linkLpf1Button,        &linkLpf2Button})
        button->setSize(36, 36);
    blend1Label.setSize(72, 36);
    blend2Label.setSize(72, 36);
    level1ValueLabel.setSize(72, 72);
    level2ValueLabel.setSize(72, 72);
    cabinet1NameLabel.setSize(330, 36);
    cabinet2NameLabel.setSize(330, 36);
    for (auto* caption : {&internal1Caption, &internal2Caption, &impulseResponse1Caption, &impulseResponse2Caption,
                          &distance1Caption, &angle1Caption, &hpf1Caption, &lpf1Caption, &resonance1Caption,
                          &distance2Caption, &angle2Caption, &hpf2Caption, &lpf2Caption, &resonance2Caption})
        caption->setSize(480, 18);
    ir1WarningIcon.setSize(32, 32);
    ir2WarningIcon.setSize(32, 32);
    for (auto* knob : {&distance1Knob, &angle1Knob, &resonance1Knob, &hpf1Knob, &lpf1Knob, &distance2Knob, &angle2Knob,
                       &resonance2Knob, &hpf2Knob, &lpf2Knob})
        knob->setTransform(juce::AffineTransform::scale(knobScale));

    const std::tuple<juce::Component*, int, int> places[] = {
        {&blendSlider, W / 2, 160},
        {&level1Slider, 101, 444},
        {&level2Slider, W - 101, 444},
        {&cabinet1Menu, 383, 160},
        {&cabinet2Menu, 1216, 160},
        {&ir1Menu, 383, 740},
        {&ir2Menu, 1216, 740},
        {&internal1PowerButton, 101, 160},
        {&internal2PowerButton, 1498, 160},
        {&cabinet1PrevMicButton, 141, 160},
        {&cabinet2PrevMicButton, 1418, 160},
        {&cabinet1NextMicButton, 181, 160},
        {&cabinet2NextMicButton, 1458, 160},
        {&phase1Button, 101, 629},
        {&phase2Button, 1498, 629},
        {&linkDistance1Button, 262, 309},
        {&linkDistance2Button, 1341, 309},
        {&linkHpf1Button, 262, 469},
        {&linkHpf2Button, 1341, 469},
        {&linkLpf1Button, 262, 549},
        {&linkLpf2Button, 1341, 549},
        {&ir1WarningIcon, 61, 740},
        {&ir2WarningIcon, 1538, 740},
        {&external1PowerButton, 101, 740},
        {&external2PowerButton, 1498, 740},
        {&ir1PrevButton, 141, 740},
        {&ir2PrevButton, 1418, 740},
        {&ir1NextButton, 181, 740},
        {&ir2NextButton, 1458, 740},
        {&blend1Label, W / 2 - 184, 160},
        {&blend2Label, W / 2 + 184, 160},
        {&level1ValueLabel, 101, 265},
        {&level2ValueLabel, W - 101, 265},
        {&cabinet1NameLabel, 368, 160},
        {&cabinet2NameLabel, 1201, 160},
        {&internal1Caption, W / 4 - 80, 198},
        {&internal2Caption, 3 * W / 4 + 80, 198},
        {&impulseResponse1Caption, W / 4 - 80, 700},
        {&impulseResponse2Caption, 3 * W / 4 + 80, 700},
        {&micPositioner1, 582, 506},
        {&micPositioner2, 1018, 506},
        {&distance1Knob, 202, 309},
        {&distance2Knob, 1401, 309},
        {&angle1Knob, 202, 389},
        {&angle2Knob, 1401, 389},
        {&hpf1Knob, 202, 469},
        {&hpf2Knob, 1401, 469},
        {&lpf1Knob, 202, 549},
        {&lpf2Knob, 1401, 549},
        {&resonance1Knob, 202, 629},
        {&resonance2Knob, 1401, 629},
        {&distance1Caption, 202, 344},
        {&distance2Caption, 1401, 344},
        {&angle1Caption, 202, 424},
        {&angle2Caption, 1401, 424},
        {&hpf1Caption, 202, 504},
        {&hpf2Caption, 1401, 504},
        {&lpf1Caption, 202, 584},
        {&lpf2Caption, 1401, 584},
        {&resonance1Caption, 202, 664},
        {&resonance2Caption, 1401, 664},
    };
    for (const auto& [component, x, y] : places)
        helper->placeComponent(component, x, y);

    const std::tuple<juce::Component*, int, int> valueLabels[] = {
        {&distance1ValueLabel, 266, 309},  {&distance2ValueLabel, 1337, 309}, {&angle1ValueLabel, 266, 389},
        {&angle2ValueLabel, 1337, 389},    {&hpf1ValueLabel, 266, 469},       {&hpf2ValueLabel, 1337, 469},
        {&lpf1ValueLabel, 266, 549},       {&lpf2ValueLabel, 1337, 549},      {&resonance1ValueLabel, 266, 629},
        {&resonance2ValueLabel, 1337, 629}};
    for (const auto& [component, x, y] : valueLabels)
        helper->setScaledCentre(component, x, y);

    // A new size needs new pictures.
    backgroundState = -1;
}

// ----------------------------------------------------------------- painting

const juce::Image& CabinetLegacyComponent::composedBackground(bool external1, bool external2)
{
    const int state = (external1 ? 1 : 0) + (external2 ? 2 : 0);
    const int w = getWidth(), h = getHeight();
    if (state == backgroundState && background.isValid() && background.getWidth() == w && background.getHeight() == h)
        return background;
    backgroundState = state;
    ++backgroundCompositions;
    if (w <= 0 || h <= 0)
    {
        background = juce::Image();
        return background;
    }
    // The cabinet pictures (each at 0.4 opacity while its cabinet plays its
    // file), then the shadow, each stretched over the panel, composed once.
    background = juce::Image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(background);
    const juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    const std::pair<const char*, bool> layers[] = {{"CabMesa2001LeftBlur2.png", external1},
                                                   {"CabMesa2001RightBlur2.png", external2},
                                                   {"BackgroundShadow.png", false}};
    for (const auto& [name, dim] : layers)
    {
        const auto image = commons(name);
        if (!image.isValid())
            continue;
        g.setOpacity(dim ? dimmed : 1.0f);
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, false);
    }
    return background;
}

void CabinetLegacyComponent::paint(juce::Graphics& g)
{
    const auto& image =
        composedBackground(PanelSupport::isOn(parameterValue(cabModel)), PanelSupport::isOn(parameterValue(cab2Model)));
    if (image.isValid())
        g.drawImageAt(image, 0, 0);
}

// -------------------------------------------------------- button callbacks

void CabinetLegacyComponent::stepInternalCabinet(int cabinet, int direction)
{
    const char* key = cabinet == 1 ? "InternalCabinet" : "InternalCabinet2";
    const Pyrix::String name = textOf(metadata(key));
    const std::string text = Pyrix::juce_ext::toJuceString(name).toStdString();
    const int n = text.size() > 4 ? Pyrix::parseInt(text.c_str() + 4) : 0;
    const int count = cabinets().getBuiltInIRs().size();
    int next = 0;
    if (direction > 0)
        next = n + 1 > count ? 1 : n + 1;
    else
        next = n - 1 <= 0 ? count : n - 1;
    setMetadata(key, Pyrix::Variant(Pyrix::juce_ext::fromJuceString("Cab " + juce::String(next))));
    setMetadata("AmpLock", Pyrix::Variant(false));
    repaint();
}

void CabinetLegacyComponent::stepImpulseResponse(int cabinet, int direction)
{
    if (!PanelSupport::isOn(parameterValue(cabinet == 1 ? cabModel : cab2Model)))
        return;
    const char* key = cabinet == 1 ? "IRPath" : "IRPath2";
    auto& files = cabinet == 1 ? ir1Files : ir2Files;
    const Pyrix::File current(textOf(metadata(key)));
    int i = -1;
    for (int k = 0; k < files.size(); ++k)
        if (files.get(k) == current)
        {
            i = k;
            break;
        }
    if (i < 0 || files.size() < 2)
        return;
    int j = 0;
    if (direction > 0)
        j = i + 1 >= files.size() ? 0 : i + 1;
    else
        j = i == 0 ? files.size() - 1 : i - 1;
    const Pyrix::Result result =
        processor.setProgramMetadataUndoable(getProgramMetadataKey(key), Pyrix::Variant(files.get(j).getPath()));
    if (result.ok)
        (cabinet == 1 ? ir1Menu : ir2Menu).setSelectedId(firstFileItemId + j, juce::dontSendNotification);
    else
        showInvalidImpulseResponseAlert(cabinet == 1 ? 0 : 1, Pyrix::juce_ext::toJuceString(result.message));
}

void CabinetLegacyComponent::setCabinetSource(int cabinet, bool external)
{
    PanelSupport::setParameterInGesture(processor, cabinet == 1 ? cabModel : cab2Model, external ? 1.0f : 0.0f);
    repaint();
}

void CabinetLegacyComponent::setCabinetLink(const Pyrix::String& key, juce::Button& pressed)
{
    processor.setProgramMetadataUndoable(key, Pyrix::Variant(pressed.getToggleState()));
    repaint();
}

// ------------------------------------------------------------ cabinet menus

void CabinetLegacyComponent::rebuildCabinetMenus()
{
    ComboBoxWithClickCallback* menus[2] = {&cabinet1Menu, &cabinet2Menu};
    for (auto* menu : menus)
        menu->clear(juce::dontSendNotification);
    for (auto* menu : menus)
        menu->setTextWhenNothingSelected("Select a cabinet...");
    for (auto* menu : menus)
        menu->addSectionHeading("Internal cabinets");

    const Pyrix::String names[2] = {textOf(metadata("InternalCabinet")), textOf(metadata("InternalCabinet2"))};
    const bool external[2] = {PanelSupport::isOn(parameterValue(cabModel)),
                              PanelSupport::isOn(parameterValue(cab2Model))};
    int idToSelect[2] = {-1, -1};
    int tickedCategory[2] = {-1, -1};

    const auto& handler = cabinets();
    const auto& categories = handler.getCategories();
    Pyrix::HashMap<Pyrix::String, juce::PopupMenu> subMenus1(16, 0.75f);
    Pyrix::HashMap<Pyrix::String, juce::PopupMenu> subMenus2(16, 0.75f);
    Pyrix::HashMap<Pyrix::String, juce::PopupMenu>* subMenus[2] = {&subMenus1, &subMenus2};
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < categories.size(); ++k)
            subMenus[c]->set(categories.get(k), juce::PopupMenu());

    int j = 0;
    for (const auto& entry : handler.getBuiltInIRs())
    {
        const int id = firstCabinetItemId + j++;
        const Pyrix::String& name = entry.key;
        const Pyrix::String& category = entry.value->category;
        const juce::String text =
            Pyrix::juce_ext::toJuceString(name) + " - " + Pyrix::juce_ext::toJuceString(entry.value->name);
        for (int c = 0; c < 2; ++c)
        {
            juce::PopupMenu::Item item(text);
            item.itemID = id;
            item.isEnabled = true;
            const int cabinet = c + 1;
            juce::Component::SafePointer<CabinetLegacyComponent> safe(this);
            item.action = [safe, cabinet, id] {
                if (auto* panel = safe.getComponent())
                    panel->selectBuiltInCabinet(cabinet, id);
            };
            if (category.isEmpty())
            {
                item.isTicked = false;
                menus[c]->getRootMenu()->addItem(item);
            }
            else
            {
                const bool ticked = name == names[c];
                item.isTicked = ticked;
                // A category outside the list has no sub-menu: left out.
                if (auto* subMenu = subMenus[c]->findEntry(category))
                    subMenu->value.addItem(item);
                if (ticked && !external[c])
                    tickedCategory[c] = categories.indexOf(category);
            }
            if (name == names[c])
                idToSelect[c] = id;
        }
    }
    if (categories.size() > 0)
        for (auto* menu : menus)
            menu->addSectionHeading("Internal IRs");
    for (int k = 0; k < categories.size(); ++k)
        for (int c = 0; c < 2; ++c)
        {
            const auto& category = categories.get(k);
            menus[c]->getRootMenu()->addSubMenu(Pyrix::juce_ext::toJuceString(category),
                                                subMenus[c]->findEntry(category)->value, true, nullptr,
                                                k == tickedCategory[c], 0);
        }
    for (int c = 0; c < 2; ++c)
        if (!external[c] && idToSelect[c] != -1)
            menus[c]->setSelectedId(idToSelect[c], juce::dontSendNotification);
}

void CabinetLegacyComponent::selectBuiltInCabinet(int cabinet, int itemId)
{
    if (itemId < firstCabinetItemId)
        return;
    const auto& builtIn = cabinets().getBuiltInIRs();
    const int position = itemId - firstCabinetItemId;
    if (position >= builtIn.size())
        return;
    const Pyrix::String name = builtIn.entryAt(position)->key;
    if (auto* parameter = processor.getHostParameter(cabinet == 1 ? cabModel : cab2Model))
        parameter->setValueNotifyingHost(0.0f);
    setMetadata(cabinet == 1 ? "InternalCabinet" : "InternalCabinet2", Pyrix::Variant(name));
    setMetadata("AmpLock", Pyrix::Variant(false));
}

// ---------------------------------------------------- impulse-response files

void CabinetLegacyComponent::comboBoxChanged(juce::ComboBox* comboBox)
{
    const int id = comboBox->getSelectedId();
    if (comboBox == &cabinet1Menu || comboBox == &cabinet2Menu)
    {
        if (id >= 1)
        {
            rebuildCabinetMenus();
            repaint();
        }
        return;
    }
    if (comboBox == &ir1Menu || comboBox == &ir2Menu)
    {
        const int cabinetIndex = comboBox == &ir1Menu ? 0 : 1;
        const char* key = cabinetIndex == 0 ? "IRPath" : "IRPath2";
        if (id == 0)
        {
            setMetadata(key, Pyrix::Variant());
            return;
        }
        if (id == loadItemId)
        {
            chooseImpulseResponseFile(cabinetIndex);
            return;
        }
        const auto& files = cabinetIndex == 0 ? ir1Files : ir2Files;
        const int position = id - firstFileItemId;
        if (position >= 0 && position < files.size())
            writeImpulseResponse(cabinetIndex, files.get(position).getPath());
        repaint();
        return;
    }
    repaint();
}

void CabinetLegacyComponent::writeImpulseResponse(int cabinetIndex, const Pyrix::String& path)
{
    const Pyrix::Result result = processor.setProgramMetadataUndoable(
        getProgramMetadataKey(cabinetIndex == 0 ? "IRPath" : "IRPath2"), Pyrix::Variant(path));
    if (!result.ok)
        showInvalidImpulseResponseAlert(cabinetIndex, Pyrix::juce_ext::toJuceString(result.message));
}

juce::File CabinetLegacyComponent::getChooserInitialFile(int cabinetIndex)
{
    const Pyrix::File own(textOf(metadata(cabinetIndex == 0 ? "IRPath" : "IRPath2")));
    const Pyrix::File other(textOf(metadata(cabinetIndex == 0 ? "IRPath2" : "IRPath")));
    if (own.isExistingFile())
        return juce::File(Pyrix::juce_ext::toJuceString(own.getPath()));
    if (other.isExistingFile())
        return juce::File(Pyrix::juce_ext::toJuceString(other.getPath()));
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
}

void CabinetLegacyComponent::chooseImpulseResponseFile(int cabinetIndex)
{
    launchFileChooser(cabinetIndex, getChooserInitialFile(cabinetIndex));
}

void CabinetLegacyComponent::launchFileChooser(int cabinetIndex, const juce::File& initialFile)
{
    fileChooser = std::make_unique<juce::FileChooser>("Select an Impulse Response file to load...", initialFile,
                                                      "*.wav", true, false, nullptr);
    juce::Component::SafePointer<CabinetLegacyComponent> safe(this);
    fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [safe, cabinetIndex](const juce::FileChooser& chooser) {
                                 if (auto* panel = safe.getComponent())
                                     panel->handleChosenImpulseResponse(cabinetIndex, chooser.getResult());
                             });
}

void CabinetLegacyComponent::handleChosenImpulseResponse(int cabinetIndex, const juce::File& chosen)
{
    if (chosen != juce::File())
        writeImpulseResponse(cabinetIndex, Pyrix::juce_ext::fromJuceString(chosen.getFullPathName()));
    refreshImpulseResponseList(cabinetIndex);
}

void CabinetLegacyComponent::refreshImpulseResponseList(int cabinetIndex)
{
    auto& menu = cabinetIndex == 0 ? ir1Menu : ir2Menu;
    auto& files = cabinetIndex == 0 ? ir1Files : ir2Files;
    auto& warning = cabinetIndex == 0 ? ir1WarningIcon : ir2WarningIcon;
    menu.clear(juce::dontSendNotification);
    menu.addItem("Load...", loadItemId);
    menu.addSeparator();

    const Pyrix::String path = textOf(metadata(cabinetIndex == 0 ? "IRPath" : "IRPath2"));
    const Pyrix::File file(path);
    const bool exists = file.isExistingFile();
    if (exists)
    {
        files.resize(0);
        auto children = file.parent().iterateChildren();
        while (children.hasNext())
        {
            const Pyrix::File entry = children.next();
            if (entry.isExistingFile() && entry.extension(true).equalsCaseInsensitive(".wav"))
                files.add(entry);
        }
        files.sort(Pyrix::File::CaseInsensitiveTypeAndNameComparator::getInstance());
        int current = -1;
        for (int i = 0; i < files.size(); ++i)
        {
            menu.addItem(Pyrix::juce_ext::toJuceString(files.get(i).fileName(false)), firstFileItemId + i);
            if (files.get(i) == file)
                current = i;
        }
        if (current >= 0)
            menu.setSelectedId(firstFileItemId + current, juce::dontSendNotification);
    }
    warning.setTooltip("Error loading IR from path:\n" + Pyrix::juce_ext::toJuceString(file.getPath()) +
                       ".\nCheck if the file exists on your drive");
    warning.setVisible(!path.isEmpty() && !exists);
}

void CabinetLegacyComponent::showInvalidImpulseResponseAlert(int cabinetIndex, const juce::String& reason)
{
    juce::String message = invalidFormatMessage;
    if (reason.isNotEmpty())
        message << "\n\n" << reason;
    juce::Component::SafePointer<CabinetLegacyComponent> safe(this);
    showErrorAlert(message, [safe, cabinetIndex] {
        if (auto* panel = safe.getComponent())
            panel->refreshImpulseResponseList(cabinetIndex);
    });
}

void CabinetLegacyComponent::showErrorAlert(const juce::String& message, std::function<void()> onClose)
{
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle("Error")
                                     .withMessage(message)
                                     .withButton("OK")
                                     .withAssociatedComponent(this),
                                 [onClose = std::move(onClose)](int) {
                                     if (onClose)
                                         onClose();
                                 });
}
