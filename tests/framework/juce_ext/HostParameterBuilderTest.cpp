/*
 * Checks how HostParameterBuilder::build turns the parameter definitions of a prototype Program
 * into JUCE host parameters on a processor. The tests define parameters by index, build them into
 * a BareProcessor and read them back through JUCE's own interface. The prototype supplies names,
 * ranges, labels and defaults, while an optional current program supplies the starting values;
 * without one, the prototype's defaults are the starting values too. Small helpers make the specs
 * and fetch a parameter as its concrete type.
 */
#include "framework/Program.h"
#include "framework/juce_ext/HostParameterBuilder.h"
#include "framework/juce_ext/StringConversions.h"

#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Pyrix;
using namespace Pyrix::juce_ext;

using PyrixTest::BareProcessor;

namespace
{
struct ChangeRecorder : juce::AudioProcessorParameter::Listener
{
    // Pairs of parameter index and normalised value, in the order the calls arrive; gestures leave
    // no entry.
    std::vector<std::pair<int, float>> changes;
    void parameterValueChanged(int index, float value) override { changes.emplace_back(index, value); }
    void parameterGestureChanged(int, bool) override {}
};

ParameterSpec floatSpec(float start, float end, int curve, const char* unit, int decimals)
{
    return ParameterSpec(start, end, curve, String(unit), decimals);
}

ParameterSpec choiceSpec(std::initializer_list<const char*> labels, const char* unit = "")
{
    ParameterSpec spec;
    // Kind 2 is what makes the builder produce an AudioParameterChoice; fields not set here keep
    // the defaults of ParameterSpec.
    spec.kind = 2;
    spec.unit = String(unit);
    for (const char* label : labels)
        spec.labels.add(String(label));
    return spec;
}

juce::AudioParameterFloat& floatAt(juce::AudioProcessor& p, int i)
{
    // The cast doubles as the check that the builder chose the float type: a parameter of another
    // type gives null and records a failure.
    auto* parameter = dynamic_cast<juce::AudioParameterFloat*>(p.getParameters()[i]);
    EXPECT_NE(parameter, nullptr);
    return *parameter;
}

// The host's view of a parameter, where JUCE keeps the text and default calls.
const juce::AudioProcessorParameter& asParameter(const juce::AudioProcessorParameter& p)
{
    // AudioParameterFloat and AudioParameterChoice override calls such as getText and
    // getDefaultValue as private members, so a test can reach them only through the base type.
    return p;
}

juce::AudioParameterChoice& choiceAt(juce::AudioProcessor& p, int i)
{
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*>(p.getParameters()[i]);
    EXPECT_NE(parameter, nullptr);
    return *parameter;
}
}

TEST(HostParameterBuilder, EveryPrototypeParameterBecomesTheHostParameterOfItsIndex)
{
    Program prototype(String("Default"), 92, String("Model"));
    // Indices ending in 3 become two-way choices and even indices get a legacy name. So 13 is a
    // choice without a legacy name, and 40 is a non-choice parameter with one.
    for (int i = 0; i < 92; ++i)
        prototype.defineParameter(i, String("Parameter ") + String(i, "%i"), 0.5f,
                                  i % 10 == 3 ? choiceSpec({"Off", "On"}) : ParameterSpec(),
                                  i % 2 == 0 ? String("Legacy ") + String(i, "%i") : String());
    BareProcessor processor;
    ChangeRecorder listener;
    HostParameterBuilder::build(processor, &listener, prototype, nullptr);

    ASSERT_EQ(processor.getParameters().size(), 92);
    for (int i = 0; i < 92; ++i)
    {
        SCOPED_TRACE(i);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(processor.getParameters()[i]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterIndex(), i);
        // The ID is the parameter name even where a legacy name exists; the legacy name only
        // changes what the host displays.
        EXPECT_EQ(parameter->getParameterID(), toJuceString(prototype.getParameterName(i)));
        EXPECT_EQ(parameter->getVersionHint(), 1);
        // Together these two checks pin the fallback: index 4 shows "Legacy 4", while index 5,
        // defined with a null legacy name, shows "Parameter 5".
        EXPECT_EQ(parameter->getName(100), toJuceString(prototype.getParameterLegacyName(i)));
        EXPECT_EQ(parameter->getName(100), i % 2 == 0 ? juce::String("Legacy ") + juce::String(i)
                                                      : juce::String("Parameter ") + juce::String(i));
        EXPECT_EQ(dynamic_cast<juce::AudioParameterChoice*>(parameter) != nullptr, i % 10 == 3);
        EXPECT_FALSE(parameter->isMetaParameter());
    }

    // Every parameter reports its changes to the listener.
    processor.getParameters()[40]->setValueNotifyingHost(0.25f);
    processor.getParameters()[13]->setValueNotifyingHost(1.0f);
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0].first, 40);
    EXPECT_FLOAT_EQ(listener.changes[0].second, 0.25f);
    EXPECT_EQ(listener.changes[1].first, 13);
}

