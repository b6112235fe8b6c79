#pragma once

#include "core/HashMap.h"
#include "core/HeapBlock.h"
#include "core/OwnedPointersArray.h"
#include "core/String.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// The editor's pictures live in zip archives ("Commons", "Amp 1" ... "Amp 6",
// "Screamer", "Delay", "Reverb", with the extension "rsc"). The loader reads
// an archive whole the first time any of its images is asked for, keeps its
// bytes until the process ends and decodes an entry on request through
// JUCE's image cache.
//
// An archive is looked for, in this order, in the folder named by the
// environment variable PYRIX_RESOURCES_DIR, in the plug-in bundle's or the
// program's own resources folder (a VST3 bundle's Contents/Resources, the
// LV2 bundle folder, the folder beside the standalone program) and in the
// installed program's resources folder (installedResourcesPath beside the
// program's folder: <prefix>/share/... for <prefix>/bin). An archive that is missing or damaged is
// registered empty all the same (so the disk is not asked again) and one
// line on standard error names it and the reason; its images are null.
// Entries above 64 MB are not read.
//
// Safe from any thread: opening an archive happens under a lock; an opened
// archive never changes.
class PluginResourceLoader
{
public:
    // One opened archive: its entries' bytes by name. A later entry of a
    // name already present replaces it in the map; every block stays owned.
    // Entries of the same bytes share one block (and so one decoded image).
    class Archive
    {
    public:
        explicit Archive(const juce::File& archiveFile);
        ~Archive();

        Archive(const Archive&) = delete;
        Archive& operator=(const Archive&) = delete;

        Pyrix::HashMap<Pyrix::String, Pyrix::HeapBlock<uint8_t>*> blocksByName{16, 0.75f};
        Pyrix::OwnedPointersArray<Pyrix::HeapBlock<uint8_t>> ownedBlocks{16};
        // Empty when the archive was read whole; otherwise why it was not
        // (the first problem found).
        juce::String problem;
    };

    // The largest entry read.
    static constexpr int64_t maximumEntrySize = int64_t(64) << 20;
    // Where an install puts the standalone program's archives, relative to
    // its prefix (the program is in <prefix>/bin).
    static constexpr const char* installedResourcesPath = "share/vdk/sonavel/corvane/resources";

    // A loader of its own (the program uses getInstance; tests make their
    // own so each starts with nothing opened).
    PluginResourceLoader();
    // A loader of its own releases the decoded images nobody holds any
    // more: JUCE's image cache knows an image by the address of its bytes,
    // which a later allocation may reuse.
    ~PluginResourceLoader();

    PluginResourceLoader(const PluginResourceLoader&) = delete;
    PluginResourceLoader& operator=(const PluginResourceLoader&) = delete;

    static PluginResourceLoader& getInstance();

    // The entry's image, or a null image when the archive or the entry is
    // missing or the bytes do not decode. Names are compared byte for byte.
    juce::Image getImage(const Pyrix::String& archiveName, const Pyrix::String& entryName);

    static juce::Image loadImage(const juce::String& archiveName, const juce::String& entryName);
    static juce::Image loadCommonsImage(const juce::String& entryName);

    // How many archives this loader has opened (each exactly once).
    int getOpenedArchiveCount() const;

    // The folders searched for archives, in order (only existing ones are
    // listed, except the installed folder, which always ends the list).
    static juce::Array<juce::File> getResourceFolders();
    // The archive's file in the first folder that holds it; the file in the
    // last folder when none does.
    static juce::File findArchiveFile(const juce::String& archiveName);

private:
    struct ProcessWide
    {};
    explicit PluginResourceLoader(ProcessWide);

    // The process-wide loader lives until exit, after JUCE's image cache.
    bool processWide = false;
    Pyrix::HashMap<Pyrix::String, Archive*> archivesByName{16, 0.75f};
    Pyrix::OwnedPointersArray<Archive> openedArchives{16};
    juce::CriticalSection archiveLock;
};
