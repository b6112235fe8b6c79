#pragma once

#include "core/OwnedPointersArray.h"
#include "core/Result.h"
#include "core/ZipFile.h"
#include "dsp/convolution/AudioFile.h"
#include "simulators/cabinet/RadialIR4DCabinetProcessor.h"

#include <cstdint>

namespace Pyrix
{
/** The decimal int that starts the first length characters of text (leading
    blanks skipped, reading stops at the first character that is no digit),
    read in the classic locale; 0 when no number starts the text. */
int parseDecimalField(const char* text, int length);

/**
    Reads a cabinet pack, a zip archive held in memory, into a response grid
    and keeps the decoded audio files whose samples the grid points to.

    The pack holds "Config.json" (the grid sizes and render settings) and one
    mono WAV response per microphone position, named
    "P_Z<dd>_X<s><cc>_W<rr>.wav": Z (distance) index dd, side s ("C" centre,
    "R" right, "L" left), radial index cc, W (angle) index rr. The centre
    response fills every azimuth of radial index 0.

    A pack that cannot be read whole leaves no grid: grid is null and status
    holds the failure. Refused as well: two responses for one position, a
    response at another sample rate than the config's "sr" and a response
    whose first "ns" samples are not all finite. After a successful load the
    grid is complete (every entry set, every response at least "ns" samples
    long; only those are decoded and kept).
*/
class Azimut4CabinetHandler
{
public:
    /** Reads the pack; the outcome is in status. */
    explicit Azimut4CabinetHandler(ZipFile* pack);
    virtual ~Azimut4CabinetHandler();

    Azimut4CabinetHandler(const Azimut4CabinetHandler&) = delete;
    Azimut4CabinetHandler& operator=(const Azimut4CabinetHandler&) = delete;

    /** Loads the pack, replacing what an earlier load read. On failure the
        grid is deleted and status holds the failure, which is returned. */
    Result readCabinetConfig(ZipFile* pack);

    /** Deletes the grid and records why: for a pack that reads but cannot
        be used. */
    void discardGrid(const Result& reason);

    /** Largest accepted grid sizes and response length. */
    static constexpr int32_t maxAxisSize = 64;
    static constexpr int32_t maxLength = 1 << 16;

    OwnedPointersArray<AudioFile> audioFiles{16};
    RadialIR4DCabinetProcessor::IRHandler* grid = nullptr;
    Result status{true, "Not initialized"};

private:
    Result fail(const String& message);
    Result readResponse(ZipFile& pack, const ZipFile::Entry& entry);
};
} // namespace Pyrix
