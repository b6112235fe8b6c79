/*
 * Finds a reference PNG by name, compares a rendered image with it pixel by pixel and reports a
 * pass or a message. The size is checked first, then the count of differing pixels. Both kinds of
 * mismatch end the same way: in update mode the rendered image replaces the reference and the
 * result is a match, otherwise images go to the output folder and the message names them. If the
 * update cannot be written, the comparison falls through to the ordinary mismatch report.
 */
#include "ImageComparison.h"

#include <cstdlib>

namespace PyrixTest
{
namespace
{
juce::File outputFolder()
{
    const auto* tmp = std::getenv("PYRIX_TEST_TMP");
    auto folder =
        juce::File(tmp != nullptr ? juce::String(tmp)
                                  : juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName())
            .getChildFile("image-differences");
    folder.createDirectory();
    return folder;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    // A juce::FileOutputStream on an existing file starts at its end, so without the delete the
    // new PNG would be appended to the old one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}
}

juce::File referenceFolder()
{
    return juce::File(PYRIX_GUI_REFERENCE_DIR);
}

ImageComparison compareWithReference(const juce::Image& rendered, const std::string& referenceName, int tolerance)
{
    const auto referenceFile = referenceFolder().getChildFile(juce::String(referenceName) + ".png");
    const auto* update = std::getenv("PYRIX_UPDATE_REFERENCES");
    const bool updating = update != nullptr && juce::String(update) == "1";
    const auto reference = juce::ImageFileFormat::loadFrom(referenceFile);

    ImageComparison result;
    // A reference that cannot be loaded gives an invalid image. Both cases must leave here,
    // because the loop below reads the two images at the same coordinates.
    if (!reference.isValid() || reference.getWidth() != rendered.getWidth() ||
        reference.getHeight() != rendered.getHeight())
    {
        if (updating && writePng(rendered, referenceFile))
        {
            result.matches = true;
            return result;
        }
        const auto actualFile = outputFolder().getChildFile(juce::String(referenceName) + ".actual.png");
        writePng(rendered, actualFile);
        result.message = "reference " + referenceFile.getFullPathName().toStdString() +
                         (reference.isValid() ? " has another size" : " is missing") +
                         "; rendered image: " + actualFile.getFullPathName().toStdString();
        return result;
    }

    juce::Image difference(juce::Image::ARGB, rendered.getWidth(), rendered.getHeight(), true);
    int differing = 0;
    int worst = 0;
    for (int y = 0; y < rendered.getHeight(); ++y)
        for (int x = 0; x < rendered.getWidth(); ++x)
        {
            const auto a = rendered.getPixelAt(x, y);
            const auto b = reference.getPixelAt(x, y);
            // The worst channel decides: red 10 against 14 and alpha 255 against 245 give 10,
            // which is over a tolerance of 6.
            const int d = std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                    std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
            worst = std::max(worst, d);
            if (d > tolerance)
            {
                ++differing;
                difference.setPixelAt(x, y, juce::Colours::red);
            }
            else
            {
                difference.setPixelAt(x, y, b.withMultipliedBrightness(0.4f).withAlpha(1.0f));
            }
        }
    // Integer division rounds down: 72 x 100 pixels allow 36 differing ones, and an image of fewer
    // than 200 pixels allows none.
    const int allowed = rendered.getWidth() * rendered.getHeight() / 200;
    if (differing <= allowed)
    {
        result.matches = true;
        return result;
    }
    // Reached only with too many differing pixels, so an update run leaves references that still
    // match untouched.
    if (updating && writePng(rendered, referenceFile))
    {
        result.matches = true;
        return result;
    }
    const auto actualFile = outputFolder().getChildFile(juce::String(referenceName) + ".actual.png");
    const auto differenceFile = outputFolder().getChildFile(juce::String(referenceName) + ".difference.png");
    writePng(rendered, actualFile);
    writePng(difference, differenceFile);
    result.message = std::to_string(differing) + " pixels differ by more than " + std::to_string(tolerance) +
                     " (largest difference " + std::to_string(worst) + ", " + std::to_string(allowed) +
                     " allowed) from " + referenceFile.getFullPathName().toStdString() +
                     "; rendered: " + actualFile.getFullPathName().toStdString() +
                     ", difference: " + differenceFile.getFullPathName().toStdString();
    return result;
}
}
