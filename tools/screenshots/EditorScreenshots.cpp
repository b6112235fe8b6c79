#include "EditorScreenshots.h"
#include "PngFile.h"

#include "app/MetadataKeys.h"
#include "gui/VDKSonavelXQAudioApplicationEditor.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <memory>

int writeEditorScreenshots(const juce::File& folder, const juce::File& homeFolder)
{
    homeFolder.createDirectory();
    const auto home = homeFolder.getFullPathName();
    setenv("HOME", home.toRawUTF8(), 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
        setenv(variable, (home + "/" + variable).toRawUTF8(), 1);

    auto processor = std::make_unique<VDKSonavelXQAudioApplication>();
    const juce::File editorFolder = folder.getChildFile("editor");
    int failures = 0;
    struct Shot
    {
        double scale;
        const char* view;
        const char* name;
    };
    const Shot shots[] = {{1.0, "Amp", "MainEditor-1600x900"},
                          {0.5, "Amp", "MainEditor-800x450"},
                          {0.75, "Amp", "MainEditor-1200x675"},
                          {1.0, "Stomps", "MainEditor-1600x900-Pedals"},
                          {1.0, "Cab", "MainEditor-1600x900-Cabinet"}};
    for (const auto& shot : shots)
    {
        processor->setSessionMetadata(MetadataKeys::guiScalingFactor, Pyrix::Variant(shot.scale));
        processor->setSessionMetadata(MetadataKeys::activeView, Pyrix::Variant(shot.view));
        VDKSonavelXQAudioApplicationEditor editor(processor.get());
        editor.refreshFromProcessor();
        editor.footer.refreshFromProcessor();
        const auto image = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        failures += writePng(image, editorFolder.getChildFile(juce::String(shot.name) + ".png")) ? 0 : 1;
    }
    return failures;
}
