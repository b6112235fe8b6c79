/*
 * Gives the abstract transform's virtual destructor its one out-of-line definition.
 */
#include "dsp/fft/RealTransform.h"

namespace Pyrix
{
RealTransform::~RealTransform() = default;
}
