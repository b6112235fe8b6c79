/*
 * Finds resource archives on disk, reads each one whole into memory and hands out its entries as
 * images. The first request for an archive searches the resource folders, unpacks every entry into
 * a block and remembers the result by name; later requests go straight to the blocks. Decoded
 * images sit in JUCE's cache, keyed by block address, so the blocks stay put as long as their
 * loader. Opening is guarded by a lock, and failures give a null image and a message rather than
 * an exception.
 */
#include "gui/PluginResourceLoader.h"

#include "app/PluginProperties.h"
#include "framework/juce_ext/StringConversions.h"

#include <dlfcn.h>

#include <cstring>
#include <iostream>
#include <memory>

namespace
{
// The file of the module (plug-in shared object or program) this code was
// linked into.
// linked into. For a program the loader names only the program's argv[0]
// (a bare name when it was started through PATH), so the program's own file
// is the one the kernel names.
juce::File thisModuleFile()
{
    const juce::File program = juce::File("/proc/self/exe").getLinkedTarget();
    Dl_info info{};
    // This function's own address lies in the module, so a plug-in gets its shared object here and
    // not the host's program.
    if (dladdr(reinterpret_cast<void*>(&thisModuleFile), &info) != 0 && info.dli_fname != nullptr)
    {
        const juce::String name = juce::String::fromUTF8(info.dli_fname);
        if (juce::File::isAbsolutePath(name))
            return juce::File(name);
        // Compared without folders, so both "synth" and "./synth" match a program file called
        // synth. This comes before the working directory is tried, where another file of that name
        // could lie.
        if (name.fromLastOccurrenceOf("/", false, false) == program.getFileName())
            return program;
        const juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(name));
        if (file.existsAsFile())
            return file;
    }
    return program;
}

juce::String archiveFileName(const juce::String& archiveName)
{
    return archiveName + "." +
           Pyrix::juce_ext::toJuceString(PluginProperties::getInstance().getResourceArchiveExtension());
}
}

PluginResourceLoader::Archive::Archive(const juce::File& archiveFile)
{
    // On this and the other early returns the archive stays without blocks, so every lookup in it
    // finds nothing.
    if (!archiveFile.existsAsFile())
    {
        problem = "file not found";
        return;
    }
    juce::MemoryBlock bytes;
    if (!archiveFile.loadFileAsData(bytes))
    {
        problem = "file cannot be read";
        return;
    }
    // The stream reads bytes in place without copying, so bytes has to be declared before zip and
    // outlive it. The zip owns the stream and deletes it.
    juce::ZipFile zip(new juce::MemoryInputStream(bytes, false), true);
    if (zip.getNumEntries() == 0)
    {
        problem = bytes.getSize() == 0 ? "file is empty" : "no zip directory found (damaged or not a zip archive)";
        return;
    }

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry(i);
        const auto name = Pyrix::juce_ext::fromJuceString(entry->filename);
        if (entry->uncompressedSize > maximumEntrySize)
        {
            // The first problem is the one kept; the remaining entries are still read.
            if (problem.isEmpty())
                problem = "entry \"" + entry->filename + "\" is larger than 64 MB and was not read";
            continue;
        }
        std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(i));
        const int64_t size = stream != nullptr ? stream->getTotalLength() : 0;
        // The stream's own length is checked again. A missing stream or an unusable length gives a
        // block of size 0, which is still listed under its name and yields a null image.
        auto* block = new Pyrix::HeapBlock<uint8_t>(size > 0 && size <= maximumEntrySize ? size : 0);
        if (stream == nullptr && problem.isEmpty())
            problem = "entry \"" + entry->filename + "\" cannot be opened";
        if (block->getSize() > 0)
        {
            const auto read = stream->read(block->getData(), static_cast<size_t>(block->getSize()));
            if (read != block->getSize() && problem.isEmpty())
                problem = "entry \"" + entry->filename + "\" is damaged (" + juce::String(read) + " of " +
                          juce::String(block->getSize()) + " bytes read)";
        }
        // Entries of the same bytes (the knobs of one amplifier share their
        // picture under names of their own) keep one block, so JUCE's image
        // cache, which knows an image by the address of its bytes, decodes
        // them once and every control holds the same image.
        Pyrix::HeapBlock<uint8_t>* same = nullptr;
        // Sizes are compared first, so memcmp runs only on blocks of equal length. Empty blocks
        // are never shared.
        for (int k = 0; k < ownedBlocks.size() && same == nullptr && block->getSize() > 0; ++k)
        {
            auto* earlier = ownedBlocks.get(k);
            if (earlier->getSize() == block->getSize() &&
                std::memcmp(earlier->getData(), block->getData(), static_cast<size_t>(block->getSize())) == 0)
                same = earlier;
        }
        if (same != nullptr)
        {
            // The copy is not in ownedBlocks yet, so it is freed here. If "a.png" and "b.png" hold
            // the same bytes, both names point to one block that ownedBlocks lists once.
            delete block;
            block = same;
        }
        else
            ownedBlocks.add(block);
        blocksByName.set(name, block);
    }
}

