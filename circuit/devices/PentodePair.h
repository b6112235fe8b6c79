#pragma once

#include "circuit/devices/PentodeDefinition.h"

namespace PyrixLib
{

// The two tubes of a push-pull pair: tube A is built with +2.5 % tolerance,
// tube B with -2.5 %.
struct PentodePair
{
    const PentodeDefinition* tubeA;
    const PentodeDefinition* tubeB;
};

} // namespace PyrixLib
