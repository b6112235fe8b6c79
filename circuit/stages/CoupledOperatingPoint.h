#pragma once

#include "circuit/stages/TriodeOperatingPoint.h"

namespace PyrixLib
{

// Gain triode and cathode follower: the follower's grid is the gain triode's
// plate, its plate sits at its supply.
struct CoupledOperatingPoint
{
    TriodeOperatingPoint gainTriode;
    TriodeOperatingPoint cathodeFollower;
};

} // namespace PyrixLib
