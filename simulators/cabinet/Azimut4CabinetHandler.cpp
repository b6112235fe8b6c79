#include "simulators/cabinet/Azimut4CabinetHandler.h"

#include "core/HeapBlock.h"
#include "core/JSON.h"
#include "core/MemoryOutputStream.h"
#include "core/NamedVariant.h"
#include "core/Variant.h"

#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace Pyrix
{
int parseDecimalField(const char* text, int length)
{
    std::istringstream stream(std::string(text, static_cast<size_t>(length > 0 ? length : 0)));
    stream.imbue(std::locale::classic());
    int value = 0;
    stream >> std::noshowbase >> std::dec >> value;
    return stream.fail() ? 0 : value;
}

namespace
{
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/** Whether the name is "P_Z" dd "_X" side cc "_W" rr ".wav". */
bool followsResponsePattern(const String& name)
{
    const char* s = name.cString();
    if (s == nullptr || name.sizeInBytes(false) != 18)
        return false;
    const std::string text(s, 18);
    return text.compare(0, 3, "P_Z") == 0 && isDigit(s[3]) && isDigit(s[4]) && text.compare(5, 2, "_X") == 0 &&
           (s[7] == 'C' || s[7] == 'R' || s[7] == 'L') && isDigit(s[8]) && isDigit(s[9]) &&
           text.compare(10, 2, "_W") == 0 && isDigit(s[12]) && isDigit(s[13]) && text.compare(14, 4, ".wav") == 0;
}

int32_t memberInt(const Variant& object, const char* name)
{
    const Variant& v = object.isObject() ? object.getObject().getValue(name) : Variant();
    return v.isInt() ? v.getInt() : 0;
}

float memberFloat(const Variant& object, const char* name)
{
    return object.isObject() ? object.getObject().getValue(name).toFloat() : 0.0f;
}

bool memberBool(const Variant& object, const char* name)
{
    if (!object.isObject())
        return false;
    const Variant& v = object.getObject().getValue(name);
    return v.isBool() && v.getBool();
}

bool validAxis(int32_t size, int32_t minimum)
{
    return size >= minimum && size <= Azimut4CabinetHandler::maxAxisSize;
}
} // namespace

Azimut4CabinetHandler::Azimut4CabinetHandler(ZipFile* pack)
{
    readCabinetConfig(pack);
}

Azimut4CabinetHandler::~Azimut4CabinetHandler()
{
    delete grid;
}

Result Azimut4CabinetHandler::fail(const String& message)
{
    delete grid;
    grid = nullptr;
    status = Result(false, message, 0);
    return status;
}

void Azimut4CabinetHandler::discardGrid(const Result& reason)
{
    fail(reason.message);
}

Result Azimut4CabinetHandler::readCabinetConfig(ZipFile* pack)
{
    delete grid;
    grid = nullptr;
    audioFiles.clearAndFree();
    status = Result(true, "Not initialized", 0);

    ZipFile::Entry* configEntry = pack != nullptr ? pack->entryNamed("Config.json") : nullptr;
    if (configEntry == nullptr)
        return fail("Error retrieving Cabinet config file, content may be corrupted");

    HeapBlock<uint8> configBytes;
    {
        MemoryOutputStream out(configBytes);
        if (!pack->extractEntry(configEntry->index, out).ok)
            return fail("Error extracting Cabinet config file, content may be corrupted");
    }

    Variant root(Variant::Type::Object);
    const auto* text = reinterpret_cast<const char*>(configBytes.getData());
    if (!JSON::parseJsonText(String(text != nullptr ? text : "", 0, configBytes.getSize()), root).ok ||
        !root.isObject())
        return fail("Error parsing Cabinet config file");

    const Array<NamedVariant>& members = root.getObject();
    if (!members.containsName("IRs") || !members.containsName("Load") || !members.containsName("Render"))
        return fail("Cabinet config file is missing mandatory data");

    const Variant& irs = members.getValue("IRs");
    const int32_t nc = memberInt(irs, "nc"), na = memberInt(irs, "na");
    const int32_t nd = memberInt(irs, "nd"), nr = memberInt(irs, "nr");
    const int32_t ns = memberInt(irs, "ns");
    const float sr = memberFloat(irs, "sr");
    // The grid processors blend between two cells on each axis, so every
    // axis but the wrapping azimuth needs two positions.
    if (!validAxis(nc, 2) || !validAxis(na, 1) || !validAxis(nd, 2) || !validAxis(nr, 2) || ns < 1 || ns > maxLength ||
        !(sr >= 1000.0f && sr <= 2000000.0f))
        return fail("Cabinet config file has invalid grid sizes");

    grid = new RadialIR4DCabinetProcessor::IRHandler(nc, na, nd, nr, ns, sr);
    if (grid->entryCount() == 0)
        return fail("Cabinet config file has invalid grid sizes");

    const Variant& render = members.getValue("Render");
    const bool sdd = memberBool(render, "sdd");
    const float zmin = memberFloat(render, "zmin"), zmax = memberFloat(render, "zmax");
    const float rgl = memberFloat(render, "rgl"), zgl = memberFloat(render, "zgl"), wgl = memberFloat(render, "wgl");

    for (int i = 0; i < pack->entryCount(); ++i)
    {
        const ZipFile::Entry& entry = pack->entryAt(i);
        const char* name = entry.name.cString();
        if (name == nullptr || name[0] != 'P' || !entry.name.endsWith(String(".wav")))
            continue;
        const Result read = readResponse(*pack, entry);
        if (!read.ok)
            return read;
    }

    for (int32_t e = 0; e < grid->entryCount(); ++e)
        if (grid->responses[e] == nullptr)
            return fail("Cabinet pack is missing IRs of the grid");

    grid->distanceDelay = sdd;
    grid->minDistance = zmin;
    grid->maxDistance = zmax;
    grid->radiusGainLaw = rgl;
    grid->distanceGainLaw = zgl;
    grid->angleGainLaw = wgl;
    grid->baseLevel = 0.0f;
    return status;
}

Result Azimut4CabinetHandler::readResponse(ZipFile& pack, const ZipFile::Entry& entry)
{
    if (!followsResponsePattern(entry.name))
        return fail(String("Invalid IR name in Cabinet pack: ") + entry.name);

    const char* name = entry.name.cString();
    const int radial = parseDecimalField(name + 8, 2);
    const int distance = parseDecimalField(name + 3, 2);
    const int angle = parseDecimalField(name + 12, 2);
    const int side = name[7] == 'L' ? 1 : 0;
    if (radial >= grid->radialCount || side >= grid->azimuthCount || distance >= grid->distanceCount ||
        angle >= grid->angleCount)
        return fail(String("IR position beyond the Cabinet grid: ") + entry.name);
    // One response per position ("C" and "R" name the same side, and the
    // centre fills every azimuth): a second one is refused before it is
    // extracted, so repeated large members cannot pile up in memory.
    if (grid->responses[grid->indexOf(radial, radial != 0 ? side : 0, distance, angle)] != nullptr)
        return fail(String("Duplicate IR position in Cabinet pack: ") + entry.name);

    HeapBlock<uint8> bytes;
    {
        MemoryOutputStream out(bytes);
        if (!pack.extractEntry(entry.index, out).ok)
            return fail("Error extracting IR, data may be corrupted");
    }

    auto* file = new AudioFile();
    audioFiles.add(file);
    // Only the response length is decoded and kept: the grid uses no more.
    if (file->loadFromMemory(bytes.getData(), static_cast<unsigned>(bytes.getSize()), 0, grid->length, false) != 0)
        return fail("Error loading IR, data may be corrupted");
    const float* samples = file->getSamples(0, false);
    if (samples == nullptr || file->getNumSamples() < grid->length)
        return fail(String("IR shorter than the Cabinet response length: ") + entry.name);
    if (static_cast<float>(file->getSampleRate()) != grid->sampleRate)
        return fail(String("IR sample rate does not match the Cabinet config file: ") + entry.name);
    for (int32_t i = 0; i < grid->length; ++i)
        if (!std::isfinite(samples[i]))
            return fail(String("IR holds a sample that is not a finite number: ") + entry.name);

    if (radial != 0)
        grid->responses[grid->indexOf(radial, side, distance, angle)] = samples;
    else
        for (int32_t a = 0; a < grid->azimuthCount; ++a)
            grid->responses[grid->indexOf(0, a, distance, angle)] = samples;
    return status;
}
} // namespace Pyrix
