/*
 * Keeps an ordered, owned list of presets together with a current index and a prototype that fixes
 * their parameter layout. Programs enter as copies stamped with the bank's name and version, so
 * both fields have to be set before programs are added, and a rename or version change stamps them
 * again. Removing, sorting and reading adjust the current index to the new list. Reading JSON
 * checks the document first, then replaces the programs with ones built from copies of the
 * prototype.
 */
#include "framework/ProgramBank.h"

#include "core/NamedVariant.h"
#include "framework/ProgramReadListener.h"

#include <utility>

namespace Pyrix
{
namespace
{
Result okResult()
{
    return Result(true, "OK", 0);
}

Result failure(const char* message)
{
    return Result(false, message, 0);
}

int versionOf(const ApplicationDescriptor* descriptor)
{
    return descriptor != nullptr ? descriptor->getVersionNumber() : 0;
}

// Without a descriptor the prototype has no parameters; such a bank can hold programs, but
// fromJson refuses to fill it.
Program defaultPrototype(const ApplicationDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return Program(String("Default"), 0, String());
    return Program(String("Default"), descriptor->getParameterCount(), descriptor->getDisplayName());
}

// The member value, or the null value when the variant is not an object.
const Variant& member(const Variant& object, const char* name)
{
    if (!object.isObject())
        return Variant::nullValue;
    return object.getObject().getValue(String(name));
}
}

int32_t ProgramBank::ProgramComparator::compare(Program* const& a, Program* const& b) const
{
    // Negative and positive results are reduced to -1 and 1, so callers get one of exactly three
    // outcomes.
    const int c = a->getName().compareCaseInsensitive(b->getName());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool ProgramBank::ProgramComparator::equals(Program* const& a, Program* const& b) const
{
    return a->getName().equalsCaseInsensitive(b->getName());
}

const String& ProgramBank::userBankName()
{
    // Built on the first call and kept from then on, so the returned reference stays valid; the
    // language makes this first construction thread-safe.
    static const String text("User Presets 1");
    return text;
}

const String& ProgramBank::userProgramName()
{
    static const String text("User Preset 1");
    return text;
}

ProgramBank::ProgramBank(const String& name_, const ApplicationDescriptor* descriptor_)
    : ProgramBank(name_, defaultPrototype(descriptor_), descriptor_)
{}

ProgramBank::ProgramBank(const String& name_, const Program& prototype_, const ApplicationDescriptor* descriptor_)
    : name(name_), version(versionOf(descriptor_)), prototype(prototype_), descriptor(descriptor_)
{
    // The initial currentProgramIndex of 0 needs a program to refer to. The copy is made in the
    // body, when name and version are already set for stamping.
    appendStampedCopy(prototype);
}

ProgramBank::ProgramBank(const ProgramBank& other)
    : name(other.name), version(other.version), prototype(other.prototype),
      currentProgramIndex(other.currentProgramIndex), metadata(other.metadata), descriptor(other.descriptor),
      readOnly(other.readOnly)
{
    // The order of the programs is kept, so the index copied above selects the matching program.
    copyProgramsFrom(other);
}

// The settings are copied rather than moved, so other keeps its name, prototype and index but has
// no program left for that index to select.
ProgramBank::ProgramBank(ProgramBank&& other)
    : name(other.name), version(other.version), prototype(other.prototype),
      currentProgramIndex(other.currentProgramIndex), metadata(other.metadata), descriptor(other.descriptor),
      readOnly(other.readOnly)
{
    // The programs already carry this bank's name and version.
    programs.swapContents(other.programs);
}

ProgramBank& ProgramBank::operator=(ProgramBank&& other)
{
    if (this == &other)
        return *this;
    // This leaves both program sets alone, so the swap below can exchange them whole. Pointers to
    // the programs stay valid, but the other bank owns them afterwards.
    assignSettingsFrom(other);
    // The programs already carry the other's name and version, now this
    // bank's; the other is left with this bank's former programs.
    programs.swapContents(other.programs);
    return *this;
}

ProgramBank& ProgramBank::operator=(const ProgramBank& other)
{
    // Needed because clearAndFree would destroy the very programs that are to be copied, leaving
    // the bank empty.
    if (this == &other)
        return *this;
    programs.clearAndFree();
    // The settings come before the programs, since the copies are stamped with the name and
    // version assigned here.
    assignSettingsFrom(other);
    copyProgramsFrom(other);
    return *this;
}

void ProgramBank::assignSettingsFrom(const ProgramBank& other)
{
    metadata = other.metadata;
    name = other.name;
    version = other.version;
    prototype = other.prototype;
    prototype.setModified(false);
    currentProgramIndex = other.currentProgramIndex;
    descriptor = other.descriptor;
    readOnly = other.readOnly;
}

void ProgramBank::copyProgramsFrom(const ProgramBank& other)
{
    for (int i = 0; i < other.programs.size(); ++i)
        appendStampedCopy(*other.programs.get(i));
}

// Takes ownership of copy, which must come straight from new. Filling a bank with 999 programs
// through a searching insert would cost up to 0 + 1 + ... + 998 = 498,501 comparisons.
void ProgramBank::appendOwned(Program* copy)
{
    // A program just made cannot be held already: it is appended without the
    // set's search for it, which would make filling a bank quadratic.
    programs.Array<Program*>::insert(programs.size(), copy);
}

void ProgramBank::appendStampedCopy(const Program& program)
{
    auto* copy = new Program(program);
    // Overwrites the bank name and version the source carried, as when the program comes from
    // another bank.
    copy->setBank(name, version);
    appendOwned(copy);
}

void ProgramBank::stampPrograms()
{
    for (int i = 0; i < programs.size(); ++i)
        programs.get(i)->setBank(name, version);
}

int ProgramBank::indexOfProgram(const String& programName) const
{
    // Because a null name matches nothing, putProgram appends a program with such a name instead
    // of replacing one.
    if (programName.isNull())
        return -1;
    for (int i = 0; i < programs.size(); ++i)
        if (programs.get(i)->getName().equalsCaseInsensitive(programName))
            return i;
    return -1;
}

void ProgramBank::putProgram(const Program& program, bool select)
{
    // The copy is made before anything is replaced, so program may be one
    // of this bank's own programs.
    auto* copy = new Program(program);
    copy->setBank(name, version);
    const int match = indexOfProgram(program.getName());
    if (match != -1)
    {
        // The slot keeps its position, so when match is the current index the new copy becomes
        // current even without select. The argument may refer to the replaced program, so it is
        // not read after this.
        programs.set(match, copy);
        if (select)
            currentProgramIndex = match;
        return;
    }
    appendOwned(copy);
    if (select)
        currentProgramIndex = programs.size() - 1;
}

int ProgramBank::removeProgram(int index)
{
    // Removing the current program selects the one before it: with 2 current, removing 2 gives 1.
    // At 0 the index stays and the next program moves into its place. Removing the only program
    // also gives 0, with nothing left to select, so check getNumPrograms before using the index.
    if (index == currentProgramIndex)
    {
        programs.removeAt(index);
        if (currentProgramIndex > 0)
            --currentProgramIndex;
        return currentProgramIndex;
    }
    programs.removeAt(index);
    // Programs after the removed one move down by one: with 3 current, removing 1 gives 2, while
    // removing 5 leaves 3.
    if (index < currentProgramIndex)
        --currentProgramIndex;
    return currentProgramIndex;
}

void ProgramBank::removeCurrentProgram()
{
    removeProgram(currentProgramIndex);
}

void ProgramBank::setName(const String& newName)
{
    if (readOnly)
        return;
    // Stored first, because stampPrograms copies this field into the programs.
    name = newName;
    stampPrograms();
}

void ProgramBank::setVersion(int newVersion)
{
    if (readOnly)
        return;
    version = newVersion;
    stampPrograms();
}

void ProgramBank::sortPrograms()
{
    // The selection is remembered by pointer, since sorting moves the pointers and not the
    // programs; a search by name could find another program of the same name. An index outside the
    // list counts as no selection.
    const Program* current =
        currentProgramIndex >= 0 && currentProgramIndex < programs.size() ? programs.get(currentProgramIndex) : nullptr;
    if (programs.size() >= 2)
        programs.sort(ProgramComparator::getInstance());
    // For example, with Pad, Bass and Lead and Pad current at 0, sorting gives Bass, Lead, Pad and
    // the index becomes 2.
    currentProgramIndex = -1;
    if (current != nullptr)
        for (int i = 0; i < programs.size(); ++i)
            if (programs.get(i) == current)
                currentProgramIndex = i;
}

bool ProgramBank::equals(const ProgramBank& other) const
{
    // Programs, version and metadata play no part, so banks with different contents are equal when
    // their names are, as with "Lead" and "LEAD".
    return name.equalsCaseInsensitive(other.name);
}

void ProgramBank::toJson(Variant& object) const
{
    Array<NamedVariant>& members = object.getObject();
    members.add(NamedVariant(String("Name"), Variant(name)));

    // Without a descriptor the three strings are empty. fromJson compares the name and does not
    // read the vendor or version back.
    Variant application(Variant::Type::Object);
    Array<NamedVariant>& app = application.getObject();
    app.add(NamedVariant(String("Name"), Variant(descriptor != nullptr ? descriptor->getDisplayName() : String())));
    app.add(NamedVariant(String("Vendor"), Variant(descriptor != nullptr ? descriptor->getVendor() : String())));
    app.add(
        NamedVariant(String("Version"), Variant(descriptor != nullptr ? descriptor->getVersionString(0) : String())));
    members.add(NamedVariant(String("Application"), std::move(application)));

    Variant attributes(Variant::Type::Object);
    attributes.getObject().add(NamedVariant(String("Read Only"), Variant(readOnly)));
    // This is the bank's own version number, separate from the application's version string above.
    attributes.getObject().add(NamedVariant(String("Version"), Variant(static_cast<int32_t>(version))));
    members.add(NamedVariant(String("Attributes"), std::move(attributes)));

    if (!metadata.isEmpty())
    {
        Variant table(Variant::Type::Object);
        for (const auto& entry : metadata)
            table.getObject().add(NamedVariant(entry.key, entry.value));
        members.add(NamedVariant(String("Metadata"), std::move(table)));
    }

    Variant list(Variant::Type::Array);
    for (int i = 0; i < programs.size(); ++i)
    {
        // Program::toJson appends to an existing object, so the variant has to be created with
        // that type.
        Variant program(Variant::Type::Object);
        programs.get(i)->toJson(program);
        list.getArray().add(std::move(program));
    }
    members.add(NamedVariant(String("Programs"), std::move(list)));
    members.add(NamedVariant(String("Default Program"), Variant(static_cast<int32_t>(currentProgramIndex))));
}

Result ProgramBank::fromJson(const Variant& json, ProgramReadListener* listener)
{
    if (!json.isObject())
        return failure("JSON root is not an Object.");
    const Variant& bankName = member(json, "Name");
    if (!bankName.isString())
        return failure("Program Bank Name not valid.");
    const Variant& application = member(json, "Application");
    if (!application.isObject())
        return failure("Application object not present.");
    const Variant& applicationName = member(application, "Name");
    if (!applicationName.isString())
        return failure("Application name not valid.");
    // The prototype's layout belongs to one application, so a document naming another is refused,
    // and a bank without a descriptor refuses all documents. Nothing has been changed up to this
    // point.
    if (descriptor == nullptr || !(applicationName.getString() == descriptor->getDisplayName()))
        return failure("Application name doesn't match.");

    // Held in a local until the remaining checks pass. A missing version gives 0, not the
    // descriptor's number, while a missing read-only flag leaves readOnly as it was.
    int versionToUse = 0;
    const Variant& attributes = member(json, "Attributes");
    if (attributes.isObject())
    {
        const Variant& readOnlyValue = member(attributes, "Read Only");
        if (readOnlyValue.isBool())
            readOnly = readOnlyValue.getBool();
        const Variant& versionValue = member(attributes, "Version");
        if (versionValue.isInt())
            versionToUse = versionValue.getInt();
    }

    const Variant& table = member(json, "Metadata");
    if (!table.isNull())
    {
        if (!table.isObject())
            return failure("Metadata object not valid.");
        // Entries are merged: a key in the document replaces the bank's value for it, and the
        // bank's other keys stay.
        const Array<NamedVariant>& entries = table.getObject();
        for (int i = 0; i < entries.size(); ++i)
            if (!entries.get(i).name.isNull())
                metadata.set(entries.get(i).name, entries.get(i).value);
    }

    const Variant& list = member(json, "Programs");
    // A missing list is allowed and leads to the single prototype program further down.
    if (!list.isNull() && !list.isArray())
        return failure("Error parsing programs array.");
    // The count covers all listed elements, even ones skipped later: 999 pass and 1000 are
    // refused. Testing before clearAndFree lets a refused bank keep its present programs.
    if (list.isArray() && list.getArray().size() > maximumPrograms)
        return Result(false,
                      String("Too many programs: ")
                          .concat(String(static_cast<int>(list.getArray().size()), "%i"))
                          .concat(" listed, a bank holds at most ")
                          .concat(String(maximumPrograms, "%i"))
                          .concat("."),
                      0);

    // Set directly, because setName and setVersion do nothing on a bank just read as read-only.
    // Both must be in place before programs are stamped. No failure is returned from here on; a
    // program that cannot be read is dropped.
    name = bankName.getString();
    version = versionToUse;
    programs.clearAndFree();

    if (list.isArray())
    {
        const Array<Variant>& elements = list.getArray();
        for (int i = 0; i < elements.size(); ++i)
        {
            const Variant& element = elements.get(i);
            if (!element.isObject() || !element.getObject().containsName(String("Name")))
                continue;
            // A new copy for each element gives parameters absent from the document the
            // prototype's values, and a read that fails halfway is discarded with the copy.
            Program copy(prototype);
            if (copy.fromJson(element, listener).ok)
                appendStampedCopy(copy);
        }
    }

    // A bank that holds no program would leave nothing to select; it gets
    // the prototype, as a new bank does.
    if (programs.isEmpty())
    {
        appendStampedCopy(prototype);
        currentProgramIndex = 0;
        return okResult();
    }

    // The stored index is clamped to the programs read, so that selecting
    // the bank never reads outside them.
    const Variant& defaultProgram = member(json, "Default Program");
    // At least one program exists here, so size minus one is a valid index. With 3 programs a
    // stored 7 becomes 2, and a stored -1 becomes 0.
    int index = defaultProgram.isInt() ? defaultProgram.getInt() : 0;
    if (index < 0)
        index = 0;
    if (index >= programs.size())
        index = programs.size() - 1;
    currentProgramIndex = index;
    return okResult();
}
}
