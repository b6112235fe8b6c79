/*
 * Cabinet packs, ZIP archives of impulse responses with a Config.json, are loaded through the
 * handler, and the resulting grid or error is checked. The built-in pack gives the reference;
 * variants are made by copying its member list, editing the copy and zipping it again. The handler
 * reads the archive during its construction, so status, grid and audioFiles can be examined
 * straight away. A refused pack must give its exact message and a null grid. The last test loads
 * oversized responses in a child process with limited memory.
 */
#include "simulators/cabinet/Azimut4CabinetHandler.h"
#include "simulators/cabinet/CabinetResources.h"
#include "support/BoundedChild.h"
#include "support/CabinetPackFixture.h"
#include "support/LittleEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using CabinetPackFixture::Member;
using Members = std::vector<Member>;

namespace
{
struct LoadedPack
{
    // The order of the members below matters: the handler is given the address of zip and reads
    // from it while being constructed, so zip has to be declared first. Destruction then runs the
    // other way round, handler before archive.
    explicit LoadedPack(const std::string& bytes) : zip(bytes.data(), bytes.size()), handler(&zip) {}
    Pyrix::ZipFile zip;
    Pyrix::Azimut4CabinetHandler handler;
};

std::string message(const Pyrix::Azimut4CabinetHandler& h)
{
    return h.status.message.toStdString();
}

// The result points into the vector, so it is only good until the list grows or shrinks. Most
// callers use it without a null check and therefore have to name a member that exists in the
// built-in pack.
Member* find(Members& members, const std::string& name)
{
    for (auto& m : members)
        if (m.first == name)
            return &m;
    return nullptr;
}

// A config cut down to the grid sizes and two Render entries; everything else is left out on
// purpose, to see what the handler puts in its place.
const std::string configText =
    R"({"IRs": {"nc": 7, "na": 2, "nd": 3, "nr": 3, "ns": 2048, "sr": 44100}, "Load": {}, "Render": {"sdd": true, "zmax": 0.04}})";
} // namespace

TEST(Azimut4CabinetHandler, ReadsTheBuiltInPackIntoACompleteGrid)
{
    Pyrix::ZipFile zip(Pyrix::CabinetResources::builtInPack, Pyrix::CabinetResources::builtInPackSize);
    Pyrix::Azimut4CabinetHandler handler(&zip);
    ASSERT_TRUE(handler.status.ok) << message(handler);
    ASSERT_NE(handler.grid, nullptr);
    const auto& grid = *handler.grid;
    EXPECT_EQ(grid.radialCount, 7);
    EXPECT_EQ(grid.azimuthCount, 2);
    EXPECT_EQ(grid.distanceCount, 3);
    EXPECT_EQ(grid.angleCount, 3);
    EXPECT_EQ(grid.length, 2048);
    EXPECT_EQ(grid.sampleRate, 44100.0f);
    // The grid has 7 * 2 * 3 * 3 = 126 entries.
    EXPECT_EQ(grid.entryCount(), 126);
    // There are fewer files than entries because the centre has one response for both azimuths: 3
    // * 3 = 9 for the centre plus 6 * 2 * 3 * 3 = 108 for the other radii make 117.
    EXPECT_EQ(handler.audioFiles.size(), 117);
    for (int e = 0; e < grid.entryCount(); ++e)
        EXPECT_NE(grid.responses[e], nullptr) << e;
    // The centre response fills both azimuths; the sides differ.
    for (int d = 0; d < 3; ++d)
        for (int r = 0; r < 3; ++r)
        {
            // The arguments of indexOf run radius, azimuth, distance, angle. Pointers are
            // compared, not samples, so the two centre entries must share one and the same buffer.
            EXPECT_EQ(grid.responses[grid.indexOf(0, 0, d, r)], grid.responses[grid.indexOf(0, 1, d, r)]);
            EXPECT_NE(grid.responses[grid.indexOf(4, 0, d, r)], grid.responses[grid.indexOf(4, 1, d, r)]);
        }
    EXPECT_TRUE(grid.distanceDelay);
    EXPECT_FLOAT_EQ(grid.maxDistance, 0.04f);
    EXPECT_EQ(grid.minDistance, 0.0f);
    EXPECT_EQ(grid.radiusGainLaw, 0.0f);
    EXPECT_EQ(grid.baseLevel, 0.0f);
    EXPECT_EQ(grid.extraResponse, nullptr);
}

