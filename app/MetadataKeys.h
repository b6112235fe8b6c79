#pragma once

#include "core/String.h"

// The texts of the product's metadata: program keys, per-project keys,
// routing texts and view texts. Keys are compared by exact, case-sensitive
// text. Built by static initialisation, in the order listed in the source.
namespace MetadataKeys
{
// Per-project: the editor's visible view, and its three texts.
extern const Pyrix::String activeView;
extern const Pyrix::String viewAmp;
extern const Pyrix::String viewCab;
extern const Pyrix::String viewStomps;
// Program: the cabinets, their files and the amplifier lock.
extern const Pyrix::String ampCabinetLocked;
extern const Pyrix::String irPath;
extern const Pyrix::String internalCabinet;
extern const Pyrix::String irPath2;
extern const Pyrix::String internalCabinet2;
extern const Pyrix::String cabsLinkDistance;
extern const Pyrix::String cabsLinkHPF;
extern const Pyrix::String cabsLinkLPF;
// Per-project: the editor's scale and the input level.
extern const Pyrix::String guiScalingFactor;
extern const Pyrix::String inputLevel;
// Program: the preset MIDI bindings and the preset tempo.
extern const Pyrix::String midiBindings;
extern const Pyrix::String presetBpm;
// Program: the routing; per-project: the routing lock; the routing texts.
extern const Pyrix::String routing;
extern const Pyrix::String routingLocked;
extern const Pyrix::String routingMono;
extern const Pyrix::String routingMonoStereo;
extern const Pyrix::String routingStereo;
// Per-project: the tuner.
extern const Pyrix::String tunerFrequency;
extern const Pyrix::String tunerMiniVisibility;
extern const Pyrix::String tunerMute;
extern const Pyrix::String tunerSensitivity;

// The routing mode of a text: 1 "Mono/Stereo", 2 "Stereo", 0 for "Mono" and
// any other text (also a different letter case).
int routingModeFromText(const Pyrix::String& text);
}
