#include "circuit/curves/TransferCurveCache.h"

#include <map>
#include <mutex>
#include <new>

namespace PyrixLib
{
namespace
{
// A curve and the key it is stored under. Its end takes the key's entry out
// of the map (unless a newer curve already took the entry over), so the map
// holds only curves some stage holds, and a stage construction that fails
// part-way leaves nothing behind.
struct Entry
{
    explicit Entry(const TransferCurveCache::Key& k) : key(k) {}
    ~Entry();

    TransferCurveCache::Key key;
    std::unique_ptr<const TransferCurve> curve;
};

using Map = std::map<TransferCurveCache::Key, std::weak_ptr<const Entry>>;

// Built in static storage on first use and never destroyed: a curve
// released during the program's exit still finds them, and they take
// nothing from the heap. Recursive: an entry that ends while find() runs
// (its build failed) takes the lock again.
template <class T>
T& lasting()
{
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* const object = new (storage) T();
    return *object;
}

std::recursive_mutex& lock()
{
    return lasting<std::recursive_mutex>();
}

Map& entries()
{
    return lasting<Map>();
}

Entry::~Entry()
{
    const std::lock_guard<std::recursive_mutex> guard(lock());
    auto& map = entries();
    const auto it = map.find(key);
    if (it != map.end() && it->second.expired())
        map.erase(it);
}
} // namespace

std::shared_ptr<const TransferCurve> TransferCurveCache::find(const Key& key,
                                                              const std::function<TransferCurve*()>& build)
{
    const std::lock_guard<std::recursive_mutex> guard(lock());
    auto& map = entries();
    if (const auto it = map.find(key); it != map.end())
    {
        if (auto shared = it->second.lock())
            return std::shared_ptr<const TransferCurve>(shared, shared->curve.get());
    }
    auto entry = std::make_shared<Entry>(key);
    entry->curve.reset(build());
    if (entry->curve == nullptr)
        return nullptr;
    map[key] = entry;
    return std::shared_ptr<const TransferCurve>(entry, entry->curve.get());
}

} // namespace PyrixLib
