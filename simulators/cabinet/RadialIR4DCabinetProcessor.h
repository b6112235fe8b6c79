#pragma once

#include "core/Uncopyable.h"
#include "dsp/convolution/FFTConvolver.h"
#include "dsp/convolution/IRCabinetProcessor.h"
#include "framework/ParameterRange.h"
#include "framework/SpecializedAudioProcessor.h"
#include <cstdint>
#include <memory>

namespace Pyrix
{
struct RadialIR4DGridBlend;

/**
    One cabinet response from a grid of microphone positions, played through
    an impulse-response cabinet processor.

    The microphone position is x and y on the speaker face (-1..1, y up, set
    through a positioning square), Z on the grid's distance axis and W on its
    angle axis (0..1). A render blends the 16 grid responses around the
    position (quadrilinear weights), convolves the blend with the cabinet
    filter and the grid's extra response, resamples it to the processing rate
    and hands it to cabinetProcessor, which adopts it at its next block; the
    render also sets the cabinet processor's distance delay and the input
    gain of the grid's gain laws (with the sign of its polarity).

    Rendering allocates (a convolver, the resampler), so every render
    operation - the position setters, updatePosition, renderImpulseResponse,
    setCabinetFilter, applyIRHandler, computeCabinetFilter, preparation -
    runs on one thread at a time and never on the audio thread; the
    microphone-position renderer runs them on its render worker. The audio
    thread only calls the processing entry and reset, which allocate
    nothing.
*/
class RadialIR4DCabinetProcessor : public SpecializedAudioProcessor<float>, private Uncopyable
{
public:
    /**
        A grid of cabinet responses taken at microphone positions: radial
        index c (0 = the speaker centre) by azimuth index a by distance index
        d (Z) by angle index r (W). The response arrays are not owned: they
        belong to the decoded audio files of the pack reader. After a
        successful load every entry is set, radialCount, distanceCount and
        angleCount are at least 2 and azimuthCount at least 1.
    */
    class IRHandler
    {
    public:
        /** Allocates the table of radialCount x azimuthCount x distanceCount
            x angleCount null entries (none when that product is not
            positive). */
        IRHandler(int32_t radialCount, int32_t azimuthCount, int32_t distanceCount, int32_t angleCount, int32_t length,
                  float sampleRate);
        virtual ~IRHandler();

        IRHandler(const IRHandler&) = delete;
        IRHandler& operator=(const IRHandler&) = delete;

        /** The table entry of a position; the indices are not tested. */
        int32_t indexOf(int32_t radial, int32_t azimuth, int32_t distance, int32_t angle) const
        {
            return ((radial * azimuthCount + azimuth) * distanceCount + distance) * angleCount + angle;
        }

        /** Number of table entries. */
        int32_t entryCount() const { return tableSize; }

        int32_t radialCount;
        int32_t azimuthCount;
        int32_t distanceCount;
        int32_t angleCount;
        int32_t length;   // samples used from each response
        float sampleRate; // Hz
        const float** responses = nullptr;
        const float* extraResponse = nullptr; // length samples, convolved after the cabinet filter

        bool distanceDelay = false;
        float minDistance = 0.0f; // metres
        float maxDistance = 0.0f;
        float radiusGainLaw = 0.0f; // dB at the end of the axis
        float distanceGainLaw = 0.0f;
        float angleGainLaw = 0.0f;
        float baseLevel = 0.0f; // dB

    private:
        int32_t tableSize = 0;
    };

    using CabinetProcessor = IRCabinetProcessor<float, 1>;

    /** Renders the centre of the square once. The grid must satisfy
        IRHandler's invariants and outlive the processor. The grid's render
        settings are not taken over (distance delay off, gain laws 0): the
        processor keeps a latency of 0 whatever the grid says; applyIRHandler
        with another grid takes them. */
    RadialIR4DCabinetProcessor(IRHandler* grid, float sampleRate, float padSize, float padLeft, float padTop);
    ~RadialIR4DCabinetProcessor() override;

    /** Plain x and y (-1..1), then updatePosition. */
    void setMicPosition(float x, float y);
    /** The whole position without rendering (x, y plain; z, w 0..1). */
    void setPosition(float x, float y, float z, float w);
    /** Cells and weights of the current position, then a render. */
    void updatePosition();
    void renderImpulseResponse();

    /** Takes another grid (and its render settings), then renders. */
    void applyIRHandler(IRHandler* grid);
    /** The cabinet filter (at most the grid's length used), then a render. */
    void setCabinetFilter(const float* filter, int32_t length);
    /** out (the grid's length) receives the filter that gives ir's
        magnitude response at the position (plain x, y; z, w 0..1); the
        position is restored afterwards and the cabinet filter is left as
        the unit impulse. */
    void computeCabinetFilter(float* out, const float* ir, int32_t irLength, float x, float y, float z, float w);

    float getX() const;
    float getY() const;
    float zPosition = 0.0f;
    float wPosition = 0.0f;

    const IRHandler* getGrid() const { return grid; }
    const RadialIR4DGridBlend& getBlend() const { return *blend; }
    /** The last render's blend after the cabinet filter and the extra
        response, at the grid's rate and length. */
    const float* getMixedResponse() const { return mixBuffer; }
    /** The response of the last render at the processing rate, and its
        length: what the cabinet processor was given. */
    const float* getRenderedResponse() const { return renderedResponse; }
    int32_t getRenderedLength() const { return renderedLength; }

    CabinetProcessor& getCabinetProcessor() { return cabinetProcessor; }
    const CabinetProcessor& getCabinetProcessor() const { return cabinetProcessor; }

    /** The per-sample routine of the cabinet processor's delay lines: a
        linearly interpolated delay of delayMs (d samples sound d - 1 samples
        late), read no further back than the line holds. */
    static float interpolatedDelaySample(DelayMixer<float>* line, float x);

    void prepareSampleRate(float rate) override;
    void prepareBlockSize(int32_t n) override;
    /** Clears the cabinet processor's signal state; the response stays (a
        render at the same position would give the same one). */
    void resetState() override;

    using SpecializedAudioProcessor<float>::renderMono;
    void renderMono(const float* in, float* out, int32_t n) override;

private:
    void allocateBuffers(int32_t length);
    void releaseBuffers();
    /** The length of a response of length samples resampled from the grid's
        rate to the processing rate; 0 when the two rates are the same. */
    int64_t resampledLength(int32_t length) const;
    void takeRenderSettings(const IRHandler& from);
    void loadExtraResponse();

    float padSize, padLeft, padTop;
    float padX, padY;
    std::unique_ptr<RadialIR4DGridBlend> blend;

    bool distanceDelay = false;
    ParameterRange distanceRange{0.0f, 0.0f, ParameterRange::Linear, true, true};
    float radiusGainLaw = 0.0f, distanceGainLaw = 0.0f, angleGainLaw = 0.0f, baseLevel = 0.0f;

    IRHandler* grid;
    float* mixBuffer = nullptr;
    float* resampleBuffer = nullptr;
    int32_t bufferCapacity = 0;
    int32_t resampleCapacity = 0;
    const float* renderedResponse = nullptr;
    int32_t renderedLength = 0;

    CabinetProcessor cabinetProcessor;
    FFTConvolver<float, 1> cabinetFilterConvolver;
    FFTConvolver<float, 1> extraConvolver;
};
} // namespace Pyrix
