/*
 * Turns the artwork table into PNG data and packs that data into archive files. render draws the
 * entries on several threads, with a shared atomic counter handing out the work, and returns the
 * encoded images keyed by archive and name. writeArchives walks the same table again and looks
 * each image up in that map, so the map has to cover the whole table. paint only chooses which
 * painter draws an entry.
 */
#include "ArtworkGenerator.h"

#include "ControlPainter.h"
#include "PanelPainter.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace Artwork::ArtworkGenerator
{
juce::Image paint(const Entry& entry)
{
    switch (entry.kind)
    {
        case Kind::Background:
        case Kind::Shadow:
        case Kind::AmpSkin:
        case Kind::Indicator:
        case Kind::Guide:
        case Kind::PedalBody:
        case Kind::CabinetLeft:
        case Kind::CabinetRight:
        case Kind::TunerPanel:
            return PanelPainter::paint(entry);
        // A new panel kind has to be listed above: ControlPainter leaves a kind it has no case for
        // transparent.
        default:
            return ControlPainter::paint(entry);
    }
}

std::map<std::pair<std::string, std::string>, juce::MemoryBlock> render(int threads)
{
    const auto& list = entries();
    std::vector<juce::MemoryBlock> out(list.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        // Each fetch of next hands out an index once, and out already has its full size, so the
        // threads write to separate slots without a lock.
        for (size_t i = next++; i < list.size(); i = next++)
        {
            const auto image = paint(list[i]);
            juce::MemoryOutputStream stream(out[i], false);
            juce::PNGImageFormat().writeImageToStream(image, stream);
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too: 4 gives three extra threads, 1 or less
    // gives none.
    for (int t = 1; t < std::max(1, threads); ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();

    std::map<std::pair<std::string, std::string>, juce::MemoryBlock> result;
    for (size_t i = 0; i < list.size(); ++i)
        result[{list[i].archive, list[i].name}] = std::move(out[i]);
    return result;
}

bool writeArchives(const std::map<std::pair<std::string, std::string>, juce::MemoryBlock>& pngs,
                   const juce::File& folder, juce::String& error)
{
    if (!folder.createDirectory())
    {
        error = "cannot create " + folder.getFullPathName();
        return false;
    }
    // A fixed time stamp keeps the archives identical from run to run.
    const juce::Time stamp(2024, 0, 1, 0, 0);
    for (const auto& archive : archiveNames())
    {
        juce::ZipFile::Builder builder;
        for (const auto& entry : entries())
        {
            if (entry.archive != archive)
                continue;
            // at throws if the map lacks an entry of the table.
            const auto& png = pngs.at({entry.archive, entry.name});
            // PNG data is already compressed: store it.
            builder.addEntry(new juce::MemoryInputStream(png, true), 0, juce::String(entry.name), stamp);
        }
        const auto target = folder.getChildFile(juce::String(archive) + ".rsc");
        const auto temporary = target.getSiblingFile(target.getFileName() + ".tmp");
        // FileOutputStream appends to an existing file, so a leftover from an interrupted run has
        // to go first.
        temporary.deleteFile();
        {
            // The inner scope closes the file before it is moved.
            juce::FileOutputStream stream(temporary);
            if (!stream.openedOk())
            {
                error = "cannot write " + temporary.getFullPathName();
                return false;
            }
            if (!builder.writeToStream(stream, nullptr))
            {
                error = "cannot write " + temporary.getFullPathName();
                return false;
            }
            stream.flush();
            if (stream.getStatus().failed())
            {
                error = "cannot write " + temporary.getFullPathName() + ": " + stream.getStatus().getErrorMessage();
                return false;
            }
        }
        if (!temporary.moveFileTo(target))
        {
            error = "cannot replace " + target.getFullPathName();
            return false;
        }
    }
    return true;
}
}
