/*
 * Holds the controls of one of two cabinets and connects them to a panel that hosts them. The
 * cabinet number selects the parameters, the text keys and the x positions, so both columns run
 * the same code. The constructor only prepares the widgets; addTo makes them children and binds
 * them, layout places them, and refresh copies parameter values and the caller's link and blend
 * state into them. The knobs() table feeds all of these steps, so a knob's range, title and row
 * are changed in one place.
 */
#include "gui/panels/CabinetColumn.h"

#include "app/HostParameters.h"
#include "app/RigdeckLookAndFeel.h"
#include "framework/juce_ext/AudioApplication.h"
#include "gui/PluginResourceLoader.h"
#include "gui/panels/PanelSupport.h"
#include "simulators/cabinet/CabSimulator.h"

namespace
{
constexpr int knobFrames = 111;
constexpr float buttonIconScale = 0.75f;
constexpr float knobScale = 0.33f;

// Filled by position, so the order must match the fields of Parameters. Any number other than 1
// gives the second cabinet, as in designOf and the constructor.
CabinetColumn::Parameters parametersOf(int cabinet)
{
    using namespace HostParameters;
    if (cabinet == 1)
        return {cabModel, cabMicrophone, cabHpf, cabLpf, cabResonance, cabPhase, cabLevel};
    return {cab2Model, cab2Microphone, cab2Hpf, cab2Lpf, cab2Resonance, cab2Phase, cab2Level};
}

// The x design places of one cabinet's controls (the rows are the same for
// both cabinets) and the side its source captions lean to.
struct Design
{
    juce::Justification sourceCaptions;
    // Shared by the level slider and its value text.
    int level;
    // Both power buttons and the phase button stand in this column.
    int sourceButtons;
    // The columns mirror each other, but previous stays to the left of next in both: 141 and 181
    // for cabinet 1, 1418 and 1458 for cabinet 2.
    int previous;
    int next;
    int warning;
    int menu;
    // The name is 15 left of the menu and 30 narrower, so their left edges meet: 383 - 180 and 368
    // - 165 are both 203. The last 30 units of the menu stay uncovered.
    int name;
    // With captions 480 wide, cabinet 1's text starts at 320 - 240 = 80 and cabinet 2's ends at
    // 1280 + 240 = 1520, each 80 from its edge.
    int sourceCaption;
    int pad;
    // One column for all five knobs and their captions.
    int knob;
    // 60 from the knob towards the middle of the panel: 262 against 202, and 1341 against 1401.
    int link;
    int valueLabel;
    int blendLabel;
};

// Some places below are worked out from this width: the blend labels lie 184 either side of the
// middle, at 616 and 984.
constexpr int designWidth = 1600;
// Cabinet 1, then cabinet 2, in the order of the fields above.
const Design designs[2] = {{juce::Justification::centredLeft, 101, 101, 141, 181, 61, 383, 368, designWidth / 4 - 80,
                            582, 202, 262, 266, designWidth / 2 - 184},
                           {juce::Justification::centredRight, designWidth - 101, 1498, 1418, 1458, 1538, 1216, 1201,
                            3 * designWidth / 4 + 80, 1018, 1401, 1341, 1337, designWidth / 2 + 184}};

const Design& designOf(int cabinet)
{
    return designs[cabinet == 1 ? 0 : 1];
}

juce::Image commons(const char* name)
{
    return PluginResourceLoader::loadCommonsImage(name);
}

juce::Font interFont()
{
    return juce::Font(RigdeckLookAndFeel::getInterRegularTypeface());
}

// One decimal with the unit on a second line, so 9 gives "9.0" above "dB". The value label is made
// twice as tall as the others for this.
juce::String levelText(double dB)
{
    return juce::String(dB, 1) + "\ndB";
}
}

