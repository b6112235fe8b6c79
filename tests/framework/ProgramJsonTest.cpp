/*
 * Checks how programs, program banks and bank lists are written to JSON and read back. The golden
 * tests compare the complete output text, so member order, spacing and the six decimals of each
 * number are part of the expected result. The round-trip tests parse written text into a second
 * object and compare it with the first. The failure tables run a reader over unusable documents
 * and state what the target holds afterwards, since a failed read can already have changed some of
 * it. Banks and lists get a pointer to the descriptor that the fixture owns.
 */
#include "core/JSON.h"
#include "framework/ParameterSpec.h"
#include "framework/Program.h"
#include "framework/ProgramBank.h"
#include "framework/ProgramBankAggregator.h"
#include "support/BankFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Pyrix;
using PyrixTest::makeProgram;
using PyrixTest::makePrototype;
using PyrixTest::programNames;

namespace
{
// A parse error is recorded with EXPECT because GoogleTest's fatal ASSERT macros need a function
// returning void. The test therefore goes on with whatever the document holds, and later checks
// may fail as a consequence of the first message.
Variant parse(const char* text)
{
    Variant document;
    const Result r = JSON::parseJsonText(String(text), document);
    EXPECT_TRUE(r.ok) << text << ": " << r.message;
    return document;
}

// toJson fills an object that the caller supplies, so the variant gets the type Object before the
// call. The text comes back as std::string so that the tests can search it and GoogleTest can
// print it.
std::string programText(const Program& program)
{
    Variant object(Variant::Type::Object);
    program.toJson(object);
    return JSON::toJsonText(object).toStdString();
}

std::string bankText(const ProgramBank& bank)
{
    Variant object(Variant::Type::Object);
    bank.toJson(object);
    return JSON::toJsonText(object).toStdString();
}

// GoogleTest builds a new fixture for each test, so nothing carries over between them. The
// descriptor is a member because banks and lists take its address: it has to outlive the ones
// created in a test body.
class ProgramJsonTest : public ::testing::Test
{
protected:
    ApplicationDescriptor descriptor = PyrixTest::makeDescriptor();

    // A new bank already holds one program made from the prototype, named "Default" with a gain of
    // 0.25. Adding "Clean" therefore gives two programs, "Default" at index 0 and "Clean" at index
    // 1. Several tests below rely on exactly this pair and on the bank having no metadata.
    ProgramBank makeBank()
    {
        ProgramBank bank(String("Rock"), makePrototype(), &descriptor);
        bank.putProgram(makeProgram("Clean", 0.1f), false);
        return bank;
    }
};
}

TEST_F(ProgramJsonTest, GoldenProgram)
{
    Program program = makeProgram("Lead", 0.5f);
    // One call sets both the bank name and the version, which come out as "Bank" and "Version"
    // inside "Attributes".
    program.setBank(String("Rock"), 7);
    program.setCopyable(false);
    // Each parameter is written as an object with a single member inside an array, which keeps the
    // parameter order explicit. The reader relies on the same shape, as it looks at the first
    // member of an element.
    EXPECT_EQ(programText(program),
              "{ \"Model\" : \"Corvane\", \"Name\" : \"Lead\", \"Attributes\" : { \"Read Only\" : false, "
              "\"Copyable\" : false, \"Bank\" : \"Rock\", \"Version\" : 7 }, \"Parameters\" : [ { \"Gain\" : "
              "0.500000 }, { \"Bass\" : 0.500000 }, { \"Level\" : 0.750000 } ], \"Metadata\" : { \"Cabinet\" : "
              "\"4x12\", \"Tempo\" : 120.000000 } }");
}

