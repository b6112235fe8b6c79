/*
 * Takes one processor and one view through two passes, first with the amplifier controls at their
 * defaults and then at full, visiting each panel in both. For every picture the parameters are set
 * first, the view is ticked, and then its snapshot is written. The model selector is drawn last,
 * alone and then within the view. Each failed write adds one to the result.
 */
#include "AmpScreenshots.h"
#include "PngFile.h"

#include "app/VDKSonavelXQAudioApplication.h"
#include "gui/views/AmpViewComponent.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace
{
constexpr int ampModel = 20;
constexpr int firstAmpControl = 24;
constexpr int lastAmpControl = 67;

juce::Image shotOf(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}
}

int writeAmpScreenshots(const juce::File& folder)
{
    // The processor reads and writes its settings below the home folder:
    // give it one of its own inside the output.
    const auto home = folder.getChildFile("amp").getChildFile("home");
    home.createDirectory();
    // These must be set before the processor is constructed below, since it is to find its folders
    // through them.
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", home.getChildFile(".local/share").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DOCUMENTS_DIR", home.getChildFile("Documents").getFullPathName().toRawUTF8(), 1);

    int failures = 0;
    VDKSonavelXQAudioApplication processor;
    {
        AmpViewComponent view(&processor, "Amp View");
        for (const bool full : {false, true})
            for (int model = 0; model < view.getNumPanels(); ++model)
            {
                // Both ends are included, 44 parameters in all, and they are set again for every
                // model.
                for (int index = firstAmpControl; index <= lastAmpControl; ++index)
                {
                    auto* p = processor.getHostParameter(index);
                    p->setValueNotifyingHost(full ? 1.0f : p->getDefaultValue());
                }
                // Aims at the middle of one of six equal slots, away from the rounding edges:
                // model 0 gives 1/12, about 0.083, and model 5 gives 5/6 + 1/12, about 0.917.
                processor.getHostParameter(ampModel)->setValueNotifyingHost(static_cast<float>(model) / 6.0f +
                                                                            1.0f / 12.0f);
                view.tick(true);
                const auto name = "Amp" + juce::String(model + 1) + (full ? "-full" : "-defaults") + ".png";
                failures += writePng(shotOf(view), folder.getChildFile("amp").getChildFile(name)) ? 0 : 1;
            }
        auto& selector = view.getModelSelector();
        selector.setVisible(true);
        selector.getModelList().updateContent();
        failures += writePng(shotOf(selector), folder.getChildFile("amp").getChildFile("ModelSelector.png")) ? 0 : 1;
        selector.setVisible(false);
        // The view with the selector open above the panel.
        selector.setVisible(true);
        failures += writePng(shotOf(view), folder.getChildFile("amp").getChildFile("AmpViewWithSelector.png")) ? 0 : 1;
        selector.setVisible(false);
    }
    home.deleteRecursively();
    return failures;
}