// Nothing is shown or bound yet; that waits for addTo. The application is kept by reference and
// has to outlive the column.
CabinetColumn::CabinetColumn(Pyrix::juce_ext::AudioApplication& application_, int cabinet_)
    : cabinet(cabinet_), parameters(parametersOf(cabinet_)),
      internalCabinetName(cabinet_ == 1 ? CabSimulator::internalCabinetKey : CabSimulator::internalCabinet2Key),
      impulseResponseName(cabinet_ == 1 ? CabSimulator::irPathKey : CabSimulator::irPath2Key), cabinetMenu(""),
      irMenu(""), prevMicButton(commons("IconPrev.png"), buttonIconScale, ""),
      nextMicButton(commons("IconNext.png"), buttonIconScale, ""),
      irPrevButton(commons("IconPrev.png"), buttonIconScale, ""),
      irNextButton(commons("IconNext.png"), buttonIconScale, ""),
      internalPowerButton(commons("ButtonPower.png"), buttonIconScale, ""),
      externalPowerButton(commons("ButtonPower.png"), buttonIconScale, ""),
      phaseButton(commons("ButtonPhase.png"), buttonIconScale, ""),
      linkDistanceButton(commons("ButtonLink.png"), buttonIconScale, ""),
      linkHpfButton(commons("ButtonLink.png"), buttonIconScale, ""),
      linkLpfButton(commons("ButtonLink.png"), buttonIconScale, ""), nameLabel("", ""), blendLabel("", ""),
      levelValueLabel("", ""), internalCaption("", ""), impulseResponseCaption("", ""), distanceCaption("", ""),
      angleCaption("", ""), hpfCaption("", ""), lpfCaption("", ""), resonanceCaption("", ""),
      micPositioner(&application_, "CabinetMicPositionerView"),
      distanceKnob(commons("KnobDefault.png"), knobFrames, false, "", true),
      angleKnob(commons("KnobDefault.png"), knobFrames, false, "", true),
      resonanceKnob(commons("KnobDefault.png"), knobFrames, false, "", true),
      hpfKnob(commons("KnobDefault.png"), knobFrames, false, "", true),
      lpfKnob(commons("KnobDefault.png"), knobFrames, false, "", true), levelSlider(juce::Slider::LinearVertical, ""),
      application(application_)
{
    // addTo adds this icon hidden, and refresh does not change its visibility.
    irWarningIcon.setImage(commons("IconWarning.png"));

    // The labels that show values let clicks through (the name label lies
    // over the cabinet's menu); the captions carry fixed texts.
    for (auto* label : {&blendLabel, &nameLabel})
    {
        label->setFontWithHeightRatio(interFont(), 0.5f);
        label->setJustificationType(juce::Justification::centred);
        label->setInterceptsMouseClicks(false, true);
    }
    // The ratios go with the heights set in layout: 0.25 of 72, 0.5 of 36 and 1.0 of 18 all come
    // to 18, so a changed height needs a changed ratio.
    levelValueLabel.setFontWithHeightRatio(interFont(), 0.25f);
    levelValueLabel.setJustificationType(juce::Justification::centred);
    levelValueLabel.setInterceptsMouseClicks(false, true);

    const auto& design = designOf(cabinet);
    // The two source captions lean to the cabinet's side, while the knob captions added next are
    // centred under their knobs.
    std::vector<std::tuple<AutoResizableLabel*, const char*, juce::Justification>> captions = {
        {&internalCaption, "INTERNAL CABINET", design.sourceCaptions},
        {&impulseResponseCaption, "IMPULSE RESPONSE", design.sourceCaptions}};
    for (const auto& k : knobs())
        captions.emplace_back(&k.caption, k.captionText, juce::Justification::centred);
    for (const auto& [label, text, justification] : captions)
    {
        label->setFontWithHeightRatio(interFont(), 1.0f);
        label->setJustificationType(justification);
        label->setText(text, juce::dontSendNotification);
        label->setInterceptsMouseClicks(false, false);
    }
    // A minimum scale of 1 keeps JUCE from squeezing a long text to fit its label.
    for (auto* label : {&nameLabel, &blendLabel, &levelValueLabel})
        label->setMinimumHorizontalScale(1.0f);
    for (const auto& caption : captions)
        std::get<0>(caption)->setMinimumHorizontalScale(1.0f);

    levelSlider.setSliderStyle(juce::Slider::LinearVertical);
    levelSlider.setSize(72, 320);
    levelSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    // refresh reads these limits back to turn the parameter into decibels, so a new range here
    // also changes the displayed value.
    levelSlider.setRange(-18.0, 18.0, 0.1);
    // addTo adds the slider first, which would put it behind its siblings; this keeps it in front.
    levelSlider.setAlwaysOnTop(true);

    // The menu's own text is made invisible because nameLabel, lying over it, shows the name
    // instead.
    cabinetMenu.setColour(juce::ComboBox::textColourId, juce::Colours::transparentBlack);
    irMenu.setTextWhenNothingSelected("No external IR Selected");
}

