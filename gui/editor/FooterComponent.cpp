/*
 * Moves state between the footer's widgets and the processor in two directions. Clicks and knob
 * moves write host parameters, program metadata or session metadata; refreshFromProcessor reads
 * the same stores back and sets the widgets without notification, so showing a value does not
 * write it again. Popup clicks only change visibility, and the next refresh derives the tuner's
 * running state and the buttons' lit state from what is on screen. The MIDI-learn prompt likewise
 * follows the handler's state at each refresh. The constructor adds the children, and
 * layoutComponents places them in design units.
 */
#include "gui/editor/FooterComponent.h"

#include "app/EditorConnection.h"
#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/RigdeckLookAndFeel.h"
#include "framework/MidiCommandId.h"
#include "framework/ParameterRangeSlice.h"
#include "framework/juce_ext/AudioApplication.h"
#include "gui/PluginResourceLoader.h"
#include "gui/widgets/MenuItemStateProvider.h"

#include <cmath>

namespace
{
// The input-level popup passes the same 111 with the same KnobDefault.png, so both values change
// together with that picture.
constexpr int knobFrames = 111;

juce::Image commons(const char* name)
{
    return PluginResourceLoader::loadCommonsImage(name);
}

// The other fields of the target keep their defaults; a host parameter is told by its index alone.
MidiLearnTarget parameterTarget(int index)
{
    MidiLearnTarget target;
    target.target = index;
    return target;
}

// Built at the first call and kept until exit, so the reference stays valid for the eight controls
// that layoutComponents draws at half size.
const juce::AffineTransform& halfScaleTransform()
{
    static const juce::AffineTransform transform = juce::AffineTransform::scale(0.5f);
    return transform;
}

// Splits the gate knob's 0..1 into two slices that meet at offEnd. A value of 0 reads "OFF"; above
// offEnd the scale runs linearly from -92 to 0 dB, so 0.5 reads about -46.0 dB.
Pyrix::ParameterTextToValueMapper gateMapper()
{
    Pyrix::Array<Pyrix::ParameterRangeSlice<float>*> slices;
    // The "OFF" slice is this narrow so that in practice only a knob at its very bottom falls into
    // it, and the dB slice still covers nearly the whole travel.
    const float offEnd = 1e-9f;
    slices.add(new Pyrix::LabeledParameterRangeSlice<float>(
        0.0f, offEnd, false, Pyrix::ParameterRange(0.0f, 1.0f, Pyrix::ParameterRange::Linear, true, true),
        Pyrix::String("OFF")));
    slices.add(new Pyrix::NumericParameterRangeSlice<float>(
        offEnd, 1.0f, true, Pyrix::ParameterRange(-92.0f, 0.0f, Pyrix::ParameterRange::Linear, true, true),
        Pyrix::String("dB"), Pyrix::String("%.1f")));
    return Pyrix::ParameterTextToValueMapper(slices);
}
}