TEST(HostParameterBuilder, FloatParametersTakeRangeDefaultAndValueText)
{
    Program prototype(String("Default"), 4, String("Model"));
    prototype.defineParameter(0, String("Mix"), 0.2f, floatSpec(0.0f, 1.0f, ParameterRange::Linear, "", 2));
    prototype.defineParameter(1, String("Level"), 0.2f, floatSpec(0.0f, 1.0f, ParameterRange::Linear, "dB", 2));
    ParameterSpec skewed = floatSpec(0.0f, 1.0f, ParameterRange::Rational, "", 2);
    skewed.range.skew = 9.0f;
    prototype.defineParameter(2, String("Skewed"), 0.2f, skewed);
    prototype.defineParameter(3, String("Plain"), 0.2f, floatSpec(0.0f, 1.0f, ParameterRange::Linear, "ms", 0));

    // The copy moves to 0.5 while the prototype stays at 0.2, so a mix-up of starting value and
    // default would show in the checks below.
    Program current = prototype;
    for (int i = 0; i < 4; ++i)
        current.setValue(i, 0.5f);

    BareProcessor processor;
    HostParameterBuilder::build(processor, nullptr, prototype, &current);
    ASSERT_EQ(processor.getParameters().size(), 4);

    auto& mix = floatAt(processor, 0);
    EXPECT_FLOAT_EQ(mix.get(), 0.5f);
    EXPECT_FLOAT_EQ(asParameter(mix).getDefaultValue(), 0.2f);
    // The space between number and unit stays even when the unit is empty. A maximum length of 0
    // means no limit.
    EXPECT_EQ(asParameter(mix).getText(0.5f, 0), "0.50 ");
    EXPECT_EQ(mix.getLabel(), "");
    EXPECT_EQ(mix.getCategory(), juce::AudioProcessorParameter::genericParameter);

    auto& level = floatAt(processor, 1);
    EXPECT_EQ(asParameter(level).getText(0.5f, 0), "0.50 dB");
    // "0.50 dB" has exactly 7 characters and fits. With 6, the number loses its last digit and the
    // space goes, leaving "0.5dB". With 2 or 1 only the unit is left, and it is kept whole even
    // beyond a limit of 1.
    EXPECT_EQ(asParameter(level).getText(0.5f, 7), "0.50 dB");
    EXPECT_EQ(asParameter(level).getText(0.5f, 6), "0.5dB");
    EXPECT_EQ(asParameter(level).getText(0.5f, 2), "dB");
    EXPECT_EQ(asParameter(level).getText(0.5f, 1), "dB");

    auto& skew = floatAt(processor, 2);
    // With a skew of 9 the middle of the host's range lands on the plain value 0.1, and the
    // inverse must lead back to 0.5.
    EXPECT_NEAR(skew.convertFrom0to1(0.5f), 0.1f, 1e-6f);
    EXPECT_NEAR(skew.convertTo0to1(0.1f), 0.5f, 1e-6f);
    // The prototype's normalised default is the host's default and the
    // current program's value its value; the plain value follows the range.
    EXPECT_NEAR(asParameter(skew).getDefaultValue(), 0.2f, 1e-6f);
    EXPECT_NEAR(asParameter(skew).getValue(), 0.5f, 1e-6f);
    EXPECT_NEAR(skew.get(), 0.1f, 1e-6f);
    skew.setValueNotifyingHost(0.5f);
    EXPECT_NEAR(skew.get(), 0.1f, 1e-6f);

    auto& plain = floatAt(processor, 3);
    // With zero decimals the number is not rounded to a whole one: it reads as JUCE prints the
    // float, so 0.5 does not become 0 or 1.
    EXPECT_EQ(asParameter(plain).getText(0.5f, 0), juce::String(0.5f) + " ms");
}