// Built anew on each call and made of references to this column's members, so a copy must not
// outlive the column. Minimum, maximum, decimals and unit serve the value label only; the knob
// itself works on 0 to 1. A null link marks a knob without a link switch. The rows are not in
// screen order: by y they run distance, angle, HPF, LPF, resonance, 80 apart from 309 to 629.
std::array<CabinetColumn::Knob, 5> CabinetColumn::knobs()
{
    const auto& p = parameters;
    return {{{distanceKnob, distanceValueLabel, distanceCaption, &linkDistanceButton, p.microphone.z, 0.0f, 100.0f, 0,
              "%", "Cabinet # Microphone Distance", "DISTANCE", 309},
             {angleKnob, angleValueLabel, angleCaption, nullptr, p.microphone.w, 0.0f, 45.0f, 0, "",
              "Cabinet # Microphone Angle", "ANGLE", 389},
             {resonanceKnob, resonanceValueLabel, resonanceCaption, nullptr, p.resonance, 0.0f, 100.0f, 0, "%",
              "Cabinet # Resonance Level", "RESONANCE", 629},
             {hpfKnob, hpfValueLabel, hpfCaption, &linkHpfButton, p.hpf, 10.0f, 400.0f, 0, "Hz",
              "Cabinet # High Pass Filter", "HPF", 469},
             {lpfKnob, lpfValueLabel, lpfCaption, &linkLpfButton, p.lpf, 6.0f, 22.05f, 1, "KHz",
              "Cabinet # Low Pass Filter", "LPF", 549}}};
}

// Makes the widgets children of the panel and binds them to their parameters. Children added later
// lie in front, so the order here decides what covers what.
void CabinetColumn::addTo(Pyrix::juce_ext::AudioApplicationEditor& panel)
{
    panel.addParameterControl(levelSlider, parameters.level, -1);
    panel.addParameterControl(phaseButton, parameters.phase, -1);
    panel.addChildComponent(irWarningIcon, -1);
    // The pad works on the same microphone group whose z and w drive the distance and angle knobs,
    // so one microphone has two sets of controls.
    micPositioner.bindMicrophone(parameters.microphone);

    // nameLabel must come after cabinetMenu, or the menu would be drawn over the name.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &cabinetMenu,         &irMenu,        &linkDistanceButton, &linkHpfButton,   &linkLpfButton,
             &nextMicButton,       &prevMicButton, &irNextButton,       &irPrevButton,    &internalPowerButton,
             &externalPowerButton, &blendLabel,    &nameLabel,          &internalCaption, &impulseResponseCaption,
             &distanceCaption,     &angleCaption,  &hpfCaption,         &lpfCaption,      &resonanceCaption,
             &levelValueLabel,     &micPositioner})
        panel.addAndMakeVisible(c, -1);

    const auto knobList = knobs();
    for (const auto& k : knobList)
        panel.addParameterControl(k.knob, k.parameter, -1);
    // The label turns the knob's 0 to 1 into the row's units, such as 10 to 400 Hz without
    // decimals for HPF and 6 to 22.05 KHz with one decimal for LPF.
    for (const auto& k : knobList)
        k.knob.setValueLabel(&k.valueLabel,
                             Pyrix::ParameterTextToValueMapper(k.minimum, k.maximum, 0, k.decimals, k.unit));
    // Hidden at first, and added after the knobs and link switches so that a label shown later
    // lies in front of them.
    for (const auto& k : knobList)
        panel.addChildComponent(k.valueLabel, -1);

    // Requests go straight to the application here, without the visibility gate the amplifier
    // panels put in between.
    MidiLearnListener* listener = &application;
    for (const auto& k : knobList)
        k.knob.configureMidiLearn(listener, PanelSupport::parameterTarget(k.parameter));
    levelSlider.configureMidiLearn(listener, PanelSupport::parameterTarget(parameters.level));
    phaseButton.configureMidiLearn(listener, PanelSupport::parameterTarget(parameters.phase));

    // Titles for accessibility, which also serve as tooltips; "#" stands for
    // the cabinet's number.
    const juce::String number(cabinet);
    const std::pair<juce::Component*, const char*> titles[] = {
        {&prevMicButton, "Internal Cabinet # Previous Microphone"},
        {&nextMicButton, "Internal Cabinet # Next Microphone"},
        {&irPrevButton, "External Cabinet # Previous Impulse Response"},
        {&irNextButton, "External Cabinet # Next Impulse Response"},
        {&internalPowerButton, "Internal Cabinet # Model"},
        {&externalPowerButton, "External Cabinet # Impulse Response"},
        {&phaseButton, "Cabinet # Phase Switch"},
        {&linkDistanceButton, "Cabinet # Link Distance"},
        {&linkHpfButton, "Cabinet # Link High Pass Filter"},
        {&linkLpfButton, "Cabinet # Link Low pass Filter"},
        {&levelSlider, "Cabinet # Output Level"},
    };
    for (const auto& [component, pattern] : titles)
    {
        // For cabinet 2, "Cabinet # Phase Switch" becomes "Cabinet 2 Phase Switch".
        const auto title = juce::String(pattern).replace("#", number);
        component->setTitle(title);
        // setTooltip belongs to SettableTooltipClient and not to Component, so a widget without
        // that base gets the title alone.
        if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*>(component))
            tooltipClient->setTooltip(title);
    }
    for (const auto& k : knobList)
    {
        const auto title = juce::String(k.title).replace("#", number);
        k.knob.setTitle(title);
        k.knob.setTooltip(title);
    }
    // Assistive tools skip the captions and find the titles set on the controls themselves.
    for (auto* caption : {&internalCaption, &impulseResponseCaption})
        caption->setAccessible(false);
    for (const auto& k : knobList)
        k.caption.setAccessible(false);
    micPositioner.setAccessible(false);
}

