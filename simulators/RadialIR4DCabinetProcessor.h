#pragma once

#include <cstdint>

namespace Pyrix
{
/**
    The grid processor of the microphone-position cabinets: it blends the
    responses of a grid of microphone positions into one cabinet response.
    This header holds the grid that the cabinet pack reader fills and every
    grid processor reads.
*/
class RadialIR4DCabinetProcessor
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
        IRHandler (int32_t radialCount, int32_t azimuthCount, int32_t distanceCount, int32_t angleCount,
                   int32_t length, float sampleRate);
        virtual ~IRHandler();

        IRHandler (const IRHandler&) = delete;
        IRHandler& operator= (const IRHandler&) = delete;

        /** The table entry of a position; the indices are not tested. */
        int32_t indexOf (int32_t radial, int32_t azimuth, int32_t distance, int32_t angle) const
        {
            return ((radial * azimuthCount + azimuth) * distanceCount + distance) * angleCount + angle;
        }

        /** Number of table entries. */
        int32_t entryCount() const { return tableSize; }

        int32_t radialCount;
        int32_t azimuthCount;
        int32_t distanceCount;
        int32_t angleCount;
        int32_t length;          // samples used from each response
        float sampleRate;        // Hz
        const float** responses = nullptr;
        const float* extraResponse = nullptr;   // length samples, convolved after the cabinet filter

        bool distanceDelay = false;
        float minDistance = 0.0f;     // metres
        float maxDistance = 0.0f;
        float radiusGainLaw = 0.0f;   // dB at the end of the axis
        float distanceGainLaw = 0.0f;
        float angleGainLaw = 0.0f;
        float baseLevel = 0.0f;       // dB

    private:
        int32_t tableSize = 0;
    };
};
} // namespace Pyrix
