// Cost of building the cabinet handler, which the first cabinet simulator of
// the process (the plug-in's first instance) pays when it is created:
// reading the built-in pack into the grid, copying the 64 built-in cabinets
// and computing their matching filters.

#include "simulators/cabinet/CabSimulatorCabinetHandler.h"
#include "simulators/cabinet/CabinetResources.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_CabinetHandlerConstruction(benchmark::State& state)
{
    for (auto _ : state)
    {
        CabSimulator::CabinetHandler handler(Pyrix::CabinetResources::builtInPack,
                                             Pyrix::CabinetResources::builtInPackSize);
        benchmark::DoNotOptimize(handler.cabinetFilters.size());
    }
}
BENCHMARK(BM_CabinetHandlerConstruction)->Unit(benchmark::kMillisecond);

void BM_CabinetPackRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        Pyrix::ZipFile zip(Pyrix::CabinetResources::builtInPack, Pyrix::CabinetResources::builtInPackSize);
        Pyrix::Azimut4CabinetHandler pack(&zip);
        benchmark::DoNotOptimize(pack.grid);
    }
}
BENCHMARK(BM_CabinetPackRead)->Unit(benchmark::kMillisecond);
} // namespace
