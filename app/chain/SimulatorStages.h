#pragma once

// The amp and cabinet simulators as the processor names them.

#include "simulators/amp/AmpSimulator.h"
#include "simulators/cabinet/CabSimulator.h"

using AmpSimulatorStage = AmpSimulator;
using CabSimulatorStage = CabSimulator;
