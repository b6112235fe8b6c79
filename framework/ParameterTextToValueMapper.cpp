/*
 * Sets up a generic parameter at 0.5, either from one range with a number format or from
 * ready-made slices.
 */
#include "framework/ParameterTextToValueMapper.h"

namespace Pyrix
{
namespace
{
const char* const mapperName = "ParameterTextToValueMapper";

String decimalsFormat(std::int32_t decimals)
{
    // For example, 2 decimals give "%.2f".
    return String("%.").concat(String(static_cast<int>(decimals), "%i")).concat("f");
}
}

ParameterTextToValueMapper::ParameterTextToValueMapper(float min, float max, std::int32_t curveType,
                                                       std::int32_t decimals, const String& unit_)
    : GenericParameter<float>(String(mapperName), 0.5f, ParameterRange(min, max, curveType, true, true), unit_,
                              decimalsFormat(decimals).cString())
{}

ParameterTextToValueMapper::ParameterTextToValueMapper(const Array<ParameterRangeSlice<float>*>& slices_)
    : GenericParameter<float>(String(mapperName), 0.5f, String(""))
{
    for (int i = 0; i < slices_.size(); ++i)
        if (slices_.get(i) != nullptr)
            slices.add(slices_.get(i));
    // Without this, position 1 on an axis ending there would belong to no slice, as
    // holdsNormalised leaves the end out. Null entries are already dropped, so this is the last
    // real slice.
    if (slices.size() > 0)
        slices.get(slices.size() - 1)->includesAxisEnd = true;
}
}