TEST_F(ProgramJsonTest, GoldenBank)
{
    ProgramBank bank = makeBank();
    bank.getMetadata().set(String("Author"), Variant("Ada"));
    // The current index is written as "Default Program", after the programs it refers to.
    bank.setCurrentProgramIndex(1);
    // The flag belongs to the bank alone: in the expected text the bank is read-only while both of
    // its programs still have "Read Only" false.
    bank.setReadOnly(true);
    // No version is set in this test, yet the bank and both programs are written with 20003, the
    // number that goes with the descriptor's "2.0.3". The programs also carry the bank's name.
    EXPECT_EQ(bankText(bank),
              "{ \"Name\" : \"Rock\", \"Application\" : { \"Name\" : \"Corvane\", \"Vendor\" : \"Vardeck\", "
              "\"Version\" : \"2.0.3\" }, \"Attributes\" : { \"Read Only\" : true, \"Version\" : 20003 }, "
              "\"Metadata\" : { \"Author\" : \"Ada\" }, \"Programs\" : [ "
              "{ \"Model\" : \"Corvane\", \"Name\" : \"Default\", \"Attributes\" : { \"Read Only\" : false, "
              "\"Copyable\" : true, \"Bank\" : \"Rock\", \"Version\" : 20003 }, \"Parameters\" : [ { \"Gain\" : "
              "0.250000 }, { \"Bass\" : 0.500000 }, { \"Level\" : 0.750000 } ], \"Metadata\" : { \"Cabinet\" : "
              "\"4x12\", \"Tempo\" : 120.000000 } }, "
              "{ \"Model\" : \"Corvane\", \"Name\" : \"Clean\", \"Attributes\" : { \"Read Only\" : false, "
              "\"Copyable\" : true, \"Bank\" : \"Rock\", \"Version\" : 20003 }, \"Parameters\" : [ { \"Gain\" : "
              "0.100000 }, { \"Bass\" : 0.500000 }, { \"Level\" : 0.750000 } ], \"Metadata\" : { \"Cabinet\" : "
              "\"4x12\", \"Tempo\" : 120.000000 } } ], \"Default Program\" : 1 }");
}

TEST_F(ProgramJsonTest, GoldenBankList)
{
    ProgramBankAggregator list(&descriptor);
    // A program with no parameters and no metadata shows how empty parts are written: "Parameters"
    // stays as an empty array with two spaces between the brackets, while "Metadata" is left out
    // for the program and for the bank.
    ProgramBank empty(String("Jazz"), Program(String("P"), 0, String("M")), &descriptor);
    list.putBank(empty, false);
    Variant object(Variant::Type::Object);
    list.toJson(object);
    EXPECT_EQ(JSON::toJsonText(object).toStdString(),
              "{ \"Program Banks\" : [ { \"Name\" : \"Jazz\", \"Application\" : { \"Name\" : \"Corvane\", "
              "\"Vendor\" : \"Vardeck\", \"Version\" : \"2.0.3\" }, \"Attributes\" : { \"Read Only\" : false, "
              "\"Version\" : 20003 }, \"Programs\" : [ { \"Model\" : \"M\", \"Name\" : \"P\", \"Attributes\" : { "
              "\"Read Only\" : false, \"Copyable\" : true, \"Bank\" : \"Jazz\", \"Version\" : 20003 }, "
              "\"Parameters\" : [  ] } ], \"Default Program\" : 0 } ], \"Default Program Bank\" : 0 }");
}

TEST_F(ProgramJsonTest, NotStoredEntriesAreLeftOut)
{
    Program program = makeProgram("Lead", 0.5f);
    // Index 1 is "Bass". The flag keeps the parameter and the metadata entry out of the text but
    // leaves them in the program.
    program.addFlags(1, ParameterFlags::notStored);
    program.addMetadataFlags(String("Cabinet"), ParameterFlags::notStored);
    const std::string text = programText(program);
    EXPECT_EQ(text.find("Bass"), std::string::npos);
    EXPECT_EQ(text.find("Cabinet"), std::string::npos);
    EXPECT_NE(text.find("\"Tempo\" : 120.000000"), std::string::npos);

    // Reading it back leaves the parameter as the reading copy had it.
    Program reader = makePrototype();
    // 0.9 differs from the prototype's 0.5, so finding it after the read shows that a parameter
    // missing from the document is left alone and not reset to its default.
    reader.setValue(1, 0.9f);
    ASSERT_TRUE(reader.fromJson(parse(text.c_str()), nullptr).ok);
    EXPECT_FLOAT_EQ(reader.getParameterValue(1), 0.9f);
    EXPECT_FLOAT_EQ(reader.getParameterValue(0), 0.5f);

    // With both entries flagged, "Metadata" is still written, as an empty object. The member
    // disappears altogether when the program has no metadata entries, as the bare program below
    // shows.
    program.addMetadataFlags(String("Tempo"), ParameterFlags::notStored);
    EXPECT_NE(programText(program).find("\"Metadata\" : {  }"), std::string::npos);

    Program bare(String("Bare"), 1, String("M"));
    EXPECT_EQ(programText(bare).find("Metadata"), std::string::npos);
}

