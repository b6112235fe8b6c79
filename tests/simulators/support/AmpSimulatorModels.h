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
#include "simulators/AmpSimulator.h"

#include "simulators/MarshallPlexi1987.h"
#if __has_include("amps/uberschall/Uberschall.h")
#include "simulators/BognerUberschall.h"
#define PYRIX_TEST_HAS_UBERSCHALL 1
#endif
#if __has_include("amps/jcm800/Jcm800.h")
#include "simulators/MarshallJCM800.h"
#define PYRIX_TEST_HAS_JCM800 1
#endif
#if __has_include("amps/superreverb/SuperReverb.h")
#include "simulators/FenderSuperReverb.h"
#define PYRIX_TEST_HAS_SUPERREVERB 1
#endif
#if __has_include("amps/bassman/Bassman.h")
#include "simulators/FenderBassman.h"
#define PYRIX_TEST_HAS_BASSMAN 1
#endif
#if __has_include("amps/svt/AmpegSVT.h")
#include "simulators/AmpegSVT.h"
#define PYRIX_TEST_HAS_SVT 1
#endif
#if __has_include("amps/ts999/TS999.h")
#include "simulators/PyrixTS999.h"
#define PYRIX_TEST_HAS_TS999 1
#endif

namespace PyrixTest
{
using Lite = PyrixLib::AudioProcessorLite<double>;
using LiteFactory = std::function<std::unique_ptr<Lite>(float sampleRate)>;

// A peaking filter of the frame as its table gives it.
struct EqSpec
{
    float frequency, q, gainDb, outputGainDb;
    bool atConstructionRate; // else designed at 44100 Hz
};

struct SimulatedModel
{
    std::string name;
    int index;                                  // simulator model index
    LiteFactory createCircuitModel;             // the circuit model itself (null when not built here)
    int parameterCount;                         // the adapter's N
    std::vector<std::pair<int, int>> rows;      // simulator parameter -> model parameter
    std::vector<std::pair<int, float>> fixed;   // fixed circuit settings (model parameter, value)
    std::vector<EqSpec> pre, post;              // empty list: one flat filter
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

// The six models in the simulator's order. A model whose library is not in
// this build has no factory.
inline const std::vector<SimulatedModel>& simulatedModels()
{
    static const std::vector<SimulatedModel> models = {
        {"Uberschall lead",
         0,
#ifdef PYRIX_TEST_HAS_UBERSCHALL
         factoryOf<PyrixLib::Uberschall>(),
#else
         nullptr,
#endif
         19,
         {{7, 14}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}, {13, 13}},
         {{1, 1.0f}},
         {{1000.0f, 0.9f, 4.0f, 0.0f, true}},
         {},
         0.666},
        {"JCM800",
         1,
#ifdef PYRIX_TEST_HAS_JCM800
         factoryOf<PyrixLib::Jcm800>(),
#else
         nullptr,
#endif
         12,
         consecutiveRows(14, 1, 7),
         {{8, 0.27f}},
         {{1200.0f, 1.3f, 6.0f, 19.0f, true}},
         {},
         1.0},
        {"Plexi 1987", 2, factoryOf<PyrixLib::Plexi1987>(), 12, consecutiveRows(21, 1, 7), {{8, 0.33f}},
         {{1100.0f, 0.75f, 6.0f, 10.0f, true}}, {}, 1.0},
        {"Super Reverb",
         3,
#ifdef PYRIX_TEST_HAS_SUPERREVERB
         factoryOf<PyrixLib::SuperReverb>(),
#else
         nullptr,
#endif
         13,
         {{28, 3}, {29, 2}, {30, 4}, {31, 5}, {32, 6}, {33, 7}, {34, 8}},
         {},
         {},
         {},
         1.0},
        {"Bassman",
         4,
#ifdef PYRIX_TEST_HAS_BASSMAN
         factoryOf<PyrixLib::Bassman>(),
#else
         nullptr,
#endif
         12,
         consecutiveRows(35, 1, 7),
         {},
         {},
         {},
         1.0},
        {"SVT",
         5,
#ifdef PYRIX_TEST_HAS_SVT
         factoryOf<PyrixLib::AmpegSVT>(),
#else
         nullptr,
#endif
         17,
         consecutiveRows(42, 2, 9),
         {},
         {{270.0f, 2.3f, 8.5f, 3.0f, false}, {4000.0f, 0.55f, -6.0f, 0.0f, false}},
         {{5800.0f, 0.08f, 12.8f, 0.0f, false}, {170.0f, 0.19f, -12.64f, 0.0f, false}},
         1.0},
    };
    return models;
}

// The pedal built directly (null when not in this build).
inline LiteFactory pedalFactory()
{
#ifdef PYRIX_TEST_HAS_TS999
    return factoryOf<PyrixLib::TS999>();
#else
    return nullptr;
#endif
}
inline const std::vector<std::pair<int, int>> kPedalRows = {{4, 1}, {5, 2}, {6, 3}};
} // namespace PyrixTest
