/*
 * Turns a prototype program's parameter specs into JUCE parameters and adds them to the processor
 * in the prototype's order. The prototype fixes names, ranges and defaults; the current program
 * supplies only starting values. Each parameter gets its value first, then its listener, and then
 * passes to the processor.
 */
#include "framework/juce_ext/HostParameterBuilder.h"

#include "framework/juce_ext/MetaParameter.h"
#include "framework/juce_ext/StringConversions.h"

#include <cmath>
#include <memory>

namespace Pyrix::juce_ext
{
namespace
{
juce::NormalisableRange<float> toJuceRange(const ParameterRange& range)
{
    // The lambdas ignore the bounds JUCE passes in and use the range's own mapping. They are
    // stored in the parameter and outlive this call, so the range is captured by copy.
    return juce::NormalisableRange<float>(
        range.start, range.end, [range](float, float, float normalised) { return range.fromNormalised(normalised); },
        [range](float, float, float plain) { return range.toNormalised(plain, false); });
}

template <typename P, typename... Args>
std::unique_ptr<juce::RangedAudioParameter> makeParameter(bool meta, Args&&... arguments)
{
    // Only one of the two branches runs, so the arguments are forwarded once.
    if (meta)
        return std::make_unique<MetaParameter<P>>(std::forward<Args>(arguments)...);
    return std::make_unique<P>(std::forward<Args>(arguments)...);
}
}

juce::String HostParameterBuilder::valueText(const ParameterSpec& spec, float v, int maximumLength)
{
    // With no decimals given, the number keeps the digits it needs: 0.5 stays 0.5 and is not
    // rounded to a whole number.
    const juce::String number = spec.decimals > 0 ? juce::String(v, spec.decimals) : juce::String(v);
    const juce::String unit = toJuceString(spec.unit);
    const juce::String text = number + " " + unit;
    // A limit of zero or less means no limit.
    if (maximumLength <= 0 || maximumLength >= text.length())
        return text;
    if (maximumLength <= unit.length())
        return unit;
    // The number is shortened before the unit, and the space is dropped: "440.00 Hz" with a limit
    // of 6 keeps 6 - 2 - 1 = 3 characters and gives "440Hz".
    return number.substring(0, maximumLength - unit.length() - 1) + unit;
}

juce::String HostParameterBuilder::parameterId(const juce::AudioProcessor& processor, const String& name)
{
    const juce::String id = toJuceString(name);
    // LV2 allows only letters, digits and underscores in a symbol. Hosts refer to parameters by ID
    // in saved sessions and automation, so a name must not change lightly.
    return processor.wrapperType == juce::AudioProcessor::wrapperType_LV2 ? turtleName(id) : id;
}

// Each run of other characters becomes one underscore, written only when the next letter or digit
// arrives: "Osc 1 - Mix" gives "Osc_1_Mix". A leading digit gets one in front, so "2nd" gives
// "_2nd". Names that differ only in such characters, like "Gain-1" and "Gain 1", end up the same.
juce::String HostParameterBuilder::turtleName(const juce::String& name)
{
    juce::String result;
    bool pendingSeparator = false;
    for (const juce::juce_wchar c : name)
    {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
        {
            pendingSeparator = true;
            continue;
        }
        if (pendingSeparator || (result.isEmpty() && c >= '0' && c <= '9'))
            result += '_';
        pendingSeparator = false;
        result += c;
    }
    // A trailing run has no next character to write it, so "Gain %" gets its underscore here and
    // gives "Gain_". An empty name gives "_".
    if (pendingSeparator || result.isEmpty())
        result += '_';
    return result;
}

int HostParameterBuilder::defaultChoiceIndex(int choiceCount, float d)
{
    // Values that are not finite must go before the cast below, which is undefined for them.
    if (choiceCount <= 0 || !std::isfinite(d) || d <= 0.0f)
        return 0;
    // Splits 0 to 1 into equal slots: with 4 choices, 0.5 gives index 2, and 1.0 gives 4, which is
    // brought back to 3.
    int k = static_cast<int>(static_cast<float>(choiceCount) * d);
    if (k >= choiceCount)
        k = choiceCount - 1;
    return k;
}

void HostParameterBuilder::build(juce::AudioProcessor& processor, juce::AudioProcessorParameter::Listener* listener,
                                 const Program& prototype, const Program* currentProgram)
{
    for (int i = 0; i < prototype.getNumParameters(); ++i)
    {
        const ParameterSpec& spec = prototype.getParameterSpec(i);
        const String& name = prototype.getParameterName(i);
        // Only the shown name uses the legacy name; the ID is made from the present one.
        const String& legacyName = spec.legacyName.isNullOrEmpty() ? name : spec.legacyName;
        const juce::ParameterID id(parameterId(processor, name), spec.versionHint);
        const juce::String shownName = toJuceString(legacyName);

        // The host's default is the prototype's default, whatever the current
        // program is: a plug-in's description and a host's "reset to default"
        // must not depend on the home or on which program is loaded. The
        // current program's value is applied afterwards as the value.
        const float normalisedDefault = prototype.getParameterDefaultValue(i);
        // A current program with fewer parameters than the prototype leaves the rest at their
        // defaults.
        float normalised = currentProgram != nullptr && i < currentProgram->getNumParameters()
                               ? currentProgram->getParameterValue(i)
                               : normalisedDefault;
        if (!std::isfinite(normalised))
            normalised = normalisedDefault;

        std::unique_ptr<juce::RangedAudioParameter> parameter;
        if (spec.kind <= 1)
        {
            juce::AudioParameterFloatAttributes attributes;
            if (spec.textCallback)
            {
                // Copied because the lambda lives on in the parameter, after the reference to the
                // spec is gone.
                const ParameterSpec::TextCallback callback = spec.textCallback;
                attributes = attributes.withStringFromValueFunction(
                    [callback](float v, int maximumLength) { return toJuceString(callback(v, maximumLength)); });
            }
            else
            {
                const ParameterSpec copy = spec;
                attributes = attributes.withStringFromValueFunction(
                    [copy](float v, int maximumLength) { return valueText(copy, v, maximumLength); });
            }
            attributes = attributes.withLabel({}).withCategory(juce::AudioProcessorParameter::genericParameter);
            // JUCE takes the default as a plain value.
            const float plainDefault = spec.range.fromNormalised(normalisedDefault);
            parameter = makeParameter<juce::AudioParameterFloat>(spec.metaFlag, id, shownName, toJuceRange(spec.range),
                                                                 plainDefault, attributes);
        }
        else
        {
            juce::StringArray choices;
            for (const String& label : spec.labels)
                choices.add(toJuceString(label));
            // JUCE takes a choice's default as an index, so the normalised default is converted by
            // the same slots as the value below.
            const int defaultIndex = defaultChoiceIndex(choices.size(), normalisedDefault);
            parameter = makeParameter<juce::AudioParameterChoice>(
                spec.metaFlag, id, shownName, choices, defaultIndex,
                juce::AudioParameterChoiceAttributes().withLabel(toJuceString(spec.unit)));
        }

        // The value without notifying anyone: no listener is attached yet and
        // the host has not seen the parameter.
        if (spec.kind <= 1)
            parameter->setValue(normalised);
        else
            parameter->setValue(
                parameter->convertTo0to1(static_cast<float>(defaultChoiceIndex(parameter->getNumSteps(), normalised))));

        if (listener != nullptr)
            parameter->addListener(listener);
        // The processor takes ownership here, so the parameter must be fully set up before this
        // line.
        processor.addParameter(parameter.release());
    }
}
}
