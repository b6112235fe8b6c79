#include "framework/ProgramBankFiles.h"

#include "core/Array.h"
#include "core/FileInputStream.h"
#include "core/JSON.h"
#include "core/SafeFileOutputStream.h"
#include "core/Variant.h"
#include "framework/ProgramReadListener.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>

namespace Pyrix
{
namespace
{
// The entries of a folder, without "." and "..".
Array<File> listing(const File& folder)
{
    Array<File> entries(16);
    DirectoryEntryIterator children = folder.iterateChildren();
    while (children.hasNext())
    {
        const File entry = children.next();
        const String name = entry.fileName(true);
        if (name == String(".") || name == String(".."))
            continue;
        entries.add(entry);
    }
    return entries;
}

// Folders first, then names ignoring case.
Array<File> sortedListing(const File& folder)
{
    Array<File> entries = listing(folder);
    entries.sort(File::CaseInsensitiveTypeAndNameComparator::getInstance());
    return entries;
}

bool isBankFolder(const File& entry)
{
    return entry.isDirectory() && !entry.isHidden() && !entry.fileName(true).startsWith('.');
}

Result readDocument(const File& file, Variant& document)
{
    if (!file.isFile())
        return Result(false, String("No file at ").concat(file.getPath()), 0);
    String text;
    const Result read = FileInputStream::readTextFile(file.getPath(), ProgramBankFiles::maximumFileSize, text);
    if (!read.ok)
        return read;
    return JSON::parseJsonText(text, document);
}

// A file the loaders skip, and why, as a line on the standard error stream.
void reportSkippedFile(const char* kind, const File& file, const Result& why)
{
    std::cerr << "Skipped " << kind << " '" << file.getPath() << "': " << why.message << std::endl;
}

// Reads the file's document into the bank or program; on failure the file
// is reported as skipped, with the reason, and false is answered.
template <typename Target>
bool readSkippingOnFailure(const char* kind, const File& file, Target& target, ProgramReadListener* listener)
{
    Variant document;
    Result result = readDocument(file, document);
    if (result.ok)
        result = target.fromJson(document, listener);
    if (!result.ok)
        reportSkippedFile(kind, file, result);
    return result.ok;
}

Result writeDocument(const Variant& document, const File& file)
{
    return SafeFileOutputStream::replaceFileContent(file, JSON::toJsonText(document));
}

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The bank "Default" of the prototype, put in and made current, unless the
// named bank is listed: then that one becomes current.
void chooseDefaultBank(ProgramBankAggregator& banks, const String& defaultBankName, const Program& prototype)
{
    const int index = banks.indexOfBank(defaultBankName);
    if (index != -1)
    {
        banks.setCurrentBankIndex(index);
        return;
    }
    banks.putBank(ProgramBank(String("Default"), prototype, banks.getDescriptor()), true);
}
}

bool ProgramBankFiles::matchesExtension(const File& entry, const String& extension)
{
    if (extension.isNull())
        return false;
    return entry.extension(extension.startsWith('.')) == extension;
}

String ProgramBankFiles::legalFileName(const String& name)
{
    if (name.isNull())
        return String("");
    const std::string bytes = name.toStdString();
    std::size_t start = 0;
    std::size_t end = bytes.size();
    while (start < end && isBlank(bytes[start]))
        ++start;
    while (end > start && isBlank(bytes[end - 1]))
        --end;

    static const char* const refused = "\"#@,;:<>*^|?\\/";
    std::string kept;
    kept.reserve(end - start);
    for (std::size_t i = start; i < end; ++i)
        if (bytes[i] != '\0' && std::strchr(refused, bytes[i]) == nullptr)
            kept.push_back(bytes[i]);

    String legal(kept);
    constexpr int64_t maximumLength = 128;
    const int64_t length = legal.length();
    if (length > maximumLength)
    {
        // A short extension survives the cut.
        const int64_t lastDot = legal.lastIndexOf('.');
        if (lastDot > std::max<int64_t>(0, length - 12))
            legal = legal.substring(0, maximumLength - (length - lastDot)).concat(legal.substring(lastDot));
        else
            legal = legal.substring(0, maximumLength);
    }

    int64_t dots = 0;
    while (dots < legal.length() && legal.codePointAt(dots) == '.')
        ++dots;
    return dots > 0 ? legal.substring(dots) : legal;
}

String ProgramBankFiles::bankFolderName(const String& bankName)
{
    if (bankName == String("Default"))
        return ProgramBank::userBankName();
    return legalFileName(bankName);
}

String ProgramBankFiles::programFileName(const String& programName)
{
    if (programName == String("Default"))
        return ProgramBank::userProgramName();
    return legalFileName(programName);
}

Result ProgramBankFiles::readBankFile(const File& file, ProgramBank& bank, ProgramReadListener* listener)
{
    Variant document;
    const Result parsed = readDocument(file, document);
    if (!parsed.ok)
        return parsed;
    ProgramBank read(bank);
    const Result result = read.fromJson(document, listener);
    if (result.ok)
        bank = std::move(read);
    return result;
}

Result ProgramBankFiles::readProgramFile(const File& file, Program& program, ProgramReadListener* listener)
{
    Variant document;
    const Result parsed = readDocument(file, document);
    if (!parsed.ok)
        return parsed;
    Program read(program);
    const Result result = read.fromJson(document, listener);
    if (result.ok)
        program = read;
    return result;
}

Result ProgramBankFiles::writeBankFile(const ProgramBank& bank, const File& file)
{
    Variant document(Variant::Type::Object);
    bank.toJson(document);
    return writeDocument(document, file);
}

Result ProgramBankFiles::writeProgramFile(const Program& program, const File& file)
{
    Variant document(Variant::Type::Object);
    program.toJson(document);
    return writeDocument(document, file);
}

void ProgramBankFiles::loadBankFiles(ProgramBankAggregator& banks, const File& folder, const String& extension,
                                     const String& defaultBankName, const Program& prototype,
                                     ProgramReadListener* listener)
{
    const ApplicationDescriptor* descriptor = banks.getDescriptor();
    if (!folder.exists())
    {
        banks.putBank(ProgramBank(String("Default"), prototype, descriptor), true);
        return;
    }
    const Array<File> entries = sortedListing(folder);
    for (int i = 0; i < entries.size(); ++i)
    {
        const File& entry = entries.get(i);
        if (!matchesExtension(entry, extension))
            continue;
        ProgramBank bank(String("Default"), prototype, descriptor);
        if (!readSkippingOnFailure("bank file", entry, bank, listener))
            continue;
        bank.sortPrograms();
        banks.putBank(bank, false);
    }
    chooseDefaultBank(banks, defaultBankName, prototype);
}

void ProgramBankFiles::loadBanksFromFolders(ProgramBankAggregator& banks, const File& root, const String& extension,
                                            const String& defaultBankName, const Program& prototype,
                                            ProgramReadListener* listener)
{
    const ApplicationDescriptor* descriptor = banks.getDescriptor();
    if (!root.exists())
    {
        banks.putBank(ProgramBank(String("Default"), prototype, descriptor), true);
        return;
    }
    const Array<File> folders = sortedListing(root);
    for (int f = 0; f < folders.size(); ++f)
    {
        const File& folder = folders.get(f);
        if (!isBankFolder(folder))
            continue;
        const String bankName = folder.fileName(true);
        const String folderName = folder.fileName(false);
        ProgramBank bank(bankName, prototype, descriptor);

        const Array<File> files = sortedListing(folder);
        for (int i = 0; i < files.size(); ++i)
        {
            const File& file = files.get(i);
            if (!matchesExtension(file, extension))
                continue;
            Program program(prototype);
            if (!readSkippingOnFailure("program file", file, program, listener))
                continue;

            const String fileName = file.fileName(false);
            if (!(program.getName() == fileName))
            {
                std::cout << "Loaded program file '" << fileName << "' with mismatched name '" << program.getName()
                          << "'. Correcting... " << std::endl;
                program.setName(fileName);
            }
            if (!(program.getBankName() == folderName))
            {
                std::cout << "Loaded program file from folder '" << folderName << "' with mismatched bank name '"
                          << program.getBankName() << "'. Correcting... " << std::endl;
                program.setBankName(folderName);
            }

            bank.putProgram(program, false);
            // putProgram stamped the stored copy with the bank's name and
            // version; it keeps those of its own file.
            const int stored = bank.indexOfProgram(program.getName());
            if (stored != -1)
                bank.getProgram(stored)->setBank(program.getBankName(), program.getVersion());
        }
        bank.sortPrograms();
        banks.putBank(bank, false);

        // Storing the bank stamped its programs with the bank's version
        // again; they get back the versions of their own files.
        const int listed = banks.indexOfBank(bankName);
        if (listed != -1)
        {
            ProgramBank& stored = banks.getBank(listed);
            for (int i = 0; i < stored.getNumPrograms() && i < bank.getNumPrograms(); ++i)
                stored.getProgram(i)->setBank(stored.getName(), bank.getProgram(i)->getVersion());
        }
    }
    chooseDefaultBank(banks, defaultBankName, prototype);
}

bool ProgramBankFiles::convertBankFilesToProgramFiles(const ApplicationDescriptor* descriptor, const File& sourceFolder,
                                                      const String& bankExtension, const File& targetFolder,
                                                      const String& programExtension, const Program& prototype,
                                                      ProgramReadListener* listener)
{
    if (!sourceFolder.exists())
        return true;
    const Array<File> entries = listing(sourceFolder);
    for (int e = 0; e < entries.size(); ++e)
    {
        const File& entry = entries.get(e);
        if (!matchesExtension(entry, bankExtension))
            continue;
        ProgramBank bank(String("Default"), prototype, descriptor);
        if (!readSkippingOnFailure("bank file", entry, bank, listener))
            continue;

        const String folderName = bankFolderName(bank.getName());
        if (folderName.isEmpty())
        {
            // Nothing of the name is usable as a folder name (such as "/" or
            // ".."): the bank is not written rather than spread over the
            // target folder itself.
            std::cout << "Skipped bank '" << bank.getName() << "': its name gives no folder name." << std::endl;
            continue;
        }
        const File folder = targetFolder.resolveChild(folderName);
        folder.makeDirectory();

        for (int i = 0; i < bank.getNumPrograms(); ++i)
        {
            Program copy(*bank.getProgram(i));
            const String fileName = programFileName(copy.getName());
            if (fileName.isEmpty())
            {
                std::cout << "Skipped program '" << copy.getName() << "': its name gives no file name." << std::endl;
                continue;
            }
            copy.setBankName(folderName);
            copy.setName(fileName);
            const File file = folder.resolveChild(fileName.concat(".").concat(programExtension));
            if (!writeProgramFile(copy, file).ok)
            {
                std::cout << "Error creating program file '" << file.getPath() << "' - quitting process." << std::endl;
                return false;
            }
            std::cout << "Created program file: " << file.getPath() << std::endl;
        }
    }
    return true;
}
}
