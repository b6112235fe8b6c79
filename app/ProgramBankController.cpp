/*
 * Keeps the default program, loads and upgrades the banks at start, and decides where a program
 * arriving from a host lands. The constructor completes the default program; loadStartupBanks then
 * uses it to read the banks folder and to build the factory program list. The host-program methods
 * dereference that list, apart from getCurrentProgram, so they need loadStartupBanks to have run.
 * The host's program index is an atomic and the handed-over state has its own mutex; the other
 * members have no lock.
 */
#include "app/ProgramBankController.h"

#include "app/GlobalConstants.h"
#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "app/PluginProperties.h"
#include "app/presets/FactoryBanks.h"
#include "app/presets/LegacyImpulseResponseNames.h"
#include "app/presets/ProgramUpgrade.h"
#include "framework/juce_ext/AudioApplication.h"

#include <algorithm>
#include <iostream>

namespace
{
// Whether taking incoming's values changes what target plays: a parameter or
// a metadata entry known to both differs. An empty (null) entry over an empty
// one is no change, though the program's setters count it as one; and with
// the cabinets locked to the amp model, the cabinets' names are the model's
// whatever the programs hold (applying a locked program writes them back).
bool changesWhatPlays(const Pyrix::Program& target, const Pyrix::Program& incoming)
{
    for (int i = 0; i < incoming.getNumParameters(); ++i)
    {
        // Parameters are matched by name, so a different order does not matter, and one that
        // target lacks is skipped.
        const int own = target.indexOfParameter(incoming.getParameterName(i));
        if (own != -1 && !(target.getParameterValue(own) == incoming.getParameterValue(i)))
            return true;
    }
    const Pyrix::Variant& locked = incoming.getMetadata(MetadataKeys::ampCabinetLocked);
    // Only the incoming program's lock counts, as its values are the ones about to be taken over.
    // An entry that is missing or not a bool counts as unlocked.
    const bool cabinetsFollowTheModel = locked.isBool() && locked.getBool();
    for (const auto& entry : incoming.getMetadataEntries())
    {
        const Pyrix::String& key = entry.key;
        if (!target.hasMetadata(key))
            continue;
        if (cabinetsFollowTheModel && (key == MetadataKeys::internalCabinet || key == MetadataKeys::internalCabinet2))
            continue;
        const Pyrix::Variant& own = target.getMetadata(key);
        const Pyrix::Variant& other = entry.value.value;
        if (!(own.isNull() && other.isNull()) && own != other)
            return true;
    }
    return false;
}
}

// ---- Construction ---------------------------------------------------------------------

ProgramBankController::ProgramBankController(Pyrix::juce_ext::AudioApplication& application_)
    : application(application_), defaultProgram("Default", HostParameters::count, kNullString)
{
    LegacyImpulseResponseNames::fill(legacyImpulseResponseNames);
    HostParameters::defineAll(defaultProgram);
    defineDefaultProgramMetadata();
}

void ProgramBankController::installFactoryBanks()
{
    // Uses nothing of a controller. Files written here reach the bank list only through a scan
    // that runs afterwards.
    FactoryBankInstallLock::getInstance(banksFolderPath()).installFactoryBanks();
}

void ProgramBankController::defineDefaultProgramMetadata()
{
    using namespace MetadataKeys;
    defaultProgram.defineMetadata(internalCabinet, Pyrix::Variant(Pyrix::String("Cab 1")));
    defaultProgram.defineMetadata(irPath, Pyrix::Variant(kEmptyString));
    defaultProgram.defineMetadata(ampCabinetLocked, Pyrix::Variant(true));
    defaultProgram.defineMetadata(internalCabinet2, Pyrix::Variant(Pyrix::String("Cab 1")));
    defaultProgram.defineMetadata(irPath2, Pyrix::Variant(kEmptyString));
    defaultProgram.defineMetadata(cabsLinkDistance, Pyrix::Variant(false));
    defaultProgram.defineMetadata(cabsLinkHPF, Pyrix::Variant(false));
    defaultProgram.defineMetadata(cabsLinkLPF, Pyrix::Variant(false));
    defaultProgram.defineMetadata(routing, Pyrix::Variant(routingMono));
    defaultProgram.defineMetadata(presetBpm, Pyrix::Variant(120.0));
    // Null stands for no bindings; two programs without any compare as unchanged in
    // changesWhatPlays.
    defaultProgram.defineMetadata(midiBindings, kNullVariant);
}

void ProgramBankController::loadStartupBanks()
{
    auto& banks = application.getProgramBankAggregator();
    // The default program has to be complete by now, since it goes into the loading of the banks.
    BankFolderLoader::loadBanksFolder(banks, banksFolderPath(), defaultProgram,
                                      Pyrix::String(BankFolderLoader::artistBankName), skippedBankFiles,
                                      &droppedBankEntries);
    for (const SkippedBankFile& skipped : skippedBankFiles)
        std::cerr << "Skipped bank file '" << skipped.path.toStdString() << "': " << skipped.reason.toStdString()
                  << std::endl;
    for (const SkippedBankFile& dropped : droppedBankEntries)
        std::cerr << "Bank file '" << dropped.path.toStdString() << "': " << dropped.reason.toStdString() << std::endl;
    // In memory only: the files keep what they hold.
    for (int i = 0; i < banks.getNumBanks(); ++i)
        upgradeBank(banks.getBank(i));
    // The callback lets the list put its banks through the same upgrade as the scanned ones. It
    // captures this, which holds because the controller owns the list.
    factoryPrograms = std::make_unique<FactoryProgramList>(defaultProgram, banks.getDescriptor(),
                                                           [this](Pyrix::ProgramBank& bank) { upgradeBank(bank); });
    currentFactoryProgram.store(factoryPrograms->getDefaultIndex());
}

