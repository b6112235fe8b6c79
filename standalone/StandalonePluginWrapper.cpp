#include "standalone/StandalonePluginWrapper.h"

#include "core/File.h"
#include "core/String.h"
#include "framework/juce_ext/StringConversions.h"
#include "standalone/SettingsFileRecovery.h"
#include "standalone/WindowManagerAtoms.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace
{
const char* const applicationName = "VDK Sonavel - Corvane";
}

StandalonePluginWrapper::StandalonePluginWrapper()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    appProperties.setStorageParameters(settingsFileOptions());
}

StandalonePluginWrapper::~StandalonePluginWrapper()
{
    mainWindow.reset();
}

juce::PropertiesFile::Options StandalonePluginWrapper::settingsFileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    // JUCE would put it into "~/.<name>" on Linux; programs keep their
    // settings in the user's application-data folder.
    const juce::String configFolder =
        Pyrix::juce_ext::toJuceString(Pyrix::File::specialLocationPath(Pyrix::File::userApplicationData));
    if (configFolder.isNotEmpty())
        options.folderName = juce::File(configFolder).getChildFile(applicationName).getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File StandalonePluginWrapper::instanceLockFile()
{
    const juce::File settings = settingsFileOptions().getDefaultFile();
    return settings.getSiblingFile(settings.getFileNameWithoutExtension() + ".lock");
}

const juce::String StandalonePluginWrapper::getApplicationName()
{
    return applicationName;
}

const juce::String StandalonePluginWrapper::getApplicationVersion()
{
    return "2.0.3";
}

bool StandalonePluginWrapper::moreThanOneInstanceAllowed()
{
    return true;
}

void StandalonePluginWrapper::initialise(const juce::String&)
{
    // Before JUCE connects to the X server, which it does for the main
    // window: the names of the close protocol and the window hints exist
    // for it whether a window manager runs already, starts later or never.
    // Without a display there is no window to make (JUCE would crash
    // placing it): the program says so and ends before it writes anything.
    const WindowManagerAtoms windowManagerAtoms;
    if (!windowManagerAtoms.isConnected())
    {
        const char* tried = std::getenv("DISPLAY");
        std::cerr << applicationName << ": needs an X display, but "
                  << (tried != nullptr && *tried != '\0'
                          ? std::string("none answers at DISPLAY=") + tried
                          : std::string("DISPLAY is not set (tried ") + WindowManagerAtoms::displayName() + ")")
                  << "; start it in a desktop session, or set DISPLAY to a running X server." << std::endl;
        setApplicationReturnValue(1);
        quit();
        return;
    }

    const juce::File lockFile = instanceLockFile();
    lockFile.getParentDirectory().createDirectory();
    instanceLock = std::make_unique<SingleInstanceLock>(lockFile.getFullPathName().toStdString());
    if (instanceLock->getState() == SingleInstanceLock::State::heldElsewhere)
    {
        // The running instance stays as it is; this one ends without a
        // window.
        std::cerr << applicationName << ": already running for this user." << std::endl;
        instanceLock.reset();
        quit();
        return;
    }

    if (juce::PropertiesFile* settings = appProperties.getUserSettings())
        SettingsFileRecovery::recoverIfDamaged(*settings);

    mainWindow.reset(createMainWindow());
    mainWindow->setVisible(true);
}

StandalonePluginEditor* StandalonePluginWrapper::createMainWindow()
{
    const juce::Array<ChannelConfig> channels{ChannelConfig{2, 2}, ChannelConfig{1, 2}, ChannelConfig{1, 1}};
    return new StandalonePluginEditor(
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        appProperties.getUserSettings(), false, juce::String(), nullptr, channels);
}

void StandalonePluginWrapper::shutdown()
{
    mainWindow.reset();
    if (instanceLock != nullptr)
        appProperties.saveIfNeeded();
    instanceLock.reset();
}

void StandalonePluginWrapper::anotherInstanceStarted(const juce::String&)
{}

void StandalonePluginWrapper::systemRequestedQuit()
{
    // One prompt at a time: a request while it shows leaves it as it is.
    if (quitPromptShowing)
        return;

    // A dialog or menu open: it goes first, and the request comes again.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay(100, [] {
            if (auto* application = juce::JUCEApplicationBase::getInstance())
                application->systemRequestedQuit();
        });
        return;
    }

    if (mainWindow == nullptr)
    {
        quit();
        return;
    }

    quitPromptShowing = true;
    juce::AlertWindow::showYesNoCancelBox(
        juce::MessageBoxIconType::NoIcon, juce::translate("Do you want to save the current settings?"),
        juce::translate("Your changes will be lost if you don't save them."), juce::translate("Save"),
        juce::translate("Don't Save"), juce::translate("Cancel"), nullptr,
        juce::ModalCallbackFunction::create([](int result) {
            if (auto* application = dynamic_cast<StandalonePluginWrapper*>(juce::JUCEApplicationBase::getInstance()))
                application->quitPromptAnswered(result);
        }));
}

void StandalonePluginWrapper::quitPromptAnswered(int result)
{
    quitPromptShowing = false;
    if (result == 0)
        return;
    if (result == 1 && mainWindow != nullptr)
    {
        StandalonePluginHolder* holder = mainWindow->getPluginHolder();
        if (holder != nullptr && holder->getSettings() != nullptr && holder->getProcessor() != nullptr)
        {
            juce::MemoryBlock data;
            holder->getProcessor()->getStateInformation(data);
            holder->getSettings()->setValue("filterState", data.toBase64Encoding());
        }
    }
    quit();
}

void StandalonePluginWrapper::suspended()
{}
void StandalonePluginWrapper::resumed()
{}
void StandalonePluginWrapper::unhandledException(const std::exception*, const juce::String&, int)
{}
void StandalonePluginWrapper::memoryWarningReceived()
{}
bool StandalonePluginWrapper::backButtonPressed()
{
    return false;
}

juce::JUCEApplicationBase* makeApplicationInstance()
{
    return new StandalonePluginWrapper();
}

// The symbol through which JUCE's standalone entry creates the application
// of a program with its own application class.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return makeApplicationInstance();
}
