#pragma once

#include "framework/MidiLearnRequest.h"

// Receives the learn requests of the MIDI-learn-aware controls.
class MidiLearnListener
{
public:
    virtual ~MidiLearnListener() = default;
    virtual void midiLearnRequested(MidiLearnRequest& request) = 0;
};
