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
    return new TransferCurve(xs, ys, n);
}
} // namespace

bool loadPentodeTable(BaseUnbypassedCathodePentodeStage* stage, const double* x, const double* y, int n)
{
    if (stage == nullptr)
        return false;
    TransferCurve* curve = copyCurve(x, y, n);
    if (curve == nullptr)
        return false;
    stage->setGridCurrentCurve(curve);
    return true;
}

bool loadPentodeCurrentCurve(BaseUnbypassedCathodePentodeStage* stage, const double* x, const double* y, int n)
{
    if (stage == nullptr)
        return false;
    TransferCurve* curve = copyCurve(x, y, n);
    if (curve == nullptr)
        return false;
    stage->setScreenCurrentCurve(curve);
    return true;
}

bool loadPentodeTransferCurve(BaseUnbypassedCathodePentodeStage* stage, const double* x, const double* y, int n)
{
    if (stage == nullptr)
        return false;
    TransferCurve* curve = copyCurve(x, y, n);
    if (curve == nullptr)
        return false;
    stage->setOutputCurve(curve);
    return true;
}

} // namespace PyrixLib
