#pragma once

#include "standalone/ChannelConfig.h"
#include "standalone/StandalonePluginHolder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The standalone program's main window: hosts the processor through the
// plug-in holder and shows the processor's editor, with a bar above it while
// audio input is muted. The window's size is always the content's: the
// editor's size, plus the bar's 30 pixels while it shows. Its own
// "I/O Setup" button lies over the editor's top-left corner whenever the bar
// (which has one of its own) is hidden.
class StandalonePluginEditor : public juce::DocumentWindow, private juce::Button::Listener
{
public:
    // The window's content: the bar and the editor.
    class MainContentComponent : public juce::Component,
                                 private juce::Value::Listener,
                                 private juce::Button::Listener,
                                 private juce::ComponentListener
    {
    public:
        // "Audio input is muted to avoid feedback loop" with an "I/O Setup"
        // button, 30 pixels high.
        class NotificationArea : public juce::Component
        {
        public:
            static constexpr int height = 30;

            explicit NotificationArea(juce::Button::Listener* settingsButtonListener);

            void paint(juce::Graphics& g) override;
            void resized() override;

            juce::Label& getNotification() { return notification; }
            juce::TextButton& getSettingsButton() { return settingsButton; }

        private:
            juce::Label notification;
            juce::TextButton settingsButton;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NotificationArea)
        };

        explicit MainContentComponent(StandalonePluginEditor& owner);
        ~MainContentComponent() override;

        void resized() override;

        // The processor's editor, or null when the processor has none; then
        // an empty area of the editor's default size stands in its place.
        juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
        juce::Component& getShownEditorArea() noexcept;
        NotificationArea& getNotificationArea() noexcept { return notification; }
        bool isShowingNotification() const noexcept { return shouldShowNotification; }

        // The size that stands in for a missing editor: the editor's own
        // initial size (its 1600 x 900 design at the default scale 0.75).
        static constexpr int placeholderWidth = 1200;
        static constexpr int placeholderHeight = 675;

    private:
        void valueChanged(juce::Value& value) override;
        void buttonClicked(juce::Button* button) override;
        void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
        void updateNotification();

        StandalonePluginEditor& owner;
        NotificationArea notification;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        juce::Component placeholder;
        bool shouldShowNotification = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainContentComponent)
    };

    StandalonePluginEditor(const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settingsToUse,
                           bool takeOwnershipOfSettings,
                           const juce::String& preferredDefaultDeviceName = juce::String(),
                           const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                           const juce::Array<ChannelConfig>& channels = juce::Array<ChannelConfig>());
    ~StandalonePluginEditor() override;

    void resized() override;
    // Asks the running application to quit, as the system's quit request
    // does (the quit prompt).
    void closeButtonPressed() override;

    virtual StandalonePluginHolder* getPluginHolder();

    juce::TextButton& getOptionsButton() noexcept { return optionsButton; }
    MainContentComponent* getMainContent() const;

private:
    void buttonClicked(juce::Button* button) override;

    // The stored position ("windowX", "windowY") is the corner of the frame
    // the window manager draws around the window (its title bar and border):
    // where a window manager places a window that asks for a position before
    // it is shown. Without a frame it is the window's own corner.
    juce::Point<int> getFramePosition() const;
    // Places the window so that its frame's corner lands there, whether or
    // not the frame is known yet; a position that would leave most of the
    // window off every screen centres the window instead.
    void restoreFramePosition(juce::Point<int> framePosition);
    // Whether most of the window would lie on one screen at that place.
    static bool isMostlyOnAScreen(juce::Rectangle<int> bounds);

    std::unique_ptr<StandalonePluginHolder> pluginHolder;
    juce::TextButton optionsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandalonePluginEditor)
};
