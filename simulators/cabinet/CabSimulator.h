#pragma once

#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"
#include "dsp/crossfade/SpecializedAudioProcessorSplitterMerger.h"
#include "dsp/convolution/Zenit.h"
#include "framework/ProgrammableSpecializedAudioProcessor.h"
#include "simulators/cabinet/Azimut4.h"

#include <cstdint>
#include <memory>

/**
    The cabinet simulator: two cabinets, each a built-in cabinet heard
    through a movable microphone (a pair of Azimut4 renderers, left and
    right) or an impulse-response file of the user (a pair of Zenit
    convolvers), mono or stereo, mixed by "Balance" at a latency of 0.
    Its built-in data (the microphone-position grid, the built-in cabinets
    and their matching filters) is held by the process-wide CabinetHandler.

    All eight processors live as long as the simulator and are prepared
    together (sample rate and block size reach the idle pair too), so a
    model switch - possibly from MIDI on the audio thread - only stores two
    pointers and never renders, loads or allocates. A microphone position or
    a built-in cabinet is rendered on the render worker and faded in at a
    block boundary (the thread that sets it never waits for a render); a user
    file is read and prepared on the thread that sets the metadata and
    adopted at a block boundary.

    When the built-in pack could not be read (the handler's status fails,
    there is no grid) no renderer is built: a cabinet on its built-in model
    passes the signal through unchanged.
*/
class CabSimulator : public Pyrix::ProgrammableSpecializedAudioProcessor<float>
{
public:
    class BuiltInIR;
    class CabinetHandler;

    using Merger = Pyrix::SpecializedAudioProcessorSplitterMerger<float, 2>;
    using Convolver = Pyrix::Zenit<float, 1, 1>;

    enum Parameter : int
    {
        cabStatusParameter = 0,
        cabModelParameter = 1,
        cabMicXParameter = 2,
        cabMicYParameter = 3,
        cabMicZParameter = 4,
        cabMicWParameter = 5,
        cabHighPassParameter = 6,
        cabLowPassParameter = 7,
        cabResonanceParameter = 8,
        cabPhaseParameter = 9,
        cabLevelParameter = 10,
        cab2ModelParameter = 11,
        balanceParameter = 21
    };
    static constexpr int numParameters = 22;
    /** Parameters of cabinet 2 follow cabinet 1's at this offset. */
    static constexpr int cabinet2Offset = 10;

    /** The simulator's metadata keys: the user files and built-in cabinets
        of cabinets 1 and 2, and the amplifier lock. */
    static constexpr const char* irPathKey = "IRPath";
    static constexpr const char* irPath2Key = "IRPath2";
    static constexpr const char* internalCabinetKey = "InternalCabinet";
    static constexpr const char* internalCabinet2Key = "InternalCabinet2";
    static constexpr const char* ampLockKey = "AmpLock";

    /** Renderers and convolvers by position: 1L, 1R, 2L, 2R. */
    enum Position : int
    {
        cabinet1Left = 0,
        cabinet1Right = 1,
        cabinet2Left = 2,
        cabinet2Right = 3
    };

    explicit CabSimulator(float sampleRate);
    ~CabSimulator() override;

    /** "IRPath"/"IRPath2": the file is validated and loaded into both
        convolvers of the cabinet before the path is stored; a refused file
        (also one that changed after validation) keeps the old path and
        response and the result gives the reason. Other keys as the
        framework does. */
    Pyrix::Result setMetadata(const Pyrix::String& key, const Pyrix::Variant& value) override;
    Pyrix::Result validateMetadata(const Pyrix::String& key, const Pyrix::Variant& value) override;
    void metadataChanged(const Pyrix::String& key, const Pyrix::Variant& value) override;
    /** Values are normalised before the framework's setter stores them: a
        NaN counts as the parameter's default and anything else is clamped
        into 0..1 (an index outside 0..21 the setter refuses). */
    float limitParameterValue(int index, float value) override;
    void parameterChanged(int index, float value) override;

    /** The outcome of the last load of a cabinet's user file (0 or 1),
        including loads that no caller sees (a program applied without
        validation): the reason when it was refused. */
    const Pyrix::Result& getUserFileStatus(int cabinet) const { return userFileStatus[cabinet]; }

    /** Not the audio thread in real time, and not while a block runs: waits
        until the render worker has rendered the microphone positions and
        cabinet filters posted before the call, so that the next block start
        adopts them (see Azimut4::completePendingRenders). */
    void completePendingRenders();

    bool hasRenderers() const { return micRenderers[0] != nullptr; }
    /** Null when the built-in pack could not be read. */
    Pyrix::Azimut4* getRenderer(int position) { return micRenderers[position].get(); }
    Convolver& getConvolver(int position) { return convolvers[position]; }
    Merger& getLeftMerger() { return leftMerger; }
    Merger& getRightMerger() { return rightMerger; }

    void prepareSampleRate(float rate) override;
    void prepareBlockSize(int32_t n) override;
    void resetState() override;

    using Pyrix::ProgrammableSpecializedAudioProcessor<float>::renderMono;
    using Pyrix::ProgrammableSpecializedAudioProcessor<float>::renderStereo;
    void renderMono(const float* in, float* out, int32_t n) override;
    void renderStereo(const float* inL, const float* inR, float* outL, float* outR, int32_t n) override;

private:
    /** The processor of a position for a model value (below 0.5 the
        renderer, or the pass-through without one; else the convolver). */
    Pyrix::SpecializedAudioProcessor<float>* processorFor(int position, float modelValue);
    float limitedValue(int index, float value) const;
    void setModel(int cabinet, float value);
    void setOnRenderers(int cabinet, int index, float value);
    void setOnConvolvers(int cabinet, int index, float value);
    void applyCabinetFilter(int cabinet, const Pyrix::Variant& value);
    Pyrix::Result loadUserFile(int cabinet, const Pyrix::Variant& value);
    template <typename F>
    void forEachProcessor(F&& f);

    std::unique_ptr<Pyrix::Azimut4> micRenderers[4];
    Convolver convolvers[4];
    Pyrix::SpecializedAudioProcessor<float> passThrough;
    Merger leftMerger;
    Merger rightMerger;
    Pyrix::Result userFileStatus[2]{Pyrix::Result(true, "OK", 0), Pyrix::Result(true, "OK", 0)};
};
