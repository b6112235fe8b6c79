/*
 * Holds a set of banks and the index of the current one, and writes or reads them as one JSON
 * document. Banks are told apart by name ignoring case, and putting one whose name is present
 * replaces it. Reading builds the banks one at a time with the shared descriptor, keeps those that
 * parse, then fits the stored index to the result.
 */
#include "framework/ProgramBankAggregator.h"

#include "core/NamedVariant.h"

#include <utility>

namespace Pyrix
{
ProgramBankAggregator::ProgramBankAggregator(const ApplicationDescriptor* descriptor_) : descriptor(descriptor_)
{}

int ProgramBankAggregator::indexOfBank(const String& name) const
{
    if (name.isNull())
        return -1;
    for (int i = 0; i < banks.size(); ++i)
        if (banks.get(i).getName().equalsCaseInsensitive(name))
            return i;
    return -1;
}

void ProgramBankAggregator::putBank(const ProgramBank& bank, bool select)
{
    const int match = indexOfBank(bank.getName());
    if (match != -1)
    {
        // Assigning in place keeps the bank's position, so the current index needs no correction.
        banks.get(match) = bank;
        if (select)
            currentBankIndex = match;
        return;
    }
    // A bank the set refuses must not move the selection.
    if (!banks.add(bank))
        return;
    // The first bank becomes current even without select, replacing the -1 that stands for no
    // bank.
    if (select || currentBankIndex == -1)
        currentBankIndex = banks.size() - 1;
}

void ProgramBankAggregator::removeBank(int index)
{
    banks.removeAt(index);
    // Later banks move down by one: with bank 2 current, removing bank 0 makes the index 1.
    if (index < currentBankIndex)
        --currentBankIndex;
}

void ProgramBankAggregator::removeAllBanks()
{
    banks.clearAndFree();
}

void ProgramBankAggregator::toJson(Variant& object) const
{
    Variant list(Variant::Type::Array);
    for (int i = 0; i < banks.size(); ++i)
    {
        Variant bank(Variant::Type::Object);
        banks.get(i).toJson(bank);
        list.getArray().add(std::move(bank));
    }
    object.getObject().add(NamedVariant(String("Program Banks"), std::move(list)));
    object.getObject().add(
        NamedVariant(String("Default Program Bank"), Variant(static_cast<int32_t>(currentBankIndex))));
}

Result ProgramBankAggregator::fromJson(const Variant& document)
{
    if (!document.isObject())
        return Result(false, "JSON root is not an Object.", 0);
    const Array<NamedVariant>& members = document.getObject();
    const Variant& list = members.getValue(String("Program Banks"));
    if (!list.isArray())
        return Result(false, "Program Banks not found.", 0);

    // Both checks come before this, so a document they refuse leaves the present banks in place.
    banks.clearAndFree();
    const Array<Variant>& elements = list.getArray();
    for (int i = 0; i < elements.size(); ++i)
    {
        const Variant& element = elements.get(i);
        if (!element.isObject() || !element.getObject().containsName(String("Name")))
            continue;
        // The descriptor is what fromJson matches the application name against. A bank that fails
        // to parse is skipped without failing the whole read.
        ProgramBank bank(String("Default"), descriptor);
        // A bank whose name is already listed (ignoring case) is refused by
        // the set: the first of such banks wins.
        if (bank.fromJson(element, nullptr).ok)
            banks.add(bank);
    }

    // The stored index is clamped to the banks read, so that the current
    // bank is always one of them (-1 only for an empty list).
    const Variant& current = members.getValue(String("Default Program Bank"));
    int index = current.isInt() ? current.getInt() : 0;
    // The upper limit comes first: with 2 banks a stored 5 becomes 1, and an empty list gives -1,
    // which the next test keeps. A stored -3 becomes 0 when there are banks.
    if (index >= banks.size())
        index = banks.size() - 1;
    if (index < 0)
        index = banks.isEmpty() ? -1 : 0;
    currentBankIndex = index;
    return Result(true, "OK", 0);
}
}
