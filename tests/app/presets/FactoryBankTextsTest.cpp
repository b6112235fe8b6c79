// The factory bank texts against the tables they are made from: structure,
// member order, number format and, program by program, every value that the
// bank descriptions fix.

#include "app/presets/FactoryBankTexts.h"
#include "core/Variant.h"
#include "support/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

using PresetTest::member;
using Pyrix::Variant;

namespace
{
// The parameter names in the order the texts list them: the first 59 of the shared name list, then
// the four cabinet, routing and output names, 63 in all. Position p here names value p of a
// program or a Listing, so a change of order shifts all later comparisons. The list is built on
// the first call and the returned reference stays valid.
const std::vector<std::string>& listedParameters()
{
    static const std::vector<std::string> names = [] {
        const auto& all = PresetTest::parameterNames();
        // The shared list must hold at least 59 names, because begin() + 59 past its end would be
        // undefined. Whatever follows the 59th name is left out, and the four names appended below
        // take positions 59 to 62.
        std::vector<std::string> list(all.begin(), all.begin() + 59);
        for (const char* name : {"Cab Status", "Cab Model", "Routing", "Output Level"})
            list.push_back(name);
        return list;
    }();
    return names;
}

// Collects the member names in the order the parsed object holds them. Comparing the result with
// an expected vector therefore checks order, missing members and extra members in one step.
std::vector<std::string> memberNames(const Variant& object)
{
    std::vector<std::string> names;
    const auto& members = object.getObject();
    for (int i = 0; i < members.size(); ++i)
        names.push_back(members.get(i).name.toStdString());
    return names;
}

// A value as the texts write it: six decimals, zero as "0".
std::string written(double value)
{
    // Negative zero also compares equal to 0.0 and becomes "0". A tiny value that is not zero,
    // such as 0.0000001, passes this test and comes out as "0.000000", which matches no "0" in the
    // tables.
    if (value == 0.0)
        return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// What the structure tests expect of one bank. The member orders are kept per bank because they
// differ: two banks put "Bank" before "Read Only" and two the other way round, and one puts
// "IRPath" first in the metadata.
struct Bank
{
    const char* text;
    // Expected twice: as the document's "Name" and as the "Bank" attribute of each of its
    // programs.
    const char* name;
    const char* version;
    // Also gives the expected number of parameter entries in the raw text, programs * 63, for
    // example 13 * 63 = 819.
    int programs;
    std::vector<std::string> attributeOrder;
    std::vector<std::string> metadataOrder;
};

// The table is built on the first call and kept for the whole run, so tests can hold references to
// its rows while they loop.
const std::vector<Bank>& banks()
{
    static const std::vector<Bank> list = {
        {kArtistBankJson, "Corvane", "0.8.3", 25, {"Bank", "Read Only"}, {"AmpCabinetLocked", "IRPath"}},
        {kMakerBankJson, "Vardeck", "0.8.3", 13, {"Bank", "Read Only"}, {"AmpCabinetLocked", "IRPath"}},
        {kGuestBankOneJson, "Derrowin", "0.9.4", 7, {"Read Only", "Bank"}, {"AmpCabinetLocked", "IRPath"}},
        {kGuestBankTwoJson, "Vessmark", "1.0.2", 7, {"Read Only", "Bank"}, {"IRPath", "AmpCabinetLocked"}},
    };
    return list;
}

// The programs of a parsed bank by position, with their values by name.
struct ProgramView
{
    std::string name;
    std::map<std::string, std::string> values; // as written
    // The same values as numbers, for tests that calculate with them, such as turning a model
    // value into an index. Table comparisons use the strings, which need no tolerance.
    std::map<std::string, double> numbers;
    bool locked = false;
    std::string irPath;
};

// Parses a bank and flattens each program into a view of its name, values and metadata. Names and
// values are copied into standard strings and doubles, so the views remain usable after the parsed
// document is gone. If a parameter name occurred twice in a program, the later value would replace
// the earlier one; the structure test checks the list itself, position by position.
std::vector<ProgramView> programsOf(const char* text)
{
    const Variant document = PresetTest::parse(text);
    std::vector<ProgramView> views;
    const auto& programs = member(document, "Programs").getArray();
    for (int i = 0; i < programs.size(); ++i)
    {
        const Variant& program = programs.get(i);
        ProgramView view;
        view.name = member(program, "Name").getString().toStdString();
        const auto& parameters = member(program, "Parameters").getArray();
        for (int p = 0; p < parameters.size(); ++p)
        {
            // Each array element is an object with a single member, whose name is the parameter
            // and whose value is its setting, so member 0 holds the whole entry.
            const auto& entry = parameters.get(p).getObject().get(0);
            // A bare 0 parses as an integer and a number with decimals as a double, so both kinds
            // are brought to double here before they are stored.
            const double value = entry.value.isInt() ? entry.value.getInt() : entry.value.getDouble();
            // The value is formatted anew from the parsed number, so 0.1 and 0.100000 in the text
            // would both give "0.100000". How the text itself writes its numbers is checked
            // separately, on the raw characters.
            view.values[entry.name.toStdString()] = written(value);
            view.numbers[entry.name.toStdString()] = value;
        }
        view.locked = member(member(program, "Metadata"), "AmpCabinetLocked").getBool();
        view.irPath = member(member(program, "Metadata"), "IRPath").getString().toStdString();
        views.push_back(view);
    }
    return views;
}

// Builds the impulse response path a program should carry. The number is padded to two digits, so
// 7 ends in "IR 07.wav" and 12 in "IR 12.wav"; a negative number means no file and gives an empty
// string. The "${documents}" part is literal text that must appear unexpanded in the bank.
std::string irFile(int nn)
{
    if (nn < 0)
        return "";
    // With a two-digit number the path takes 54 characters and the terminator, so 80 leaves room.
    // A longer folder name needs this size checked again, because snprintf would cut the path
    // short.
    char text[80];
    std::snprintf(text, sizeof text, "${documents}/VDK/Sonavel/Corvane/IRs/VDK Cab IR %02d.wav", nn);
    return text;
}

// A switch in the form written() gives it, so that it can be compared directly with
// ProgramView::values.
const char* onOff(bool on)
{
    return on ? "1.000000" : "0";
}
}

// ---- Structure common to the four texts -------------------------------------------------

TEST(FactoryBankTexts, AreOneLineOfAsciiJsonWithTheirMembersInOrder)
{
    for (const Bank& bank : banks())
    {
        SCOPED_TRACE(bank.name);
        const std::string text = bank.text;
        // front() and back() below need a text that is not empty, so the test stops here
        // otherwise. A failed ASSERT leaves the whole test, which means that the banks after this
        // one are not examined either.
        ASSERT_FALSE(text.empty());
        // The range is space to tilde, so line breaks and tabs fail as well as bytes outside
        // ASCII. Reading through unsigned char makes a byte from 0x80 upward show as 128 to 255 in
        // the message instead of as a negative number.
        for (unsigned char c : text)
            ASSERT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << int(c);
        EXPECT_EQ('{', text.front());
        EXPECT_EQ('}', text.back());

        const Variant document = PresetTest::parse(bank.text);
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments. The one-element list for "Read Only" further down has no comma and does
        // without them.
        EXPECT_EQ((std::vector<std::string>{"Name", "Application", "Attributes", "Programs", "Default Program"}),
                  memberNames(document));
        // One side is a std::string, so the characters are compared and not the pointers. The same
        // holds wherever a table's const char* is checked against a parsed or stored string in
        // these tests.
        EXPECT_EQ(bank.name, member(document, "Name").getString().toStdString());
        const Variant& application = member(document, "Application");
        EXPECT_EQ((std::vector<std::string>{"Name", "Vendor", "Version"}), memberNames(application));
        // The application's name and vendor are the same in all four banks; the version is taken
        // from the table because the banks differ in it.
        EXPECT_EQ("VDK Sonavel - Corvane", member(application, "Name").getString().toStdString());
        EXPECT_EQ("Vardeck", member(application, "Vendor").getString().toStdString());
        EXPECT_EQ(bank.version, member(application, "Version").getString().toStdString());
        const Variant& attributes = member(document, "Attributes");
        EXPECT_EQ(std::vector<std::string>{"Read Only"}, memberNames(attributes));
        EXPECT_TRUE(member(attributes, "Read Only").getBool());
        // The type is settled before the value is read as an integer in the next check.
        ASSERT_TRUE(member(document, "Default Program").isInt());
        EXPECT_EQ(0, member(document, "Default Program").getInt());

        const auto& programs = member(document, "Programs").getArray();
        // The program count has to match before the loop, since a shorter or longer list would
        // make the checks of single programs misleading.
        ASSERT_EQ(bank.programs, programs.size());
        for (int i = 0; i < programs.size(); ++i)
        {
            const Variant& program = programs.get(i);
            SCOPED_TRACE(member(program, "Name").getString().toStdString());
            EXPECT_EQ((std::vector<std::string>{"Model", "Name", "Attributes", "Parameters", "Metadata"}),
                      memberNames(program));
            // "Model" must be present, which the member order above has checked, and must hold
            // null.
            EXPECT_TRUE(member(program, "Model").isNull());
            const Variant& programAttributes = member(program, "Attributes");
            EXPECT_EQ(bank.attributeOrder, memberNames(programAttributes));
            EXPECT_EQ(bank.name, member(programAttributes, "Bank").getString().toStdString());
            EXPECT_TRUE(member(programAttributes, "Read Only").getBool());
            const Variant& metadata = member(program, "Metadata");
            EXPECT_EQ(bank.metadataOrder, memberNames(metadata));
            // Only the types are checked here. Which programs are locked and which path they carry
            // is compared with the rows of the tables in the tests for the single banks.
            EXPECT_TRUE(member(metadata, "AmpCabinetLocked").isBool());
            EXPECT_TRUE(member(metadata, "IRPath").isString());

            const auto& parameters = member(program, "Parameters").getArray();
            // 63 is the 59 shared names plus the four added ones. The loop below uses it as a
            // fixed bound for both the array and listedParameters(), so another size must stop the
            // test first.
            ASSERT_EQ(63, parameters.size());
            for (int p = 0; p < 63; ++p)
            {
                // Exactly one member per entry; with none, get(0) would have nothing to return,
                // and with more, the others would go unseen.
                ASSERT_EQ(1, parameters.get(p).getObject().size());
                const auto& entry = parameters.get(p).getObject().get(0);
                // The name is checked by position, so two swapped parameters fail although both
                // are present.
                EXPECT_EQ(listedParameters()[static_cast<size_t>(p)], entry.name.toStdString());
                ASSERT_TRUE(entry.value.isNumber());
                const double value = entry.value.isInt() ? entry.value.getInt() : entry.value.getDouble();
                // Values are normalised, with both ends allowed: 0 and 1.000000 pass.
                EXPECT_TRUE(value >= 0.0 && value <= 1.0) << entry.name.toStdString();
            }
        }
    }
}

// Works on the raw text, because parsing loses the difference between 0.5 and 0.500000. It finds
// each parameter entry by pattern, checks how its number is spelled and then counts the entries to
// show that none escaped the pattern.
TEST(FactoryBankTexts, WriteEveryNumberWithSixDecimalsAndZeroAsZero)
{
    // Matches an object with one numeric member, such as {"Routing": 0.500000}. Signs and
    // exponents are accepted on purpose, so that a number like 1e-05 is found and then fails the
    // format, where a stricter pattern would skip it. The raw string needs its own delimiter
    // because the pattern contains a closing parenthesis followed by a quote.
    const std::regex entry(R"re(\{"([^"]+)": ([-+0-9.eE]+)\})re");
    // Allows 0, a fraction below one with six decimals, or 1.000000. A bare 1, 0.5 and -0.100000
    // all fail.
    const std::regex format(R"(0|0\.[0-9]{6}|1\.000000)");
    for (const Bank& bank : banks())
    {
        SCOPED_TRACE(bank.name);
        const std::string text = bank.text;
        int count = 0;
        // The iterator refers to both the string and the expression, so these must be named
        // objects that outlive the loop. A default-constructed iterator marks the end.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        {
            const std::string value = (*it)[2];
            EXPECT_TRUE(std::regex_match(value, format)) << (*it)[1] << ": " << value;
            // The format pattern alone would accept this spelling, since it is a zero, a point and
            // six digits; zero has to be written as a bare 0.
            EXPECT_NE("0.000000", value);
            ++count;
        }
        // Catches entries the pattern did not recognise, for instance through different spacing or
        // a value that is not a number. The artist's bank must give 25 * 63 = 1575.
        EXPECT_EQ(bank.programs * 63, count);
        // "Default Program" follows a comma and not an opening brace, so the entry pattern does
        // not count it, and its spelling is checked here together with the brace that closes the
        // document.
        EXPECT_NE(std::string::npos, text.find("\"Default Program\": 0}"));
    }
}

// Names are compared without regard to case, so "Rock 1" and "ROCK 1" count as the same name. The
// map starts afresh for each bank, and two banks may share a name.
TEST(FactoryBankTexts, ProgramNamesAreUniqueWithinEachBank)
{
    for (const Bank& bank : banks())
    {
        std::map<std::string, int> seen;
        for (const ProgramView& program : programsOf(bank.text))
        {
            std::string lower = program.name;
            // std::tolower is undefined for negative values other than EOF, so each character goes
            // through unsigned char first.
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The first use of a name creates its count at 0 and the increment returns that old
            // value, which passes. A second use returns 1 and fails.
            EXPECT_EQ(0, seen[lower]++) << bank.name << ": " << program.name;
        }
    }
}

// ---- The artist's bank ---------------------------------------------------------------------

namespace
{
// Joins two parameters in one column: Sync is delay on with "Delay BPM Sync" on, Free is delay on
// with it off. For DelayOff the sync value is left unchecked.
enum Delay
{
    DelayOff,
    Sync,
    Free
};
// Joins "Reverb Status" and "Reverb Position": After is on with position 1.000000, Before is on
// with position 0. ReverbOff still expects position 1.000000.
enum Reverb
{
    ReverbOff,
    After,
    Before
};

// What sets one artist program apart from the others. The numeric columns are strings in the form
// written() produces, so they must have six decimals, or be "0" for zero.
struct ArtistRow
{
    const char* name;
    const char* ampModel;
    // The overdrive switch comes before the stomps switch here, the reverse of GuestRow. Both are
    // bool, so a row copied between the tables with the wrong order would still compile.
    bool od, stomps;
    Delay delay;
    Reverb reverb;
    const char* threshold;
    const char* cabModel;
    bool locked;
    const char* routing;
    const char* output;
};

// The rows stand in the order of the programs in the bank, because the test pairs them by index,
// and names are compared character for character. Model values sit mostly in the middle of equal
// steps: with five amplifiers 0.300000 is 1.5 / 5, the second one, and with six cabinet choices
// 0.250000 is 1.5 / 6, also the second.
const ArtistRow artistRows[] = {
    {"01 XQ Amp 1", "0", true, true, DelayOff, ReverbOff, "0.333203", "0.083333", true, "0", "0.749047"},
    {"02 XQ Amp 2", "0.300000", false, false, DelayOff, ReverbOff, "0.333203", "0.250000", true, "0", "0.498688"},
    {"03 XQ Amp 3", "0.500000", false, false, DelayOff, ReverbOff, "0.333203", "0.416667", true, "0", "0.349516"},
    {"04 XQ Amp 4", "0.700000", false, true, DelayOff, After, "0.333203", "0.583333", true, "0.500000", "0.848828"},
    {"05 XQ Amp 5", "0.900000", false, true, DelayOff, After, "0.333203", "0.750000", true, "0.500000", "0.734203"},
    {"06 Warm Clean", "0.900000", false, true, Sync, After, "0.333203", "0.750000", true, "0.500000", "0.734203"},
    {"07 Dreamy Clean", "0.700000", false, true, Free, After, "0.333203", "0.583333", true, "0.500000", "0.599828"},
    {"08 Tobrey - Rock Lead", "0.500000", false, true, Sync, ReverbOff, "0.333203", "0.416667", true, "0.500000",
     "0.349516"},
    {"09 Tobrey - Screaming Verb", "0.500000", false, true, Free, Before, "0.219672", "0.416667", true, "0.500000",
     "0.349516"},
    {"10 Tobrey - Crunch Rhythm", "0.300000", false, false, DelayOff, ReverbOff, "0.333203", "0.250000", true, "0",
     "0.498688"},
    {"11 Tobrey - Heavy Rhythm 1", "0.100000", true, true, DelayOff, ReverbOff, "0.333203", "0.416667", false,
     "0.166667", "0.500765"},
    {"12 Tobrey - Heavy Rhythm 2", "0", true, true, DelayOff, ReverbOff, "0.333203", "0.750000", false, "0",
     "0.750125"},
    {"13 Tobrey - Tight Rhythm", "0", true, true, DelayOff, ReverbOff, "0.460094", "0.416667", false, "0", "0.705094"},
    {"14 Artist Tone - Velvet Lead", "0.500000", false, false, DelayOff, ReverbOff, "0.333203", "0.416667", true, "0",
     "0.349110"},
    {"15 Artist Tone - Harbor Rhythm", "0.500000", false, false, DelayOff, ReverbOff, "0.333203", "0.416667", false,
     "0", "0.401500"},
    {"16 Artist Tone - Coral Rhythm", "0.100000", true, false, DelayOff, ReverbOff, "0.333203", "0.083333", true, "0",
     "0.749125"},
    {"17 Artist Tone - Coral Clean", "0.900000", true, true, DelayOff, After, "0.333203", "0.750000", true, "0",
     "0.749125"},
    {"18 Artist Tone - Granite Rhythm", "0.300000", false, false, DelayOff, ReverbOff, "0.333203", "0.250000", true,
     "0", "0.498688"},
    {"19 Artist Tone - Ember Rhythm", "0.100000", false, false, DelayOff, ReverbOff, "0.333203", "0.083333", true, "0",
     "1.000000"},
    {"20 Artist Tone - Marble Rhythm", "0.300000", false, false, DelayOff, ReverbOff, "0.333203", "0.250000", false,
     "0", "0.359782"},
    {"21 Artist Tone - Lantern Clean", "0.700000", false, true, Free, After, "0.333203", "0.750000", false, "0",
     "0.384562"},
    {"22 Artist Tone - Compass Rhythm", "0.500000", false, false, DelayOff, ReverbOff, "0.333203", "0.416667", false,
     "0", "0.502031"},
    {"23 Artist Tone - Static Rhythm", "0.100000", false, false, DelayOff, ReverbOff, "0.333203", "0.416667", false,
     "0", "0.329125"},
    {"24 Artist Tone - Iron Rhtyhm", "0.300000", false, false, DelayOff, ReverbOff, "0.333203", "0.250000", false, "0",
     "0.706219"},
    {"25 Artist Tone - Summit Rhythm", "0.300000", false, true, DelayOff, ReverbOff, "0.333203", "0.083333", false, "0",
     "0.690328"},
};

// Full programs: the 63 values in the order of the texts.
using Listing = std::vector<const char*>;

// Complete values for selected programs, keyed by the exact program name. A key has to match a
// name in artistRows, since the test looks listings up by row and a key without a row would not be
// compared. Values that also stand in the row must agree: program 13 has threshold 0.460094 as its
// fourth value and output 0.705094 as its last.
const std::map<std::string, Listing>& artistListings()
{
    static const std::map<std::string, Listing> listings = {
        {"01 XQ Amp 1",
         {"0.500000", "1.000000", "0",        "0.333203", "1.000000", "0",        "0.500000", "0.500000", "1.000000",
          "0.500000", "0.500000", "1.000000", "0",        "0.500000", "0",        "1.000000", "1.000000", "1.000000",
          "0",        "1.000000", "0",        "0",        "0.195187", "0.500000", "0.501628", "0.699329", "0.503609",
          "0.496047", "0.500688", "0.498423", "0.304844", "0",        "0.500000", "0.500000", "0.500000", "0.500000",
          "0.500000", "0.500000", "0",        "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "0.500000",
          "0",        "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "0",        "0.500000",
          "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "1.000000", "0.083333", "0",        "0.749047"}},
        {"08 Tobrey - Rock Lead",
         {"0.500000", "1.000000", "0",        "0.333203", "1.000000", "1.000000", "0.241172", "0.500000", "1.000000",
          "0.405578", "0.314047", "1.000000", "0",        "0.500000", "0",        "1.000000", "1.000000", "0",
          "0",        "1.000000", "0.500000", "0",        "0.500000", "0.500000", "1.000000", "0.500000", "0.500000",
          "0.500000", "0.500000", "0.500000", "0.304844", "0",        "0.500000", "0.500000", "0.500000", "0.500000",
          "0.500000", "0.500000", "1.000000", "0.638516", "0.601906", "0.303375", "0.796813", "0.800406", "1.000000",
          "0",        "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "0",        "0.500000",
          "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "1.000000", "0.416667", "0.500000", "0.349516"}},
        {"13 Tobrey - Tight Rhythm",
         {"0.500000", "1.000000", "0",        "0.460094", "1.000000", "0",        "0.500000", "0.500000", "1.000000",
          "0.500000", "0.500000", "1.000000", "0",        "0.500000", "0",        "1.000000", "1.000000", "1.000000",
          "0",        "1.000000", "0",        "0",        "1.000000", "0.503672", "0.498779", "0.599390", "0.388375",
          "0.602859", "0.754078", "0.490907", "0.202235", "0",        "0.500000", "0.500000", "0.500000", "0.500000",
          "0.500000", "0.500000", "0",        "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "0.500000",
          "0",        "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "0",        "0.500000",
          "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "1.000000", "0.416667", "0",        "0.705094"}},
        {"21 Artist Tone - Lantern Clean",
         {"0.500000", "1.000000", "0",        "0.333203", "1.000000", "1.000000", "0.180090", "0.500000", "0",
          "0.242562", "0.100156", "1.000000", "1.000000", "0.121844", "0",        "0.234766", "1.000000", "0",
          "0",        "1.000000", "0.700000", "0",        "0.500000", "0.500000", "0.453288", "0.202188", "0.850672",
          "0.228828", "0.881469", "0.575484", "0.211485", "1.000000", "0.784312", "0.475938", "0.297641", "0.754031",
          "0.762406", "0.231234", "1.000000", "0.859334", "0.389359", "0.205859", "0.722438", "1.000000", "0.127563",
          "0",        "0.897844", "0.570219", "1.000000", "0.211328", "0.508328", "0.500000", "0",        "0.500000",
          "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "1.000000", "0.750000", "0",        "0.384562"}},
    };
    return listings;
}

// Compares all the values of a program with a listing by position, taking the name for each
// position from listedParameters(). A failure names the parameter.
void expectListing(const ProgramView& program, const Listing& listing)
{
    // A listing with a value too many or too few stops here, before an index could run past the
    // names. The ASSERT leaves only this helper, so the calling test goes on with its next
    // program.
    ASSERT_EQ(63u, listing.size());
    // at() throws if the program lacks the name, so a missing parameter fails the test and is not
    // quietly added as an empty string.
    for (size_t p = 0; p < listing.size(); ++p)
        EXPECT_EQ(listing[p], program.values.at(listedParameters()[p])) << listedParameters()[p];
}
}

TEST(FactoryBankTexts, ArtistBankHoldsItsTwentyFivePrograms)
{
    const auto programs = programsOf(kArtistBankJson);
    // artistRows is a plain array of 25 rows without bounds checks, so the count must be right
    // before the loop indexes it.
    ASSERT_EQ(25u, programs.size());
    for (size_t i = 0; i < programs.size(); ++i)
    {
        const ArtistRow& row = artistRows[i];
        const ProgramView& program = programs[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.name, program.name);
        EXPECT_EQ(row.ampModel, program.values.at("Amp Model"));
        EXPECT_EQ(onOff(row.od), program.values.at("OD Status"));
        EXPECT_EQ(onOff(row.stomps), program.values.at("Stomps Status"));
        EXPECT_EQ(onOff(row.delay != DelayOff), program.values.at("Delay Status"));
        // Sync means something only while the delay runs, so the rows do not fix it for programs
        // with the delay off.
        if (row.delay != DelayOff)
            EXPECT_EQ(onOff(row.delay == Sync), program.values.at("Delay BPM Sync"));
        EXPECT_EQ(onOff(row.reverb != ReverbOff), program.values.at("Reverb Status"));
        // Only Before expects 0. With the reverb off the position must still be 1.000000, so
        // comparing with After here would fail for those programs.
        EXPECT_EQ(onOff(row.reverb != Before), program.values.at("Reverb Position"));
        EXPECT_EQ(row.threshold, program.values.at("Noise Gate Threshold"));
        EXPECT_EQ(row.cabModel, program.values.at("Cab Model"));
        EXPECT_EQ(row.locked, program.locked);
        EXPECT_EQ(row.routing, program.values.at("Routing"));
        EXPECT_EQ(row.output, program.values.at("Output Level"));

        // The same in all 25 programs.
        EXPECT_EQ("0.500000", program.values.at("Input Level"));
        EXPECT_EQ("1.000000", program.values.at("Tuner Status"));
        EXPECT_EQ("0", program.values.at("Noise Gate Status"));
        EXPECT_EQ("1.000000", program.values.at("Delay Position"));
        EXPECT_EQ("0", program.values.at("Reverb Pre Delay"));
        EXPECT_EQ("0", program.values.at("OD Model"));
        EXPECT_EQ("1.000000", program.values.at("Amp Status"));
        EXPECT_EQ("0", program.values.at("OD1 Drive"));
        EXPECT_EQ("1.000000", program.values.at("Cab Status"));
        EXPECT_EQ("", program.irPath);

        // Most programs have no listing; for them the row and the shared values are the whole
        // check.
        const auto listing = artistListings().find(row.name);
        if (listing != artistListings().end())
        {
            expectListing(program, listing->second);
            EXPECT_EQ(row.locked, program.locked);
        }
    }
}

// Turns the stored amplifier and cabinet values back into indexes and requires a locked program to
// have the same index for both. The rule runs one way only: program 15 is unlocked although both
// its indexes are 2.
TEST(FactoryBankTexts, ArtistBankLocksOnlyProgramsThatPlayTheirAmplifiersOwnCabinet)
{
    for (const ProgramView& program : programsOf(kArtistBankJson))
    {
        // Splits the range into five equal steps and truncates: 0.7 * 5 = 3.5 gives 3. The cap is
        // for the value 1.0, which would give 5 and is counted with the last step.
        const int amp = std::min(4, static_cast<int>(program.numbers.at("Amp Model") * 5.0));
        // Six steps here, one more than there are amplifiers: 0.583333 * 6 = 3.499998 gives 3, the
        // partner of amplifier 3. Index 5 has no amplifier of its own and stands for a cabinet
        // loaded from a file.
        const int cab = std::min(5, static_cast<int>(program.numbers.at("Cab Model") * 6.0));
        if (program.locked)
            EXPECT_EQ(amp, cab) << program.name;
        // Checked for unlocked programs too. It agrees with the empty path expected for this bank;
        // the value 0.916667 used in the maker's bank would give 5.5, so index 5, and fail.
        EXPECT_LT(cab, 5) << program.name << " plays a file";
    }
}

// ---- The maker's and the guest artists' banks -------------------------------------------------

namespace
{
// What sets one program of the other three banks apart. The delay needs only a bool because "Delay
// BPM Sync" is expected on throughout these banks, and likewise the reverb because its position
// is.
struct GuestRow
{
    const char* name;
    const char* ampModel;
    bool stomps, od;
    const char* drive;
    bool delay, reverb;
    const char* cabModel;
    // Turned into a full path by irFile(). It is independent of the cabinet column: a program can
    // carry a path while its cabinet value selects one of the built-in steps.
    int ir; // -1: empty
    const char* routing;
    const char* output;
};

// In program order, like the artist's rows. The file number is not the program number: programs 11
// and 12 both use file 11, and program 13 uses file 12.
const std::vector<GuestRow> makerRows = {
    {"1 Vardeck - High Gain 1", "0.100000", true, true, "0", false, false, "0.916667", 1, "0.166667", "1.000000"},
    {"2 Vardeck - High Gain 2", "0.100000", true, true, "0", false, false, "0.916667", 2, "0.166667", "0.652172"},
    {"3 Vardeck - High Gain 3", "0.100000", true, true, "0", false, false, "0.916667", 3, "0.166667", "0.798704"},
    {"4 Vardeck - High Gain 4", "0.100000", true, true, "0", false, false, "0.916667", 4, "0.166667", "0.798922"},
    {"5 Vardeck - High Gain 5", "0.100000", true, true, "0", false, false, "0.916667", 5, "0.166667", "0.602016"},
    {"6 Vardeck - High Gain 6", "0.100000", true, true, "0", false, false, "0.916667", 6, "0.166667", "0.747265"},
    {"7 Vardeck - Rock 1", "0.300000", false, true, "0", false, false, "0.916667", 7, "0.166667", "0.432001"},
    {"8 Vardeck - Rock 2", "0.500000", true, false, "0.100484", false, false, "0.916667", 8, "0.166667", "0.476734"},
    {"9 Vardeck - Rock 3", "0.300000", true, false, "0.100484", false, false, "0.916667", 9, "0.166667", "0.501797"},
    {"10 Vardeck - Rock 4", "0.500000", false, false, "0.100484", false, false, "0.916667", 10, "0.166667", "0.452391"},
    {"11 Vardeck - Clean 1", "0.700000", true, false, "0", false, true, "0.916667", 11, "0.500000", "0.950203"},
    {"12 Vardeck - Clean 2", "0.900000", true, false, "0", false, true, "0.916667", 11, "0.500000", "1.000000"},
    {"13 Vardeck - Sky Dreams", "0.700000", true, false, "0", true, true, "0.916667", 12, "0.500000", "1.000000"},
};

// No program of this bank carries a file, so each row has -1 and the expected path is empty.
const std::vector<GuestRow> firstGuestRows = {
    {"01 Storm Path", "0.300000", false, false, "0", false, false, "0.416667", -1, "0", "0.498688"},
    {"02 Gravel Cruiser", "0.100000", false, false, "0", false, false, "0.250000", -1, "0", "0.498688"},
    {"03 Silky Edge", "0.100000", false, true, "0", false, false, "0.083333", -1, "0", "0.498688"},
    {"04 Kellan Kellan", "0.500000", false, true, "0", true, false, "0.416667", -1, "0", "0.498688"},
    {"05 10 Mile Bridge", "0.900000", true, true, "0", false, true, "0.416667", -1, "0", "0.498688"},
    {"06 Big Shooter", "0.300000", true, true, "0", false, false, "0.250000", -1, "0", "0.385344"},
    {"07 Night Walk", "0.300000", true, true, "0.240000", true, false, "0.583333", -1, "0", "0.396594"},
};

// Here a path is expected in each program, even where the cabinet is not the file step: "Major
// Riffage" has cabinet 0.250000, index 1, and still carries file 12.
const std::vector<GuestRow> secondGuestRows = {
    {"Major Riffage", "0.100000", true, true, "0.172621", false, false, "0.250000", 12, "0.166667", "0.374609"},
    {"Swedish Death Metal", "0.100000", true, true, "1.000000", false, false, "0.916667", 8, "0.166667", "0.398171"},
    {"Cock Rock", "0.500000", true, true, "0", false, false, "0.250000", 1, "0.166667", "0.443515"},
    {"Screaming Lead", "0.500000", true, true, "0.458000", true, false, "0.916667", 9, "0", "0.471673"},
    {"Dirty Clean", "0.700000", true, true, "0.320625", true, false, "0.916667", 9, "0", "0.397329"},
    {"Cleany Beany", "0.900000", true, false, "0", true, true, "0.250000", 10, "0", "0.397329"},
    {"Rhythmness", "0.500000", true, true, "0.172621", false, false, "0.416667", 5, "0.166667", "0.374609"},
};

// All 63 values of the first maker program, in the order of listedParameters(). The last four are
// cabinet status, cabinet model, routing and output, and must agree with the first row of
// makerRows.
const Listing makerFirst = {
    "0.500219", "1.000000", "0",        "0.333203", "1.000000", "0",        "0.215958", "0.500000", "1.000000",
    "0.504656", "0.504125", "1.000000", "0",        "0.506047", "0",        "0.501687", "1.000000", "1.000000",
    "0",        "1.000000", "0.100000", "0",        "0.501000", "0.499000", "0.507609", "0.801169", "0.503328",
    "0.497656", "0.495797", "0.501532", "0.203531", "1.000000", "0.596797", "0.369234", "0.503766", "0.499031",
    "0.500484", "0.122766", "1.000000", "0.538187", "0.480594", "0.501797", "0.483172", "0.496375", "0.202625",
    "1.000000", "0.612766", "0.751453", "1.000000", "0.500141", "0.677281", "0.391187", "0",        "0.400984",
    "0.204422", "0.707203", "0.664766", "0.655641", "0.546328", "1.000000", "0.916667", "0.166667", "1.000000"};
const Listing firstGuestFirst = {
    "0.500000", "1.000000", "0",        "0.333203", "0",        "0",        "0.500000", "0.500000", "1.000000",
    "0.500000", "0.500000", "1.000000", "0",        "0.500000", "0",        "1.000000", "1.000000", "0",
    "0",        "1.000000", "0.300000", "0",        "0.500000", "0.500000", "1.000000", "0.500000", "0.500000",
    "0.500000", "0.500000", "0.500000", "0.304844", "1.000000", "0.581906", "0.675266", "0.234953", "0.761031",
    "0.506750", "0.219907", "1.000000", "0.859334", "0.389359", "0.205859", "0.722438", "1.000000", "0.127563",
    "0",        "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "0",        "0.500000",
    "0.500000", "0.500000", "0.500000", "0.500000", "0.500000", "1.000000", "0.416667", "0",        "0.498688"};
// Shares values with the first row of secondGuestRows, such as drive 0.172621 and output 0.374609.
// A change to one of them has to be made in both places, since the first program is checked
// against both.
const Listing secondGuestFirst = {
    "0.500219", "1.000000", "1.000000", "0.333203", "1.000000", "0",        "0.215958", "0.500000", "1.000000",
    "0.509578", "0.499437", "1.000000", "0",        "0.505328", "0",        "0.501797", "1.000000", "1.000000",
    "0",        "1.000000", "0.100000", "0.172621", "0.520593", "1.000000", "0",        "0.661219", "0.339891",
    "1.000000", "1.000000", "1.000000", "0.477157", "1.000000", "0.504984", "0.495375", "0.503766", "0.501359",
    "0.502984", "0.170297", "1.000000", "0.734125", "0.498719", "0.498578", "0.506344", "0.506469", "0.263031",
    "1.000000", "0.612766", "0.751453", "1.000000", "0.500141", "0.677281", "0.391187", "0",        "0.400984",
    "0.204422", "0.707203", "0.664766", "0.655641", "0.546328", "1.000000", "0.250000", "0.166667", "0.374609"};

// Ties a bank text to its expectations. The pointers refer to tables at namespace scope, which
// live until the program ends, so nothing here owns or frees them.
struct GuestBank
{
    const char* text;
    const std::vector<GuestRow>* rows;
    const Listing* first;
    // Parameters that hold one value throughout this bank, by name. They cover settings that have
    // no column in GuestRow, and the list can be short where a bank varies more.
    std::map<std::string, const char*> sameInEveryProgram;
};

const std::vector<GuestBank>& guestBanks()
{
    static const std::vector<GuestBank> list = {
        {kMakerBankJson,
         &makerRows,
         &makerFirst,
         {{"Noise Gate Status", "0"},
          {"Delay Delay Time", "0.215958"},
          {"Reverb Pre Delay", "0"},
          {"Amp2 Mode", "1.000000"},
          {"Amp3 Mode", "1.000000"},
          {"Amp4 Mode", "1.000000"},
          {"Cab Model", "0.916667"}}},
        {kGuestBankOneJson,
         &firstGuestRows,
         &firstGuestFirst,
         {{"Input Level", "0.500000"},
          {"Noise Gate Status", "0"},
          {"Delay Delay Time", "0.500000"},
          {"Reverb Pre Delay", "0"},
          {"OD1 Tone", "0.500000"},
          {"Amp2 Mode", "1.000000"},
          {"Amp3 Mode", "1.000000"},
          {"Amp4 Mode", "0"},
          {"Amp4 Gain", "0.500000"},
          {"Amp4 Bass", "0.500000"},
          {"Amp4 Mids", "0.500000"},
          {"Amp4 Treble", "0.500000"},
          {"Amp4 Presence", "0.500000"},
          {"Amp4 Volume", "0.500000"},
          {"Amp5 Mode", "0"},
          {"Routing", "0"}}},
        {kGuestBankTwoJson, &secondGuestRows, &secondGuestFirst, {{"Stomps Status", "1.000000"}}},
    };
    return list;
}
}

TEST(FactoryBankTexts, MakerAndGuestBanksHoldTheirPrograms)
{
    for (const GuestBank& bank : guestBanks())
    {
        const auto programs = programsOf(bank.text);
        // Guards the row index below, as the operator used on the vector does not check its
        // bounds.
        ASSERT_EQ(bank.rows->size(), programs.size());
        for (size_t i = 0; i < programs.size(); ++i)
        {
            const GuestRow& row = (*bank.rows)[i];
            const ProgramView& program = programs[i];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(row.name, program.name);
            EXPECT_EQ(row.ampModel, program.values.at("Amp Model"));
            EXPECT_EQ(onOff(row.stomps), program.values.at("Stomps Status"));
            EXPECT_EQ(onOff(row.od), program.values.at("OD Status"));
            EXPECT_EQ(row.drive, program.values.at("OD1 Drive"));
            EXPECT_EQ(onOff(row.delay), program.values.at("Delay Status"));
            EXPECT_EQ(onOff(row.reverb), program.values.at("Reverb Status"));
            EXPECT_EQ(row.cabModel, program.values.at("Cab Model"));
            // For -1 both sides are empty strings; otherwise the complete path must match, folders
            // and two-digit number included.
            EXPECT_EQ(irFile(row.ir), program.irPath);
            EXPECT_EQ(row.routing, program.values.at("Routing"));
            EXPECT_EQ(row.output, program.values.at("Output Level"));

            // The same in every program of the three banks.
            EXPECT_FALSE(program.locked);
            EXPECT_EQ("0.333203", program.values.at("Noise Gate Threshold"));
            for (const char* on :
                 {"Tuner Status", "Delay BPM Sync", "Amp Status", "Cab Status", "Delay Position", "Reverb Position"})
                EXPECT_EQ("1.000000", program.values.at(on)) << on;
            EXPECT_EQ("0", program.values.at("OD Model"));
            // The expected value is a const char* and the stored one a std::string, so this
            // compares characters. A name misspelled in the table makes at() throw and is reported
            // as a failure.
            for (const auto& [name, value] : bank.sameInEveryProgram)
                EXPECT_EQ(value, program.values.at(name)) << name;
            // Only the first program of each bank is compared in full. The others are held to
            // their row, the values common to the three banks and those common to their own bank.
            if (i == 0)
                expectListing(program, *bank.first);
        }
    }
}
