#pragma once

#include "circuit/filters/TBaseFilter.h"

namespace PyrixLib
{
// Intermediate base of the first-order section.
template <class T>
class TBilinearFilter : public TBaseFilter<T>
{
public:
    TBilinearFilter(int sectionOrder, int length) : TBaseFilter<T>(sectionOrder, length) {}
};
} // namespace PyrixLib