// The popups are built from the argument connection_, not from the member: connection is declared
// after them in the class, so the reference is not yet bound when they are constructed.
FooterComponent::FooterComponent(Pyrix::juce_ext::AudioApplication* application, EditorConnection& connection_,
                                 ViewSwitcher* viewSwitcher_, const juce::String& componentName)
    : Pyrix::juce_ext::AudioApplicationEditor(application, componentName),
      inputLevelButton(commons("IconGear.png"), 0.7f, {}),
      tunerButton(commons("ButtonTunerModule.png"), false, {}, true),
      stompsButton(commons("ButtonStompModule.png"), false, {}, true),
      ampButton(commons("ButtonAmpModule.png"), false, {}, true),
      cabButton(commons("ButtonCabModule.png"), false, {}, true),
      midiSettingsButton(commons("ButtonMidiSettingsModule.png"), false, {}, true),
      cabinetLockButton(commons("ButtonLock.png"), false, {}, true),
      inputKnob(commons("KnobDefault.png"), knobFrames, false, {}, true),
      outputKnob(commons("KnobDefault.png"), knobFrames, false, {}, true),
      gateKnob(commons("KnobDefault.png"), knobFrames, false, {}, true),
      inputMeter1(RigdeckLookAndFeel::colourSteelBlue(), RigdeckLookAndFeel::colourSteelBlue().withBrightness(0.2f), 48,
                  {}),
      outputMeter1(RigdeckLookAndFeel::colourSteelBlue(), RigdeckLookAndFeel::colourSteelBlue().withBrightness(0.2f),
                   48, {}),
      inputMeter2(RigdeckLookAndFeel::colourSteelBlue(), RigdeckLookAndFeel::colourSteelBlue().withBrightness(0.2f), 48,
                  {}),
      outputMeter2(RigdeckLookAndFeel::colourSteelBlue(), RigdeckLookAndFeel::colourSteelBlue().withBrightness(0.2f),
                   48, {}),
      inputLevelView(application, connection_), tunerView(application, connection_),
      miniTuner(application, connection_), midiSettingsView(application), connection(connection_),
      viewSwitcher(viewSwitcher_)
{
    // The second argument keeps the child controls clickable while the footer itself lets clicks
    // through.
    setInterceptsMouseClicks(false, true);

    // The processor itself listens for learn requests. The input knob gets no target here, because
    // its value is session metadata and has no host parameter index.
    auto* learnListener = static_cast<MidiLearnListener*>(&processor);
    stompsButton.configureMidiLearn(learnListener, parameterTarget(HostParameters::stompsStatus));
    ampButton.configureMidiLearn(learnListener, parameterTarget(HostParameters::ampStatus));
    cabButton.configureMidiLearn(learnListener, parameterTarget(HostParameters::cabStatus));
    gateKnob.configureMidiLearn(learnListener, parameterTarget(HostParameters::noiseGateThreshold));
    outputKnob.configureMidiLearn(learnListener, parameterTarget(HostParameters::outputLevel));

    // labels and texts are paired by position and the loop runs over the length of labels, so a
    // label added without its text would read past the end of texts.
    AutoResizableLabel* labels[] = {&inputLabel,     &gateLabel,    &tunerLabel, &stompBoxesLabel,
                                    &amplifierLabel, &cabinetLabel, &midiLabel,  &outputLabel};
    const char* texts[] = {"INPUT", "GATE", "TUNER", "STOMP BOXES", "AMPLIFIER", "CABINET", "MIDI", "OUTPUT"};
    const juce::Font labelFont(RigdeckLookAndFeel::getInterRegularTypeface());
    for (size_t i = 0; i < std::size(labels); ++i)
    {
        labels[i]->setText(texts[i], juce::dontSendNotification);
        labels[i]->setColour(juce::Label::textColourId, juce::Colours::white);
        labels[i]->setFontWithHeightRatio(labelFont.withHeight(12.0f), 1.0f);
        labels[i]->setJustificationType(juce::Justification::centred);
        // A scale of 1 keeps JUCE from squeezing a caption that is too wide for its label.
        labels[i]->setMinimumHorizontalScale(1.0f);
        // Captions are hidden from screen readers; the controls they describe carry titles of
        // their own, set further down.
        labels[i]->setAccessible(false);
    }

    addControl(stompsButton, -1);
    addControl(ampButton, -1);
    addControl(cabButton, -1);
    addControl(tunerButton, -1);

    tunerButton.setMenuStateProvider(&getGlobalOnlyMenuStateProvider());
    // The tuner is learned as a command rather than a parameter, since showing it changes a
    // component's visibility and no host parameter.
    MidiLearnTarget tunerTarget;
    tunerTarget.target = MidiCommandTunerShowHide;
    tunerButton.configureMidiLearn(learnListener, tunerTarget);
    tunerButton.addMenuSeparator();
    // The menu item can outlive the footer, so it holds a SafePointer, which turns null when the
    // footer is deleted.
    juce::Component::SafePointer<FooterComponent> self(this);
    tunerButton.addMenuItem("Toggle Mini Tuner", [self] {
        if (self != nullptr)
            self->toggleMiniTunerVisibility();
    });

    addControl(midiSettingsButton, -1);
    for (auto* label : {&midiLabel, &inputLabel, &gateLabel, &tunerLabel, &stompBoxesLabel, &amplifierLabel,
                        &cabinetLabel, &outputLabel})
        addAndMakeVisible(label, -1);
    addControl(cabinetLockButton, -1);
    // The input knob is added as a plain control and stored by sliderValueChanged. The next two
    // are tied to their host parameters by index and need no branch there.
    addControl(inputKnob, -1);
    addParameterControl(outputKnob, HostParameters::outputLevel, -1);
    addParameterControl(gateKnob, HostParameters::noiseGateThreshold, -1);

    // Shows the knob's 0..1 as -12..12 dB: 0.5 reads 0 dB and 0.75 reads 6 dB. The input-level
    // popup computes the same scale as 24v - 12, so the two must stay equal.
    inputKnob.setValueLabel(&inputValueLabel,
                            Pyrix::ParameterTextToValueMapper(-12.0f, 12.0f, 0, 1, Pyrix::String("dB")));
    // The output range is twice as wide, so here 0.75 reads 12 dB.
    outputKnob.setValueLabel(&outputValueLabel,
                             Pyrix::ParameterTextToValueMapper(-24.0f, 24.0f, 0, 1, Pyrix::String("dB")));
    gateKnob.setValueLabel(&gateValueLabel, gateMapper());

    addControl(inputLevelButton, -1);
    addChildComponent(inputValueLabel);
    addChildComponent(outputValueLabel);
    addChildComponent(gateValueLabel);
    for (auto* meter : {&inputMeter1, &outputMeter1, &inputMeter2, &outputMeter2})
    {
        addAndMakeVisible(meter);
        meter->setEnabled(false);
        // An opaque component promises JUCE to fill its whole area, which spares repainting what
        // lies behind it each time a level moves.
        meter->setOpaque(true);
    }
    // The popups join after the controls, so they are drawn above them, and they start hidden. The
    // refresh shows the mini tuner if the stored choice asks for it.
    addChildComponent(inputLevelView);
    addChildComponent(tunerView);
    addChildComponent(miniTuner);
    addChildComponent(midiSettingsView);

    // layoutComponents places this button without sizing it, so the size is given here.
    inputLevelButton.setSize(24, 24);

    inputLevelButton.setTitle("Input Level Listener View");
    tunerButton.setTitle("Tuner View");
    stompsButton.setTitle("Pedals View");
    ampButton.setTitle("Amplifier View");
    cabButton.setTitle("Cabinet View");
    midiSettingsButton.setTitle("MIDI Settings View");
    cabinetLockButton.setTitle("Cabinet Lock Button");
    inputKnob.setTitle("Input Level");

    setDesignSize(1600, 900);
}

