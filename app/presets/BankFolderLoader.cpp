/*
 * Turns the JSON bank files of a folder into banks of the aggregator and then chooses the current
 * bank. loadBanksFolder takes the sorted entries one by one through readBankFile, where
 * readDocument gets the JSON and readBankDocument checks and loads it. Faults come in two grades:
 * a failed Result refuses the whole bank, while a lesser fault drops or changes one part and
 * leaves a line in the notes. checkBankDocument must run before fromJson, as it builds the cleaned
 * document that fromJson gets. The current bank is chosen only after the whole folder has been
 * read, so the choice sees every bank that loaded.
 */
#include "app/presets/BankFolderLoader.h"

#include "core/Array.h"
#include "core/FileInputStream.h"
#include "core/JSON.h"
#include "core/NamedVariant.h"
#include "core/Utf8.h"
#include "framework/ProgramBankFiles.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace BankFolderLoader
{
// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this source file.
const char* const artistBankName = "Corvane";

namespace
{
using Pyrix::Result;
using Pyrix::String;
using Pyrix::Variant;

Result failure(const std::string& message)
{
    return Result(false, String(message));
}

// Gives a reference to the value inside the object, valid as long as the object lives, or to one
// shared null. Anything that is not an object also gives that null, so lookups can be chained: a
// flag looked up in absent "Attributes" is simply null. A member that is absent and one written as
// null look the same to callers. With duplicate names the first one wins.
const Variant& member(const Variant& object, const char* name)
{
    static const Variant null;
    if (!object.isObject())
        return null;
    const auto& members = object.getObject();
    for (int i = 0; i < members.size(); ++i)
        if (members.get(i).name == String(name))
            return members.get(i).value;
    return null;
}

bool hasControlCharacter(const String& text)
{
    const std::string bytes = text.toStdString();
    // The bytes are taken as unsigned because those of multi-byte UTF-8 characters are 0x80 and
    // above; as signed values they would be negative and pass for control characters.
    for (unsigned char c : bytes)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

std::string quoted(const String& text)
{
    return "'" + text.toStdString() + "'";
}

bool sameKind(const Variant& value, const Variant& defaultValue)
{
    if (defaultValue.isNull())
        return true;
    // Numbers are matched as one kind before the exact type is compared, so a value and a default
    // stored as different number types still fit together.
    if (defaultValue.isNumber())
        return value.isNumber();
    return value.getType() == defaultValue.getType();
}

// One line of what reading a bank dropped or changed.
void note(std::vector<std::string>* notes, const std::string& line)
{
    if (notes != nullptr)
        notes->push_back(line);
}

// The parameter entries that can be read: each an object of one member
// naming a parameter of the prototype with a finite number, limited to 0..1.
// Every other entry is dropped.
Variant readableParameters(const Variant& list, const Pyrix::Program& prototype, const std::string& where,
                           std::vector<std::string>* notes)
{
    Pyrix::Array<Variant> kept(16);
    const auto& elements = list.getArray();
    for (int i = 0; i < elements.size(); ++i)
    {
        const Variant& element = elements.get(i);
        // The size test comes first because get(0) below needs exactly one member to be there. The
        // index in the note counts from 0 in the list as it stands in the file, dropped entries
        // included.
        if (!element.isObject() || element.getObject().size() != 1)
        {
            note(notes, where + ": dropped parameter entry " + std::to_string(i) + ", not an object of one member.");
            continue;
        }
        const Pyrix::NamedVariant& entry = element.getObject().get(0);
        if (prototype.indexOfParameter(entry.name) < 0)
        {
            note(notes, where + ": dropped unknown parameter " + quoted(entry.name) + ".");
            continue;
        }
        // Whatever is not a number becomes NaN here, so the one isfinite test below refuses it
        // together with real NaN and infinite values.
        const double value = entry.value.isInt()      ? static_cast<double>(entry.value.getInt())
                             : entry.value.isNumber() ? entry.value.getDouble()
                                                      : std::nan("");
        // This has to precede the clamp, which would pass NaN through unchanged and turn an
        // infinite value into 0 or 1.
        if (!std::isfinite(value))
        {
            note(notes, where + ": dropped parameter " + quoted(entry.name) + ", not a number.");
            continue;
        }
        double limited = std::clamp(value, 0.0, 1.0);
        // A changed value can only have landed on one of the limits: 1.7 becomes 1 and is reported
        // as "1", -0.2 becomes 0 and is reported as "0".
        if (limited != value)
            note(notes, where + ": parameter " + quoted(entry.name) + " set to " + (limited > 0.0 ? "1" : "0") +
                            ", as it lay outside 0 to 1.");
        // The entry is built anew from the limited double, so an integer 1 in the file goes on as
        // 1.0. A parameter listed twice is kept twice, in the order of the file.
        Pyrix::Array<Pyrix::NamedVariant> member(1);
        member.add(Pyrix::NamedVariant(entry.name, Variant(limited)));
        kept.add(Variant(member));
    }
    return Variant(kept);
}

// The metadata entries that can be read: keys of the prototype with a value
// of the type of their default. Every other entry is dropped.
Variant readableMetadata(const Variant& table, const Pyrix::Program& prototype, const std::string& where,
                         std::vector<std::string>* notes)
{
    Pyrix::Array<Pyrix::NamedVariant> kept(16);
    const auto& entries = table.getObject();
    for (int i = 0; i < entries.size(); ++i)
    {
        const Pyrix::NamedVariant& entry = entries.get(i);
        // The key is tested first so that getMetadataEntry is asked only for keys the prototype
        // has.
        if (!prototype.hasMetadata(entry.name))
            note(notes, where + ": dropped unknown metadata key " + quoted(entry.name) + ".");
        else if (!sameKind(entry.value, prototype.getMetadataEntry(entry.name).defaultValue))
            note(notes, where + ": dropped metadata " + quoted(entry.name) + " of the wrong type.");
        else
            kept.add(entry);
    }
    return Variant(kept);
}

// Why the program cannot be read at all, or empty when it can.
std::string programFault(const Variant& program)
{
    if (!program.isObject())
        return "is not an object";
    // An absent name and one of another type fail alike, since member answers null for the first
    // and null is not a string.
    if (!member(program, "Name").isString())
        return "has no name";
    const Variant& model = member(program, "Model");
    if (!model.isNull() && !model.isString())
        return "has a \"Model\" that is not a text";
    const Variant& attributes = member(program, "Attributes");
    if (!attributes.isNull() && !attributes.isObject())
        return "has \"Attributes\" that are not an object";
    // Without "Attributes" each of these lookups gives null, which counts as not given, so the
    // attribute tests below pass as well.
    for (const char* flag : {"Read Only", "Copyable"})
    {
        const Variant& value = member(attributes, flag);
        if (!value.isNull() && !value.isBool())
            return std::string("has an attribute \"") + flag + "\" that is not a boolean";
    }
    const Variant& bankName = member(attributes, "Bank");
    if (!bankName.isNull() && !bankName.isString())
        return "has an attribute \"Bank\" that is not a text";
    const Variant& version = member(attributes, "Version");
    if (!version.isNull() && !version.isInt())
        return "has an attribute \"Version\" that is not an integer";
    // Unlike the optional members, this one may not be null: readableParameters calls getArray on
    // it without a test of its own.
    if (!member(program, "Parameters").isArray())
        return "has no \"Parameters\" array";
    const Variant& metadata = member(program, "Metadata");
    if (!metadata.isNull() && !metadata.isObject())
        return "has \"Metadata\" that are not an object";
    return {};
}

// The program with only what can be read of its parameters and metadata.
Variant readableProgram(const Variant& program, const Pyrix::Program& prototype, std::vector<std::string>* notes)
{
    // Counts on programFault having found nothing: the name is then known to be a string and
    // "Parameters" an array.
    const std::string where = "program " + quoted(member(program, "Name").getString());
    Pyrix::Array<Pyrix::NamedVariant> members(program.toObject());
    for (int i = 0; i < members.size(); ++i)
    {
        // Members other than these two pass through as they are. "Metadata" is tested again
        // because programFault lets a null one through, and that stays null.
        Pyrix::NamedVariant& entry = members.get(i);
        if (entry.name == String("Parameters"))
            entry.value = readableParameters(entry.value, prototype, where, notes);
        else if (entry.name == String("Metadata") && entry.value.isObject())
            entry.value = readableMetadata(entry.value, prototype, where, notes);
    }
    return Variant(members);
}

Result readDocument(const Pyrix::File& file, Variant& document)
{
    // Turns away folders and other special entries before anything is opened; a folder named
    // "x.bank" gets past the extension test of the scan and ends here.
    if (!file.isFile())
        return failure("not a regular file.");
    String text;
    const Result read =
        Pyrix::FileInputStream::readTextFile(file.getPath(), Pyrix::ProgramBankFiles::maximumFileSize, text);
    if (!read.ok)
        return read;
    // The reader stops at a NUL byte: the text must be the whole file.
    if (text.sizeInBytes(false) != file.fileSize())
        return failure("the file holds a NUL byte.");
    // The text may have no buffer, in which case an empty string stands in for the null pointer.
    // The check runs before the parser sees the text.
    if (!Pyrix::isValidUtf8(text.cString() != nullptr ? text.cString() : "",
                            static_cast<int32_t>(text.sizeInBytes(false)), true))
        return failure("the file is not UTF-8 text.");
    return Pyrix::JSON::parseJsonText(text, document);
}

Pyrix::Array<Pyrix::File> sortedEntries(const Pyrix::File& folder)
{
    Pyrix::Array<Pyrix::File> entries(16);
    Pyrix::DirectoryEntryIterator children = folder.iterateChildren();
    while (children.hasNext())
    {
        const Pyrix::File entry = children.next();
        const String name = entry.fileName(true);
        if (!(name == String(".")) && !(name == String("..")))
            entries.add(entry);
    }
    // The directory gives its entries in no promised order. Sorting makes the scan repeatable,
    // which matters when two files hold banks of the same name, as the later one takes the earlier
    // one's place.
    entries.sort(Pyrix::File::CaseInsensitiveTypeAndNameComparator::getInstance());
    return entries;
}
}

// The refusals all come before the first note and before readable is assigned, so a failed check
// leaves both outputs as they were.
Result checkBankDocument(const Variant& document, const Pyrix::Program& prototype, Variant& readable,
                         std::vector<std::string>* dropped)
{
    if (!document.isObject())
        return failure("JSON root is not an Object.");
    const Variant& name = member(document, "Name");
    if (!name.isString())
        return failure("Program Bank Name not valid.");
    // Either test alone refuses the name, so a line break in it is enough even if legalFileName
    // would still make something of the rest.
    if (hasControlCharacter(name.getString()) || Pyrix::ProgramBankFiles::legalFileName(name.getString()).isEmpty())
        return failure("the bank name " + quoted(name.getString()) + " gives no file name.");
    const Variant& attributes = member(document, "Attributes");
    if (!attributes.isNull() && !attributes.isObject())
        return failure("\"Attributes\" is not an object.");
    const Variant& readOnly = member(attributes, "Read Only");
    if (!readOnly.isNull() && !readOnly.isBool())
        return failure("attribute \"Read Only\" is not a boolean.");
    const Variant& version = member(attributes, "Version");
    if (!version.isNull() && !version.isInt())
        return failure("attribute \"Version\" is not an integer.");
    const Variant& metadata = member(document, "Metadata");
    if (!metadata.isNull() && !metadata.isObject())
        return failure("Metadata object not valid.");

    const Variant& programs = member(document, "Programs");
    if (!programs.isNull() && !programs.isArray())
        return failure("Error parsing programs array.");
    // A bank with absent or null "Programs" counts as one with no programs and is accepted.
    const int count = programs.isArray() ? programs.getArray().size() : 0;
    // The limit applies to the programs listed, before unreadable ones are dropped: with a maximum
    // of 999, a list of 1000 is refused even if one of them could not be read.
    if (count > Pyrix::ProgramBank::maximumPrograms)
        return failure("the bank lists " + std::to_string(count) + " programs; a bank holds at most " +
                       std::to_string(Pyrix::ProgramBank::maximumPrograms) + ".");

    // The default program stays the same program when programs before it
    // are dropped; when it is dropped itself, or its index is none of the
    // bank's, the first program read is the default.
    const Variant& defaultProgram = member(document, "Default Program");
    int defaultIndex = 0;
    // With 3 programs the indices 0 to 2 are accepted. The max lets an empty bank carry index 0
    // without a note, while an index of 1 there is reported.
    if (defaultProgram.isInt() && defaultProgram.getInt() >= 0 && defaultProgram.getInt() < std::max(count, 1))
        defaultIndex = defaultProgram.getInt();
    else if (!defaultProgram.isNull())
        note(dropped, "\"Default Program\" is not the index of one of its programs; the first program is the default.");
    int readableDefault = 0;
    Pyrix::Array<Variant> kept(std::max(count, 1));
    for (int i = 0; i < count; ++i)
    {
        const Variant& program = programs.getArray().get(i);
        const std::string fault = programFault(program);
        if (!fault.empty())
        {
            // The program may be anything here, even a bare number; member copes with that, and
            // the note then gives the index in place of a name.
            const Variant& programName = member(program, "Name");
            note(dropped, "dropped program " +
                              (programName.isString() ? quoted(programName.getString()) : std::to_string(i)) +
                              ", which " + fault + ".");
            continue;
        }
        // The size of kept is the index this program is about to get, so this must stand before
        // the add. With default 2 and program 0 dropped, kept holds one program when i is 2, and
        // the default becomes 1. If program 2 itself is dropped, the value stays 0.
        if (i == defaultIndex)
            readableDefault = kept.size();
        kept.add(readableProgram(program, prototype, dropped));
    }

    Pyrix::Array<Pyrix::NamedVariant> members(document.toObject());
    // Only members already present are replaced; an absent "Programs" or "Default Program" is not
    // added. A "Default Program" of the wrong type or out of range is overwritten with the index
    // found above.
    for (int i = 0; i < members.size(); ++i)
    {
        Pyrix::NamedVariant& entry = members.get(i);
        if (entry.name == String("Programs") && entry.value.isArray())
            entry.value = Variant(kept);
        else if (entry.name == String("Default Program"))
            entry.value = Variant(static_cast<int32_t>(readableDefault));
    }
    readable = Variant(members);
    return Result(true, "OK");
}

namespace
{
Result readBankDocument(const Variant& document, Pyrix::ProgramBank& bank, std::vector<std::string>* dropped)
{
    Variant readable;
    // Collected apart from the caller's list, so that a bank refused later by fromJson leaves no
    // lines about its parts there.
    std::vector<std::string> notes;
    Result result = checkBankDocument(document, bank.getPrototype(), readable, &notes);
    if (!result.ok)
        return result;
    // The document is read into a copy, and bank is replaced only once that has succeeded; a
    // failure halfway through fromJson therefore leaves the caller's bank untouched.
    Pyrix::ProgramBank read(bank);
    result = read.fromJson(readable, nullptr);
    if (!result.ok)
        return result;
    bank = std::move(read);
    if (dropped != nullptr)
        dropped->insert(dropped->end(), notes.begin(), notes.end());
    return result;
}
}

Result readBankFile(const Pyrix::File& file, Pyrix::ProgramBank& bank, std::vector<std::string>* dropped)
{
    Variant document;
    const Result result = readDocument(file, document);
    if (!result.ok)
        return result;
    return readBankDocument(document, bank, dropped);
}

Result readBankText(const String& text, Pyrix::ProgramBank& bank)
{
    // The text goes straight to the parser, without the size, NUL and UTF-8 tests that
    // readDocument makes for files. What was dropped is not reported to the caller.
    Variant document;
    const Result result = Pyrix::JSON::parseJsonText(text, document);
    if (!result.ok)
        return result;
    return readBankDocument(document, bank, nullptr);
}

void loadBanksFolder(Pyrix::ProgramBankAggregator& banks, const Pyrix::File& folder, const Pyrix::Program& prototype,
                     const String& startingBankName, std::vector<SkippedBankFile>& skipped,
                     std::vector<SkippedBankFile>* dropped)
{
    const Pyrix::ApplicationDescriptor* descriptor = banks.getDescriptor();
    const String defaultName("Default");
    if (folder.exists())
    {
        const Pyrix::Array<Pyrix::File> entries = sortedEntries(folder);
        for (int i = 0; i < entries.size(); ++i)
        {
            const Pyrix::File& entry = entries.get(i);
            if (!(entry.extension(true) == String(".bank")))
                continue;
            // Each file starts from a new bank of the prototype, so nothing read from one file
            // carries over into the next.
            Pyrix::ProgramBank bank(defaultName, prototype, descriptor);
            std::vector<std::string> notes;
            const Result read = readBankFile(entry, bank, &notes);
            if (!read.ok)
            {
                // A refused file costs only itself: its reason is recorded and the scan goes on.
                skipped.push_back({entry.getPath(), read.message});
                continue;
            }
            if (dropped != nullptr)
                for (const std::string& line : notes)
                    dropped->push_back({entry.getPath(), String(line)});
            // The bank is added without becoming current, as that choice is made after the loop.
            banks.putBank(bank, false);
        }
    }

    // A negative index means that no bank has the name. The new "Default" bank is added when
    // neither name is found, which covers an absent or empty folder but also a folder whose banks
    // all have other names.
    int starting = banks.indexOfBank(startingBankName);
    if (starting < 0)
        starting = banks.indexOfBank(defaultName);
    if (starting >= 0)
        banks.setCurrentBankIndex(starting);
    else
        banks.putBank(Pyrix::ProgramBank(defaultName, prototype, descriptor), true);
}
}