TEST_F(ProgramJsonTest, BankRoundTripKeepsNamesAttributesOrderAndCurrentIndex)
{
    ProgramBank bank(String("Rock"), makePrototype(), &descriptor);
    // Takes out the program the bank was created with, so that it holds just the three added
    // below.
    bank.removeProgram(0);
    // Not in name order: reading must keep the order of the document.
    const char* names[] = {"Zed", "alpha", "Mid"};
    // Gains of 0.125, 0.25 and 0.375 are exact both as binary floats and in six decimals, so
    // rounding in the text cannot cause a difference.
    float gain = 0.125f;
    for (const char* name : names)
    {
        Program p = makeProgram(name, gain);
        p.setMetadata(String("Cabinet"), Variant(name));
        // The JSON has one number per parameter, and the reader uses it as value and as default.
        // Committing first puts the source program in that same state.
        p.commitAsDefaults();
        bank.putProgram(p, false);
        gain += 0.125f;
    }
    // The read-only flag is set after commitAsDefaults, which has no effect on a program that is
    // already read-only.
    bank.getProgram(1)->setReadOnly(true);
    bank.getProgram(2)->setCopyable(false);
    bank.getMetadata().set(String("Author"), Variant("Ada"));
    bank.getMetadata().set(String("Year"), Variant(static_cast<int32_t>(1987)));
    bank.setVersion(42);
    bank.setReadOnly(true);
    bank.setCurrentProgramIndex(2);

    const std::string text = bankText(bank);
    // The target starts with another name, version and program list, so the matches below can come
    // only from the document.
    ProgramBank read(String("Default"), makePrototype(), &descriptor);
    const Result r = read.fromJson(parse(text.c_str()), nullptr);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message.toStdString(), "OK");

    EXPECT_EQ(read.getName().toStdString(), "Rock");
    EXPECT_EQ(read.getVersion(), 42);
    EXPECT_TRUE(read.isReadOnly());
    EXPECT_EQ(read.getCurrentProgramIndex(), 2);
    EXPECT_EQ(programNames(read), programNames(bank));
    ASSERT_EQ(read.getMetadata().size(), 2);
    EXPECT_EQ(read.getMetadata().get(String("Author")).getString().toStdString(), "Ada");
    EXPECT_EQ(read.getMetadata().get(String("Year")).getInt(), 1987);
    for (int i = 0; i < bank.getNumPrograms(); ++i)
    {
        const Program& a = *bank.getProgram(i);
        const Program& b = *read.getProgram(i);
        EXPECT_EQ(b.isReadOnly(), a.isReadOnly()) << i;
        EXPECT_EQ(b.isCopyable(), a.isCopyable()) << i;
        EXPECT_EQ(b.getBankName().toStdString(), "Rock");
        EXPECT_EQ(b.getVersion(), 42);
        // Reading stores new values, yet a successful read ends with the modified mark cleared.
        EXPECT_FALSE(b.isModified());
        for (int k = 0; k < a.getNumParameters(); ++k)
        {
            EXPECT_FLOAT_EQ(b.getParameterValue(k), a.getParameterValue(k));
            EXPECT_FLOAT_EQ(b.getParameterDefaultValue(k), a.getParameterValue(k));
        }
        EXPECT_EQ(b.getMetadata(String("Cabinet")).getString().toStdString(),
                  a.getMetadata(String("Cabinet")).getString().toStdString());
        EXPECT_EQ(b.getMetadataEntry(String("Cabinet")).defaultValue.getString().toStdString(),
                  a.getMetadata(String("Cabinet")).getString().toStdString());
    }
    // The same text again: nothing was lost on the way.
    EXPECT_EQ(bankText(read), text);
}

