#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace PyrixTest
{
// Compares a rendered image with a committed reference PNG. They match when
// both have the same size and no more than 0.5 % of the pixels differ by more
// than `tolerance` in any channel (alpha included). On a mismatch the
// rendered image and a difference image (red where pixels differ, the
// reference dimmed elsewhere) are written next to the test's temporary files
// and their paths are part of the message. With PYRIX_UPDATE_REFERENCES=1 in
// the environment a missing or different reference is written instead.
struct ImageComparison
{
    bool matches = false;
    std::string message;
};

ImageComparison compareWithReference(const juce::Image& rendered, const std::string& referenceName, int tolerance = 6);

// The folder of the committed reference images.
juce::File referenceFolder();
}
