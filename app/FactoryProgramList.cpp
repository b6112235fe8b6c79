/*
 * Flattens the built-in banks into one list at construction, then serves display names and host
 * states from it by index. Each bank is read into a temporary and upgraded if a hook is given, and
 * its programs are copied into the list before the temporary goes.
 */
#include "app/FactoryProgramList.h"

#include "app/presets/BankFolderLoader.h"
#include "app/presets/FactoryBanks.h"
#include "core/JSON.h"
#include "core/Variant.h"

#include <iostream>

FactoryProgramList::FactoryProgramList(const Pyrix::Program& prototype, const Pyrix::ApplicationDescriptor* descriptor,
                                       const std::function<void(Pyrix::ProgramBank&)>& upgrade)
{
    bool first = true;
    for (const FactoryBanks::InstalledBank& installed : FactoryBanks::installedBanks())
    {
        Pyrix::ProgramBank bank(Pyrix::String(installed.bankName), prototype, descriptor);
        const Pyrix::Result read = BankFolderLoader::readBankText(Pyrix::String(*installed.text), bank);
        if (!read.ok)
        {
            // A built-in text that does not read is a build fault; the other
            // banks still count.
            std::cerr << "Factory bank '" << installed.bankName << "' does not read: " << read.message.toStdString()
                      << std::endl;
            // A first bank that fails also gives up its claim on the default: the index stays 0,
            // whichever program lands there.
            first = false;
            continue;
        }
        if (upgrade)
            upgrade(bank);
        // Only the first installed bank may set the default, and only with an index it holds: of
        // 10 programs, 3 is accepted and 10 is not.
        if (first && bank.getCurrentProgramIndex() >= 0 && bank.getCurrentProgramIndex() < bank.getNumPrograms())
            defaultIndex = static_cast<int>(entries.size()) + bank.getCurrentProgramIndex();
        first = false;
        for (int i = 0; i < bank.getNumPrograms(); ++i)
            entries.push_back({bank.getName(), *bank.getProgram(i)});
    }
}

std::string FactoryProgramList::getDisplayName(int index) const
{
    // No range check is made here: index must lie in 0..size() - 1.
    const Entry& entry = get(index);
    return entry.bankName.toStdString() + ": " + entry.program.getName().toStdString();
}

std::vector<char> FactoryProgramList::stateOf(int index) const
{
    Pyrix::Variant object(Pyrix::Variant::Type::Object);
    get(index).program.toJson(object);
    const std::string text = Pyrix::JSON::toJsonText(object).toStdString();
    std::vector<char> state(text.begin(), text.end());
    state.push_back('\0');
    return state;
}