TEST_F(ProgramJsonTest, BankListRoundTripAndDuplicateNames)
{
    ProgramBankAggregator list(&descriptor);
    for (const char* name : {"Rock", "Jazz", "Metal"})
        list.putBank(ProgramBank(String(name), &descriptor), false);
    list.setCurrentBankIndex(2);
    Variant object(Variant::Type::Object);
    list.toJson(object);

    ProgramBankAggregator read(&descriptor);
    // The temporary string lives until the end of the full expression, long enough for parse to
    // build its own String from the pointer.
    ASSERT_TRUE(read.fromJson(parse(JSON::toJsonText(object).cString())).ok);
    ASSERT_EQ(read.getNumBanks(), 3);
    EXPECT_EQ(read.getBank(1).getName().toStdString(), "Jazz");
    EXPECT_EQ(read.getCurrentBankIndex(), 2);

    // Of two banks whose names differ only in case the first wins; an
    // element without "Name" and a bank of another application are skipped.
    const char* text =
        "{ \"Program Banks\" : [ "
        "{ \"Name\" : \"Rock\", \"Application\" : { \"Name\" : \"Corvane\" }, \"Programs\" : [ { \"Name\" : "
        "\"First\", \"Parameters\" : [ ] } ] }, "
        "{ \"Title\" : \"x\" }, "
        "{ \"Name\" : \"Other\", \"Application\" : { \"Name\" : \"Else\" } }, "
        "{ \"Name\" : \"ROCK\", \"Application\" : { \"Name\" : \"Corvane\" }, \"Programs\" : [ { \"Name\" : "
        "\"Second\", \"Parameters\" : [ ] } ] } ], \"Default Program Bank\" : 0 }";
    // The list still holds the three banks read above. A successful read replaces them, and of the
    // four elements in this document only the first "Rock" is kept.
    ASSERT_TRUE(read.fromJson(parse(text)).ok);
    ASSERT_EQ(read.getNumBanks(), 1);
    EXPECT_EQ(read.getBank(0).getName().toStdString(), "Rock");
    // "First" shows that the later "ROCK" was dropped as a whole: its program was neither merged
    // in nor put in place of the earlier one.
    EXPECT_EQ(programNames(read.getBank(0)), (std::vector<std::string>{"First"}));
    // Fresh banks have the descriptor's layout.
    EXPECT_EQ(read.getBank(0).getProgram(0)->getParameterName(0).toStdString(), "Parameter 0");
}

TEST_F(ProgramJsonTest, BankListIndexIsKeptInsideTheList)
{
    struct Case
    {
        // Raw JSON text placed in the document as it stands, so that a case can vary the type of
        // the value as well as its size.
        const char* index;
        int expected;
    };
    // Three banks allow the indices 0 to 2. 99 is lowered to 2, and -1 and -7 are raised to 0. A
    // string or a double is not accepted as an index, so "1" in quotes and 1.0 give 0 and not 1.
    const Case cases[] = {{"1", 1}, {"99", 2}, {"-1", 0}, {"-7", 0}, {"\"1\"", 0}, {"1.0", 0}};
    for (const Case& c : cases)
    {
        const std::string text =
            std::string("{ \"Program Banks\" : [ ") +
            "{ \"Name\" : \"A\", \"Application\" : { \"Name\" : \"Corvane\" } }, "
            "{ \"Name\" : \"B\", \"Application\" : { \"Name\" : \"Corvane\" } }, "
            "{ \"Name\" : \"C\", \"Application\" : { \"Name\" : \"Corvane\" } } ], \"Default Program Bank\" : " +
            c.index + " }";
        ProgramBankAggregator list(&descriptor);
        ASSERT_TRUE(list.fromJson(parse(text.c_str())).ok);
        EXPECT_EQ(list.getCurrentBankIndex(), c.expected) << c.index;
    }
    ProgramBankAggregator list(&descriptor);
    ASSERT_TRUE(list.fromJson(parse("{ \"Program Banks\" : [ ], \"Default Program Bank\" : 3 }")).ok);
    // With no banks there is no valid index, so 3 becomes -1 here and not 0.
    EXPECT_EQ(list.getCurrentBankIndex(), -1);
}