// The argument false also finds the prompt when another modal window lies above it. JUCE delivers
// the modal callback later; its SafePointer is null by then and it returns at once.
FooterComponent::~FooterComponent()
{
    // The prompt is a window of its own: it leaves the desktop before it goes.
    if (midiLearnPrompt != nullptr && midiLearnPrompt->isCurrentlyModal(false))
        midiLearnPrompt->exitModalState(0);
}

// An index without a parameter reads as 0, which the 0.5 threshold in the refresh takes as off.
float FooterComponent::hostValue(int index) const
{
    if (auto* parameter = processor.getHostParameter(index))
        return parameter->getValue();
    return 0.0f;
}

int FooterComponent::activeViewIndex() const
{
    return viewSwitcher != nullptr ? viewSwitcher->activeViewIndex() : 1;
}

void FooterComponent::switchView(int index)
{
    if (viewSwitcher != nullptr)
        viewSwitcher->setActiveView(index);
}

// Values from 0.5 up count as on, so 0.7 goes to 0 and 0.2 goes to 1. The host is told of the
// change, and the button's look follows at the next refresh.
void FooterComponent::toggleStatusParameter(int index)
{
    if (auto* parameter = processor.getHostParameter(index))
        parameter->setValueNotifyingHost(parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
}

void FooterComponent::setToggle(juce::Button& button, bool state)
{
    if (button.getToggleState() != state)
        button.setToggleState(state, juce::dontSendNotification);
}

void FooterComponent::setShown(juce::Component& component, bool shown)
{
    if (component.isVisible() != shown)
        component.setVisible(shown);
}

// The curve lifts low levels: an output level of 0.1 gives 0.9 / 1.8 = 0.5, half the meter. An
// input needs a level of 3 to reach 1, and an input level of 1 gives about 0.82.
float FooterComponent::meterLevelFor(float level, bool isInput)
{
    float x = isInput ? level / 3.0f : level;
    // Written as a negated test so that a NaN level, which fails every comparison, also becomes 0.
    if (!(x > 0.0f))
        x = 0.0f;
    x = std::min(x, 1.0f);
    return 9.0f * x / (8.0f * x + 1.0f);
}

void FooterComponent::refreshFromProcessor()
{
    // Both arrays are in view order (0 pedals, 1 amplifier, 2 cabinet), because the loops use i as
    // array position and as view index. Opacity tells whether the module is on and the toggle
    // tells whether its view is shown, so a module that is off but in view is lit and dimmed.
    const int statusIndexes[] = {HostParameters::stompsStatus, HostParameters::ampStatus, HostParameters::cabStatus};
    FilmStripToggleButton* modules[] = {&stompsButton, &ampButton, &cabButton};
    const int view = activeViewIndex();
    for (int i = 0; i < 3; ++i)
        modules[i]->setAlpha(hostValue(statusIndexes[i]) >= 0.5f ? 1.0f : 0.4f);
    for (int i = 0; i < 3; ++i)
        setToggle(*modules[i], view == i);

    // The lock belongs to the program, so it is read again here to follow a change of preset or an
    // undo.
    setToggle(cabinetLockButton, processor.getProgramMetadata(MetadataKeys::ampCabinetLocked).getBool());

    // A missing or non-numeric entry shows as 0, the knob's lowest position. The input-level popup
    // writes the same key, so the knob also follows its measurements.
    const auto& inputLevel = processor.getSessionMetadata(MetadataKeys::inputLevel);
    inputKnob.setValue(inputLevel.isNumber() ? inputLevel.getDouble() : 0.0, juce::dontSendNotification);
    outputKnob.setValue(hostValue(HostParameters::outputLevel), juce::dontSendNotification);
    gateKnob.setValue(hostValue(HostParameters::noiseGateThreshold), juce::dontSendNotification);

    inputMeter1.setLevel(meterLevelFor(connection.getInputLevel(0), true));
    outputMeter1.setLevel(meterLevelFor(connection.getOutputLevel(0), false));
    inputMeter2.setLevel(meterLevelFor(connection.getInputLevel(1), true));
    outputMeter2.setLevel(meterLevelFor(connection.getOutputLevel(1), false));

    // The tuner runs while a tuner view shows; with "TunerMute" on, it mutes
    // the output while the full tuner shows.
    const bool tunerOn = connection.isTunerRunning();
    // isShowing, unlike isVisible, also requires the parents to be visible and on screen, so
    // hiding the whole editor stops the tuner too.
    const bool tunerShown = tunerView.isShowing() || miniTuner.isShowing();
    if (tunerOn && !tunerShown)
        connection.setTunerRunning(false);
    else if (!tunerOn && tunerShown)
        connection.setTunerRunning(true);
    if (processor.getSessionMetadata(MetadataKeys::tunerMute).getBool())
        connection.setTunerMuted(tunerView.isShowing());

    // Lit state comes from the popups rather than from the clicks, so a popup closed in another
    // way, such as by its own close button, turns its button off as well.
    setToggle(inputLevelButton, inputLevelView.isShowing());
    setToggle(tunerButton, tunerView.isShowing());
    setToggle(midiSettingsButton, midiSettingsView.isShowing());

    if (tunerView.isShowing())
        tunerView.tick(false);
    // tunerShown was computed above, so when the mini tuner first appears here the tuner starts at
    // the next refresh.
    setShown(miniTuner,
             !tunerView.isShowing() && processor.getSessionMetadata(MetadataKeys::tunerMiniVisibility).getBool());
    if (miniTuner.isShowing() && !tunerView.isShowing())
        miniTuner.tick(false);
    if (inputLevelView.isShowing())
        inputLevelView.tick(false);

    updateMidiLearnPrompt();
}

// Opens the prompt when the handler is learning and closes it when learning has ended elsewhere.
// The window is made once, then hidden and reused.
void FooterComponent::updateMidiLearnPrompt()
{
    auto* handler = processor.getMidiLearnHandler();
    if (handler != nullptr && handler->isLearning())
    {
        if (midiLearnPrompt == nullptr)
        {
            midiLearnPrompt = std::make_unique<MidiLearnAlertWindow>();
            midiLearnPrompt->setAlwaysOnTop(true);
        }
        // Both tests are needed: a prompt with another modal window above it is not the foremost
        // one but is still visible, and must not enter the modal state twice.
        if (!midiLearnPrompt->isCurrentlyModal(true) && !midiLearnPrompt->isVisible())
        {
            // The callback runs after this method has returned, when the footer or the settings
            // view may be gone. The application is held as a plain pointer and is used only once
            // the footer is known to exist.
            juce::Component::SafePointer<FooterComponent> self(this);
            juce::Component::SafePointer<MidiSettingsComponent> settings(&midiSettingsView);
            auto* application = &processor;
            // The last argument is false because midiLearnPrompt owns the window; JUCE must not
            // delete it on dismissal.
            midiLearnPrompt->enterModalState(
                true, juce::ModalCallbackFunction::create([self, settings, application](int result) {
                    if (self == nullptr)
                        return;
                    // Zero is the result passed below when the handler has stopped learning by
                    // itself, so the tables are reread to show a new binding.
                    if (result == 0 && settings != nullptr)
                        settings->refreshTables();
                    // Learning is stopped before the prompt is hidden, since a hidden prompt and a
                    // handler still learning would make the next refresh open it again.
                    application->stopMidiLearn();
                    if (self->midiLearnPrompt != nullptr)
                        self->midiLearnPrompt->setVisible(false);
                }),
                false);
        }
    }
    else if (midiLearnPrompt != nullptr && midiLearnPrompt->isCurrentlyModal(true))
    {
        midiLearnPrompt->exitModalState(0);
    }
}

// A module button acts by the current view: from another view it switches to its own, and a click
// while its view is shown flips the module's status. From the pedals, the first click on the
// amplifier button shows the amplifier and the second turns it on or off. Without a view switcher
// the view reads 1, so only the amplifier button changes a status.
void FooterComponent::buttonClicked(juce::Button* button)
{
    const int view = activeViewIndex();
    if (button == &stompsButton)
    {
        if (view == 0)
            toggleStatusParameter(HostParameters::stompsStatus);
        else
        {
            switchView(0);
            repaint();
        }
    }
    else if (button == &ampButton)
    {
        if (view != 1)
        {
            switchView(1);
            // Coming back to the amplifier view with the lock on derives the cabinets again, which
            // picks up a model changed in the meantime.
            if (processor.getProgramMetadata(MetadataKeys::ampCabinetLocked).getBool())
                applyAmpCabinetLink();
            repaint();
        }
        else
            toggleStatusParameter(HostParameters::ampStatus);
    }
    else if (button == &cabButton)
    {
        if (view == 2)
            toggleStatusParameter(HostParameters::cabStatus);
        else
        {
            switchView(2);
            repaint();
        }
    }
    else if (button == &inputLevelButton)
        inputLevelView.setVisible(!inputLevelView.isVisible());
    else if (button == &tunerButton)
        toggleTunerView();
    else if (button == &midiSettingsButton)
        midiSettingsView.setVisible(!midiSettingsView.isVisible());
    else if (button == &cabinetLockButton)
    {
        // The button's toggle state is taken as the new choice and stored first. Unlocking leaves
        // both cabinets as they are.
        const bool locked = cabinetLockButton.getToggleState();
        processor.setProgramMetadataUndoable(MetadataKeys::ampCabinetLocked, Pyrix::Variant(locked));
        if (locked)
            applyAmpCabinetLink();
    }
}

void FooterComponent::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &inputKnob)
        processor.setSessionMetadata(MetadataKeys::inputLevel, Pyrix::Variant(inputKnob.getValue()));
}

