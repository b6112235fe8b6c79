/*
 * Maps a normalised value to display text and typed text back to a value by handing the work to
 * the slice that holds it. Text output searches the slices by normalised value. Parsing first
 * cleans the text in prepareText, then searches by plain value or, in labels mode, by label. Both
 * searches take the first match in list order, so the order in which slices are added matters.
 */
#include "framework/GenericParameter.h"

#include "core/NumberText.h"

namespace Pyrix
{
template <typename T>
GenericParameter<T>::GenericParameter(const String& name_, float defaultValue_, const ParameterRange& range,
                                      const String& unit_, const char* format)
    : name(name_), value(defaultValue_), defaultValue(defaultValue_), unit(unit_)
{
    // The end-included flag lets this single slice hold exactly 1.0; without it a parameter at
    // full scale would find no slice and show empty text.
    slices.add(new NumericParameterRangeSlice<T>(0.0f, 1.0f, true, range, unit_, String(format)));
}

template <typename T>
GenericParameter<T>::GenericParameter(const String& name_, float defaultValue_, const String& unit_)
    : name(name_), value(defaultValue_), defaultValue(defaultValue_), unit(unit_)
{}

template <typename T>
GenericParameter<T>::GenericParameter(const GenericParameter& other)
    : name(other.name), value(other.value), defaultValue(other.defaultValue), unit(other.unit),
      labelsMode(other.labelsMode)
{
    // The list owns its slices, so each one is cloned; sharing the pointers would free them twice.
    for (int i = 0; i < other.slices.size(); ++i)
        slices.add(other.slices.get(i)->clone());
}

template <typename T>
GenericParameter<T>& GenericParameter<T>::operator=(const GenericParameter& other)
{
    // On self-assignment, clearAndFree would destroy the very slices that are cloned next.
    if (this != &other)
    {
        name = other.name;
        value = other.value;
        defaultValue = other.defaultValue;
        unit = other.unit;
        labelsMode = other.labelsMode;
        slices.clearAndFree();
        for (int i = 0; i < other.slices.size(); ++i)
            slices.add(other.slices.get(i)->clone());
    }
    return *this;
}

template <typename T>
float GenericParameter<T>::getDisplayValue() const
{
    return toDisplayValue(value);
}

template <typename T>
String GenericParameter<T>::getText() const
{
    return toText(value);
}

template <typename T>
String GenericParameter<T>::getSliceText(int index) const
{
    // Uses the current value without checking that this slice holds it; index must be below
    // getNumSlices().
    return slices.get(index)->valueTextWithUnit(value);
}

template <typename T>
String GenericParameter<T>::getAlternateText() const
{
    return toAlternateText(value);
}

template <typename T>
void GenericParameter<T>::setValue(float normalised)
{
    // Stored without clamping: a value outside every slice is kept and then gives empty texts.
    value = normalised;
}

// A value that no slice holds has no text: the plain value is the value
// itself and the texts are empty.
template <typename T>
float GenericParameter<T>::toDisplayValue(float normalised) const
{
    const int index = findSliceByNormalisedValue(normalised);
    return index == -1 ? normalised : slices.get(index)->plainValue(normalised);
}

template <typename T>
String GenericParameter<T>::toText(float normalised) const
{
    const int index = findSliceByNormalisedValue(normalised);
    return index == -1 ? String("") : slices.get(index)->valueText(normalised);
}

template <typename T>
String GenericParameter<T>::toAlternateText(float normalised) const
{
    const int index = findSliceByNormalisedValue(normalised);
    return index == -1 ? String("") : slices.get(index)->valueTextWithUnit(normalised);
}

template <typename T>
int GenericParameter<T>::findSliceByNormalisedValue(float x) const
{
    // Where two slices both hold x, the earlier one answers.
    for (int i = 0; i < slices.size(); ++i)
        if (slices.get(i)->holdsNormalised(x))
            return i;
    return -1;
}

template <typename T>
int GenericParameter<T>::findSliceByPlainValue(float p) const
{
    for (int i = 0; i < slices.size(); ++i)
        if (slices.get(i)->holdsPlain(p))
            return i;
    return -1;
}

template <typename T>
String GenericParameter<T>::prepareText(const String& text) const
{
    if (text.isNull())
        return String("");
    String prepared = text.trimCharacter(' ').toLowerCase();
    const String unitText = unit.isNull() ? String("") : unit.toLowerCase();
    if (!unitText.isEmpty() && prepared.endsWith(unitText))
    {
        // With unit "dB", " -6 dB " is "-6 db" by now; the unit is found at 3, which leaves "-6 "
        // and, once trimmed, "-6".
        const std::int64_t at = prepared.indexOf(unitText, 0);
        prepared = prepared.substring(0, at).trimCharacter(' ');
    }
    return prepared;
}

template <typename T>
bool GenericParameter<T>::parsePlainValue(const String& text, float& plainOut) const
{
    const String prepared = prepareText(text);
    if (prepared.isEmpty() || !isDoubleText(prepared.cString()))
        return false;
    const float p = parseFloat(prepared.cString());
    if (findSliceByPlainValue(p) == -1)
        return false;
    // Written only after every check has passed, so a refused text leaves the caller's value
    // alone.
    plainOut = p;
    return true;
}

template <typename T>
bool GenericParameter<T>::parseNormalisedValue(const String& text, float& normalisedOut) const
{
    const String prepared = prepareText(text);
    if (labelsMode)
    {
        for (int i = 0; i < slices.size(); ++i)
        {
            const auto* labelled = dynamic_cast<const LabeledParameterRangeSlice<T>*>(slices.get(i));
            if (labelled == nullptr || labelled->label.isNull())
                continue;
            if (labelled->label.trimCharacter(' ').toLowerCase() == prepared)
            {
                // A label stands for a stretch of the axis, so its middle is taken: a slice from
                // 0.25 to 0.5 gives 0.375, clear of both borders.
                normalisedOut = labelled->axisStart + (labelled->axisEnd - labelled->axisStart) * 0.5f;
                return true;
            }
        }
        return false;
    }

    if (prepared.isEmpty() || !isDoubleText(prepared.cString()))
        return false;
    const float p = parseFloat(prepared.cString());
    const int index = findSliceByPlainValue(p);
    if (index != -1)
    {
        const ParameterRangeSlice<T>* slice = slices.get(index);
        // Scales the position within the slice's range to its part of the axis: a quarter of the
        // way into a slice from 0.5 to 1.0 gives 0.625.
        normalisedOut = slice->axisStart + (slice->axisEnd - slice->axisStart) * slice->range.toNormalised(p, true);
    }
    else if (slices.size() > 0 && p < slices.get(0)->range.start)
    {
        // Relies on the first slice having the lowest range and the last the highest: with one
        // range of -60 to 12, "-80" gives 0 and "20" gives 1.
        normalisedOut = 0.0f;
    }
    else if (slices.size() > 0 && p > slices.get(slices.size() - 1)->range.end)
    {
        normalisedOut = 1.0f;
    }
    return true;
}

// The member bodies are in this source file, so another T needs its own instantiation here to
// link.
template class GenericParameter<float>;
}
