/*
 * Gives the abstract FFT interface the destructor body its derived processors need.
 */
#include "dsp/fft/BaseFFTProcessor.h"

namespace Pyrix
{
BaseFFTProcessor::~BaseFFTProcessor() = default;
}
