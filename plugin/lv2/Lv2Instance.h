#pragma once

#include "plugin/lv2/Lv2MessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class VDKSonavelXQAudioApplication;

// One instance of the product's LV2 plug-in: the product's processor behind
// the ports of Lv2Ports.
//
// - Features: none is required (lv2apply passes none); without the host's
//   URID map the plug-in uses its own. Block-length options are read
//   at any integer width (4 or 8 bytes, atom:Int or atom:Long) and as
//   floats; without them the processor is prepared for 4096 samples, and
//   longer blocks run in pieces of the prepared size.
// - Control ports: a port whose value changed since the last block moves its
//   host parameter (clamped to 0..1), lock-free: the processing takes it in
//   this block, the parameter's other listeners (an open editor) hear of it
//   on the message thread. The first block takes every port: an LV2 host
//   sets each control (to the declared defaults, the factory default
//   program, unless it has values of its own), so the host decides the
//   sound from the start. A restored state takes the values the ports had
//   at the restore as seen, so only later changes of the host override it.
//   A program the editor applies is written to the ports by the UI
//   (Lv2Ui), so the host's next values are the program's and nothing
//   reverts.
// - Program: a fresh instance loads the factory default program as built
//   in when the home's banks made another current.
// - Preparation: at instantiation (ecasound runs a plug-in it never
//   activates) and again at an activation after a deactivation, or when
//   the control values a host set before activating changed parameters
//   (they are taken at the activation, so the first block plays them
//   settled).
// - Audio: the processor runs stereo to stereo; an unconnected right input
//   gets the left input, an unconnected right output is dropped.
// - State: the processor's host state under one key (atom:String), and the
//   factory program index of a preset under another. A state saved by the
//   earlier JUCE-based LV2 (Base64 under JUCE's key) is read as well. A
//   restore is applied on the message thread before it returns, so a state
//   restored between the activation and the first block is what that block
//   starts from.
// - First block: what the host sets after the activation and before the
//   first block is that block's starting state, not a change heard through
//   a fade (the processor settles at its first block).
class Lv2Instance
{
public:
    static Lv2Instance* create(double sampleRate, const LV2_Feature* const* features);
    ~Lv2Instance();

    void connect(std::uint32_t port, void* data);
    void activate();
    void run(std::uint32_t frames);
    void deactivate();

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // The processor, for the plug-in's UI (reached through instance access).
    VDKSonavelXQAudioApplication& getProcessor() { return *processor; }

private:
    Lv2Instance(double sampleRate, const LV2_URID_Map& map, int maxBlock);
    void prepare();
    void readEvents();
    void applyControls();
    // Takes the connected control ports' values on the message thread;
    // true when one of them changed a parameter.
    bool takeControlsBeforeTheFirstBlock();
    void processPiece(std::uint32_t offset, std::uint32_t count);
    LV2_State_Status restoreOnMessageThread(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // A play head over the host's last time:Position.
    class PlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;
        PositionInfo info;
        bool valid = false;
    };

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::SharedResourcePointer<Lv2MessageThread> messageThread;
    const double sampleRate;
    const int maxBlock;
    LV2_URID_Map map;
    std::unique_ptr<VDKSonavelXQAudioApplication> processor;

    struct Urids
    {
        LV2_URID atomString, atomChunk, atomInt, atomLong, atomFloat, atomDouble, atomBlank, atomObject, atomSequence;
        LV2_URID midiEvent, timePosition, timeBpm, timeSpeed, timeFrame, timeBar, timeBarBeat, timeBeatsPerBar,
            timeBeatUnit;
        LV2_URID stateKey, programKey, legacyStateKey;
    } urid{};

    std::array<float*, 4> audio{};
    const LV2_Atom_Sequence* eventPort = nullptr;
    float* latencyPort = nullptr;
    const float* freewheelPort = nullptr;
    std::vector<const float*> controlPorts;
    std::vector<float> seenControls;

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    PlayHead playHead;
    bool prepared = false;
};
