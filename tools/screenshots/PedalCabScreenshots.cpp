/*
 * Puts one application through a series of states and pictures its pedals view, then its cabinet
 * view. Each picture takes the same path: set host parameters or metadata, refresh the panels,
 * then draw the view over the background and write the file. Values carry over from one picture to
 * the next, so moving or removing a step changes the later pictures too.
 */
#include "PedalCabScreenshots.h"
#include "PngFile.h"

#include "app/PluginProperties.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "gui/views/CabViewComponent.h"
#include "gui/views/PedalsViewComponent.h"
#include "gui/PluginResourceLoader.h"

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
// The view as the editor shows it: over the editor's background.
juce::Image onBackground(juce::Component& view)
{
    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g(image);
    // Stretched to the view's size, so the background also fills the 1200x675 and 800x450
    // pictures.
    g.drawImage(PluginResourceLoader::loadCommonsImage("Background.png"), image.getBounds().toFloat());
    g.drawImageAt(view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f), 0, 0);
    return image;
}

// The application reads its banks from the home folder: it gets one of its
// own for the time of the drawing, removed afterwards.
struct TemporaryHome
{
    TemporaryHome()
    {
        folder = juce::File::createTempFile("pedal-cab-screenshots");
        folder.createDirectory();
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
        {
            // The old value must be read before it is overwritten. A variable that was not set
            // gets no entry, which tells the destructor to unset it again.
            if (const char* value = std::getenv(variable))
                saved.set(variable, value);
            setenv(variable, folder.getFullPathName().toRawUTF8(), 1);
        }
    }
    ~TemporaryHome()
    {
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
        {
            if (saved.containsKey(variable))
                setenv(variable, saved[variable].toRawUTF8(), 1);
            else
                unsetenv(variable);
        }
        folder.deleteRecursively();
    }
    juce::File folder;
    juce::StringPairArray saved;
};
}

int writePedalCabScreenshots(const juce::File& folder)
{
    // Declared before the application and so destroyed after it: the variables are in place when
    // the application is built, and the folder outlasts it.
    TemporaryHome home;
    auto app = std::make_unique<VDKSonavelXQAudioApplication>();
    app->getProgramBankAggregator().putBank(
        Pyrix::ProgramBank("Default", app->getDefaultProgram(), &PluginProperties::getInstance()), true);
    app->applyCurrentProgram();
    // Takes normalised values from 0 to 1, as a host sends them.
    auto set = [&app](int index, float value) { app->getHostParameter(index)->setValueNotifyingHost(value); };
    const auto views = folder.getChildFile("views");
    int failures = 0;
    auto shoot = [&](juce::Component& view, const juce::String& name) {
        failures += writePng(onBackground(view), views.getChildFile(name + ".png")) ? 0 : 1;
    };

    {
        PedalsViewComponent pedals(app.get(), "Pedals View");
        pedals.setSize(1600, 900);
        auto refresh = [&pedals] {
            pedals.screamerPanel.refreshFromProcessor();
            pedals.delayPanel.refreshFromProcessor();
            pedals.reverbPanel.refreshFromProcessor();
        };
        for (const int status : {17, 5, 12})
            set(status, 0.0f);
        set(8, 0.0f);
        // The panels are refreshed by hand after the last change and before the shot, so that the
        // picture shows the new values.
        refresh();
        shoot(pedals, "Pedals_AllOff");
        for (const int status : {17, 5, 12})
            set(status, 1.0f);
        set(21, 0.8f);
        set(23, 0.3f);
        set(10, 0.6f);
        set(15, 0.9f);
        set(11, 1.0f);
        refresh();
        shoot(pedals, "Pedals_AllOnMilliseconds");
        set(8, 1.0f);
        set(16, 1.0f);
        refresh();
        shoot(pedals, "Pedals_AllOnBpmSync");
        // Three quarters of 1600x900 with the parameters untouched, so only the size differs from
        // the picture before.
        pedals.setSize(1200, 675);
        refresh();
        shoot(pedals, "Pedals_Scaled1200");
    }
    {
        CabViewComponent cab(app.get(), "CabinetView");
        cab.setSize(1600, 900);
        auto& panel = cab.cabinetPanel;
        auto refresh = [&panel] {
            panel.refreshFromProcessor();
            panel.micPositioner1.refreshFromProcessor();
            panel.micPositioner2.refreshFromProcessor();
        };
        set(69, 0.0f);
        set(81, 0.0f);
        refresh();
        shoot(cab, "Cabinet_BothInternal");
        set(81, 1.0f);
        set(72, 0.8f);
        set(73, 0.3f);
        set(74, 1.0f);
        set(75, 0.6f);
        // These two settings are program metadata, not host parameters, so they do not go through
        // set().
        app->setProgramMetadataUndoable("CabsLinkDistance", Pyrix::Variant(true));
        app->setProgramMetadataUndoable("InternalCabinet", Pyrix::Variant("Cab 20"));
        refresh();
        shoot(cab, "Cabinet_Cabinet2FileLinkedDistance");
        set(69, 1.0f);
        refresh();
        shoot(cab, "Cabinet_BothFiles");
        // Half of 1600x900, in the same state as Cabinet_BothFiles.
        cab.setSize(800, 450);
        refresh();
        shoot(cab, "Cabinet_Scaled800");
    }
    return failures;
}
