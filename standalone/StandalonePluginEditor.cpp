/*
 * Builds the window around a plug-in holder, sizes it from the processor's editor and keeps its
 * place between runs. Size flows outwards: the editor's size, plus the bar if it shows, becomes
 * the content's size, and the window fits itself to the content. The mute value drives the bar
 * and, inversely, the window's own button; both buttons open the same settings dialog. The holder
 * has to exist before the content is built and until after it is deleted, because the content
 * reaches the processor and the mute value through it.
 */
#include "standalone/StandalonePluginEditor.h"

#include "app/RigdeckLookAndFeel.h"

#include <algorithm>

// ---- The window ------------------------------------------------------------------------------

StandalonePluginEditor::StandalonePluginEditor(const juce::String& title, juce::Colour backgroundColour,
                                               juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings,
                                               const juce::String& preferredDefaultDeviceName,
                                               const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                               const juce::Array<ChannelConfig>& channels)
    : juce::DocumentWindow(title, backgroundColour,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      optionsButton("I/O Setup", "I/O Setup")
{
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    // A child of the window itself, over the editor; the content shows it
    // whenever its own bar (with the same button) is hidden.
    addChildComponent(optionsButton);
    optionsButton.addListener(this);
    optionsButton.setTriggeredOnMouseDown(true);
    optionsButton.setAlwaysOnTop(true);

    setUsingNativeTitleBar(true);
    setResizable(false, false);
    // Both bring the recreated native window to the front, which on Linux
    // maps it: an empty window would stand on the screen while the
    // processor is built. It shows once the window is made visible.
    if (auto* peer = getPeer(); peer != nullptr && !isVisible())
        peer->setVisible(false);

    // Comes before the content, whose constructor asks this window for the holder and uses it
    // without a null test.
    pluginHolder = std::make_unique<StandalonePluginHolder>(
        settingsToUse, takeOwnershipOfSettings, preferredDefaultDeviceName, preferredSetupOptions, channels);

    // The window owns the content, and the true makes it follow the content's size, so getWidth()
    // and getHeight() below are already the final ones.
    setContentOwned(new MainContentComponent(*this), true);

    if (juce::PropertySet* settings = pluginHolder->getSettings())
    {
        // -100 stands for a value that was not stored; if either coordinate has it, the window is
        // centred.
        const int x = settings->getIntValue("windowX", -100);
        const int y = settings->getIntValue("windowY", -100);
        if (x != -100 && y != -100)
            restoreFramePosition({x, y});
        else
            centreWithSize(getWidth(), getHeight());
    }
    else
    {
        centreWithSize(getWidth(), getHeight());
    }
}

StandalonePluginEditor::~StandalonePluginEditor()
{
    // A window that is minimised, or was pushed off the screens, keeps the
    // position stored before.
    juce::PropertySet* settings = pluginHolder->getSettings();
    if (settings != nullptr && !isMinimised() && isMostlyOnAScreen(getBounds()))
    {
        const juce::Point<int> position = getFramePosition();
        settings->setValue("windowX", position.x);
        settings->setValue("windowY", position.y);
    }
    // The order matters: the player lets go of the processor first, then the content deletes the
    // editor while the processor still exists to be told of it, and only then does the holder
    // delete the processor.
    pluginHolder->getPlayer().setProcessor(nullptr);
    clearContentComponent();
    pluginHolder.reset();
    optionsButton.removeListener(this);
}

juce::Point<int> StandalonePluginEditor::getFramePosition() const
{
    // With a border of 4 on the left and a title bar of 30 on top, a window at (104, 130) gives
    // the frame corner (100, 100). restoreFramePosition adds the same two amounts back, so storing
    // and restoring does not make the window creep.
    juce::Point<int> corner = getPosition();
    if (juce::ComponentPeer* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            corner -= juce::Point<int>((*frame).getLeft(), (*frame).getTop());
    return corner;
}

void StandalonePluginEditor::restoreFramePosition(juce::Point<int> framePosition)
{
    // JUCE moves a window whose frame it knows by that frame, so that the
    // window itself lands at its bounds; a window not yet framed goes where
    // asked, and the window manager then puts the frame's corner there.
    juce::Rectangle<int> bounds(framePosition.x, framePosition.y, getWidth(), getHeight());
    if (juce::ComponentPeer* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            bounds.translate((*frame).getLeft(), (*frame).getTop());
    if (isMostlyOnAScreen(bounds))
        setBounds(bounds);
    else
        centreWithSize(getWidth(), getHeight());
}

bool StandalonePluginEditor::isMostlyOnAScreen(juce::Rectangle<int> bounds)
{
    // With no display known there is nothing to test against, so any place is accepted.
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        return true;
    // Areas are computed in 64 bits so that large bounds cannot overflow an int.
    const juce::int64 area = static_cast<juce::int64>(bounds.getWidth()) * bounds.getHeight();
    for (const juce::Displays::Display& display : displays.displays)
    {
        const juce::Rectangle<int> shown = bounds.getIntersection(display.userArea);
        // At least half of the window has to lie in one display's user area; parts on several
        // displays are not added up. A 1200 x 675 window has an area of 810000: with 600 columns
        // shown, 2 * 600 * 675 is 810000 and passes, with 599 it fails.
        if (2 * static_cast<juce::int64>(shown.getWidth()) * shown.getHeight() >= area)
            return true;
    }
    return false;
}

StandalonePluginHolder* StandalonePluginEditor::getPluginHolder()
{
    return pluginHolder.get();
}

StandalonePluginEditor::MainContentComponent* StandalonePluginEditor::getMainContent() const
{
    // Null while the content is still being constructed and after the destructor has cleared it.
    return dynamic_cast<MainContentComponent*>(getContentComponent());
}

void StandalonePluginEditor::resized()
{
    juce::DocumentWindow::resized();
    // The button scales with the window's width (the editor's scale).
    const float scale = static_cast<float>(getWidth()) / 1600.0f;
    // At a width of 1200 the scale is 0.75, so the button is 69 x 18 and centred at x 49 (49.5 cut
    // off), 15 below the title bar height, which is 0 with the native title bar.
    optionsButton.setSize(static_cast<int>(scale * 92.0f), static_cast<int>(scale * 24.0f));
    optionsButton.setCentrePosition(static_cast<int>(scale * 66.0f),
                                    static_cast<int>(static_cast<float>(getTitleBarHeight()) + scale * 20.0f));
}

void StandalonePluginEditor::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void StandalonePluginEditor::buttonClicked(juce::Button*)
{
    if (auto* holder = getPluginHolder())
        holder->openAudioSettingsDialog();
}

// ---- The content --------------------------------------------------------------------------------

StandalonePluginEditor::MainContentComponent::MainContentComponent(StandalonePluginEditor& window)
    : owner(window), notification(this)
{
    // The one look-and-feel exists before the bar takes its colours.
    RigdeckLookAndFeel::getInstance();

    StandalonePluginHolder* holder = owner.getPluginHolder();
    // The processor may be missing or may have no editor; both leave editor null, and the
    // placeholder takes its place.
    if (juce::AudioProcessor* processor = holder->getProcessor())
        editor.reset(processor->createEditorIfNeeded());

    juce::Component& shown = getShownEditorArea();
    if (editor == nullptr)
        placeholder.setSize(placeholderWidth, placeholderHeight);
    // From here on a resize made by the editor itself, such as a change of its scale, reaches
    // componentMovedOrResized and resizes the content.
    shown.addComponentListener(this);
    setSize(shown.getWidth(), shown.getHeight());
    addAndMakeVisible(shown);

    addChildComponent(notification);

    // The mute value is watched only when input can reach the output. Otherwise the flag keeps its
    // false and the bar stays hidden, whatever the stored mute setting says.
    if (holder->hasPotentialFeedbackLoop())
    {
        holder->getMuteInputValue().addListener(this);
        // Adding a listener does not report the present value, so it is read once here.
        shouldShowNotification = static_cast<bool>(holder->getMuteInputValue().getValue());
    }
    updateNotification();
}

StandalonePluginEditor::MainContentComponent::~MainContentComponent()
{
    // Done while editor is still set: once it is null, getShownEditorArea returns the placeholder
    // and the listener would be taken off the wrong component.
    getShownEditorArea().removeComponentListener(this);
    StandalonePluginHolder* holder = owner.getPluginHolder();
    // Also runs when the constructor added no listener; removing one that is not there does
    // nothing.
    if (holder != nullptr)
        holder->getMuteInputValue().removeListener(this);
    if (editor != nullptr)
    {
        // The processor keeps a pointer to its active editor and has to drop it before the editor
        // is deleted.
        if (holder != nullptr && holder->getProcessor() != nullptr)
            holder->getProcessor()->editorBeingDeleted(editor.get());
        editor.reset();
    }
}

juce::Component& StandalonePluginEditor::MainContentComponent::getShownEditorArea() noexcept
{
    return editor != nullptr ? static_cast<juce::Component&>(*editor) : placeholder;
}

void StandalonePluginEditor::MainContentComponent::resized()
{
    juce::Rectangle<int> r = getLocalBounds();
    // The bar takes the top rows and the editor the rest. In a 1200 x 705 content the bar gets 30
    // rows and the editor keeps its 675.
    if (shouldShowNotification)
        notification.setBounds(r.removeFromTop(std::min(NotificationArea::height, r.getHeight())));
    getShownEditorArea().setBounds(r);
}

void StandalonePluginEditor::MainContentComponent::valueChanged(juce::Value& value)
{
    // Runs after any change of the shared mute value, whether from the dialog's toggle or from the
    // restored settings.
    shouldShowNotification = static_cast<bool>(value.getValue());
    updateNotification();
}

void StandalonePluginEditor::MainContentComponent::buttonClicked(juce::Button*)
{
    if (auto* holder = owner.getPluginHolder())
        holder->openAudioSettingsDialog();
}

void StandalonePluginEditor::MainContentComponent::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    if (!wasResized)
        return;
    const juce::Component& shown = getShownEditorArea();
    // resized() sets the editor's bounds, which can lead back here. That ends by itself: the sum
    // then equals the present size, and setSize with an unchanged size calls nothing.
    setSize(shown.getWidth(), shown.getHeight() + (shouldShowNotification ? NotificationArea::height : 0));
}

void StandalonePluginEditor::MainContentComponent::updateNotification()
{
    notification.setVisible(shouldShowNotification);
    const juce::Component& shown = getShownEditorArea();
    setSize(shown.getWidth(), shown.getHeight() + (shouldShowNotification ? NotificationArea::height : 0));
    owner.getOptionsButton().setVisible(!shouldShowNotification);
    // setSize lays out only when the size changes, so the layout is run explicitly for the case
    // where it stays the same, as it can in the constructor.
    resized();
}

// ---- The bar ---------------------------------------------------------------------------------------

StandalonePluginEditor::MainContentComponent::NotificationArea::NotificationArea(
    juce::Button::Listener* settingsButtonListener)
    : notification("notification", "Audio input is muted to avoid feedback loop"),
      settingsButton("I/O Setup", "I/O Setup")
{
    RigdeckLookAndFeel::getInstance();
    // Being opaque obliges paint to fill the whole area, which its two fills do together.
    setOpaque(true);
    setAlwaysOnTop(true);
    notification.setColour(juce::Label::textColourId, RigdeckLookAndFeel::colourWhite());
    notification.setJustificationType(juce::Justification::right);
    settingsButton.addListener(settingsButtonListener);
    addAndMakeVisible(notification);
    addAndMakeVisible(settingsButton);
}

void StandalonePluginEditor::MainContentComponent::NotificationArea::paint(juce::Graphics& g)
{
    juce::Rectangle<int> r = getLocalBounds();
    g.setColour(RigdeckLookAndFeel::colourSteelBlue().darker(0.4f));
    // removeFromBottom also shrinks r, so the darker one-pixel line at the bottom is left out of
    // the second fill.
    g.fillRect(r.removeFromBottom(std::min(1, r.getHeight())));
    g.setColour(RigdeckLookAndFeel::colourSteelBlue());
    g.fillRect(r);
}

void StandalonePluginEditor::MainContentComponent::NotificationArea::resized()
{
    // A bar of 1200 x 30 leaves 1190 x 20 inside the margin: the button gets the left 70 and the
    // label the other 1120. The minimum keeps the button within a narrower bar.
    juce::Rectangle<int> r = getLocalBounds().reduced(5);
    settingsButton.setBounds(r.removeFromLeft(std::min(70, r.getWidth())));
    notification.setBounds(r);
}
