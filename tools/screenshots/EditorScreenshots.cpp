#include "EditorScreenshots.h"
#include "PngFile.h"

#include "app/MetadataKeys.h"
#include "gui/panels/CabinetMicPositionerComponent.h"
#include "support/MessageLoop.h"
#include "gui/editor/VDKSonavelXQAudioApplicationEditor.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
// A menu as a popup window draws it with the default look-and-feel: the
// background, then each item at its ideal height, the first one under the
// mouse.
juce::Image menuPicture(const juce::PopupMenu& menu, int minimumWidth)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const juce::PopupMenu::Options options;
    const int border = lookAndFeel.getPopupMenuBorderSizeWithOptions(options);
    std::vector<std::pair<juce::PopupMenu::Item, int>> rows;
    int width = minimumWidth, height = 2 * border;
    for (juce::PopupMenu::MenuItemIterator items(menu); items.next();)
    {
        const juce::PopupMenu::Item& item = items.getItem();
        int itemWidth = 0, itemHeight = 0;
        lookAndFeel.getIdealPopupMenuItemSizeWithOptions(item.text, item.isSeparator, -1, itemWidth, itemHeight,
                                                         options);
        width = std::max(width, itemWidth + 2 * border);
        height += itemHeight;
        rows.emplace_back(item, itemHeight);
    }
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    lookAndFeel.drawPopupMenuBackgroundWithOptions(g, width, height, options);
    int y = border;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const juce::Rectangle<int> area(border, y, width - 2 * border, rows[i].second);
        if (rows[i].first.isSectionHeader)
            lookAndFeel.drawPopupMenuSectionHeaderWithOptions(g, area, rows[i].first.text, options);
        else
            lookAndFeel.drawPopupMenuItemWithOptions(g, area, i == 1, rows[i].first, options);
        y += rows[i].second;
    }
    return image;
}

// An alert window as the preset and bank dialogs open it.
juce::Image alertPicture()
{
    std::unique_ptr<juce::AlertWindow> alert(juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow(
        "Error", "A Bank named 'Live' already exists, please remove it and try again or choose another name.", "OK", {},
        {}, juce::MessageBoxIconType::WarningIcon, 1, nullptr));
    return alert->createComponentSnapshot(alert->getLocalBounds(), true, 1.0f);
}
}

int writeEditorScreenshots(const juce::File& folder, const juce::File& homeFolder)
{
    homeFolder.createDirectory();
    const auto home = homeFolder.getFullPathName();
    setenv("HOME", home.toRawUTF8(), 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"})
        setenv(variable, (home + "/" + variable).toRawUTF8(), 1);

    auto processor = std::make_unique<VDKSonavelXQAudioApplication>();
    // The message loop runs, as it does before the product shows its editor:
    // what the processor left to it (its look-and-feel becoming the default)
    // is done.
    PyrixTest::runMessageLoop(50);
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
                          {0.75, "Stomps", "MainEditor-1200x675-Pedals"},
                          {0.5, "Stomps", "MainEditor-800x450-Pedals"},
                          {0.5, "Cab", "MainEditor-800x450-Cabinet"},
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
        if (shot.scale == 1.0 && juce::String(shot.view) == "Amp")
        {
            // The preset box's popup, a menu of the MIDI-learn kind and an
            // alert, each as the running editor shows them (a click on the
            // preset box fills its menu first).
            editor.refreshPresetBox(false);
            failures += writePng(menuPicture(*editor.presetBox.getRootMenu(), editor.presetBox.getWidth()),
                                 editorFolder.getChildFile("Popup-PresetComboBox.png"))
                            ? 0
                            : 1;
            failures += writePng(menuPicture(CabinetMicPositionerComponent::createMidiLearnMenu(), 160),
                                 editorFolder.getChildFile("Popup-MicPadMidiLearnMenu.png"))
                            ? 0
                            : 1;
            // An alert window lays itself out on a screen: without a display
            // there is none to draw.
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
                failures += writePng(alertPicture(), editorFolder.getChildFile("AlertWindow.png")) ? 0 : 1;
            else
                std::cerr << "pyrix_screenshots: no display, no picture of an alert window\n";
        }
    }
    return failures;
}