// The rows follow the order in which the reader works: it checks the name, takes model and
// attributes, requires the parameters array, and reads the metadata last. What was stored before
// the failing step stays stored; there is no rollback.
TEST_F(ProgramJsonTest, ProgramReaderFailuresLeaveTheStatedPartialState)
{
    struct Case
    {
        const char* json;
        const char* message;
        const char* name;  // the program's name afterwards
        const char* model; // its model afterwards
        bool readOnly;
        float gain;
    };
    // The new name is stored only after the parameters array has been accepted. In the fourth row
    // "Parameters" is missing, so the name is still "Start" although the model is already "X" and
    // the program read-only. In the sixth row the metadata fails, by which time the name "New" and
    // the gain 0.75 are in place. A model of the wrong type is ignored and is no failure.
    const Case cases[] = {
        {"[ 1 ]", "JSON root is not an Object.", "Start", "Corvane", false, 0.1f},
        {"{ \"Name\" : 5, \"Model\" : \"X\", \"Parameters\" : [ ] }", "Program Name not valid.", "Start", "Corvane",
         false, 0.1f},
        {"{ \"Name\" : null, \"Parameters\" : [ ] }", "Program Name not valid.", "Start", "Corvane", false, 0.1f},
        {"{ \"Name\" : \"New\", \"Model\" : \"X\", \"Attributes\" : { \"Read Only\" : true } }",
         "Parameters array not valid.", "Start", "X", true, 0.1f},
        {"{ \"Name\" : \"New\", \"Model\" : 3, \"Parameters\" : { } }", "Parameters array not valid.", "Start",
         "Corvane", false, 0.1f},
        {"{ \"Name\" : \"New\", \"Parameters\" : [ { \"Gain\" : 0.75 } ], \"Metadata\" : [ ] }",
         "Metadata object not valid.", "New", "Corvane", false, 0.75f},
        {"{ \"Name\" : \"New\", \"Parameters\" : [ ], \"Metadata\" : \"4x12\" }", "Metadata object not valid.", "New",
         "Corvane", false, 0.1f},
    };
    for (const Case& c : cases)
    {
        Program program = makeProgram("Start", 0.1f);
        // Marked beforehand so that the last check in the loop can show that a failed read, unlike
        // a successful one, does not clear the mark.
        program.setModified();
        const Result r = program.fromJson(parse(c.json), nullptr);
        EXPECT_FALSE(r.ok) << c.json;
        // The failure is reported through ok and message; the code is 0 in all of these cases.
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.message.toStdString(), c.message) << c.json;
        EXPECT_EQ(program.getName().toStdString(), c.name) << c.json;
        EXPECT_EQ(program.getModel().toStdString(), c.model) << c.json;
        EXPECT_EQ(program.isReadOnly(), c.readOnly) << c.json;
        EXPECT_FLOAT_EQ(program.getParameterValue(0), c.gain) << c.json;
        EXPECT_TRUE(program.isModified()) << c.json;
    }
}

TEST_F(ProgramJsonTest, ProgramReaderTakesAttributesAndParameters)
{
    PyrixTest::RecordingListener listener;
    Program program = makeProgram("Start", 0.1f);
    // This state is the opposite of what an empty "Attributes" object gives, which makes each
    // fallback visible: copyable goes from false to true and the version from 9 to 0, while the
    // bank name stays.
    program.setBank(String("Keep"), 9);
    program.setCopyable(false);
    program.setModified();
    // The empty object, the array and the text value "loud" are skipped without failing the read
    // and without a call to the listener. The last element limits "Level" from 1.5 to 1.0, and its
    // second member, "Bass", is ignored.
    const char* text =
        "{ \"Name\" : \"Read\", \"Attributes\" : { }, \"Parameters\" : [ "
        "{ \"Gain\" : 1 }, { \"Gain\" : 0.25 }, { }, [ 0.5 ], { \"Bass\" : \"loud\" }, { \"Nope\" : 0.5 }, "
        "{ \"Level\" : 1.5, \"Bass\" : 0.0 } ], "
        "\"Metadata\" : { \"Cabinet\" : 12, \"Unknown\" : true } }";
    const Result r = program.fromJson(parse(text), &listener);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(program.getName().toStdString(), "Read");
    // An empty "Attributes" object: writable, copyable, version 0, bank kept.
    EXPECT_FALSE(program.isReadOnly());
    EXPECT_TRUE(program.isCopyable());
    EXPECT_EQ(program.getVersion(), 0);
    EXPECT_EQ(program.getBankName().toStdString(), "Keep");
    // The later element wins; values are limited to 0..1; only the first
    // member of an element counts.
    EXPECT_FLOAT_EQ(program.getParameterValue(0), 0.25f);
    EXPECT_FLOAT_EQ(program.getParameterDefaultValue(0), 0.25f);
    // Bass keeps its starting value: neither "loud" nor the 0.0 in second place of the last
    // element was taken.
    EXPECT_FLOAT_EQ(program.getParameterValue(1), 0.5f);
    EXPECT_FLOAT_EQ(program.getParameterValue(2), 1.0f);
    // Metadata is not held to the type it had before: "Cabinet" changes from a text to the integer
    // 12, as value and as default.
    EXPECT_EQ(program.getMetadata(String("Cabinet")).getInt(), 12);
    EXPECT_EQ(program.getMetadataEntry(String("Cabinet")).defaultValue.getInt(), 12);
    EXPECT_EQ(program.getMetadata(String("Tempo")).getDouble(), 120.0);
    EXPECT_FALSE(program.isModified());
    // Names and keys that the program does not define are passed to the listener, and the read
    // still succeeds.
    EXPECT_EQ(listener.parameters, (std::vector<std::string>{"Nope"}));
    EXPECT_EQ(listener.keys, (std::vector<std::string>{"Unknown"}));

    // Attributes of the wrong kinds fall back; a double version gives 0.
    const char* odd = "{ \"Name\" : \"Odd\", \"Attributes\" : { \"Read Only\" : 1, \"Copyable\" : 0, \"Bank\" : 4, "
                      "\"Version\" : 2.0 }, \"Parameters\" : [ ] }";
    // Puts the version back to 9, so that the 0 checked below must come from this read and not
    // from the one before.
    program.setBank(String("Keep"), 9);
    ASSERT_TRUE(program.fromJson(parse(odd), nullptr).ok);
    // Integers are not taken as booleans. "Read Only" : 1 gives false and "Copyable" : 0 gives
    // true, the same results as when the members are missing.
    EXPECT_FALSE(program.isReadOnly());
    EXPECT_TRUE(program.isCopyable());
    EXPECT_EQ(program.getBankName().toStdString(), "Keep");
    EXPECT_EQ(program.getVersion(), 0);

    // A read-only program still takes the values and defaults it reads.
    const char* readOnly = "{ \"Name\" : \"Factory\", \"Attributes\" : { \"Read Only\" : true }, "
                           "\"Parameters\" : [ { \"Gain\" : 0.625 } ], \"Metadata\" : { \"Cabinet\" : \"2x12\" } }";
    // Attributes are taken before parameters, so the program is already read-only when its values
    // arrive. Setting a default from outside would be ignored in that state, but the reader stores
    // it all the same.
    ASSERT_TRUE(program.fromJson(parse(readOnly), nullptr).ok);
    EXPECT_TRUE(program.isReadOnly());
    EXPECT_FLOAT_EQ(program.getParameterDefaultValue(0), 0.625f);
    EXPECT_EQ(program.getMetadataEntry(String("Cabinet")).defaultValue.getString().toStdString(), "2x12");
}

