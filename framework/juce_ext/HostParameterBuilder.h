#pragma once

#include "core/String.h"
#include "framework/ParameterSpec.h"
#include "framework/Program.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Pyrix::juce_ext
{
// Builds the JUCE host parameters of an application from its prototype
// program: host parameter i stands for the prototype's parameter i, its ID is
// the parameter's name (with the parameter's version hint; in the LV2 wrapper
// the name as a Turtle name, see parameterId) and its shown name the legacy
// name. Parameters of kind 1 or less become float parameters over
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

    // The ID of the host parameter named name in processor. JUCE's LV2
    // wrapper makes each parameter's URI from the plug-in's URI and the ID and
    // writes it into the bundle's Turtle files, where a name with blanks is
    // not a valid local name; there the ID is turtleName(name). Every other
    // format keeps the name itself.
    static juce::String parameterId(const juce::AudioProcessor& processor, const String& name);

    // name with every run of characters other than ASCII letters and digits
    // replaced by one '_' (and a leading '_' before a digit): "Input Level"
    // gives "Input_Level", "OD1 Drive" gives "OD1_Drive".
    static juce::String turtleName(const juce::String& name);

    // The index of the default choice among choiceCount choices for the
    // normalised value d (the top value selects the last choice).
    static int defaultChoiceIndex(int choiceCount, float d);
};
}
