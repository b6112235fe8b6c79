#pragma once

// What the amp simulator tests know of the six models and the pedal: how to
// build each circuit model directly, which simulator parameters feed which of
// its parameters, its fixed setting and the frame around it, so that a test
// can drive a model directly the way the simulator does.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit/AudioProcessorLite.h"
#include "simulators/amp/AmpSimulator.h"

#include "simulators/amp/AmpegSVT.h"
#include "simulators/amp/BognerUberschall.h"
#include "simulators/amp/FenderBassman.h"
#include "simulators/amp/FenderSuperReverb.h"
#include "simulators/amp/MarshallJCM800.h"
#include "simulators/amp/MarshallPlexi1987.h"
#include "simulators/amp/PyrixTS999.h"

namespace PyrixTest
{
using Lite = PyrixLib::AudioProcessorLite<double>;
using LiteFactory = std::function<std::unique_ptr<Lite>(float sampleRate)>;

// A peaking filter of the frame as its table gives it.
struct EqSpec
{
    float frequency, q, gainDb, outputGainDb;
};

struct SimulatedModel
{
    std::string name;
    int index;                                // simulator model index
    LiteFactory createCircuitModel;           // the circuit model itself
    int parameterCount;                       // the adapter's N
    std::vector<std::pair<int, int>> rows;    // simulator parameter -> model parameter
    std::vector<std::pair<int, float>> fixed; // fixed circuit settings (model parameter, value)
    std::vector<EqSpec> pre, post;            // empty list: one flat filter
    double outputGain;
};

template <class Model>
LiteFactory factoryOf()
{
    return [](float rate) { return std::make_unique<Model>(rate); };
}

inline std::vector<std::pair<int, int>> consecutiveRows(int firstSource, int firstTarget, int count)
{
    std::vector<std::pair<int, int>> rows;
    for (int i = 0; i < count; ++i)
        rows.emplace_back(firstSource + i, firstTarget + i);
    return rows;
}

// The six models in the simulator's order.
inline const std::vector<SimulatedModel>& simulatedModels()
{
    static const std::vector<SimulatedModel> models = {
        {"Uberschall lead",
         0,
         factoryOf<PyrixLib::Uberschall>(),
         19,
         {{7, 14}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}, {13, 13}},
         {{1, 1.0f}},
         {{1000.0f, 0.9f, 4.0f, 0.0f}},
         {},
         0.666},
        {"JCM800",
         1,
         factoryOf<PyrixLib::Jcm800>(),
         12,
         consecutiveRows(14, 1, 7),
         {{8, 0.27f}},
         {{1200.0f, 1.3f, 6.0f, 19.0f}},
         {},
         1.0},
        {"Plexi 1987",
         2,
         factoryOf<PyrixLib::Plexi1987>(),
         12,
         consecutiveRows(21, 1, 7),
         {{8, 0.33f}},
         {{1100.0f, 0.75f, 6.0f, 10.0f}},
         {},
         1.0},
        {"Super Reverb",
         3,
         factoryOf<PyrixLib::SuperReverb>(),
         13,
         {{28, 3}, {29, 2}, {30, 4}, {31, 5}, {32, 6}, {33, 7}, {34, 8}},
         {},
         {},
         {},
         1.0},
        {"Bassman", 4, factoryOf<PyrixLib::Bassman>(), 12, consecutiveRows(35, 1, 7), {}, {}, {}, 1.0},
        {"SVT",
         5,
         factoryOf<PyrixLib::AmpegSVT>(),
         17,
         consecutiveRows(42, 2, 9),
         {},
         {{270.0f, 2.3f, 8.5f, 3.0f}, {4000.0f, 0.55f, -6.0f, 0.0f}},
         {{5800.0f, 0.08f, 12.8f, 0.0f}, {170.0f, 0.19f, -12.64f, 0.0f}},
         1.0},
    };
    return models;
}

// The pedal built directly.
inline LiteFactory pedalFactory()
{
    return factoryOf<PyrixLib::TS999>();
}
inline const std::vector<std::pair<int, int>> kPedalRows = {{4, 1}, {5, 2}, {6, 3}};
} // namespace PyrixTest
