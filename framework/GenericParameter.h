#pragma once

#include "core/Array.h"
#include "core/OwnedPointersArray.h"
#include "core/String.h"
#include "framework/ParameterRange.h"
#include "framework/ParameterRangeSlice.h"

namespace Pyrix
{
// A free-standing named value that shows itself as text and reads typed
// text back. Its normalised axis is cut into slices, in axis order; each
// slice maps its part of the axis onto its own range and text. The text
// operations need a normalised value that some slice holds (values within
// 0 to 1 with the constructors below).
template <typename T>
class GenericParameter
{
public:
    // One numeric slice over the whole axis (its end included) with the
    // range, unit and printf format.
    GenericParameter(const String& name, float defaultValue, const ParameterRange& range, const String& unit,
                     const char* format);
    // Copies own copies of the slices.
    GenericParameter(const GenericParameter& other);
    GenericParameter& operator=(const GenericParameter& other);
    virtual ~GenericParameter() = default;

    virtual float getDisplayValue() const;
    virtual String getText() const;
    virtual String getSliceText(int index) const;
    // Typed text as a plain value: true when the whole (prepared) text is
    // one number that some slice holds; out is left unchanged otherwise.
    virtual bool parsePlainValue(const String& text, float& plainOut) const;
    // Typed text as a normalised value. In labels mode the text must match
    // a label. Otherwise a number is never refused: outside every slice it
    // gives 0 below the first slice and 1 above the last, and leaves out
    // unchanged between slices. False only for text that is not a number.
    virtual bool parseNormalisedValue(const String& text, float& normalisedOut) const;
    // Typed text as a normalised value into *result, as parseNormalisedValue
    // (labels in labels mode, otherwise a number); false without a result.
    bool parseText(const String& text, float* result) const
    {
        return result != nullptr && parseNormalisedValue(text, *result);
    }
    virtual String getAlternateText() const;
    virtual void setValue(float normalised);
    virtual float toDisplayValue(float normalised) const;
    virtual String toText(float normalised) const;
    virtual String toAlternateText(float normalised) const;

    const String& getName() const { return name; }
    float getValue() const { return value; }
    float getDefaultValue() const { return defaultValue; }
    const String& getUnit() const { return unit; }
    int getNumSlices() const { return slices.size(); }
    const ParameterRangeSlice<T>* getSlice(int index) const { return slices.get(index); }
    bool isLabelsMode() const { return labelsMode; }
    void setLabelsMode(bool on) { labelsMode = on; }

    // The first slice holding normalised value x, else -1.
    int findSliceByNormalisedValue(float x) const;
    // The first slice whose range holds plain value p, else -1.
    int findSliceByPlainValue(float p) const;

protected:
    // No slices yet; the owner adds them.
    GenericParameter(const String& name, float defaultValue, const String& unit);

    // Trims blanks, lower-cases, and cuts a trailing unit at its first
    // occurrence in the text.
    String prepareText(const String& text) const;

    String name;
    float value;
    float defaultValue;
    String unit;
    OwnedPointersArray<ParameterRangeSlice<T>> slices{16};
    bool labelsMode = false;
};

extern template class GenericParameter<float>;
}
