// Feeds arbitrary text to the JSON reader. Besides the sanitizers' checks it
// asserts that whatever the reader accepts, the writer writes as text that
// reads back, and that writing is stable from then on. (The first write may
// differ from the second: numbers are written with six decimals, so a tiny
// value is written "0.000000", which reads back as zero and is then written
// "0".)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/JSON.h"
#include "core/String.h"
#include "core/Variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Text reaches the reader as a string made from the file's bytes, which
    // ends at the first NUL byte and has its UTF-8 put in order.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Pyrix::String text(bytes.c_str());

    Pyrix::Variant document;
    const Pyrix::Result result = Pyrix::JSON::parseJsonText(text, document);
    if (result.message.isNull())
        std::abort();
    // Only array and object roots read back (empty text gives null).
    if (!result.ok || !(document.isArray() || document.isObject()))
        return 0;

    const Pyrix::String written = Pyrix::JSON::toJsonText(document);
    Pyrix::Variant again;
    const Pyrix::Result reread = Pyrix::JSON::parseJsonText(written, again);
    if (!reread.ok)
        std::abort();
    const Pyrix::String rewritten = Pyrix::JSON::toJsonText(again);
    Pyrix::Variant third;
    if (!Pyrix::JSON::parseJsonText(rewritten, third).ok)
        std::abort();
    if (!(Pyrix::JSON::toJsonText(third) == rewritten))
        std::abort();
    return 0;
}
