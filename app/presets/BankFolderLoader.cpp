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
    if (defaultValue.isNumber())
        return value.isNumber();
    return value.getType() == defaultValue.getType();
}

Result checkParameters(const Variant& list, const Pyrix::Program& prototype, const std::string& where)
{
    if (!list.isArray())
        return failure(where + ": \"Parameters\" is not an array.");
    const auto& elements = list.getArray();
    for (int i = 0; i < elements.size(); ++i)
    {
        const Variant& element = elements.get(i);
        if (!element.isObject() || element.getObject().size() != 1)
            return failure(where + ": parameter entry " + std::to_string(i) + " is not an object of one member.");
        const Pyrix::NamedVariant& entry = element.getObject().get(0);
        if (prototype.indexOfParameter(entry.name) < 0)
            return failure(where + ": unknown parameter " + quoted(entry.name) + ".");
        const double value = entry.value.isInt()      ? static_cast<double>(entry.value.getInt())
                             : entry.value.isNumber() ? entry.value.getDouble()
                                                      : std::nan("");
        if (!entry.value.isNumber() || !std::isfinite(value) || value < 0.0 || value > 1.0)
            return failure(where + ": parameter " + quoted(entry.name) + " is not a number from 0 to 1.");
    }
    return Result(true, "OK");
}

Result checkMetadata(const Variant& table, const Pyrix::Program& prototype, const std::string& where)
{
    if (table.isNull())
        return Result(true, "OK");
    if (!table.isObject())
        return failure(where + ": \"Metadata\" is not an object.");
    const auto& entries = table.getObject();
    for (int i = 0; i < entries.size(); ++i)
    {
        const Pyrix::NamedVariant& entry = entries.get(i);
        if (!prototype.hasMetadata(entry.name))
            return failure(where + ": unknown metadata key " + quoted(entry.name) + ".");
        if (!sameKind(entry.value, prototype.getMetadataEntry(entry.name).defaultValue))
            return failure(where + ": metadata " + quoted(entry.name) + " has the wrong type.");
    }
    return Result(true, "OK");
}

Result checkProgram(const Variant& program, int index, const Pyrix::Program& prototype)
{
    std::string where = "program " + std::to_string(index);
    if (!program.isObject())
        return failure(where + " is not an object.");
    const Variant& name = member(program, "Name");
    if (!name.isString())
        return failure(where + " has no name.");
    where = "program " + quoted(name.getString());
    const Variant& model = member(program, "Model");
    if (!model.isNull() && !model.isString())
        return failure(where + ": \"Model\" is not a text.");
    const Variant& attributes = member(program, "Attributes");
    if (!attributes.isNull() && !attributes.isObject())
        return failure(where + ": \"Attributes\" is not an object.");
    for (const char* flag : {"Read Only", "Copyable"})
    {
        const Variant& value = member(attributes, flag);
        if (!value.isNull() && !value.isBool())
            return failure(where + ": attribute \"" + flag + "\" is not a boolean.");
    }
    const Variant& bankName = member(attributes, "Bank");
    if (!bankName.isNull() && !bankName.isString())
        return failure(where + ": attribute \"Bank\" is not a text.");
    const Variant& version = member(attributes, "Version");
    if (!version.isNull() && !version.isInt())
        return failure(where + ": attribute \"Version\" is not an integer.");
    const Result parameters = checkParameters(member(program, "Parameters"), prototype, where);
    if (!parameters.ok)
        return parameters;
    return checkMetadata(member(program, "Metadata"), prototype, where);
}

Result readDocument(const Pyrix::File& file, Variant& document)
{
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
    entries.sort(Pyrix::File::CaseInsensitiveTypeAndNameComparator::getInstance());
    return entries;
}
}

Result checkBankDocument(const Variant& document, const Pyrix::Program& prototype)
{
    if (!document.isObject())
        return failure("JSON root is not an Object.");
    const Variant& name = member(document, "Name");
    if (!name.isString())
        return failure("Program Bank Name not valid.");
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
    const int count = programs.isArray() ? programs.getArray().size() : 0;
    if (count > Pyrix::ProgramBank::maximumPrograms)
        return failure("the bank lists " + std::to_string(count) + " programs; a bank holds at most " +
                       std::to_string(Pyrix::ProgramBank::maximumPrograms) + ".");
    for (int i = 0; i < count; ++i)
    {
        const Result program = checkProgram(programs.getArray().get(i), i, prototype);
        if (!program.ok)
            return program;
    }
    const Variant& defaultProgram = member(document, "Default Program");
    if (!defaultProgram.isNull() &&
        (!defaultProgram.isInt() || defaultProgram.getInt() < 0 || defaultProgram.getInt() >= std::max(count, 1)))
        return failure("\"Default Program\" is not the index of one of its programs.");
    return Result(true, "OK");
}

Result readBankFile(const Pyrix::File& file, Pyrix::ProgramBank& bank)
{
    Variant document;
    Result result = readDocument(file, document);
    if (result.ok)
        result = checkBankDocument(document, bank.getPrototype());
    if (!result.ok)
        return result;
    Pyrix::ProgramBank read(bank);
    result = read.fromJson(document, nullptr);
    if (result.ok)
        bank = std::move(read);
    return result;
}

Result readBankText(const String& text, Pyrix::ProgramBank& bank)
{
    Variant document;
    Result result = Pyrix::JSON::parseJsonText(text, document);
    if (result.ok)
        result = checkBankDocument(document, bank.getPrototype());
    if (!result.ok)
        return result;
    Pyrix::ProgramBank read(bank);
    result = read.fromJson(document, nullptr);
    if (result.ok)
        bank = read;
    return result;
}

void loadBanksFolder(Pyrix::ProgramBankAggregator& banks, const Pyrix::File& folder, const Pyrix::Program& prototype,
                     const String& startingBankName, std::vector<SkippedBankFile>& skipped)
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
            Pyrix::ProgramBank bank(defaultName, prototype, descriptor);
            const Result read = readBankFile(entry, bank);
            if (!read.ok)
            {
                skipped.push_back({entry.getPath(), read.message});
                continue;
            }
            banks.putBank(bank, false);
        }
    }

    int starting = banks.indexOfBank(startingBankName);
    if (starting < 0)
        starting = banks.indexOfBank(defaultName);
    if (starting >= 0)
        banks.setCurrentBankIndex(starting);
    else
        banks.putBank(Pyrix::ProgramBank(defaultName, prototype, descriptor), true);
}
}
