#pragma once

#include "core/String.h"
#include "simulators/cabinet/CabSimulator.h"

#include <cstdint>

/**
    One built-in cabinet: its display name, its category (empty for the
    amplifiers' matching cabinets) and its impulse response, a copy of the
    carried samples scaled so that its largest absolute sample is the given
    gain. Needs at least one sample and a non-zero peak.
*/
class CabSimulator::BuiltInIR
{
public:
    BuiltInIR(const Pyrix::String& name, const Pyrix::String& category, const float* samples, int32_t length,
              float sampleRate, float gain);
    virtual ~BuiltInIR();

    BuiltInIR(const BuiltInIR&) = delete;
    BuiltInIR& operator=(const BuiltInIR&) = delete;

    Pyrix::String name;
    Pyrix::String category;
    float* samples = nullptr;
    int32_t length = 0;
    float sampleRate = 0.0f;
};
