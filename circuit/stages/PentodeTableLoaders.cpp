#include "circuit/stages/PentodeTableLoaders.h"

#include <cstdlib>
#include <cstring>

namespace PyrixLib
{

namespace
{
TransferCurve* copyCurve(const double* x, const double* y, int n)
{
    if (x == nullptr || y == nullptr || n <= 0)
        return nullptr;
    const size_t bytes = static_cast<size_t>(n) * sizeof(double);
    double* xs = static_cast<double*>(std::malloc(bytes));
    double* ys = static_cast<double*>(std::malloc(bytes));
    if (xs == nullptr || ys == nullptr)
    {
        std::free(xs);
        std::free(ys);
        return nullptr;
    }
    std::memcpy(xs, x, bytes);
    std::memcpy(ys, y, bytes);
    try
    {
        return new TransferCurve(xs, ys, n);
    }
    catch (...)
    {
        // The curve never took the arrays over.
        std::free(xs);
        std::free(ys);
        throw;
    }
}

// Hands a copy of the table to the stage through the given setter; false
// when there is no stage or the copy could not be made.
bool installCopy(BaseUnbypassedCathodePentodeStage* stage, const double* x, const double* y, int n,
                 void (BaseUnbypassedCathodePentodeStage::*install)(TransferCurve*))
{
    if (stage == nullptr)
        return false;
    TransferCurve* curve = copyCurve(x, y, n);
    if (curve == nullptr)
        return false;
    (stage->*install)(curve);
    return true;
}
} // namespace

bool loadPentodeTable(BaseUnbypassedCathodePentodeStage* stage, const double* x, const double* y, int n)
{
    return installCopy(stage, x, y, n, &BaseUnbypassedCathodePentodeStage::setGridCurrentCurve);
}

bool loadPentodeCurrentCurve(BaseUnbypassedCathodePentodeStage* stage, const double* x, const double* y, int n)
{
    return installCopy(stage, x, y, n, &BaseUnbypassedCathodePentodeStage::setScreenCurrentCurve);
}

bool loadPentodeTransferCurve(BaseUnbypassedCathodePentodeStage* stage, const double* x, const double* y, int n)
{
    return installCopy(stage, x, y, n, &BaseUnbypassedCathodePentodeStage::setOutputCurve);
}

} // namespace PyrixLib
