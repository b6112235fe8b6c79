#pragma once

#include "circuit/curves/TransferCurve.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace PyrixLib
{

// The tube stages' transfer curves, shared read-only by every stage built
// from the same inputs: a stage of a second amplifier instance (or of another
// channel with the same parts) takes the curve the first one tabulated
// instead of building its own, which saves the tabulation and the memory
// (several hundred kB a curve) and lets stages that play at the same time
// share cache lines. A curve lives as long as a stage holds it; the cache
// keeps no curve of its own.
//
// The key is the bytes of everything the tabulation depends on (the stage's
// kind, its tube's address and values, its parts, its rate and settings):
// equal bytes give the same curve, bit for bit. Not for the audio thread:
// finding and releasing take a lock, building allocates.
class TransferCurveCache
{
public:
    using Key = std::vector<std::uint64_t>;
    // Which curve of which kind of stage a key is for (its first part).
    enum class Kind : std::uint64_t
    {
        bypassedCathodePlateCurrent = 1,
        unbypassedCathodeOutput,
        cathodyneOutput,
        cathodeFollowerOutput
    };

    // The curve stored under key; else the one build() returns (the cache
    // takes it over; null is returned as null and not stored).
    static std::shared_ptr<const TransferCurve> find(const Key& key, const std::function<TransferCurve*()>& build);

    // A key from the bytes of each part (trivially copyable values).
    template <class... Parts>
    static Key keyOf(const Parts&... parts)
    {
        Key key;
        (append(key, parts), ...);
        return key;
    }

private:
    template <class Part>
    static void append(Key& key, const Part& part)
    {
        static_assert(std::is_trivially_copyable_v<Part>);
        const std::size_t at = key.size();
        key.resize(at + (sizeof(Part) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
        std::memcpy(key.data() + at, &part, sizeof(Part));
    }
};

} // namespace PyrixLib
