/*
 * Keeps one process-wide atomic switch and derives the step tolerance from it at each call, so a
 * change reaches only callers that ask afterwards.
 */
#include "circuit/stages/NewtonStopRule.h"

#include <atomic>

namespace PyrixLib
{

namespace
{
std::atomic<bool> referenceSolvesOn{false};
}

double NewtonStopRule::stepTolerance() noexcept
{
    return referenceSolves() ? kReferenceStepTolerance : kStepTolerance;
}

void NewtonStopRule::useReferenceSolves(bool on) noexcept
{
    referenceSolvesOn.store(on, std::memory_order_relaxed);
}

bool NewtonStopRule::referenceSolves() noexcept
{
    return referenceSolvesOn.load(std::memory_order_relaxed);
}

} // namespace PyrixLib
