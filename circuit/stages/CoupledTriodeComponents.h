#pragma once

#include "circuit/stages/TriodeComponents.h"

namespace PyrixLib
{

// A gain triode whose plate drives the grid of a cathode follower directly.
// Each block uses the fields up to cathodeBypassCapacitance.
struct CoupledTriodeComponents
{
    TriodeComponents gainTriode;
    TriodeComponents cathodeFollower;
};

} // namespace PyrixLib
