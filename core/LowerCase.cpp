#include "core/LowerCase.h"

#include <algorithm>

#include "core/LowerCaseTable.h"

namespace Pyrix
{
uint32_t toLowerCaseCodePoint(uint32_t codePoint) noexcept
{
    const LowerCasePair* end = lowerCaseTable + lowerCaseTableSize;
    const LowerCasePair* found = std::lower_bound(
        lowerCaseTable, end, codePoint, [](const LowerCasePair& pair, uint32_t value) { return pair.source < value; });
    return found != end && found->source == codePoint ? found->lower : codePoint;
}
}