TEST(Azimut4CabinetHandler, FindsMembersInAnyOrderAndIgnoresOtherNames)
{
    Members members = CabinetPackFixture::builtInMembers();
    // Reversing the list shows that members are found by their names and that the config need not
    // come before the responses.
    std::reverse(members.begin(), members.end());
    members.emplace_back("Notes.txt", "not a response");
    // Prefix and extension are matched with regard to case, and a name that fails either is passed
    // over. A name such as P_1.wav, which matches both but has no valid position, is an error
    // instead, as the next test shows.
    members.emplace_back("P_Z00_XC00_W00.WAV", "upper case: not a response");
    members.emplace_back("Q_Z00_XC00_W00.wav", "not a response");
    LoadedPack reordered(CabinetPackFixture::buildZip(members));
    ASSERT_TRUE(reordered.handler.status.ok) << message(reordered.handler);

    Pyrix::ZipFile zip(Pyrix::CabinetResources::builtInPack, Pyrix::CabinetResources::builtInPackSize);
    Pyrix::Azimut4CabinetHandler original(&zip);
    ASSERT_NE(reordered.handler.grid, nullptr);
    // All 2048 samples of each entry are compared, since the same number of entries could still
    // hide responses filed under the wrong position.
    for (int e = 0; e < 126; ++e)
        ASSERT_TRUE(std::equal(original.grid->responses[e], original.grid->responses[e] + 2048,
                               reordered.handler.grid->responses[e]))
            << e;
}

