/*
 * Instantiates the effect base for both sample types, matching the header's extern declarations.
 */
#include "framework/ProgrammableSpecializedAudioProcessor.h"

namespace Pyrix
{
template class ProgrammableSpecializedAudioProcessor<float>;
template class ProgrammableSpecializedAudioProcessor<double>;
}
