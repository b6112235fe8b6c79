/*
 * Maps one section of a parameter's axis onto a plain range and turns positions into text. A
 * position is rescaled to 0 to 1 within its section, passed through the range's curve, and then
 * printed as a number or replaced by a fixed label. The two membership tests tell whether a
 * normalised or a plain value belongs to the slice.
 */
#include "framework/ParameterRangeSlice.h"

namespace Pyrix
{
namespace
{
bool sameRange(const ParameterRange& a, const ParameterRange& b)
{
    return a.start == b.start && a.end == b.end && a.curveType == b.curveType && a.skew == b.skew &&
           a.pivot == b.pivot && a.includesStart == b.includesStart && a.includesEnd == b.includesEnd;
}
}

template <typename T>
ParameterRangeSlice<T>::ParameterRangeSlice(float axisStart_, float axisEnd_, bool includesAxisEnd_,
                                            const ParameterRange& range_)
    : axisStart(axisStart_), axisEnd(axisEnd_), includesAxisEnd(includesAxisEnd_), range(range_)
{}

template <typename T>
bool ParameterRangeSlice<T>::equals(const ParameterRangeSlice& other) const
{
    return axisStart == other.axisStart && axisEnd == other.axisEnd && includesAxisEnd == other.includesAxisEnd &&
           sameRange(range, other.range);
}

template <typename T>
bool ParameterRangeSlice<T>::differs(const ParameterRangeSlice& other) const
{
    // The call is virtual, so a subclass that overrides equals changes this answer with it.
    return !equals(other);
}

template <typename T>
String ParameterRangeSlice<T>::valueTextWithUnit(float x) const
{
    return valueText(x);
}

template <typename T>
float ParameterRangeSlice<T>::plainValue(float x) const
{
    // The section must have a width, since it is the divisor. For a section from 0.5 to 1 over a
    // linear range of 0 to 100, x = 0.75 becomes 0.5 and then 50.
    return range.fromNormalised((x - axisStart) / (axisEnd - axisStart));
}

template <typename T>
bool ParameterRangeSlice<T>::holdsNormalised(float x) const
{
    // The end is normally left out so that neighbours do not both claim a shared bound: with
    // sections 0 to 0.5 and 0.5 to 1, 0.5 belongs to the second.
    if (x == axisEnd)
        return includesAxisEnd;
    return axisStart <= x && x < axisEnd;
}

template <typename T>
bool ParameterRangeSlice<T>::holdsPlain(float p) const
{
    // Bounds are matched exactly and before the interior, so the flags alone decide about them. If
    // start equals end, includesStart decides.
    if (p == range.start)
        return range.includesStart;
    if (p == range.end)
        return range.includesEnd;
    return range.start < p && p < range.end;
}

template <typename T>
NumericParameterRangeSlice<T>::NumericParameterRangeSlice(float axisStart_, float axisEnd_, bool includesAxisEnd_,
                                                          const ParameterRange& range_, const String& unit_,
                                                          const String& format_)
    : ParameterRangeSlice<T>(axisStart_, axisEnd_, includesAxisEnd_, range_), unit(unit_), format(format_)
{}

template <typename T>
String NumericParameterRangeSlice<T>::valueText(float x) const
{
    // The format comes from the code that builds the slice (a float format
    // such as "%.1f"), never from outside input.
    const char* f = format.isNull() ? "%f" : format.cString();
    return String(this->plainValue(x), f);
}

template <typename T>
String NumericParameterRangeSlice<T>::valueTextWithUnit(float x) const
{
    // Trimming also removes padding that a format with a field width puts before the number.
    return valueText(x).concat(" ").concat(unit).trimCharacter(' ');
}

template <typename T>
ParameterRangeSlice<T>* NumericParameterRangeSlice<T>::clone() const
{
    // The caller owns the copy and can delete it through the base pointer, because the base
    // destructor is virtual.
    return new NumericParameterRangeSlice(*this);
}

template <typename T>
LabeledParameterRangeSlice<T>::LabeledParameterRangeSlice(float axisStart_, float axisEnd_, bool includesAxisEnd_,
                                                          const ParameterRange& range_, const String& label_)
    : ParameterRangeSlice<T>(axisStart_, axisEnd_, includesAxisEnd_, range_), label(label_)
{}

template <typename T>
String LabeledParameterRangeSlice<T>::valueText(float) const
{
    return label;
}

template <typename T>
ParameterRangeSlice<T>* LabeledParameterRangeSlice<T>::clone() const
{
    return new LabeledParameterRangeSlice(*this);
}

// The member bodies are visible only here and the header declares these instantiations extern, so
// another T would need its own lines in both places.
template class ParameterRangeSlice<float>;
template class NumericParameterRangeSlice<float>;
template class LabeledParameterRangeSlice<float>;
}
