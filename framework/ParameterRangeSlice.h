#pragma once

#include "core/String.h"
#include "framework/ParameterRange.h"

namespace Pyrix
{
// One part of a parameter's normalised axis, mapped onto its own range and
// shown either as a formatted number with a unit or as a fixed label. The
// range's includesStart and includesEnd flags say whether its plain bounds
// belong to the slice when text is read.
template <typename T>
class ParameterRangeSlice
{
public:
    ParameterRangeSlice(float axisStart, float axisEnd, bool includesAxisEnd, const ParameterRange& range);
    virtual ~ParameterRangeSlice() = default;

    // Every field of the slice equal (floats as numbers: a NaN never equals).
    virtual bool equals(const ParameterRangeSlice& other) const;
    virtual bool differs(const ParameterRangeSlice& other) const;
    // The text of normalised value x.
    virtual String valueText(float x) const = 0;
    virtual String valueTextWithUnit(float x) const;
    // A copy of this slice (mappers are copied with their slices).
    virtual ParameterRangeSlice* clone() const = 0;

    // The slice's plain value of normalised value x.
    float plainValue(float x) const;
    // x lies in this slice's part of the axis.
    bool holdsNormalised(float x) const;
    // p belongs to this slice's range (bounds only with their flags).
    bool holdsPlain(float p) const;

    float axisStart;
    float axisEnd;
    bool includesAxisEnd;
    ParameterRange range;
};

// A slice shown as its plain value, printed with a printf format for one
// float (such as "%.1f"), and its unit.
template <typename T>
class NumericParameterRangeSlice : public ParameterRangeSlice<T>
{
public:
    NumericParameterRangeSlice(float axisStart, float axisEnd, bool includesAxisEnd, const ParameterRange& range,
                               const String& unit, const String& format);

    String valueText(float x) const override;
    // valueText + " " + unit, without blanks at either end.
    String valueTextWithUnit(float x) const override;
    ParameterRangeSlice<T>* clone() const override;

    String unit;
    String format;
};

// A slice shown as a fixed label, whatever the value.
template <typename T>
class LabeledParameterRangeSlice : public ParameterRangeSlice<T>
{
public:
    LabeledParameterRangeSlice(float axisStart, float axisEnd, bool includesAxisEnd, const ParameterRange& range,
                               const String& label);

    String valueText(float x) const override;
    ParameterRangeSlice<T>* clone() const override;

    String label;
};

extern template class ParameterRangeSlice<float>;
extern template class NumericParameterRangeSlice<float>;
extern template class LabeledParameterRangeSlice<float>;
}
