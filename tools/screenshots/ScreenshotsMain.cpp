// Renders the editor's pictures headless into PNG files for review:
// every image of every resource archive (film strips as contact sheets of
// their frames) and previews of each amplifier and pedal with its controls
// placed at their design positions.
//
// Usage: pyrix_screenshots RESOURCES_FOLDER OUTPUT_FOLDER
#include "AmpScreenshots.h"
#include "ArtworkTable.h"
#include "EditorScreenshots.h"
#include "PedalCabScreenshots.h"
#include "PngFile.h"
#include "TunerMidiScreenshots.h"
#include "WidgetScreenshots.h"
#include "gui/PluginResourceLoader.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <vector>

namespace
{
void checkerboard(juce::Graphics& g, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); y += 16)
        for (int x = area.getX(); x < area.getRight(); x += 16)
        {
            g.setColour(((x / 16 + y / 16) & 1) ? juce::Colour(70, 70, 74) : juce::Colour(90, 90, 94));
            g.fillRect(x, y, 16, 16);
        }
}

// All frames of a strip in rows of at most 12, on a checkerboard so that
// transparency shows.
juce::Image contactSheet(const juce::Image& strip, int frames)
{
    const int fw = strip.getWidth(), fh = strip.getHeight() / frames;
    const int columns = std::min(frames, 12);
    const int rows = (frames + columns - 1) / columns;
    juce::Image sheet(juce::Image::ARGB, columns * (fw + 4) + 4, rows * (fh + 4) + 4, true);
    juce::Graphics g(sheet);
    checkerboard(g, sheet.getBounds());
    for (int f = 0; f < frames; ++f)
        g.drawImage(strip, 4 + (f % columns) * (fw + 4), 4 + (f / columns) * (fh + 4), fw, fh, 0, f * fh, fw, fh);
    return sheet;
}

juce::Image frameOf(const juce::Image& strip, int frames, int frame)
{
    const int fh = strip.getHeight() / frames;
    return strip.getClippedImage({0, frame * fh, strip.getWidth(), fh});
}

juce::Image loadStrip(const std::string& archive, const std::string& entry)
{
    auto image = PluginResourceLoader::loadImage(juce::String(archive), juce::String(entry));
    if (!image.isValid())
        image = PluginResourceLoader::loadCommonsImage(juce::String(entry));
    return image;
}

