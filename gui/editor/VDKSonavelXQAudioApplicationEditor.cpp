/*
 * Builds the plug-in's main window in a 1600 x 900 design space and keeps its controls in step
 * with the processor's metadata. Control callbacks write session or program metadata;
 * refreshFromProcessor reads it back and corrects the header controls without notification, so a
 * refresh is not taken for a user's edit. The routing box needs extra care because its change
 * message arrives late: routingBoxShownId records the choice already dealt with, and a refresh
 * leaves a newer one alone. Opening the user manual starts a child process whose end is polled
 * from the same refresh. The constructor starts no timer; createForProcessor does that once the
 * editor is complete.
 */
#include "gui/editor/VDKSonavelXQAudioApplicationEditor.h"

#include "app/EditorFactory.h"
#include "app/MetadataKeys.h"
#include "app/PluginProperties.h"
#include "app/RigdeckLookAndFeel.h"
#include "core/NumberText.h"
#include "framework/MidiCommandId.h"
#include "framework/TapTempoDetector.h"
#include "framework/juce_ext/StringConversions.h"
#include "gui/PluginResourceLoader.h"
#include "gui/widgets/MenuItemStateProvider.h"

#include <cmath>

#include <unistd.h>

namespace
{
using Pyrix::juce_ext::fromJuceString;
using Pyrix::juce_ext::toJuceString;

// All header positions and both size limits derive from these two numbers, and the scale factor is
// relative to them: 0.75 stands for a 1200 x 675 editor.
constexpr int designWidth = 1600;
constexpr int designHeight = 900;

juce::Image commons(const char* name)
{
    return PluginResourceLoader::loadCommonsImage(name);
}

// The architecture is the one this binary was compiled for, fixed by the preprocessor, not a query
// of the machine it runs on.
const char* architectureText()
{
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "i386";
#else
    return "unknown";
#endif
}

juce::String versionText(const Pyrix::ApplicationDescriptor& descriptor)
{
    return "v" + toJuceString(descriptor.getVersionText()) + " " + architectureText();
}

MidiLearnTarget commandTarget(int command)
{
    MidiLearnTarget target;
    target.target = command;
    return target;
}

// The first executable of that name on PATH.
juce::File findOnPath(const juce::String& name)
{
    // The second argument is used only when PATH is not set at all.
    const auto path = juce::SystemStats::getEnvironmentVariable("PATH", "/usr/local/bin:/usr/bin:/bin");
    for (const auto& folder : juce::StringArray::fromTokens(path, ":", ""))
    {
        // An empty entry, as in "/usr/bin::/bin", means the current directory to a shell; here it
        // is passed over, so nothing is picked up from wherever the host happens to run.
        if (folder.isEmpty())
            continue;
        // The first match in PATH order wins. The execute permission is tested as well, so a plain
        // file of that name does not hide a real program in a later folder. With no match the
        // result is an empty juce::File, which the caller tests for.
        const juce::File candidate = juce::File(folder).getChildFile(name);
        if (candidate.existsAsFile() && ::access(candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}
}

// Members are initialised in the order the class declares them, whatever the order here.
// presetSelector must therefore stay declared ahead of presetBox, the two preset buttons and
// presetLearnRequestFiller, which are references into it, and editorConnection ahead of the footer
// that receives it.
VDKSonavelXQAudioApplicationEditor::VDKSonavelXQAudioApplicationEditor(VDKSonavelXQAudioApplication* processorToShow)
    : Pyrix::juce_ext::AudioApplicationEditor(processorToShow, {}), audioApplication(processorToShow),
      editorConnection(processorToShow->getEditorConnection()), presetSelector(*processorToShow, *this),
      presetBox(presetSelector.presetBox), previousPresetButton(presetSelector.previousPresetButton),
      nextPresetButton(presetSelector.nextPresetButton),
      presetLearnRequestFiller(presetSelector.presetLearnRequestFiller),
      resizeButton(commons("IconResize.png"), 0.75f, {}), userManualButton("?"), tapTempoButton({}),
      routingLockButton(commons("ButtonLock.png"), 0.75f, {}), tempoLabel({}, "TEMPO (BPM)"), tempoBox({}, {}),
      routingLabel({}, "ROUTING"), versionLabel({}, versionText(processorToShow->getDescriptor())), routingBox({}),
      tooltipWindow(this, 700), footer(processorToShow, editorConnection, this, "Footer"),
      pedalsView(processorToShow, "Pedals View"), ampView(processorToShow, "Amp View"),
      cabinetView(processorToShow, "CabinetView"), resizeCorner(this, &sizeConstrainer)
{
    pedalsView.delayPanel.setEditorConnection(&editorConnection);
    presetSelector.onCabinetChange = [this] { cabinetView.repaint(); };

    // Keeps the footer in front of ordinary siblings, including those added after it, so the views
    // never cover its popups.
    footer.setAlwaysOnTop(true);
    addAndMakeVisible(ampView);
    addAndMakeVisible(pedalsView);
    addAndMakeVisible(cabinetView);
    addAndMakeVisible(resizeButton);

    // The identifiers start at 1 because a juce::ComboBox uses 0 for "nothing selected". Other
    // methods rely on these numbers: 1 is the choice forced on a mono output, and 2 and 3 are the
    // ones disabled there.
    routingBox.addItem(toJuceString(MetadataKeys::routingMono), 1);
    routingBox.addItem(toJuceString(MetadataKeys::routingMonoStereo), 2);
    routingBox.addItem(toJuceString(MetadataKeys::routingStereo), 3);

    // The callbacks below hold this pointer instead of a bare this; it turns null when the editor
    // is deleted, and each callback tests it first.
    juce::Component::SafePointer<VDKSonavelXQAudioApplicationEditor> self(this);
    routingBox.clickCallback = [self] {
        if (self != nullptr)
            self->routingBoxClicked();
    };

    addAndMakeVisible(presetSelector);
    addControl(userManualButton, -1);
    addControl(routingLockButton, -1);
    addControl(routingBox, -1);

    addAndMakeVisible(routingLabel);
    addAndMakeVisible(versionLabel);
    // The three tempo controls are added hidden and shown further down only for the standalone
    // program with a play head.
    addChildComponent(tempoLabel);
    addChildComponent(tempoBox);
    addChildComponent(tapTempoButton);

    addAndMakeVisible(footer);
    tooltipWindow.setOpaque(false);
    addAndMakeVisible(tooltipWindow);
    addAndMakeVisible(resizeCorner);

    // A single click does nothing and a double click edits. The last flag discards the text when
    // focus is lost, so only the Return key commits a tempo.
    tempoBox.setEditable(false, true, true);
    tempoBox.setColour(juce::Label::outlineColourId, findColour(juce::ComboBox::outlineColourId));
    tempoBox.setColour(juce::Label::backgroundColourId, findColour(juce::ComboBox::backgroundColourId));
    tempoBox.setJustificationType(juce::Justification::centred);
    tempoBox.setFontWithHeightRatio(tempoBox.getFont(), 0.45f);
    // A minimum scale of 1.0 stops the label from squeezing its text horizontally to fit.
    tempoBox.setMinimumHorizontalScale(1.0f);

    userManualButton.setButtonText("?");
    tapTempoButton.setButtonText("TAP");

    const juce::Font captionFont = juce::Font(RigdeckLookAndFeel::getInterRegularTypeface()).withHeight(12.0f);
    for (auto* caption : {&tempoLabel, &routingLabel})
    {
        caption->setText(caption->getText(), juce::dontSendNotification);
        caption->setFontWithHeightRatio(captionFont, 0.45f);
        caption->setJustificationType(juce::Justification::centred);
        caption->setMinimumHorizontalScale(1.0f);
    }
    versionLabel.setFontWithHeightRatio(captionFont, 0.45f);
    versionLabel.setJustificationType(juce::Justification::topRight);
    versionLabel.setMinimumHorizontalScale(1.0f);

    // The active view from the project, written back normalised.
    setActiveView(viewIndexForText(toJuceString(processor.getSessionMetadata(MetadataKeys::activeView).getString())));

    resizeButton.onClick = [self] {
        if (self != nullptr)
            self->cycleInterfaceScale();
    };
    tempoBox.onTextChange = [self] {
        if (self != nullptr)
            self->tempoTextChanged();
    };
    tapTempoButton.onClick = [self] {
        if (self != nullptr)
            self->tapTempoClicked();
    };

    // The processor itself is the learn listener, so a MIDI message learned for this button is
    // tied to the tap tempo command and not to this editor object.
    auto* learnListener = static_cast<MidiLearnListener*>(&processor);
    tapTempoButton.setMenuStateProvider(&getCommandMidiLearnMenuState());
    tapTempoButton.configureMidiLearn(learnListener, commandTarget(MidiCommandTapTempo));

    // Rows match the entries of tipped by position: the first text is the tooltip, the second the
    // title read by accessibility clients. A button added to one array needs its row in the other.
    const juce::String tips[][2] = {{"Resize Graphic User Interface", "Resize Graphic User Interface"},
                                    {"Lock Audio Routing on Preset change", "Lock Audio Routing on Preset change"},
                                    {"User Manual", "User Manual"}};
    juce::Button* tipped[] = {&resizeButton, &routingLockButton, &userManualButton};
    for (size_t i = 0; i < std::size(tipped); ++i)
    {
        tipped[i]->setTooltip(tips[i][0]);
        tipped[i]->setTitle(tips[i][1]);
    }
    tapTempoButton.setTitle("Tap Global Tempo");
    tapTempoButton.setTooltip("Tap Global Tempo");
    tempoBox.setTitle("Global Tempo BPM (double click to edit)");
    tempoBox.setTooltip("Global Tempo BPM (double click to edit)");
    for (auto* caption : {&routingLabel, &tempoLabel})
        caption->setAccessible(false);

    // Tested once, at construction: a play head that appears later does not reveal these controls.
    if (isStandaloneWithPlayHead())
        for (juce::Component* c : std::initializer_list<juce::Component*>{&tempoLabel, &tempoBox, &tapTempoButton})
            c->setVisible(true);

    setDesignSize(designWidth, designHeight);
    sizeConstrainer.setSizeLimits(designWidth / 2, designHeight / 2, designWidth, designHeight);
    // The cast matters: 1600 / 900 in integers is 1, which would force a square window, while the
    // ratio wanted is about 1.78.
    sizeConstrainer.setFixedAspectRatio(static_cast<double>(designWidth) / designHeight);
    // Hosts that resize the window go through the same limits.
    setResizable(true, false);
    setConstrainer(&sizeConstrainer);
    // The scale is the one refreshFromProcessor stored; 0.75 opens the editor at 1200 x 675.
    // Sizing comes last because it triggers the layout, which needs the children and the design
    // size in place.
    const double scale = processor.getSessionMetadata(MetadataKeys::guiScalingFactor).getDouble();
    setSize(static_cast<int>(designWidth * scale), static_cast<int>(designHeight * scale));
}

VDKSonavelXQAudioApplicationEditor::~VDKSonavelXQAudioApplicationEditor()
{
    stopTimer();
    // A tuner runs only while one is on screen.
    editorConnection.setTunerRunning(false);
    // sizeConstrainer is a member and is destroyed before the base class, which would otherwise be
    // left holding a pointer to it.
    setConstrainer(nullptr);
}

// The caller owns the returned editor. One constructed directly gets no timer from its
// constructor, so its header follows the processor only when refreshFromProcessor is called by
// hand.
juce::AudioProcessorEditor*
VDKSonavelXQAudioApplicationEditor::createForProcessor(VDKSonavelXQAudioApplication& processor)
{
    auto* editor = new VDKSonavelXQAudioApplicationEditor(&processor);
    editor->startTimerHz(refreshRateHz);
    return editor;
}

void VDKSonavelXQAudioApplicationEditor::installAsProcessorEditor()
{
    EditorFactory::install(&VDKSonavelXQAudioApplicationEditor::createForProcessor);
}

// ---- Views ------------------------------------------------------------------------------------

int VDKSonavelXQAudioApplicationEditor::viewIndexForText(const juce::String& text)
{
    if (text == toJuceString(MetadataKeys::viewStomps))
        return 0;
    if (text == toJuceString(MetadataKeys::viewAmp))
        return 1;
    if (text == toJuceString(MetadataKeys::viewCab))
        return 2;
    return 1;
}

// Each view is compared with the index, so 0, 1 or 2 leaves exactly one visible. The constructor
// passes stored text through viewIndexForText to here: "Cab" gives 2, shows the cabinet and is
// written back as "Cab", while unknown text gives 1 and is replaced by "Amp".
void VDKSonavelXQAudioApplicationEditor::setActiveView(int index)
{
    activeView = index;
    pedalsView.setVisible(index == 0);
    ampView.setVisible(index == 1);
    cabinetView.setVisible(index == 2);
    const auto& text =
        index == 0 ? MetadataKeys::viewStomps : (index == 2 ? MetadataKeys::viewCab : MetadataKeys::viewAmp);
    processor.setSessionMetadata(MetadataKeys::activeView, Pyrix::Variant(text));
}

void VDKSonavelXQAudioApplicationEditor::toggleMiniTuner()
{
    footer.toggleTunerView();
}

// ---- Drawing and layout -----------------------------------------------------------------------

void VDKSonavelXQAudioApplicationEditor::paint(juce::Graphics& g)
{
    // Both branches cover the whole area, so a missing image leaves a black window and no
    // unpainted pixels.
    const auto background = commons("Background.png");
    if (background.isValid())
        g.drawImage(background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
    else
        g.fillAll(juce::Colours::black);
}

void VDKSonavelXQAudioApplicationEditor::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    for (juce::Component* view :
         std::initializer_list<juce::Component*>{&pedalsView, &ampView, &cabinetView, &presetSelector, &footer})
        helper->placeComponentStretched(view, 0, 0);

    // Integer division gives 266, not 266.67. The tempo box is thus placed at 4 * 266 - 4 = 1060
    // and the routing box at 5 * 266 - 24 = 1306.
    constexpr int grid = designWidth / 6;
    struct Placement
    {
        juce::Component* component;
        int width, height, x, y;
    };
    // All values are in design units. The positions fit centres, not corners: the tempo box, 64
    // wide at 1060, ends at 1092, and the tap button, 44 wide at 1118, begins at 1096. Read as
    // left edges, the two would overlap.
    const Placement placements[] = {
        {&resizeButton, 36, 36, 36, 54},
        {&tempoLabel, 348, 36, 4 * grid + 20, 20},
        {&tempoBox, 64, 36, 4 * grid - 4, 54},
        {&tapTempoButton, 44, 36, 4 * grid + 54, 54},
        {&routingLabel, 220, 36, 5 * grid - 24, 20},
        {&routingBox, 220, 36, 5 * grid - 24, 54},
        {&routingLockButton, 36, 36, designWidth - 160, 54},
        {&versionLabel, 164, 36, designWidth - 94, 20},
        {&userManualButton, 36, 36, designWidth - 36, 54},
    };
    for (const auto& p : placements)
    {
        p.component->setSize(p.width, p.height);
        helper->placeComponent(p.component, p.x, p.y);
    }
    // Uses the editor's real size, not design units, so the corner stays 16 pixels wide at every
    // scale.
    resizeCorner.setBounds(getWidth() - 16, getHeight() - 16, 16, 16);
}

// ---- Refresh ----------------------------------------------------------------------------------

bool VDKSonavelXQAudioApplicationEditor::isStandaloneWithPlayHead() const
{
    return juce::JUCEApplicationBase::isStandaloneApp() && audioApplication->getPlayHead() != nullptr;
}

// Example: the box shows id 1 and the user picks 3. Until comboBoxChanged runs, 3 differs from the
// noted 1 and the choice counts as pending; the handler then notes 3 and the two agree again.
bool VDKSonavelXQAudioApplicationEditor::routingBoxChangePending() const
{
    return routingBox.getSelectedId() != routingBoxShownId;
}

void VDKSonavelXQAudioApplicationEditor::refreshFromProcessor()
{
    presetSelector.refreshFromProcessor();

    // One key carries both facts: null means unlocked, and any other value is the locked routing
    // itself.
    const auto& lockedValue = processor.getSessionMetadata(MetadataKeys::routingLocked);
    const bool locked = !lockedValue.isNull();
    routingBox.setEnabled(!locked);
    // Writing the stored routing over a pending choice would lose it before comboBoxChanged could
    // save it. Otherwise the box shows the locked routing while locked and the preset's own
    // routing when not.
    if (!routingBoxChangePending())
    {
        const auto text = toJuceString(locked ? lockedValue.getString()
                                              : processor.getProgramMetadata(MetadataKeys::routing).getString());
        if (routingBox.getText() != text)
            routingBox.setText(text, juce::dontSendNotification);
        noteRoutingBoxShown();
    }
    // With fewer than two outputs only mono can be shown. The box is set silently, so the routing
    // stored in the preset stays as it is and returns when a stereo output is available.
    if (processor.getTotalNumOutputChannels() < 2 && routingBox.getSelectedId() != 1)
    {
        routingBox.setSelectedId(1, juce::dontSendNotification);
        noteRoutingBoxShown();
    }

    if (routingLockButton.getToggleState() != locked)
        routingLockButton.setToggleState(locked, juce::dontSendNotification);

    pedalsView.tick(false);
    ampView.tick(false);
    cabinetView.tick(false);
    footer.tick(false);

    // Dragging the window and the resize button both reach the session here, not where they
    // happen. The value written is the one compared next time, so an unchanged scale causes no
    // further write.
    if (auto* helper = getResizeHelper())
    {
        const double scale = helper->getScaleFactor();
        if (processor.getSessionMetadata(MetadataKeys::guiScalingFactor).getDouble() != scale)
            processor.setSessionMetadata(MetadataKeys::guiScalingFactor, Pyrix::Variant(scale));
    }

    if (isStandaloneWithPlayHead())
    {
        // Used when the play head gives no position or no tempo. lastShownTempo starts at 0.0, so
        // the first refresh fills the box in either case.
        double tempo = 120.0;
        if (auto position = audioApplication->getPlayHead()->getPosition())
            if (auto bpm = position->getBpm())
                tempo = *bpm;
        // Setting a juce::Label's text closes its open editor, so writing on each tick would
        // interrupt typing 30 times a second. The comparison uses the full value and the box one
        // decimal: 98.46 is shown as 98.5.
        if (tempo != lastShownTempo)
        {
            tempoBox.setText(juce::String(tempo, 1), juce::dontSendNotification);
            lastShownTempo = tempo;
        }
    }

    pollUserManualOpener();
}

// Noting the selection ends the pending state, after which refreshes may follow the stored routing
// again. The choice itself goes into the preset as an undoable change.
void VDKSonavelXQAudioApplicationEditor::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &routingBox)
    {
        noteRoutingBoxShown();
        processor.setProgramMetadataUndoable(MetadataKeys::routing,
                                             Pyrix::Variant(fromJuceString(routingBox.getText())));
    }
}

// ---- Header actions ---------------------------------------------------------------------------

void VDKSonavelXQAudioApplicationEditor::buttonClicked(juce::Button* button)
{
    if (button == &previousPresetButton || button == &nextPresetButton)
        presetSelector.buttonClicked(button);
    else if (button == &userManualButton)
        openUserManual();
    else if (button == &routingLockButton)
    {
        // The button has already toggled when this runs, so "on" means the user has just locked:
        // the preset's present routing becomes the locked value.
        if (routingLockButton.getToggleState())
            processor.setSessionMetadata(MetadataKeys::routingLocked,
                                         processor.getProgramMetadata(MetadataKeys::routing));
        else
        {
            // Copied before the key is cleared by the next statement. The preset then takes over
            // the routing that was locked, so unlocking does not make the box jump to another
            // entry.
            const Pyrix::Variant lockedValue = processor.getSessionMetadata(MetadataKeys::routingLocked);
            processor.setSessionMetadata(MetadataKeys::routingLocked, Pyrix::Variant());
            processor.setProgramMetadataUndoable(MetadataKeys::routing, lockedValue);
        }
    }
}

void VDKSonavelXQAudioApplicationEditor::cycleInterfaceScale()
{
    auto* helper = getResizeHelper();
    const double s = helper != nullptr ? helper->getScaleFactor() : 1.0;
    // The limits lie just under 0.75 and 1.0, so a scale measured as 0.7499 after pixel rounding
    // still counts as 0.75 and steps to 1.0. A size reached by dragging goes to the next step up:
    // 0.6 to 0.75, 0.8 to 1.0.
    const double factor = s < 0.74 ? 0.75 : (s < 0.99 ? 1.0 : 0.5);
    setSize(static_cast<int>(designWidth * factor), static_cast<int>(designHeight * factor));
    // The window around the editor (the standalone window, a host's) takes
    // the new size a moment later; what is painted before that falls outside
    // the old window and is lost, and the area it newly shows could stay
    // blank until something else repaints. Once the window has grown, the
    // whole of it is painted again.
    juce::Component::SafePointer<juce::Component> self(this);
    juce::Timer::callAfterDelay(200, [self] {
        if (self != nullptr)
            self->getTopLevelComponent()->repaint();
    });
}

void VDKSonavelXQAudioApplicationEditor::tapTempoClicked()
{
    // A function static, made at the first tap: it outlives the editor and is shared by all
    // editors in the process. The preset tempo is written only when tapNow returns true, so a tap
    // that gives no tempo changes nothing.
    static Pyrix::TapTempoDetector detector(3, 3000, 2.0, 960.0);
    if (detector.tapNow())
        processor.setProgramMetadataUndoable(MetadataKeys::presetBpm, Pyrix::Variant(detector.getBpm()));
}

// Runs when an edit of the tempo box is committed. A number is limited to 2 to 960, so "1200"
// stores 960 and "0.5" stores 2. Other text stores 120 and resets the box, silently so that this
// handler is not called again.
void VDKSonavelXQAudioApplicationEditor::tempoTextChanged()
{
    const auto text = tempoBox.getText();
    const auto utf8 = text.toStdString();
    if (Pyrix::isDoubleText(utf8.c_str(), static_cast<int32_t>(utf8.size())))
    {
        const double bpm = juce::jlimit(2.0, 960.0, Pyrix::parseDouble(utf8.c_str()));
        processor.setProgramMetadataUndoable(MetadataKeys::presetBpm, Pyrix::Variant(bpm));
    }
    else
    {
        processor.setProgramMetadataUndoable(MetadataKeys::presetBpm, Pyrix::Variant(120.0));
        tempoBox.setText("120.0", juce::dontSendNotification);
    }
}

void VDKSonavelXQAudioApplicationEditor::routingBoxClicked()
{
    const bool stereoOutput = processor.getTotalNumOutputChannels() > 1;
    // These are item identifiers, while setSelectedItemIndex below counts from 0: identifier 1
    // sits at index 0.
    routingBox.setItemEnabled(2, stereoOutput);
    routingBox.setItemEnabled(3, stereoOutput);
    if (!stereoOutput)
    {
        routingBox.setSelectedItemIndex(0, juce::dontSendNotification);
        noteRoutingBoxShown();
        return;
    }
    const auto routing = toJuceString(processor.getProgramMetadata(MetadataKeys::routing).getString());
    // Brings the selection in line with the preset if they differ. The notification is
    // asynchronous and the new id is deliberately not noted here, so the choice counts as pending
    // until comboBoxChanged handles it.
    for (int i = 0; i < routingBox.getNumItems(); ++i)
        if (routingBox.getItemText(i) == routing && routingBox.getSelectedItemIndex() != i)
        {
            routingBox.setSelectedItemIndex(i, juce::sendNotificationAsync);
            break;
        }
}

void VDKSonavelXQAudioApplicationEditor::showMessage(const juce::String& title, const juce::String& message)
{
    // Stored ahead of the display check, so getLastMessage also reports a message that could not
    // be shown.
    lastMessage = message;
    // An alert window needs a display (an editor drawn off screen has none).
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return;
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message, "OK", this);
}

