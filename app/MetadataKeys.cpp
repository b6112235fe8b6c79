/*
 * Holds the metadata texts as constants built once during static initialisation, and turns a
 * routing text into the mode number the signal chain takes. C++ leaves the order of static
 * initialisation between source files open, so a static object in another file must not read these
 * texts while it is being built.
 */
#include "app/MetadataKeys.h"

namespace MetadataKeys
{
const Pyrix::String activeView("ActiveView");
const Pyrix::String viewAmp("Amp");
const Pyrix::String viewCab("Cab");
const Pyrix::String viewStomps("Stomps");
const Pyrix::String ampCabinetLocked("AmpCabinetLocked");
const Pyrix::String irPath("IRPath");
const Pyrix::String internalCabinet("InternalCabinet");
const Pyrix::String irPath2("IRPath2");
const Pyrix::String internalCabinet2("InternalCabinet2");
const Pyrix::String cabsLinkDistance("CabsLinkDistance");
const Pyrix::String cabsLinkHPF("CabsLinkHPF");
const Pyrix::String cabsLinkLPF("CabsLinkLPF");
const Pyrix::String guiScalingFactor("GUIScalingFactor");
const Pyrix::String inputLevel("InputLevel");
const Pyrix::String midiBindings("MIDI Bindings");
const Pyrix::String presetBpm("Preset BPM");
const Pyrix::String routing("Routing");
const Pyrix::String routingLocked("RoutingLocked");
const Pyrix::String routingMono("Mono");
const Pyrix::String routingMonoStereo("Mono/Stereo");
const Pyrix::String routingStereo("Stereo");
const Pyrix::String tunerFrequency("TunerFrequency");
const Pyrix::String tunerMiniVisibility("TunerMiniVisibility");
const Pyrix::String tunerMute("TunerMute");
const Pyrix::String tunerSensitivity("TunerSensitivity");

int routingModeFromText(const Pyrix::String& text)
{
    if (text == routingMonoStereo)
        return 1;
    if (text == routingStereo)
        return 2;
    // An empty text ends here too, so a caller that wants to keep the current mode must test for
    // it first, as applyProgramMetadata does.
    return 0;
}
}
