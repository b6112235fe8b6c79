#pragma once

// The amp and cabinet simulators as the processor names them.

#include "simulators/AmpSimulator.h"
#include "simulators/CabSimulator.h"

using AmpSimulatorStage = AmpSimulator;
using CabSimulatorStage = CabSimulator;