void VDKSonavelXQAudioApplicationEditor::openUserManual()
{
    // The pointer form of the cast gives null for a descriptor of another type instead of
    // throwing. That case and a path that is not absolute both end as an empty file, which
    // openUserGuideFile answers with its "not found" message.
    const auto& descriptor = dynamic_cast<const PluginProperties*>(&processor.getDescriptor());
    const auto path = descriptor != nullptr ? toJuceString(descriptor->getUserGuideFile().getPath()) : juce::String();
    openUserGuideFile(juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File());
}

void VDKSonavelXQAudioApplicationEditor::openUserGuideFile(const juce::File& guide)
{
    if (guide.getFullPathName().isEmpty() || !guide.existsAsFile())
    {
        showMessage("Error", "Manual not found, please reinstall the plug-in");
        return;
    }
    const auto opener = findOnPath("xdg-open");
    if (opener == juce::File())
    {
        showMessage("Error", "The user manual cannot be opened: the desktop's opener (xdg-open) is not installed.\n\n" +
                                 guide.getFullPathName());
        return;
    }
    // Without a shell: the path is one argument, whatever it holds.
    auto child = std::make_unique<juce::ChildProcess>();
    // Flags of 0 ask for neither output stream: nothing here reads them.
    if (!child->start(juce::StringArray{opener.getFullPathName(), guide.getFullPathName()}, 0))
    {
        showMessage("Error", "The user manual cannot be opened: " + opener.getFullPathName() + " did not start.\n\n" +
                                 guide.getFullPathName());
        return;
    }
    // The member is replaced only after a successful start. Deleting a juce::ChildProcess does not
    // end its process, so an opener still running from an earlier click carries on, but its exit
    // code is no longer watched.
    userManualOpener = std::move(child);
    userManualOpenerEnded = false;
    userManualPath = guide.getFullPathName();
}