TEST_F(ProgramJsonTest, NonFiniteNumbersAreNeverStored)
{
    Program program = makeProgram("Start", 0.1f);
    Variant document = parse("{ \"Name\" : \"N\", \"Parameters\" : [ { \"Gain\" : 0 }, { \"Bass\" : 1e300 } ], "
                             "\"Metadata\" : { \"Tempo\" : 0 } }");
    // A NaN can only reach the reader through a document built in memory.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Members are reached by position: 1 is "Parameters" and 2 is "Metadata". The calls give
    // access to the document's own data, so the assignment replaces the 0 that parse put there as
    // a placeholder.
    document.getObject().valueAt(1).getArray().get(0).getObject().valueAt(0) = nan;
    document.getObject().valueAt(2).getObject().valueAt(0) = nan;

    ASSERT_TRUE(program.fromJson(document, nullptr).ok);
    // An unusable number counts as absent: the value and the default both stay at 0.1, and the
    // read as a whole succeeds.
    EXPECT_FLOAT_EQ(program.getParameterValue(0), 0.1f);
    EXPECT_FLOAT_EQ(program.getParameterDefaultValue(0), 0.1f);
    EXPECT_FLOAT_EQ(program.getParameterValue(1), 0.5f); // 1e300 is no float
    EXPECT_EQ(program.getMetadata(String("Tempo")).getDouble(), 120.0);
    for (int i = 0; i < program.getNumParameters(); ++i)
        EXPECT_TRUE(std::isfinite(program.getParameterValue(i)));
}