TEST(Azimut4CabinetHandler, DamagedPacksGiveAnErrorAndNoGrid)
{
    const std::string intact = CabinetPackFixture::buildZip(CabinetPackFixture::builtInMembers());
    // Each call starts from a new copy of the built-in members, so one case cannot leak its edit
    // into the next.
    const auto edited = [](const std::function<void(Members&)>& edit) {
        Members members = CabinetPackFixture::builtInMembers();
        edit(members);
        return CabinetPackFixture::buildZip(members);
    };
    // Flips a byte of a member's stored data (its CRC then no longer matches).
    const auto corrupted = [](const std::string& name) {
        const Members members = CabinetPackFixture::builtInMembers();
        std::string zip = CabinetPackFixture::buildZip(members);
        // The walk adds up the size of each local entry: a fixed header of 30 bytes, the name,
        // then the data. It holds only while the fixture stores members uncompressed, in list
        // order and without extra fields.
        size_t offset = 0;
        for (const auto& [n, data] : members)
        {
            if (n == name)
            {
                // 30 plus the name length leads to the start of the data, and half the data size
                // lands in its middle, clear of any header. XOR with a nonzero value always
                // changes the byte.
                zip[offset + 30 + n.size() + data.size() / 2] ^= 0x5A;
                break;
            }
            offset += 30 + n.size() + data.size();
        }
        return zip;
    };
    // 1000 samples is less than the 2048 the config asks for, so the file decodes well and fails
    // only on its length.
    const std::vector<float> shortResponse(1000, 0.01f);

    // Each case holds a label for the failure output, the finished archive and the exact text the
    // handler must report.
    const struct
    {
        const char* what;
        std::string pack;
        std::string message;
    } cases[] = {
        {"truncated zip", intact.substr(0, intact.size() / 2),
         "Error retrieving Cabinet config file, content may be corrupted"},
        {"truncated directory", intact.substr(0, intact.size() - 10),
         "Error retrieving Cabinet config file, content may be corrupted"},
        {"bad CRC of the config", corrupted("Config.json"),
         "Error extracting Cabinet config file, content may be corrupted"},
        {"bad CRC of a response", corrupted("P_Z01_XL03_W02.wav"), "Error extracting IR, data may be corrupted"},
        {"config no JSON", edited([](Members& m) { find(m, "Config.json")->second = "{\"IRs\": "; }),
         "Error parsing Cabinet config file"},
        {"config root no object", edited([](Members& m) { find(m, "Config.json")->second = "[1, 2]"; }),
         "Error parsing Cabinet config file"},
        {"no Load", edited([](Members& m) { find(m, "Config.json")->second = R"({"IRs": {}, "Render": {}})"; }),
         "Cabinet config file is missing mandatory data"},
        {"radial axis of one position", edited([](Members& m) {
             // A single radial position is refused as a size, whereas a single azimuth is not: the
             // one-sided case further down gets past this check and fails on a response instead.
             find(m, "Config.json")->second =
                 R"({"IRs": {"nc": 1, "na": 2, "nd": 3, "nr": 3, "ns": 2048, "sr": 44100}, "Load": {}, "Render": {}})";
         }),
         "Cabinet config file has invalid grid sizes"},
        {"no response length", edited([](Members& m) {
             // With ns left out the length reads as zero, which is refused like any other unusable
             // size.
             find(m, "Config.json")->second =
                 R"({"IRs": {"nc": 7, "na": 2, "nd": 3, "nr": 3, "sr": 44100}, "Load": {}, "Render": {}})";
         }),
         "Cabinet config file has invalid grid sizes"},
        {"name with a letter for a digit",
         edited([](Members& m) { find(m, "P_Z00_XL01_W00.wav")->first = "P_Z0A_XL01_W00.wav"; }),
         "Invalid IR name in Cabinet pack: P_Z0A_XL01_W00.wav"},
        {"unknown side letter", edited([](Members& m) { find(m, "P_Z00_XL01_W00.wav")->first = "P_Z00_XQ01_W00.wav"; }),
         "Invalid IR name in Cabinet pack: P_Z00_XQ01_W00.wav"},
        {"short name", edited([](Members& m) { m.emplace_back("P_1.wav", "x"); }),
         "Invalid IR name in Cabinet pack: P_1.wav"},
        {"distance beyond the grid",
         edited([](Members& m) { find(m, "P_Z02_XR06_W02.wav")->first = "P_Z03_XR06_W02.wav"; }),
         "IR position beyond the Cabinet grid: P_Z03_XR06_W02.wav"},
        {"radius beyond the grid",
         edited([](Members& m) { find(m, "P_Z02_XR06_W02.wav")->first = "P_Z02_XR07_W02.wav"; }),
         "IR position beyond the Cabinet grid: P_Z02_XR07_W02.wav"},
        {"angle beyond the grid",
         edited([](Members& m) { find(m, "P_Z02_XR06_W02.wav")->first = "P_Z02_XR06_W99.wav"; }),
         "IR position beyond the Cabinet grid: P_Z02_XR06_W99.wav"},
        {"side beyond a one-sided grid", edited([](Members& m) {
             // The sizes themselves are acceptable here. The pack fails because it still holds
             // responses for the side that a grid of one azimuth has no room for.
             find(m, "Config.json")->second =
                 R"({"IRs": {"nc": 7, "na": 1, "nd": 3, "nr": 3, "ns": 2048, "sr": 44100}, "Load": {}, "Render": {}})";
         }),
         "IR position beyond the Cabinet grid: P_Z00_XL01_W00.wav"},
        {"short response",
         edited([&](Members& m) { find(m, "P_Z01_XC00_W01.wav")->second = CabinetPackFixture::wav24(shortResponse); }),
         "IR shorter than the Cabinet response length: P_Z01_XC00_W01.wav"},
        {"response no audio", edited([](Members& m) { find(m, "P_Z01_XC00_W01.wav")->second = "RIFF...."; }),
         "Error loading IR, data may be corrupted"},
        {"missing response", edited([](Members& m) {
             // No other file can stand in for this position, since only the centre is shared
             // between the azimuths. One entry of the grid stays empty, and that alone refuses the
             // pack.
             m.erase(std::find_if(m.begin(), m.end(), [](const Member& x) { return x.first == "P_Z01_XL05_W01.wav"; }));
         }),
         "Cabinet pack is missing IRs of the grid"},
    };
    // The null grid is checked as well as the message, because a caller must not find a partly
    // filled grid after a late failure such as a missing response.
    for (const auto& c : cases)
    {
        LoadedPack loaded(c.pack);
        EXPECT_FALSE(loaded.handler.status.ok) << c.what;
        EXPECT_EQ(message(loaded.handler), c.message) << c.what;
        EXPECT_EQ(loaded.handler.grid, nullptr) << c.what;
    }
}