float CabinetColumn::parameterValue(int index) const
{
    return PanelSupport::parameterValue(application, index);
}

// The cabinet's model parameter doubles as the source switch: on means an impulse response file,
// off the built-in cabinet.
bool CabinetColumn::playsFile() const
{
    return PanelSupport::isOn(parameterValue(parameters.model));
}

// Shows the current state without notifying, so nothing set here is written back as if the user
// had moved it. The name, the links and the blend share come from the caller, as they are not
// among this column's parameters.
void CabinetColumn::refresh(const juce::String& name, const Links& links, int blendShare)
{
    // The range is linear, so 0.5 gives 0 dB and 0.75 gives -18 + 0.75 * 36 = 9 dB. The clamp
    // keeps a value outside 0 to 1 within the slider's limits.
    const juce::NormalisableRange<double> levelRange(levelSlider.getMinimum(), levelSlider.getMaximum());
    const double dB =
        levelRange.convertFrom0to1(juce::jlimit(0.0, 1.0, static_cast<double>(parameterValue(parameters.level))));
    levelSlider.setValue(dB, juce::dontSendNotification);
    phaseButton.setToggleState(PanelSupport::isOn(parameterValue(parameters.phase)), juce::dontSendNotification);
    // The knobs take the raw normalised value; only their labels convert it to units.
    for (const auto& k : knobs())
        k.knob.setValue(parameterValue(k.parameter), juce::dontSendNotification);
    nameLabel.setText(name, juce::dontSendNotification);

    // The lit source button of the pair takes no clicks; the dark one
    // switches.
    const bool external = playsFile();
    internalPowerButton.setToggleState(!external, juce::dontSendNotification);
    internalPowerButton.setInterceptsMouseClicks(external, false);
    externalPowerButton.setToggleState(external, juce::dontSendNotification);
    externalPowerButton.setInterceptsMouseClicks(!external, false);

    // Distance, angle and the microphone pad dim along with the built-in cabinet's row. The
    // filters, resonance, phase and level are left at full strength for either source. Alpha
    // changes only the look, so dimmed controls still take the mouse.
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&cabinetMenu, &nameLabel, &prevMicButton, &nextMicButton,
                                                 &distanceKnob, &angleKnob, &internalCaption, &micPositioner})
        c->setAlpha(external ? dimmedAlpha : 1.0f);
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&irMenu, &irPrevButton, &irNextButton, &impulseResponseCaption})
        c->setAlpha(external ? 1.0f : dimmedAlpha);

    linkDistanceButton.setToggleState(links.distance, juce::dontSendNotification);
    linkHpfButton.setToggleState(links.hpf, juce::dontSendNotification);
    linkLpfButton.setToggleState(links.lpf, juce::dontSendNotification);

    // A whole number of percent: 30 is shown as "30%".
    blendLabel.setText(juce::String(blendShare) + "%", juce::dontSendNotification);
    levelValueLabel.setText(levelText(dB), juce::dontSendNotification);

    micPositioner.tick(false);
}

