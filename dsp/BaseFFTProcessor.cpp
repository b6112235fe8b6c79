/*
 * Defines the destructor out of line, in this one translation unit.
 */
#include "dsp/BaseFFTProcessor.h"

namespace Pyrix
{
BaseFFTProcessor::~BaseFFTProcessor() = default;
}
