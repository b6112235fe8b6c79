// Writes the LV2 bundle's description into the bundle folder given as the
// argument. It constructs a processor as the plug-in does (so it runs with
// a fresh home, see lv2_helper.sh) and takes ports, defaults and presets
// from it.
#include "app/VDKSonavelXQAudioApplication.h"
#include "plugin/lv2/Lv2Description.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <bundle folder>" << std::endl;
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    std::unique_ptr<VDKSonavelXQAudioApplication> processor(
        static_cast<VDKSonavelXQAudioApplication*>(createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    if (processor == nullptr)
    {
        std::cerr << "cannot construct the processor" << std::endl;
        return 1;
    }
    const Lv2Description description(*processor,
                                     {PYRIX_PLUGIN_LV2_URI_TEXT, PYRIX_PLUGIN_LV2_BINARY, PYRIX_PLUGIN_VERSION,
                                      PYRIX_PLUGIN_MAKER, PYRIX_PLUGIN_HOMEPAGE, PYRIX_PLUGIN_LICENSE});
    return description.writeInto(argv[1]) ? 0 : 1;
}