TEST(Azimut4CabinetHandler, AbsentConfigMembersReadAsZeroAndFalse)
{
    Members members = CabinetPackFixture::builtInMembers();
    find(members, "Config.json")->second = configText;
    LoadedPack loaded(CabinetPackFixture::buildZip(members));
    ASSERT_TRUE(loaded.handler.status.ok) << message(loaded.handler);
    // The two values that are present have to arrive, while the absent minimum distance and angle
    // law must come out as zero without making the pack invalid.
    EXPECT_TRUE(loaded.handler.grid->distanceDelay);
    EXPECT_EQ(loaded.handler.grid->minDistance, 0.0f);
    EXPECT_EQ(loaded.handler.grid->angleGainLaw, 0.0f);
}

TEST(Azimut4CabinetHandler, ReloadingAfterAFailureStartsAfresh)
{
    Members members = CabinetPackFixture::builtInMembers();
    find(members, "Config.json")->second = "no json";
    LoadedPack damaged(CabinetPackFixture::buildZip(members));
    ASSERT_FALSE(damaged.handler.status.ok);
    Pyrix::ZipFile zip(Pyrix::CabinetResources::builtInPack, Pyrix::CabinetResources::builtInPackSize);
    // The same handler reads a second archive. The returned status and the stored one both have to
    // turn to ok, so the earlier error must not stick.
    EXPECT_TRUE(damaged.handler.readCabinetConfig(&zip).ok);
    EXPECT_TRUE(damaged.handler.status.ok);
    EXPECT_NE(damaged.handler.grid, nullptr);
    // The number is the same as after a first load, so nothing was added on top of an earlier
    // attempt.
    EXPECT_EQ(damaged.handler.audioFiles.size(), 117);
}