// A panel as the editor shows it: background, the panel picture, shadow,
// and each control's frame scaled around its design centre.
juce::Image preview(const std::string& archive, const std::string& panel, int width, int height, bool withBackground)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    if (withBackground)
        g.drawImageAt(PluginResourceLoader::loadCommonsImage("Background.png"), 0, 0);
    g.drawImage(PluginResourceLoader::loadImage(juce::String(archive), juce::String(panel)),
                image.getBounds().toFloat());
    for (const auto& p : Artwork::placements())
    {
        if (p.archive != archive || p.panel != panel)
            continue;
        const auto* entry = Artwork::findEntry(p.archive, p.strip);
        if (entry == nullptr)
            entry = Artwork::findEntry("Commons", p.strip);
        if (entry == nullptr)
            continue;
        const auto strip = loadStrip(p.archive, p.strip);
        const int frame = p.frame >= 0 ? p.frame : entry->frames / 2 + entry->frames / 5;
        const auto picture = frameOf(strip, entry->frames, std::min(frame, entry->frames - 1));
        const auto w = static_cast<float>(entry->frameWidth) * p.scale;
        const auto h = static_cast<float>(entry->frameHeight) * p.scale;
        g.drawImage(picture,
                    juce::Rectangle<float>(w, h).withCentre({static_cast<float>(p.x), static_cast<float>(p.y)}));
    }
    if (withBackground)
        g.drawImageAt(PluginResourceLoader::loadCommonsImage("BackgroundShadow.png"), 0, 0);
    return image;
}
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: " << argv[0] << " RESOURCES_FOLDER OUTPUT_FOLDER\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto resources = cwd.getChildFile(argv[1]);
    const auto output = cwd.getChildFile(argv[2]);
    setenv("PYRIX_RESOURCES_DIR", resources.getFullPathName().toRawUTF8(), 1);

    int failures = 0;
    // Per archive: the decoded images as the loader holds them (entries of
    // the same bytes share one picture, counted once) and the sum over the
    // entries.
    std::map<std::string, juce::int64> decoded, perEntry;
    std::set<const void*> counted;
    std::vector<juce::Image> held; // so that no picture goes and its memory is reused meanwhile
    for (const auto& entry : Artwork::entries())
    {
        const auto image = PluginResourceLoader::loadImage(juce::String(entry.archive), juce::String(entry.name));
        if (!image.isValid())
        {
            std::cerr << "missing: " << entry.archive << " / " << entry.name << "\n";
            ++failures;
            continue;
        }
        const int bytesPerPixel = image.getFormat() == juce::Image::RGB ? 3 : 4;
        const auto bytes = juce::int64(image.getWidth()) * image.getHeight() * bytesPerPixel;
        perEntry[entry.archive] += bytes;
        if (counted.insert(image.getPixelData()).second)
            decoded[entry.archive] += bytes;
        held.push_back(image);
        const auto shown = entry.frames > 1 ? contactSheet(image, entry.frames) : image;
        const auto file = output.getChildFile(juce::String(entry.archive).replaceCharacter(' ', '_'))
                              .getChildFile(juce::String(entry.name));
        if (!writePng(shown, file))
            ++failures;
    }

    for (int amp = 1; amp <= 6; ++amp)
    {
        const std::string archive = "Amp " + std::to_string(amp);
        const std::string skin = amp == 4 ? "AmpSkin4Alt.png" : "AmpSkin" + std::to_string(amp) + ".png";
        auto image = preview(archive, skin, 1600, 900, false);
        {
            juce::Graphics g(image);
            for (const auto& e : Artwork::entries())
                if (e.archive == archive && e.kind == Artwork::Kind::Indicator)
                {
                    // "ampN:x:y": the lamp's centre on the panel.
                    const auto at = juce::StringArray::fromTokens(juce::String(e.style), ":", "");
                    g.drawImageAt(PluginResourceLoader::loadImage(juce::String(archive), juce::String(e.name)),
                                  at[1].getIntValue() - e.frameWidth / 2, at[2].getIntValue() - e.frameHeight / 2);
                    break;
                }
            g.drawImageAt(PluginResourceLoader::loadCommonsImage("BackgroundShadow.png"), 0, 0);
        }
        failures += writePng(image, output.getChildFile("Preview_Amp_" + juce::String(amp) + ".png")) ? 0 : 1;
    }

    // The pedals view: the three pedals side by side at their design centres.
    {
        juce::Image view(juce::Image::ARGB, 1600, 900, true);
        juce::Graphics g(view);
        g.drawImageAt(PluginResourceLoader::loadCommonsImage("Background.png"), 0, 0);
        g.drawImageAt(PluginResourceLoader::loadCommonsImage("BackgroundShadow.png"), 0, 0);
        const std::pair<std::string, std::string> pedals[] = {
            {"Screamer", "PedalScreamerB.png"}, {"Delay", "PedalDelay.png"}, {"Reverb", "PedalReverb.png"}};
        const int centres[] = {267, 800, 1334};
        for (int i = 0; i < 3; ++i)
            g.drawImageAt(preview(pedals[i].first, pedals[i].second, 650, 650, false), centres[i] - 325, 125);
        failures += writePng(view, output.getChildFile("Preview_Pedals.png")) ? 0 : 1;
    }
    // The cabinet view's pictures with the microphones on their speakers.
    {
        juce::Image view(juce::Image::ARGB, 1600, 900, true);
        juce::Graphics g(view);
        g.drawImageAt(PluginResourceLoader::loadCommonsImage("Background.png"), 0, 0);
        g.drawImageAt(PluginResourceLoader::loadCommonsImage("CabMesa2001LeftBlur2.png"), 0, 0);
        g.drawImageAt(PluginResourceLoader::loadCommonsImage("CabMesa2001RightBlur2.png"), 0, 0);
        g.drawImageAt(PluginResourceLoader::loadCommonsImage("BackgroundShadow.png"), 0, 0);
        const auto mic = PluginResourceLoader::loadCommonsImage("KnobMicrophone.png");
        g.drawImageAt(frameOf(mic, 45, 30), 582 - 64 + 40, 506 - 64 - 30);
        g.drawImageAt(frameOf(mic, 45, 14), 1018 - 64 - 40, 506 - 64 - 30);
        failures += writePng(view, output.getChildFile("Preview_Cabinets.png")) ? 0 : 1;
    }
    // The small controls of every archive, every frame, on the editor's
    // background colour.
    {
        juce::Image sheet(juce::Image::ARGB, 1600, 900, true);
        juce::Graphics g(sheet);
        g.fillAll(juce::Colour(21, 21, 21));
        int x = 10, y = 10, rowHeight = 0;
        for (const auto& entry : Artwork::entries())
        {
            if (entry.frames > 3 || entry.frameWidth > 300 || entry.kind == Artwork::Kind::Guide)
                continue;
            const auto strip = PluginResourceLoader::loadImage(juce::String(entry.archive), juce::String(entry.name));
            for (int f = 0; f < entry.frames; ++f)
            {
                if (x + entry.frameWidth > 1590)
                {
                    x = 10;
                    y += rowHeight + 10;
                    rowHeight = 0;
                }
                g.drawImageAt(frameOf(strip, entry.frames, f), x, y);
                x += entry.frameWidth + 6;
                rowHeight = std::max(rowHeight, entry.frameHeight);
            }
            x += 14;
        }
        failures += writePng(sheet, output.getChildFile("Preview_Controls.png")) ? 0 : 1;
    }

    // First the editor, as the product starts: its processor makes the
    // product's look-and-feel JUCE's default, and every later picture is
    // drawn with what that left, as in the running program.
    failures += writeEditorScreenshots(output, output.getSiblingFile("screenshots-home"));
    failures += writeWidgetScreenshots(output);
    failures += writeAmpScreenshots(output);
    failures += writePedalCabScreenshots(output);
    failures += writeTunerMidiScreenshots(output);

    // Decoded sizes: what each archive's images take in memory once
    // decoded (the editor builds all views at once, so all of them), and
    // what the entries would take each on its own.
    {
        const auto megabytes = [](juce::int64 bytes) { return juce::String(double(bytes) / 1048576.0, 1) + " MB"; };
        juce::String report;
        report << juce::String("archive").paddedRight(' ', 10) << juce::String("decoded").paddedRight(' ', 10)
               << "entries one by one\n";
        juce::int64 total = 0, totalPerEntry = 0;
        for (const auto& archive : Artwork::archiveNames())
        {
            report << juce::String(archive).paddedRight(' ', 10) << megabytes(decoded[archive]).paddedRight(' ', 10)
                   << megabytes(perEntry[archive]) << "\n";
            total += decoded[archive];
            totalPerEntry += perEntry[archive];
        }
        report << juce::String("all").paddedRight(' ', 10) << megabytes(total).paddedRight(' ', 10)
               << megabytes(totalPerEntry) << "\n";
        output.getChildFile("decoded-sizes.txt").replaceWithText(report);
        std::cout << report;
    }
    if (failures > 0)
    {
        std::cerr << "pyrix_screenshots: " << failures << " image(s) missing or not written\n";
        return 1;
    }
    return 0;
}