void FooterComponent::applyAmpCabinetLink()
{
    // The count is tested first because getCurrentBank returns a bank to work on, and an empty
    // aggregator has none.
    auto& banks = processor.getProgramBankAggregator();
    if (banks.getNumBanks() == 0)
        return;
    const auto* program = banks.getCurrentBank().getCurrentProgram();
    if (program == nullptr)
        return;
    const float v = program->getParameterValue(HostParameters::ampModel);
    int n = static_cast<int>(v * 6.0f);
    // A value of exactly 1 gives 6, one past the last index; the clamp turns it into 5, so the
    // name is "Cab 6".
    n = juce::jlimit(0, 5, n);
    const auto name = Pyrix::String(juce::String::formatted("Cab %i", n + 1).toRawUTF8());
    processor.setProgramMetadataUndoable(MetadataKeys::internalCabinet, Pyrix::Variant(name));
    processor.setProgramMetadataUndoable(MetadataKeys::internalCabinet2, Pyrix::Variant(name));
}

void FooterComponent::toggleTunerView()
{
    tunerView.setVisible(!tunerView.isVisible());
}

void FooterComponent::toggleMiniTunerVisibility()
{
    // The stored choice is what toggles: while the full tuner shows, the mini
    // tuner is hidden whatever was chosen and waits for it to close (the
    // refresh's rule, applied at once rather than a frame later).
    const bool wanted = !processor.getSessionMetadata(MetadataKeys::tunerMiniVisibility).getBool();
    processor.setSessionMetadata(MetadataKeys::tunerMiniVisibility, Pyrix::Variant(wanted));
    miniTuner.setVisible(wanted && !tunerView.isShowing());
}