void VDKSonavelXQAudioApplicationEditor::updateUserManualOpener()
{
    // Once the end is noted, the flag keeps the process handle from being asked again; later
    // callers use the stored code.
    if (userManualOpener == nullptr || userManualOpenerEnded || userManualOpener->isRunning())
        return;
    userManualOpenerEnded = true;
    userManualOpenerExitCode = userManualOpener->getExitCode();
}

// Leaves a finished opener in place, so asking here between two ticks does not swallow the failure
// that pollUserManualOpener has yet to report.
bool VDKSonavelXQAudioApplicationEditor::isUserManualOpenerRunning()
{
    updateUserManualOpener();
    return userManualOpener != nullptr && !userManualOpenerEnded;
}

void VDKSonavelXQAudioApplicationEditor::pollUserManualOpener()
{
    updateUserManualOpener();
    if (userManualOpener == nullptr || !userManualOpenerEnded)
        return;
    const auto exitCode = userManualOpenerExitCode;
    // Released before any message, so each run is reported once: the next tick finds no opener and
    // returns. An exit code of 0 ends silently.
    userManualOpener.reset();
    if (exitCode != 0)
        showMessage("Error", "The user manual cannot be opened: no application for it was found (xdg-open exit code " +
                                 juce::String(exitCode) + ").\n\n" + userManualPath);
}
