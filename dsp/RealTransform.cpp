/*
 * Gives RealTransform's destructor its one out-of-line, defaulted definition.
 */
#include "dsp/RealTransform.h"

namespace Pyrix
{
RealTransform::~RealTransform() = default;
}
