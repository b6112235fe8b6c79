/*
 * Builds a numeric parameter description whose range includes both its bounds.
 */
#include "framework/ParameterSpec.h"

namespace Pyrix
{
ParameterSpec::ParameterSpec(float min, float max, int curveType, const String& unit_, int decimals_)
    : range(min, max, curveType, true, true), kind(1), decimals(decimals_), unit(unit_)
{}
}
