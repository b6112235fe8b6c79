#pragma once

// Component values of shipped amp stages that both the circuit tests and the
// circuit benchmarks build: the models' own (header-only, so neither needs
// to link the models).

#include "amps/bassman/BassmanComponents.h"
#include "amps/jcm800/Jcm800Components.h"

namespace CircuitTest
{

// The Bassman's first tube: two triodes with a shared bypassed cathode.
inline PyrixLib::SharedCathodePairComponents bassmanInputPair()
{
    return PyrixLib::BassmanComponents::inputPair();
}

// The JCM800's input stage (bypassed common cathode, Newton-solved).
inline PyrixLib::TriodeComponents jcm800InputStage()
{
    return PyrixLib::Jcm800Components::inputTriode();
}

// The JCM800's second stage (unbypassed common cathode, plate output).
inline PyrixLib::TriodeComponents jcm800SecondStage()
{
    return PyrixLib::Jcm800Components::secondTriode();
}

} // namespace CircuitTest
