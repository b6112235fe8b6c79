#pragma once

// What an editor implements to show and hide its tuner view on the MIDI
// command "Tuner - Show/Hide".
class TunerToggleTarget
{
public:
    virtual ~TunerToggleTarget() = default;
    virtual void toggleMiniTuner() = 0;
};
