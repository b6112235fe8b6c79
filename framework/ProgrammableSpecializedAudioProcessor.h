#pragma once

#include "core/String.h"
#include "framework/ProgrammableComponent.h"
#include "framework/SpecializedAudioProcessor.h"

#include <cstdint>

namespace Pyrix
{
// The base of every effect with named parameters: a processor of sample type
// T that is also a programmable component. The effect's constructor defines
// its parameters and ranges; the component hooks (parameterChanged,
// metadataChanged, ...) are where it turns values into processor settings.
template <typename T>
class ProgrammableSpecializedAudioProcessor : public SpecializedAudioProcessor<T>, public ProgrammableComponent
{
public:
    ProgrammableSpecializedAudioProcessor(const String& name, int numParameters, std::int32_t numInputs,
                                          std::int32_t numOutputs, float sampleRate)
        : SpecializedAudioProcessor<T>(numInputs, numOutputs, sampleRate), ProgrammableComponent(name, numParameters)
    {}

    ~ProgrammableSpecializedAudioProcessor() override = default;
};

extern template class ProgrammableSpecializedAudioProcessor<float>;
extern template class ProgrammableSpecializedAudioProcessor<double>;
}