// A field is the given number of characters, not the whole string: "123" with length 2 gives 12.
// Leading spaces are skipped, digits count up to the first other character ("1x" gives 1), and a
// field without a leading number gives 0.
TEST(Azimut4CabinetHandler, ParsesDecimalFields)
{
    const struct
    {
        const char* text;
        int length;
        int value;
    } cases[] = {{"07", 2, 7}, {"42_X", 2, 42}, {" 5", 2, 5}, {"1x", 2, 1}, {"x1", 2, 0}, {"", 0, 0}, {"123", 2, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(Pyrix::parseDecimalField(c.text, c.length), c.value) << c.text;
}

namespace
{
using PyrixTest::put16;
using PyrixTest::put32;

/** A mono 32-bit float WAV of the samples at the rate. */
std::string wavFloat(const std::vector<float>& samples, uint32_t rate = 44100)
{
    std::string data(samples.size() * 4, '\0');
    // The floats are copied as they lie in memory, which matches the WAV byte order only on a
    // little-endian machine.
    std::memcpy(data.data(), samples.data(), data.size());
    std::string s = "RIFF";
    // The RIFF size covers everything after this field: 4 bytes of "WAVE", 8 + 16 for the format
    // chunk, 8 for the data header and the samples. For 2048 samples that is 36 + 8192 = 8228.
    put32(s, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
    s += "WAVEfmt ";
    put32(s, 16);
    // Format tag 3 is IEEE float; the next field is the one channel.
    put16(s, 3);
    put16(s, 1);
    put32(s, rate);
    // Bytes per second, 44100 * 4 = 176400 at the default rate, then 4 bytes per frame and 32 bits
    // per sample. All three follow from mono float and must change together with it.
    put32(s, rate * 4);
    put16(s, 4);
    put16(s, 32);
    s += "data";
    put32(s, static_cast<uint32_t>(data.size()));
    return s + data;
}

// Decodes the untouched built-in response, so that a test can change a sample or the rate and keep
// the rest. The name has to exist, as the result of find is used directly.
std::vector<float> responseOf(const std::string& name)
{
    Members members = CabinetPackFixture::builtInMembers();
    return CabinetPackFixture::decodeResponse(find(members, name)->second);
}

// Returns the first response in archive order. When every response has the wrong rate, the error
// names the one that is reached first, and this is how the test knows which. An rfind limited to
// position 0 is a plain prefix test.
std::string firstResponseName()
{
    for (const Member& m : CabinetPackFixture::builtInMembers())
        if (m.first.rfind("P_", 0) == 0)
            return m.first;
    return std::string();
}
} // namespace

// A response that is no finite signal, a second response for a position and
// a response at another rate than the pack's are refused with the reason,
// and no grid is left.
TEST(Azimut4CabinetHandler, ResponsesThatCannotPlayAsConfiguredAreRefused)
{
    const auto edited = [](const std::function<void(Members&)>& edit) {
        Members members = CabinetPackFixture::builtInMembers();
        edit(members);
        return CabinetPackFixture::buildZip(members);
    };
    // The edited response is written back as float because an integer sample format has no way to
    // hold a NaN or an infinity.
    const auto withSample = [](const std::string& name, size_t at, float value) {
        std::vector<float> samples = responseOf(name);
        samples[at] = value;
        return wavFloat(samples);
    };
    const std::string first = firstResponseName();
    ASSERT_FALSE(first.empty());

    const struct
    {
        const char* what;
        std::string pack;
        std::string message;
    } cases[] = {
        {"a NaN in the response", edited([&](Members& m) {
             find(m, "P_Z01_XL03_W02.wav")->second =
                 withSample("P_Z01_XL03_W02.wav", 100, std::numeric_limits<float>::quiet_NaN());
         }),
         "IR holds a sample that is not a finite number: P_Z01_XL03_W02.wav"},
        {"an infinity as its last used sample", edited([&](Members& m) {
             // Index 2047 is the last of the 2048 samples the grid uses, so a check that stopped
             // one sample early would miss it.
             find(m, "P_Z02_XR06_W02.wav")->second =
                 withSample("P_Z02_XR06_W02.wav", 2047, std::numeric_limits<float>::infinity());
         }),
         "IR holds a sample that is not a finite number: P_Z02_XR06_W02.wav"},
        {"a position twice", edited([](Members& m) { m.push_back(*find(m, "P_Z01_XL03_W02.wav")); }),
         "Duplicate IR position in Cabinet pack: P_Z01_XL03_W02.wav"},
        {"one side as C and as R",
         edited([](Members& m) { m.emplace_back("P_Z01_XC03_W02.wav", find(m, "P_Z01_XR03_W02.wav")->second); }),
         "Duplicate IR position in Cabinet pack: P_Z01_XC03_W02.wav"},
        {"the centre named by a side",
         edited([](Members& m) { m.emplace_back("P_Z00_XL00_W00.wav", find(m, "P_Z00_XC00_W00.wav")->second); }),
         "Duplicate IR position in Cabinet pack: P_Z00_XL00_W00.wav"},
        {"a response at another rate", edited([](Members& m) {
             // Only the rate in the header changes and the samples stay the same, so nothing but
             // the rate comparison can refuse the file.
             find(m, "P_Z02_XR06_W02.wav")->second = wavFloat(responseOf("P_Z02_XR06_W02.wav"), 48000);
         }),
         "IR sample rate does not match the Cabinet config file: P_Z02_XR06_W02.wav"},
        {"a configured rate other than the responses'", edited([](Members& m) {
             // The files stay at 44100 while the config claims 48000, so each one disagrees and
             // the first response in the archive is named.
             find(m, "Config.json")->second =
                 R"({"IRs": {"nc": 7, "na": 2, "nd": 3, "nr": 3, "ns": 2048, "sr": 48000}, "Load": {}, "Render": {}})";
         }),
         "IR sample rate does not match the Cabinet config file: " + first},
    };
    for (const auto& c : cases)
    {
        LoadedPack loaded(c.pack);
        EXPECT_FALSE(loaded.handler.status.ok) << c.what;
        EXPECT_EQ(message(loaded.handler), c.message) << c.what;
        EXPECT_EQ(loaded.handler.grid, nullptr) << c.what;
    }

    // A response in float samples at the pack's rate reads as before.
    LoadedPack floats(
        edited([](Members& m) { find(m, "P_Z01_XL03_W02.wav")->second = wavFloat(responseOf("P_Z01_XL03_W02.wav")); }));
    // The same conversion to float without a bad value is accepted, so the refusals above come
    // from the contents and not from the format.
    EXPECT_TRUE(floats.handler.status.ok) << message(floats.handler);
}

// Repeated large members are refused before they are extracted, and of a
// long response only the samples the grid uses are decoded and kept: the
// reading runs in a child whose address space may grow by little more than
// one member (repeated 60 MB members once took 1.57 GB).
TEST(Azimut4CabinetHandler, RepeatedLargeMembersAreRefusedInBoundedMemory)
{
    if (PyrixTest::addressSanitizerBuild)
        GTEST_SKIP() << "the sanitizer's shadow memory makes an address-space limit meaningless";
    std::vector<float> longResponse = responseOf("P_Z01_XL03_W02.wav");
    // 4 * 1048576 samples, of which the grid uses just the first 2048; the rest is silence that
    // should cost no lasting memory.
    longResponse.resize(size_t(4) << 20, 0.0f); // 16 MB of float samples
    Members members = CabinetPackFixture::builtInMembers();
    find(members, "P_Z01_XL03_W02.wav")->second = wavFloat(longResponse);
    const std::string single = CabinetPackFixture::buildZip(members);
    // With the original this makes five members under one name. find is called again in each round
    // because push_back may move the elements.
    for (int i = 0; i < 4; ++i)
        members.push_back(*find(members, "P_Z01_XL03_W02.wav"));
    const std::string repeated = CabinetPackFixture::buildZip(members);

    // The archives copy their images here, before the child starts.
    Pyrix::ZipFile singleZip(single.data(), single.size());
    Pyrix::ZipFile repeatedZip(repeated.data(), repeated.size());
    // Five members of 16 MB extracted side by side would take 80 MB, twice the 40 MB the child may
    // grow by. Noticing the duplicate only after extracting them all would therefore fail here.
    const std::string failure = PyrixTest::failureWithinBounds(uint64_t(40) << 20, 60, [&] {
        const Pyrix::Azimut4CabinetHandler one(&singleZip);
        if (!one.status.ok || one.audioFiles.size() != 117)
            return false;
        // The first handler is still alive at this point, so what it keeps counts against the same
        // limit.
        const Pyrix::Azimut4CabinetHandler many(&repeatedZip);
        return message(many) == "Duplicate IR position in Cabinet pack: P_Z01_XL03_W02.wav";
    });
    EXPECT_EQ(failure, "");
}