// Sets sizes and design places; x comes from designOf and y is the same for both cabinets. The
// level slider has its size from the constructor, so only its place is set here.
void CabinetColumn::layout(Pyrix::juce_ext::ComponentResizeHelper& helper)
{
    cabinetMenu.setSize(360, 36);
    irMenu.setSize(360, 36);
    for (juce::Component* button : std::initializer_list<juce::Component*>{
             &prevMicButton, &nextMicButton, &irPrevButton, &irNextButton, &internalPowerButton, &externalPowerButton,
             &phaseButton, &linkDistanceButton, &linkHpfButton, &linkLpfButton})
        button->setSize(36, 36);
    blendLabel.setSize(72, 36);
    levelValueLabel.setSize(72, 72);
    // Narrower than the menu below it, which leaves the menu's right end in view.
    nameLabel.setSize(330, 36);
    const auto knobList = knobs();
    internalCaption.setSize(480, 18);
    impulseResponseCaption.setSize(480, 18);
    for (const auto& k : knobList)
        k.caption.setSize(480, 18);
    irWarningIcon.setSize(32, 32);
    // The knobs are shrunk by a transform, so their own size is not changed.
    for (const auto& k : knobList)
        k.knob.setTransform(juce::AffineTransform::scale(knobScale));

    // The built-in cabinet's row at the top and the file's at the bottom
    // share their columns; the knobs lie in between, each with its caption
    // below, its value label and, for the linked ones, the link switch
    // beside it.
    const auto& d = designOf(cabinet);
    // Both rows use the same four x places and differ only in y, 160 and 740; moving a column in
    // designs moves it in both.
    const std::tuple<juce::Component*, juce::Component*, juce::Component*, juce::Component*, int> sourceRows[] = {
        {&cabinetMenu, &internalPowerButton, &prevMicButton, &nextMicButton, 160},
        {&irMenu, &externalPowerButton, &irPrevButton, &irNextButton, 740}};
    for (const auto& [menu, source, previous, next, y] : sourceRows)
    {
        helper.placeComponent(menu, d.menu, y);
        helper.placeComponent(source, d.sourceButtons, y);
        helper.placeComponent(previous, d.previous, y);
        helper.placeComponent(next, d.next, y);
    }
    // The source captions face the knobs: 198 is 38 below the upper row, 700 is 40 above the lower
    // one. The phase button shares y 629 with the resonance knob.
    const std::tuple<juce::Component*, int, int> places[] = {
        {&levelSlider, d.level, 444},
        {&levelValueLabel, d.level, 265},
        {&phaseButton, d.sourceButtons, 629},
        {&irWarningIcon, d.warning, 740},
        {&nameLabel, d.name, 160},
        {&blendLabel, d.blendLabel, 160},
        {&internalCaption, d.sourceCaption, 198},
        {&impulseResponseCaption, d.sourceCaption, 700},
        {&micPositioner, d.pad, 506},
    };
    for (const auto& [component, x, y] : places)
        helper.placeComponent(component, x, y);
    // With rows 80 apart, the distance knob at 309 has its caption at 344 and the next knob
    // follows at 389. Angle and resonance have no link switch to place.
    for (const auto& k : knobList)
    {
        helper.placeComponent(&k.knob, d.knob, k.y);
        helper.placeComponent(&k.caption, d.knob, k.y + 35);
        if (k.link != nullptr)
            helper.placeComponent(k.link, d.link, k.y);
    }
    // The value label's x is only 4 from the link switch's (266 against 262), so a label that is
    // shown lies over the switch in its row.
    for (const auto& k : knobList)
        helper.setScaledCentre(&k.valueLabel, d.valueLabel, k.y);
}