// Transforms and sizes are set again before placing, so each pass starts from the same design
// values whatever the previous one left. Without a resize helper nothing is moved.
void FooterComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&tunerButton, &stompsButton, &ampButton, &cabButton,
                                                 &midiSettingsButton, &cabinetLockButton, &inputKnob, &outputKnob})
        c->setTransform(halfScaleTransform());
    gateKnob.setTransform(juce::AffineTransform::scale(0.36f));
    for (auto* label : {&inputLabel, &gateLabel, &tunerLabel, &stompBoxesLabel, &amplifierLabel, &cabinetLabel,
                        &midiLabel, &outputLabel})
        label->setSize(120, 16);
    for (auto* meter : {&inputMeter1, &outputMeter1, &inputMeter2, &outputMeter2})
        meter->setSize(8, 112);

    // The eight main columns are 180 units apart, from 170 to 1430, with controls at height 830
    // and captions 50 below. The gear and the lock sit off the columns, up and to the right of the
    // control they belong to.
    const int W = helper->getDesignWidth(), H = helper->getDesignHeight();
    helper->placeComponent(&inputLevelButton, 230, 808);
    helper->placeComponent(&tunerButton, 530, 830);
    helper->placeComponent(&miniTuner, 530, 830);
    helper->placeComponent(&stompsButton, 710, 830);
    helper->placeComponent(&ampButton, 890, 830);
    helper->placeComponent(&cabButton, 1070, 830);
    helper->placeComponent(&cabinetLockButton, 1120, 808);
    helper->placeComponent(&midiSettingsButton, 1250, 830);
    helper->placeComponent(&inputKnob, 170, 830);
    helper->placeComponent(&outputKnob, 1430, 830);
    helper->placeComponent(&gateKnob, 350, 830);
    helper->placeComponent(&tunerLabel, 530, 880);
    helper->placeComponent(&stompBoxesLabel, 710, 880);
    helper->placeComponent(&amplifierLabel, 890, 880);
    helper->placeComponent(&cabinetLabel, 1070, 880);
    helper->placeComponent(&midiLabel, 1250, 880);
    helper->placeComponent(&inputLabel, 170, 880);
    helper->placeComponent(&outputLabel, 1430, 880);
    helper->placeComponent(&gateLabel, 350, 880);
    helper->placeComponent(&inputMeter1, 40, 830);
    helper->placeComponent(&inputMeter2, 51, 830);
    // The output meters mirror the input pair at the right edge: with a width of 1600 they stand
    // at 1549 and 1560, and the first channel stays on the left.
    helper->placeComponent(&outputMeter1, W - 51, 830);
    helper->placeComponent(&outputMeter2, W - 40, 830);
    // The value labels sit 64 units above their knobs and are placed by their centre through
    // another helper call than the rest.
    helper->setScaledCentre(&inputValueLabel, 170, 766);
    helper->setScaledCentre(&outputValueLabel, 1430, 766);
    helper->setScaledCentre(&gateValueLabel, 350, 766);
    helper->placeComponent(&inputLevelView, W / 2, H / 2);
    helper->placeComponent(&tunerView, W / 2, H / 2);
    helper->placeComponent(&midiSettingsView, W / 2, H / 2);
}
