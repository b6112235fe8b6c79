#pragma once

#include <cstddef>

namespace Pyrix::EmbeddedFonts
{
// One font file compiled into the program: its bytes, their count and the
// name of the file it was made from.
struct FontData
{
    const unsigned char* data;
    std::size_t size;
    const char* fileName;
};

// Inter Regular, Bold and Italic, and a seven-segment display face. The bytes
// are made at build time from the fonts installed on the build machine
// (Debian's fonts-inter and fonts-dseg).
FontData interRegular();
FontData interBold();
FontData interItalic();
FontData alarmClock();
}
