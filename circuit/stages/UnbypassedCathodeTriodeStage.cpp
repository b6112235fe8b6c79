/*
 * Defines the stage's constructor, which hands its four arguments unchanged to the base class and
 * adds no state.
 */
#include "circuit/stages/UnbypassedCathodeTriodeStage.h"

namespace PyrixLib
{

UnbypassedCathodeTriodeStage::UnbypassedCathodeTriodeStage(const TriodeDefinition* triode,
                                                           const TriodeComponents& components, int output, double rate)
    : BaseUnbypassedCathodeTriodeStage(triode, components, output, rate)
{}

} // namespace PyrixLib
