#pragma once

#include "core/JSON.h"
#include "core/Result.h"
#include "core/Set.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/ApplicationDescriptor.h"
#include "framework/ProgramBank.h"

namespace Pyrix
{
// The application's list of banks with its current bank. Banks are held by
// value; two banks whose names are equal ignoring case are never both held.
// Index operations do not check their index; getBank answers a reference
// that the next change of the list may move.
class ProgramBankAggregator : public JSON::Convertible
{
public:
    // An empty list with no current bank (-1). The descriptor makes the
    // fresh banks that a bank-list document is read into.
    explicit ProgramBankAggregator(const ApplicationDescriptor* descriptor);
    ~ProgramBankAggregator() override = default;

    int getNumBanks() const { return banks.size(); }
    ProgramBank& getBank(int index) { return banks.get(index); }
    const ProgramBank& getBank(int index) const { return banks.get(index); }
    // Needs a current bank.
    ProgramBank& getCurrentBank() { return banks.get(currentBankIndex); }
    const ProgramBank& getCurrentBank() const { return banks.get(currentBankIndex); }
    int getCurrentBankIndex() const { return currentBankIndex; }
    void setCurrentBankIndex(int index) { currentBankIndex = index; }
    const ApplicationDescriptor* getDescriptor() const { return descriptor; }

    // The first index whose bank name equals name ignoring case; -1 when
    // none and for a null name.
    int indexOfBank(const String& name) const;
    bool containsBank(const String& name) const { return indexOfBank(name) != -1; }

    // The listed bank of the same name (ignoring case) takes the bank's
    // contents in place, or a copy is appended. With select the stored bank
    // becomes current; an appended bank also does when none was current.
    void putBank(const ProgramBank& bank, bool select);
    // Removes and destroys the bank; the current index follows the bank
    // that was current when it lay above the removed one.
    void removeBank(int index);
    // Empties the list; the current index is left as it is.
    void removeAllBanks();

    // Bank-list JSON: "Program Banks" and "Default Program Bank".
    void toJson(Variant& object) const override;
    Result fromJson(const Variant& document) override;

private:
    Set<ProgramBank> banks{16};
    int currentBankIndex = -1;
    const ApplicationDescriptor* descriptor = nullptr;
};
}
