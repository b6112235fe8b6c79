#pragma once

#include "standalone/SingleInstanceLock.h"
#include "standalone/StandalonePluginEditor.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The standalone program's application object: the settings file, the main
// window, the one-instance-per-user rule and the quit prompt.
//
// The quit prompt is asynchronous (the program runs no nested modal loop);
// while it shows, further quit requests are ignored, so one prompt is open
// at a time.
class StandalonePluginWrapper : public juce::JUCEApplication
{
public:
    StandalonePluginWrapper();
    ~StandalonePluginWrapper() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    // True: JUCE's own rule is machine-wide; the program keeps one instance
    // per user with its own lock (SingleInstanceLock) instead.
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override;
    void resumed() override;
    void unhandledException(const std::exception* e, const juce::String& sourceFilename, int lineNumber) override;
    void memoryWarningReceived() override;
    bool backButtonPressed() override;

    virtual StandalonePluginEditor* createMainWindow();

    // The settings file's options: "VDK Sonavel - Corvane.settings" in the
    // folder "VDK Sonavel - Corvane" of the user's application-data folder
    // ($XDG_CONFIG_HOME, else ~/.config), XML, saved 3 s after a change.
    static juce::PropertiesFile::Options settingsFileOptions();
    // The lock file of the one-instance rule, beside the settings file.
    static juce::File instanceLockFile();

    StandalonePluginEditor* getMainWindow() const noexcept { return mainWindow.get(); }
    juce::ApplicationProperties& getApplicationProperties() noexcept { return appProperties; }
    bool isQuitPromptShowing() const noexcept { return quitPromptShowing; }

    // The prompt's outcomes: 1 "Save" (the state goes into "filterState",
    // then quit), 2 "Don't Save" (quit), 0 "Cancel" (nothing).
    void quitPromptAnswered(int result);

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StandalonePluginEditor> mainWindow;
    std::unique_ptr<SingleInstanceLock> instanceLock;
    bool quitPromptShowing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandalonePluginWrapper)
};

// JUCE's program entry calls this once and owns the result.
juce::JUCEApplicationBase* makeApplicationInstance();