// The bank reader works in the order of the rows: name, application, attributes, metadata,
// programs. The read-only flag and the metadata are stored as they are reached, while name,
// version and programs are held back until nothing can fail any more.
TEST_F(ProgramJsonTest, BankReaderFailuresLeaveTheStatedPartialState)
{
    struct Case
    {
        const char* json;
        const char* message;
        bool readOnly;     // the bank's read-only flag afterwards
        int metadataCount; // entries of its metadata table afterwards
    };
    // The application name must match in case too, so "corvane" is refused. The eighth row fails
    // at the metadata with the read-only flag already set, but its version 5 is not applied. The
    // ninth gets one step further and also leaves the "Author" entry behind.
    const Case cases[] = {
        {"[ ]", "JSON root is not an Object.", false, 0},
        {"{ \"Name\" : 1 }", "Program Bank Name not valid.", false, 0},
        {"{ \"Name\" : \"Jazz\" }", "Application object not present.", false, 0},
        {"{ \"Name\" : \"Jazz\", \"Application\" : \"Corvane\" }", "Application object not present.", false, 0},
        {"{ \"Name\" : \"Jazz\", \"Application\" : { \"Name\" : 7 } }", "Application name not valid.", false, 0},
        {"{ \"Name\" : \"Jazz\", \"Application\" : { \"Vendor\" : \"Vardeck\" } }", "Application name not valid.",
         false, 0},
        {"{ \"Name\" : \"Jazz\", \"Application\" : { \"Name\" : \"corvane\" } }", "Application name doesn't match.",
         false, 0},
        {"{ \"Name\" : \"Jazz\", \"Application\" : { \"Name\" : \"Corvane\" }, \"Attributes\" : { \"Read Only\" : "
         "true, \"Version\" : 5 }, \"Metadata\" : [ ] }",
         "Metadata object not valid.", true, 0},
        {"{ \"Name\" : \"Jazz\", \"Application\" : { \"Name\" : \"Corvane\" }, \"Attributes\" : { \"Read Only\" : "
         "true }, \"Metadata\" : { \"Author\" : \"Ada\" }, \"Programs\" : { } }",
         "Error parsing programs array.", true, 1},
        {"{ \"Name\" : \"Jazz\", \"Application\" : { \"Name\" : \"Corvane\" }, \"Programs\" : 3 }",
         "Error parsing programs array.", false, 0},
    };
    for (const Case& c : cases)
    {
        // A new bank for each row starts writable and without metadata, so a flag or an entry
        // found afterwards comes from that row's document.
        ProgramBank bank = makeBank();
        const Result r = bank.fromJson(parse(c.json), nullptr);
        EXPECT_FALSE(r.ok) << c.json;
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.message.toStdString(), c.message) << c.json;
        // Name, version and programs are never touched by a failed read.
        EXPECT_EQ(bank.getName().toStdString(), "Rock") << c.json;
        EXPECT_EQ(bank.getVersion(), 20003) << c.json;
        EXPECT_EQ(programNames(bank), (std::vector<std::string>{"Default", "Clean"})) << c.json;
        EXPECT_EQ(bank.isReadOnly(), c.readOnly) << c.json;
        EXPECT_EQ(bank.getMetadata().size(), c.metadataCount) << c.json;
    }
}

TEST_F(ProgramJsonTest, BankReaderSkipsProgramsThatDoNotFitAndStampsTheRest)
{
    PyrixTest::RecordingListener listener;
    ProgramBank bank = makeBank();
    // The document has the same key with the value false. The size of 2 checked below shows that
    // the entry is replaced and not added a second time.
    bank.getMetadata().set(String("Old"), Variant(true));
    // Of the six elements three are kept. The second has no name, "Broken" has no parameters array
    // and 7 is not an object; each is skipped without failing the bank.
    const char* text =
        "{ \"Name\" : \"Jazz\", \"Application\" : { \"Name\" : \"Corvane\" }, \"Attributes\" : { \"Version\" : 4 }, "
        "\"Metadata\" : { \"Author\" : \"Ada\", \"Old\" : false }, \"Programs\" : [ "
        "{ \"Name\" : \"One\", \"Attributes\" : { \"Bank\" : \"Elsewhere\", \"Version\" : 99 }, \"Parameters\" : [ "
        "{ \"Mystery\" : 0.5 } ] }, "
        "{ \"Title\" : \"no name\", \"Parameters\" : [ ] }, "
        "{ \"Name\" : \"Broken\" }, "
        "7, "
        "{ \"Name\" : \"Two\", \"Parameters\" : [ { \"Gain\" : 0.875 } ] }, "
        "{ \"Name\" : \"one\", \"Parameters\" : [ ] } ], \"Default Program\" : 2 }";
    const Result r = bank.fromJson(parse(text), &listener);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(bank.getName().toStdString(), "Jazz");
    EXPECT_EQ(bank.getVersion(), 4);
    // Programs of equal names are all kept, in document order.
    EXPECT_EQ(programNames(bank), (std::vector<std::string>{"One", "Two", "one"}));
    // The index counts the programs that were kept, not the elements of the array: 2 means "one",
    // which is the sixth element of the document.
    EXPECT_EQ(bank.getCurrentProgramIndex(), 2);
    for (int i = 0; i < bank.getNumPrograms(); ++i)
    {
        // The bank's own name and version win over those in a program's attributes, so "Elsewhere"
        // and 99 from the first program are gone.
        EXPECT_EQ(bank.getProgram(i)->getBankName().toStdString(), "Jazz");
        EXPECT_EQ(bank.getProgram(i)->getVersion(), 4);
    }
    // Programs start as copies of the prototype.
    EXPECT_FLOAT_EQ(bank.getProgram(0)->getParameterValue(0), 0.25f);
    EXPECT_FLOAT_EQ(bank.getProgram(1)->getParameterValue(0), 0.875f);
    EXPECT_EQ(bank.getMetadata().size(), 2);
    EXPECT_FALSE(bank.getMetadata().get(String("Old")).getBool());
    // The bank reader hands its listener on to the programs, which is how "Mystery" gets here.
    EXPECT_EQ(listener.parameters, (std::vector<std::string>{"Mystery"}));

    // Without "Attributes" the version is 0 and the read-only flag stays.
    bank.setReadOnly(true);
    // The bank is read-only at this point, and the read still replaces its name, programs and
    // version. The missing "Default Program" brings the current index from 2 back to 0.
    ASSERT_TRUE(bank.fromJson(parse("{ \"Name\" : \"Pop\", \"Application\" : { \"Name\" : \"Corvane\" }, "
                                    "\"Programs\" : [ { \"Name\" : \"A\", \"Parameters\" : [ ] } ] }"),
                              nullptr)
                    .ok);
    EXPECT_EQ(bank.getVersion(), 0);
    EXPECT_TRUE(bank.isReadOnly());
    EXPECT_EQ(bank.getCurrentProgramIndex(), 0);
}

