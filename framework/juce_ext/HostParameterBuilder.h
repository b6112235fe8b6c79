#pragma once

#include "core/String.h"
#include "framework/ParameterSpec.h"
#include "framework/Program.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Pyrix::juce_ext
{
// Builds the JUCE host parameters of an application from its prototype
// program: host parameter i stands for the prototype's parameter i, its ID is
// the parameter's name (with the parameter's version hint) and its shown name
// the legacy name. Parameters of kind 1 or less become float parameters over
// the parameter's range, the others choice parameters over its labels; a
// parameter with the meta flag becomes a MetaParameter.
class HostParameterBuilder
{
public:
    // Adds prototype.getNumParameters() parameters to processor, in index
    // order, each with listener (when not null) among its listeners. The
    // defaults come from currentProgram (the current program of the current
    // bank) when given, else from the prototype's defaults. Meant to run
    // once, on the message thread, before any host call.
    static void build(juce::AudioProcessor& processor, juce::AudioProcessorParameter::Listener* listener,
                      const Program& prototype, const Program* currentProgram);

    // The host text of a plain value v under the parameter description with at
    // most maximumLength characters (no limit when 0 or less): v with its
    // decimals (JUCE's plain float text when 0), a blank and the unit; when
    // too long, the number is shortened and the blank dropped so that the
    // unit stays whole.
    static juce::String valueText(const ParameterSpec& spec, float v, int maximumLength);

    // The index of the default choice among choiceCount choices for the
    // normalised value d (the top value selects the last choice).
    static int defaultChoiceIndex(int choiceCount, float d);
};
}
