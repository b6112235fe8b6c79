/*
 * Translates between command targets and their names through one table, in both directions.
 */
#include "framework/MidiBinding.h"

namespace Pyrix
{
namespace
{
// Indexed by target minus presetNext, so the order must follow the Command values: 0x10003 -
// 0x10000 = 3 gives "Tuner - Show/Hide".
const char* const commandNames[] = {"Preset - Next", "Preset - Previous", "Preset - User selected", "Tuner - Show/Hide",
                                    "Tap Tempo"};
}

MidiBinding::MidiBinding(int32_t scope_, int32_t target_, int32_t kind_, int32_t number_, float minimum_,
                         float maximum_, const Variant& data_, bool tap_)
    : scope(scope_), target(target_), kind(kind_), number(number_), minimum(minimum_), maximum(maximum_), data(data_),
      tap(tap_)
{}

String MidiBinding::commandName(int32_t target)
{
    if (!isCommandTarget(target))
        return String();
    return String(commandNames[target - presetNext]);
}

int32_t MidiBinding::commandTarget(const String& name)
{
    // The comparison is exact; "tap tempo" finds nothing and gives noTarget.
    for (int32_t i = 0; i <= tapTempo - presetNext; ++i)
        if (name == String(commandNames[i]))
            return presetNext + i;
    return noTarget;
}
}