TEST(HostParameterBuilder, WithoutCurrentProgramTheDefaultIsThePrototypeDefault)
{
    Program prototype(String("Default"), 2, String("Model"));
    prototype.defineParameter(0, String("Time"), 0.5f, floatSpec(0.0f, 10.0f, ParameterRange::Linear, "s", 1));
    prototype.defineParameter(1, String("Mode"), 1.0f, choiceSpec({"A", "B", "C"}));
    BareProcessor processor;
    HostParameterBuilder::build(processor, nullptr, prototype, nullptr);
    // The default 0.5 is normalised, so over the range 0 to 10 it gives the plain value 5.
    // Likewise 1.0 picks the last of three choices, index 2.
    EXPECT_FLOAT_EQ(floatAt(processor, 0).get(), 5.0f);
    EXPECT_EQ(asParameter(floatAt(processor, 0)).getText(0.5f, 0), "5.0 s");
    EXPECT_EQ(choiceAt(processor, 1).getIndex(), 2);
}

TEST(HostParameterBuilder, ChoiceParametersTakeLabelsUnitAndDefaultChoice)
{
    struct Case
    {
        float value;
        int index;
    };
    // Each of the three choices owns a third of the range. 0.33 times 3 is 0.99 and stays at index
    // 0, while 0.67 times 3 is 2.01 and gives 2; rounding 0.33 times 2 would wrongly give 1. The
    // value 1.0 must be held at the last index.
    const Case cases[] = {{1.0f, 2}, {0.5f, 1}, {0.33f, 0}, {0.0f, 0}, {0.67f, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Program prototype(String("Default"), 1, String("Model"));
        prototype.defineParameter(0, String("Routing"), 0.0f, choiceSpec({"Mono", "Mono/Stereo", "Stereo"}, "mode"));
        Program current = prototype;
        current.setValue(0, c.value);
        BareProcessor processor;
        HostParameterBuilder::build(processor, nullptr, prototype, &current);
        auto& routing = choiceAt(processor, 0);
        EXPECT_EQ(routing.getIndex(), c.index);
        EXPECT_FLOAT_EQ(asParameter(routing).getDefaultValue(), 0.0f); // the prototype's "Mono"
        // The label with a slash must arrive as one choice, not be split in two.
        EXPECT_EQ(routing.choices, juce::StringArray({"Mono", "Mono/Stereo", "Stereo"}));
        EXPECT_EQ(routing.getLabel(), "mode");
        EXPECT_EQ(routing.getCurrentValueAsText(), routing.choices[c.index]);
    }
    // Not a number falls back to the first choice, and values outside 0 to 1 are held at the
    // nearest end.
    EXPECT_EQ(HostParameterBuilder::defaultChoiceIndex(3, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(HostParameterBuilder::defaultChoiceIndex(3, -1.0f), 0);
    EXPECT_EQ(HostParameterBuilder::defaultChoiceIndex(3, 7.0f), 2);
}

TEST(HostParameterBuilder, MetaFlagAndTextCallbackReachTheHostParameter)
{
    Program prototype(String("Default"), 3, String("Model"));
    prototype.defineParameter(0, String("Amp Model"), 0.0f, choiceSpec({"A", "B"}), String(), true);
    // The last argument is the version hint; definitions that leave it out get 1, as the first
    // test checks.
    prototype.defineParameter(1, String("Gain"), 0.0f, ParameterSpec(), String(), true, 2);
    ParameterSpec described;
    described.textCallback = [](float v, int32_t maximumLength) {
        return String("v=") + String(static_cast<double>(v), "%.1f") + "/" + String(maximumLength, "%i");
    };
    prototype.defineParameter(2, String("Described"), 0.0f, described);

    BareProcessor processor;
    HostParameterBuilder::build(processor, nullptr, prototype, nullptr);
    EXPECT_TRUE(processor.getParameters()[0]->isMetaParameter());
    // The meta flag must not cost the parameter its choice type, which hosts and editors look for.
    EXPECT_NE(dynamic_cast<juce::AudioParameterChoice*>(processor.getParameters()[0]), nullptr);
    EXPECT_TRUE(processor.getParameters()[1]->isMetaParameter());
    EXPECT_EQ(floatAt(processor, 1).getVersionHint(), 2);
    EXPECT_FALSE(processor.getParameters()[2]->isMetaParameter());
    // 0.25 is exact in binary, so printing one decimal is a tie that goes to the even digit, 0.2.
    // The 8 is the maximum length, passed on to the callback.
    EXPECT_EQ(asParameter(floatAt(processor, 2)).getText(0.25f, 8), "v=0.2/8");
}
