#include "amps/ts999/TS999Tables.h"

#include "amps/ts999/TS999.h"
#include "amps/ts999/TS999InputBuffer.h"
#include "amps/ts999/TS999JunctionLaw.h"
#include "amps/ts999/TS999OutputBuffer.h"
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <vector>

namespace PyrixLib
{

namespace
{
void buildJunction(TS999InverseTable& table, const TS999JunctionLaw& law)
{
    table.build(law, [&](double q) { return law.bracket(q); });
}

// The clipper's feedback conductances Gf + 1/R1 at the drive's ends, at the
// rate of the clipper's steps.
TS999ClipperTable clipperTable(bool asymmetric, double rate)
{
    const double gf =
        TS999DiodeClipper::feedbackConductanceFor(TS999::kFeedbackCapacitance, TS999DiodeClipper::stepRateFor(rate));
    return TS999ClipperTable(&kShockleyAntiparallelDiodes, asymmetric, gf + 1.0 / TS999::feedbackResistanceFor(1.0f),
                             gf + 1.0 / TS999::feedbackResistanceFor(0.0f));
}

struct Registry
{
    std::mutex lock;
    std::vector<std::weak_ptr<const TS999Tables>> sets;
    // The sets of the last few rates asked for stay while no pedal holds
    // them, so that a host that creates and destroys instances one after
    // another, or moves between the common rates, builds each once: a pedal
    // is built at one rate and prepared at another, and keeping only the
    // last set rebuilt both for every instance. Eight cover the common rates
    // and their oversampled ones (at about 5.6 MB a set, only when used).
    static constexpr std::size_t kKeptRates = 8;
    std::vector<std::shared_ptr<const TS999Tables>> recent;

    void keep(const std::shared_ptr<const TS999Tables>& tables)
    {
        recent.erase(std::remove(recent.begin(), recent.end(), tables), recent.end());
        recent.insert(recent.begin(), tables);
        if (recent.size() > kKeptRates)
            recent.pop_back();
    }
};
} // namespace

// The asymmetric pair's table is built on a thread of its own while the
// symmetric one and the junctions are built here: the first instance of a
// process waits for these sets before its first block.
TS999Tables::TS999Tables(double rate)
    : TS999Tables(rate, std::async(std::launch::async, [rate] { return clipperTable(true, rate); }))
{}

TS999Tables::TS999Tables(double rate, std::future<TS999ClipperTable> asymmetric)
    : sampleRate(rate), symmetricClipper(clipperTable(false, rate)), asymmetricClipper(asymmetric.get())
{
    buildJunction(inputJunction, TS999InputBuffer::junctionLawFor(rate));
    buildJunction(outputJunction, TS999OutputBuffer::junctionLawFor(rate));
}

std::shared_ptr<const TS999Tables> TS999Tables::forRate(double rate)
{
    // Never destroyed: pedals held by static objects may ask while the
    // process ends.
    static Registry* const registry = new Registry;
    const std::lock_guard<std::mutex> guard(registry->lock);
    auto& sets = registry->sets;
    sets.erase(std::remove_if(sets.begin(), sets.end(), [](const auto& set) { return set.expired(); }), sets.end());
    for (const auto& set : sets)
        if (auto tables = set.lock(); tables != nullptr && tables->getSampleRate() == rate)
        {
            registry->keep(tables);
            return tables;
        }
    auto tables = std::make_shared<const TS999Tables>(rate);
    sets.push_back(tables);
    registry->keep(tables);
    return tables;
}

} // namespace PyrixLib
