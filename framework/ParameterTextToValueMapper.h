#pragma once

#include "core/Array.h"
#include "core/String.h"
#include "framework/GenericParameter.h"

#include <cstdint>

namespace Pyrix
{
// A generic parameter that a value label or knob owns to show its value and
// to turn typed text into a knob position. Its name is always
// "ParameterTextToValueMapper".
class ParameterTextToValueMapper : public GenericParameter<float>
{
public:
    // One numeric slice over min..max (both bounds included) with the curve
    // type's default shape, printed with the given number of decimals.
    ParameterTextToValueMapper(float min, float max, std::int32_t curveType, std::int32_t decimals, const String& unit);
    // Takes ownership of the slices, in order; the last one includes its
    // axis end. Value and default 0.5, no unit.
    explicit ParameterTextToValueMapper(const Array<ParameterRangeSlice<float>*>& slices);

    ParameterTextToValueMapper(const ParameterTextToValueMapper& other) = default;
    ParameterTextToValueMapper& operator=(const ParameterTextToValueMapper& other) = default;
    ~ParameterTextToValueMapper() override = default;
};
}
