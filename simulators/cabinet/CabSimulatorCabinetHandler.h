#pragma once

#include "core/LinkedHashMap.h"
#include "core/Result.h"
#include "core/Set.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "simulators/cabinet/Azimut4CabinetHandler.h"
#include "simulators/cabinet/CabSimulator.h"
#include "simulators/cabinet/CabSimulatorBuiltInIR.h"

#include <cstdint>

/**
    The process-wide holder of the cabinet simulator's built-in data, built
    on first use and never changed afterwards, so any thread may read it
    without a lock:
    - packHandler: the built-in response pack read into the grid of
      microphone-position responses;
    - the 64 built-in cabinets "Cab 1" to "Cab 64" (getBuiltInIRs), in that
      order, and the four categories in the order they first appear;
    - cabinetFilters: per built-in cabinet, under the same key, the filter of
      the grid's response length that turns the grid's response at the
      default microphone position into that cabinet's magnitude response.

    When the pack cannot be read or matched (getStatus fails), there is no
    grid (packHandler.grid is null) and no cabinet filter; the built-in list
    and the categories are still complete. Without a grid no renderer may be
    built: the cabinet stages then pass their signal through.
*/
class CabSimulator::CabinetHandler : public Pyrix::Singleton<CabSimulator::CabinetHandler>
{
public:
    /** The one handler, built from the built-in pack on the first call
        (concurrent first callers wait for it); valid until process exit. */
    static CabinetHandler& getInstance();

    /** A handler over another pack image (the built-in one is used by
        getInstance). */
    CabinetHandler(const char* packData, uint64_t packSize);
    virtual ~CabinetHandler();

    const Pyrix::LinkedHashMap<Pyrix::String, BuiltInIR*>& getBuiltInIRs() const { return builtInIRs; }
    const Pyrix::Set<Pyrix::String>& getCategories() const { return categories; }

    /** Whether the grid and every cabinet filter are ready; the failure
        otherwise. */
    const Pyrix::Result& getStatus() const { return packHandler.status; }

    /** Normalised microphone position at which the filters are computed:
        the cabinet simulator's defaults of "Cab Mic X", "Y", "Z" and "W". */
    static constexpr float defaultMicX = 0.3f;
    static constexpr float defaultMicY = 0.5f;
    static constexpr float defaultMicZ = 0.0f;
    static constexpr float defaultMicW = 0.0f;

    Pyrix::Azimut4CabinetHandler packHandler;

private:
    Pyrix::LinkedHashMap<Pyrix::String, BuiltInIR*> builtInIRs{16, 0.75f};

public:
    Pyrix::LinkedHashMap<Pyrix::String, float*> cabinetFilters{16, 0.75f};

private:
    Pyrix::Set<Pyrix::String> categories{16};

    void addBuiltInIRs(int first, int last);
    Pyrix::Result computeCabinetFilters();
};