// ---- Host programs -------------------------------------------------------------------------

int ProgramBankController::getNumPrograms() const
{
    // At least one program is reported even with an empty factory list, because some hosts cope
    // badly with a count of zero.
    return std::max(1, factoryPrograms->size());
}

int ProgramBankController::getCurrentProgram() const
{
    return currentFactoryProgram.load(std::memory_order_relaxed);
}

std::vector<char> ProgramBankController::selectHostProgram(int index)
{
    if (index < 0 || index >= factoryPrograms->size())
        return {};
    // Relaxed order is enough: the index stands alone, and no other data is published through it.
    currentFactoryProgram.store(index, std::memory_order_relaxed);
    return factoryPrograms->stateOf(index);
}

juce::String ProgramBankController::getProgramName(int index) const
{
    // Index 0 of an empty list still gets a name, matching the count of one that getNumPrograms
    // reports then.
    if (index < 0 || index >= factoryPrograms->size())
        return index == 0 ? juce::String("Default") : juce::String();
    return juce::String::fromUTF8(factoryPrograms->getDisplayName(index).c_str());
}

// ---- Programs and banks -------------------------------------------------------------------

Pyrix::Result ProgramBankController::upgradeProgram(Pyrix::Program& program)
{
    return ProgramUpgrade::upgradeProgram(program, legacyImpulseResponseNames,
                                          application.getDescriptor().getVersionNumber());
}

void ProgramBankController::upgradeBank(Pyrix::ProgramBank& bank)
{
    ProgramUpgrade::upgradeBank(bank, legacyImpulseResponseNames, application.getDescriptor().getVersionNumber());
}

// Looks for the program's bank by name, then for the program in it. If both exist, the values go
// into the existing preset; if only the bank exists, the program is added there. Without a
// matching bank it goes into the current bank under a free name, and without a current bank
// nothing is stored. In the adding cases the caller's program is itself changed: its flags, and
// possibly its name.
void ProgramBankController::storeProgramInBank(Pyrix::Program& program)
{
    auto& banks = application.getProgramBankAggregator();
    const int bankIndex = banks.indexOfBank(program.getBankName());
    if (bankIndex >= 0)
    {
        // The matching bank becomes the current one in the list, without applying its program;
        // only setCurrentBank does that.
        banks.setCurrentBankIndex(bankIndex);
        Pyrix::ProgramBank& bank = banks.getBank(bankIndex);
        const int programIndex = bank.indexOfProgram(program.getName());
        if (programIndex >= 0)
        {
            // The preset of that name plays the state's values; it shows
            // unsaved changes when it had some or the state brings some (a
            // host's factory preset, or a project saved with the preset
            // unchanged, brings none).
            bank.setCurrentProgramIndex(programIndex);
            Pyrix::Program& target = *bank.getProgram(programIndex);
            // Worked out before the copy, because afterwards the two programs no longer differ.
            // The flag is then set explicitly, so that whatever the copying setters count as a
            // change does not decide it.
            const bool modified = target.isModified() || changesWhatPlays(target, program);
            target.copyValuesFrom(program);
            target.setModified(modified);
            return;
        }
        program.setStored(true);
        program.setReadOnly(false);
        bank.putProgram(program, true);
        return;
    }
    if (banks.getCurrentBankIndex() < 0)
        return;
    Pyrix::ProgramBank& bank = banks.getCurrentBank();
    program.setStored(true);
    program.setReadOnly(false);
    // Repeats until the name is free: if "Lead" and "Lead 2" are both taken, the program becomes
    // "Lead 2 2".
    while (bank.containsProgram(program.getName()))
        program.setName(program.getName().concat(" 2"));
    bank.putProgram(program, true);
}

void ProgramBankController::setCurrentBank(int index)
{
    auto& banks = application.getProgramBankAggregator();
    // Choosing the bank that is already current stops here, so its program is not applied a second
    // time.
    if (index == banks.getCurrentBankIndex())
        return;
    banks.setCurrentBankIndex(index);
    application.applyCurrentProgram();
}

// ---- A host's state for the message thread ------------------------------------------------

void ProgramBankController::handOverState(const void* data, int sizeInBytes)
{
    const std::lock_guard<std::mutex> hold(pendingStateLock);
    const auto* bytes = static_cast<const char*>(data);
    // Copies the bytes, since the host's buffer is not kept. The size must not be negative; a size
    // of zero leaves an empty state, which the readers cannot tell from none.
    pendingState.assign(bytes, bytes + sizeInBytes);
}

void ProgramBankController::discardHandedOverState()
{
    const std::lock_guard<std::mutex> hold(pendingStateLock);
    pendingState.clear();
}

std::vector<char> ProgramBankController::copyHandedOverState()
{
    const std::lock_guard<std::mutex> hold(pendingStateLock);
    return pendingState;
}

std::vector<char> ProgramBankController::takeHandedOverState()
{
    std::vector<char> state;
    {
        const std::lock_guard<std::mutex> hold(pendingStateLock);
        // The swap empties the member and moves no bytes, so the lock is held only briefly, and of
        // two threads taking at once only one gets the state.
        state.swap(pendingState);
    }
    return state;
}
