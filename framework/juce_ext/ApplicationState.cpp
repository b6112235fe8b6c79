#include "framework/juce_ext/ApplicationState.h"

#include "core/JSON.h"
#include "core/Utf8.h"
#include "framework/ProgramBankFiles.h"
#include "framework/juce_ext/AudioApplication.h"

namespace Pyrix::juce_ext
{
namespace
{
const String& sessionMetadataMember()
{
    static const String name("Session Metadata");
    return name;
}

const String& defaultProgramName()
{
    static const String name("Default");
    return name;
}
}

ApplicationState::ApplicationState(AudioApplication& owner_) : owner(owner_)
{}

void ApplicationState::getStateInformation(juce::MemoryBlock& destination)
{
    owner.flushPendingParameterValues();
    owner.aboutToSaveState(destination);

    ProgramBankAggregator& programBanks = owner.programSelection.getBanks();
    const ApplicationDescriptor* descriptor = owner.descriptor;
    Variant object(Variant::Type::Object);
    if (const Program* program = owner.getCurrentProgramPointer())
    {
        program->toJson(object);
    }
    else
    {
        // Without a current program the state still holds a program: one
        // named "Default" (the current bank's prototype when there is a bank)
        // stamped with the product's version, which a restore stores as the
        // user preset.
        Program fallback =
            programBanks.getCurrentBankIndex() >= 0 && programBanks.getCurrentBankIndex() < programBanks.getNumBanks()
                ? Program(programBanks.getCurrentBank().getPrototype())
                : Program(defaultProgramName(), 0, String());
        fallback.setReadOnly(false);
        fallback.setName(defaultProgramName());
        fallback.setBank(fallback.getBankName(), descriptor != nullptr ? descriptor->getVersionNumber() : 0);
        fallback.toJson(object);
    }
    const HashMap<String, Variant>& sessionMetadata = owner.metadata.getSessionEntries();
    if (!sessionMetadata.isEmpty())
    {
        Variant session(Variant::Type::Object);
        for (const auto& entry : sessionMetadata)
            session.getObject().add(NamedVariant(entry.key, entry.value));
        object.getObject().setValue(sessionMetadataMember(), session);
    }
    const String text = JSON::toJsonText(object);
    destination.append(text.cString(), static_cast<size_t>(text.sizeInBytes(true)));
}

void ApplicationState::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 2)
        return;
    // A state (the text and its terminating NUL) is refused above the size
    // of the largest bank file, as a bank file would be: a hostile or broken
    // host state cannot hold the message thread for long or exhaust memory.
    if (static_cast<int64_t>(sizeInBytes) > ProgramBankFiles::maximumFileSize + 1)
        return;
    const auto* bytes = static_cast<const char*>(data);
    if (bytes[0] != '{' || bytes[sizeInBytes - 1] != 0 || bytes[sizeInBytes - 2] != '}')
        return;
    if (!isValidUtf8(bytes, sizeInBytes, true))
        return;

    const String text(bytes, 0, sizeInBytes - 1);
    Variant root;
    if (!JSON::parseJsonText(text, root).ok || !root.isObject())
        return;

    const Variant& session = root.getObject().getValue(sessionMetadataMember());
    if (session.isObject())
    {
        const Array<NamedVariant> members = session.toObject();
        for (const auto& member : members)
            owner.setSessionMetadata(member.getName(), member.getValue());
    }

    ProgramBankAggregator& programBanks = owner.programSelection.getBanks();
    if (programBanks.getCurrentBankIndex() < 0)
        return;
    Program program(programBanks.getCurrentBank().getPrototype());
    if (!program.fromJson(root, owner.getProgramReadListener()).ok)
        return;
    if (!owner.checkProgram(program).ok)
        return;
    owner.storeProgramInBank(program);
    owner.applyCurrentProgram();
}
}