PluginResourceLoader::Archive::~Archive()
{
    // Freed through the owning list and not by name, because a block with several names would be
    // deleted more than once.
    ownedBlocks.deleteObjects();
}

PluginResourceLoader::PluginResourceLoader() = default;

PluginResourceLoader::PluginResourceLoader(ProcessWide) : processWide(true)
{}

PluginResourceLoader::~PluginResourceLoader()
{
    openedArchives.deleteObjects();
    // The process-wide loader is destroyed among the statics at exit, when JUCE's image cache may
    // be gone already, so it leaves the cache alone.
    if (!processWide)
        juce::ImageCache::releaseUnusedImages();
}

PluginResourceLoader& PluginResourceLoader::getInstance()
{
    static PluginResourceLoader instance{ProcessWide{}};
    return instance;
}

juce::Image PluginResourceLoader::getImage(const Pyrix::String& archiveName, const Pyrix::String& entryName)
{
    Archive* archive = nullptr;
    {
        // Held across the search and the reading, so threads asking for the same archive at once
        // open it only once.
        const juce::ScopedLock lock(archiveLock);
        if (!archivesByName.containsKey(archiveName))
        {
            const auto name = Pyrix::juce_ext::toJuceString(archiveName);
            const auto file = findArchiveFile(name);
            auto* opened = new Archive(file);
            if (opened->problem.isNotEmpty())
                std::cerr << "Resource archive \"" << name << "\" (" << file.getFullPathName()
                          << "): " << opened->problem << std::endl;
            // An archive that failed is remembered as well: its message is printed once, and later
            // requests do not go back to the disk.
            openedArchives.add(opened);
            archivesByName.set(archiveName, opened);
        }
        archive = archivesByName.get(archiveName);
    }

    // The blocks were filled in by the archive's constructor, so lookup and decoding run without
    // the lock.
    auto* entry = archive->blocksByName.findEntry(entryName);
    if (entry == nullptr || entry->value->getSize() < 1)
        return {};
    return juce::ImageCache::getFromMemory(entry->value->getData(), static_cast<int>(entry->value->getSize()));
}

juce::Image PluginResourceLoader::loadImage(const juce::String& archiveName, const juce::String& entryName)
{
    return getInstance().getImage(Pyrix::juce_ext::fromJuceString(archiveName),
                                  Pyrix::juce_ext::fromJuceString(entryName));
}

juce::Image PluginResourceLoader::loadCommonsImage(const juce::String& entryName)
{
    return loadImage("Commons", entryName);
}

int PluginResourceLoader::getOpenedArchiveCount() const
{
    const juce::ScopedLock lock(archiveLock);
    // Archives that could not be read count too.
    return openedArchives.size();
}

juce::Array<juce::File> PluginResourceLoader::getResourceFolders()
{
    juce::Array<juce::File> folders;
    // This folder goes first and so wins over the others; a relative path is ignored.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable("PYRIX_RESOURCES_DIR", {});
    if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath(fromEnvironment))
        folders.add(juce::File(fromEnvironment));

    // A VST3 bundle keeps its binary in Contents/<architecture>/ and its
    // resources in Contents/Resources/; an LV2 bundle and the standalone
    // program keep them beside the binary.
    const auto moduleFolder = thisModuleFile().getParentDirectory();
    // For Contents/x86_64-linux/synth.so the parent of the module's folder is Contents, so
    // Contents/Resources is searched ahead of the binary's own folder.
    if (moduleFolder.getParentDirectory().getFileName() == "Contents")
        folders.addIfNotAlreadyThere(moduleFolder.getParentDirectory().getChildFile("Resources"));
    folders.addIfNotAlreadyThere(moduleFolder);

    // An installed program: <prefix>/bin beside <prefix>/share, wherever the
    // prefix is.
    folders.addIfNotAlreadyThere(moduleFolder.getSiblingFile(installedResourcesPath));
    return folders;
}

juce::File PluginResourceLoader::findArchiveFile(const juce::String& archiveName)
{
    const auto folders = getResourceFolders();
    const auto fileName = archiveFileName(archiveName);
    for (const auto& folder : folders)
    {
        const auto candidate = folder.getChildFile(fileName);
        if (candidate.existsAsFile())
            return candidate;
    }
    // Nothing was found, so this path names a missing file, which Archive reports as "file not
    // found" and getImage prints. The list always holds at least the module's folder, so there is
    // a last one.
    return folders.getLast().getChildFile(fileName);
}
