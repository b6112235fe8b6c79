#pragma once

#include "circuit/stages/BaseUnbypassedCathodeTriodeStage.h"

namespace PyrixLib
{

// Table-driven common-cathode gain stage without a cathode capacitor.
class UnbypassedCathodeTriodeStage final : public BaseUnbypassedCathodeTriodeStage
{
public:
    // Reads components fields up to spare; output 0 = plate, 1 = cathode.
    UnbypassedCathodeTriodeStage(const TriodeDefinition* definition, const TriodeComponents& components, int output,
                                 double sampleRate);
};

} // namespace PyrixLib