TEST_F(ProgramJsonTest, DefaultProgramIndexIsClampedAndEmptyBanksGetThePrototype)
{
    struct Case
    {
        const char* programs;       // the "Programs" member's value, or null to leave it out
        const char* defaultProgram; // the "Default Program" member's value, or null
        std::vector<std::string> names;
        int current;
    };
    const char* two = "[ { \"Name\" : \"A\", \"Parameters\" : [ ] }, { \"Name\" : \"B\", \"Parameters\" : [ ] } ]";
    // Two programs allow the indices 0 and 1, so 2 and 99 become 1, while -1, a string and a
    // missing member give 0. "Programs" may be null or absent, unlike the object or number that
    // fails the read in the table above. If no program is left, because the array is empty or
    // nothing in it fits, the bank falls back to one made from the prototype.
    const Case cases[] = {
        {two, "1", {"A", "B"}, 1},
        {two, "99", {"A", "B"}, 1},
        {two, "2", {"A", "B"}, 1},
        {two, "-1", {"A", "B"}, 0},
        {two, "\"1\"", {"A", "B"}, 0},
        {two, nullptr, {"A", "B"}, 0},
        {"[ ]", "-1", {"Default"}, 0},
        {"[ ]", "5", {"Default"}, 0},
        {"null", nullptr, {"Default"}, 0},
        {nullptr, nullptr, {"Default"}, 0},
        {"[ { \"Name\" : \"Broken\" }, { \"Title\" : \"x\" } ]", "1", {"Default"}, 0},
    };
    for (const Case& c : cases)
    {
        std::string text = "{ \"Name\" : \"Jazz\", \"Application\" : { \"Name\" : \"Corvane\" }, "
                           "\"Attributes\" : { \"Version\" : 3 }";
        if (c.programs != nullptr)
            text += std::string(", \"Programs\" : ") + c.programs;
        if (c.defaultProgram != nullptr)
            text += std::string(", \"Default Program\" : ") + c.defaultProgram;
        text += " }";
        ProgramBank bank = makeBank();
        const Result r = bank.fromJson(parse(text.c_str()), nullptr);
        ASSERT_TRUE(r.ok) << text << ": " << r.message;
        EXPECT_EQ(programNames(bank), c.names) << text;
        EXPECT_EQ(bank.getCurrentProgramIndex(), c.current) << text;
        // The pointer is dereferenced next, so a null must end the test here.
        ASSERT_NE(bank.getCurrentProgram(), nullptr);
        // The fallback program is stamped as well: it carries the new bank name and version 3,
        // just like programs read from the document.
        EXPECT_EQ(bank.getCurrentProgram()->getBankName().toStdString(), "Jazz") << text;
        EXPECT_EQ(bank.getCurrentProgram()->getVersion(), 3) << text;
    }
}
