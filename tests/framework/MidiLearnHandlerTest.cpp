/*
 * Drives MidiLearnHandler through its public calls and checks learning, editing, reading and
 * writing of JSON, file import and export, and the hand-over of messages between threads. A test
 * usually opens a learn with beginLearning and feeds it an event with learn, in that order,
 * because learn answers null while no learn is pending. The outcome is then read back through
 * findBinding, through the JSON text of the preset or global tables, through a second handler
 * built on the same file, or through the notifications that the Recorder collected. The threaded
 * path differs: postLearnEvent queues an event, and the tables change when handlePendingWork runs.
 */
#include "core/File.h"
#include "core/FileInputStream.h"
#include "core/JSON.h"
#include "core/SafeFileOutputStream.h"
#include "framework/MidiBinding.h"
#include "framework/MidiLearnHandler.h"
#include "framework/Program.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace Pyrix;

namespace
{
// Ids run from 0 to 2 without a gap; AudioThreadReaderStaysValidWhileTheTablesChange picks its
// targets with i % 3 and needs that.
constexpr int inputLevel = 0;
constexpr int delayMix = 1;
constexpr int ampGain = 2;

// Defines the parameter names that the JSON texts below refer to. Bindings are written with the
// name of their target and not its id, so a name changed here would make elements such as "Delay
// Mix" unknown, and reading would drop them.
Program makePrototype()
{
    Program p(String("Default"), 3, String("Model"));
    const ParameterRange unit(0.0f, 1.0f, ParameterRange::Linear, true, true);
    p.defineParameter(inputLevel, String("Input Level"), 0.5f, unit);
    p.defineParameter(delayMix, String("Delay Mix"), 0.5f, unit);
    p.defineParameter(ampGain, String("Amp1 Gain"), 0.5f, unit);
    return p;
}

String readFile(const String& path)
{
    FileInputStream in(path);
    return in.readRemainingText();
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper but not the
// calling test, which runs on with the failure recorded.
void writeFile(const String& path, const char* text)
{
    ASSERT_TRUE(SafeFileOutputStream::replaceFileContent(File(path), String(text)).ok);
}

// Uses EXPECT_TRUE because ASSERT_TRUE cannot stand in a function that returns a value. If the
// text does not parse, the test is marked as failed with the text printed, and v is still
// returned.
Variant parse(const char* text)
{
    Variant v;
    EXPECT_TRUE(JSON::parseJsonText(String(text), v).ok) << text;
    return v;
}

// bindingsToJson fills the object it is given, so it must start as an empty Object. The flag picks
// the tables: true writes the preset ones, and false, as in globalJson, the global ones.
String presetJson(const MidiLearnHandler& h)
{
    Variant object(Variant::Type::Object);
    h.bindingsToJson(object, true);
    return JSON::toJsonText(object);
}

String globalJson(const MidiLearnHandler& h)
{
    Variant object(Variant::Type::Object);
    h.bindingsToJson(object, false);
    return JSON::toJsonText(object);
}

// Kind and number start as noKind and noNumber because a request does not know yet which message
// will arrive. The handler fills both in from the event it learns.
MidiBinding request(int scope, int target, float minimum = 0.0f, float maximum = 1.0f, const Variant& data = Variant(),
                    bool tap = false)
{
    return MidiBinding(scope, target, MidiBinding::noKind, MidiBinding::noNumber, minimum, maximum, data, tap);
}

// The checks look at the kind and number that a learned binding takes from the event; the last two
// members are the same for all events made here.
MidiLearnHandler::LearnEvent cc(uint8_t n)
{
    return {MidiBinding::controlChange, n, 0.5f, 1};
}

MidiLearnHandler::LearnEvent pc(uint8_t n)
{
    return {MidiBinding::programChange, n, 0.0f, 0};
}

// Records every notification.
struct Recorder : MidiBindingChangeListener
{
    // Holds copies of the members and no pointer to the binding, so a record can still be read
    // after the handler has changed or removed that binding.
    struct Heard
    {
        bool global;
        int target;
        int number;
        int change;
    };
    // Kept in order of arrival. Tests clear it before the part they want to observe, so that
    // notifications from the preparing learns do not count.
    std::vector<Heard> heard;

    void programBindingsChanged(MidiLearnHandler*, const MidiBinding& b, int change) override
    {
        heard.push_back({false, b.target, b.number, change});
    }
    void globalBindingsChanged(MidiLearnHandler*, const MidiBinding& b, int change) override
    {
        heard.push_back({true, b.target, b.number, change});
    }
};

// googletest builds a new fixture object for each test, so tables, listeners and recorded
// notifications do not carry over from one test to the next.
class MidiLearnHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder =
            String(PyrixTest::makeTemporaryFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // SetUp does not create this file. The handler therefore starts with empty global tables,
        // and several tests check that the file is still absent after preset work.
        globalFile = folder + "/MIDI Bindings.json";
        // The last argument is also the metadata name under which
        // PresetBindingsTravelInTheProgramMetadata expects the preset bindings in a program, so
        // the two texts must stay equal.
        handler = std::make_unique<MidiLearnHandler>(makePrototype(), globalFile, String("MIDI Bindings"));
        handler->addListener(&recorder);
    }

    // Runs one complete learn on the calling thread, without the queue behind postLearnEvent.
    // Passing true to learn ends the learning after this event, so consecutive calls do not affect
    // each other's request. A non-null replace names the message that an existing binding of the
    // target gives up.
    void learnNow(int scope, int target, const MidiLearnHandler::LearnEvent& event, float minimum = 0.0f,
                  float maximum = 1.0f, const Variant& data = Variant(), bool tap = false,
                  const MidiLearnHandler::MessageKey* replace = nullptr)
    {
        handler->beginLearning(request(scope, target, minimum, maximum, data, tap), replace);
        ASSERT_NE(handler->learn(event, true), nullptr);
    }

    String folder;
    // Global learns and edits are saved here at once. An import changes the global tables but
    // leaves this file alone.
    String globalFile;
    std::unique_ptr<MidiLearnHandler> handler;
    Recorder recorder;
};

// The JSON writer prints a double equal to zero as "0".
const char* const goldenBindings =
    "{ \"CC\" : [ { \"7\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1.000000, \"Data\" : null, \"Tap\" : false } ], "
    "\"PC\" : [ { \"3\" : \"Tap Tempo\", \"Min\" : 0, \"Max\" : 1.000000, \"Data\" : null, \"Tap\" : true } ] }";
// The same bindings with every double in six-decimal form, as older files hold them.
const char* const sixDecimalBindings =
    "{ \"CC\" : [ { \"7\" : \"Delay Mix\", \"Min\" : 0.000000, \"Max\" : 1.000000, \"Data\" : null, \"Tap\" : false } "
    "], "
    "\"PC\" : [ { \"3\" : \"Tap Tempo\", \"Min\" : 0.000000, \"Max\" : 1.000000, \"Data\" : null, \"Tap\" : true } ] }";
}

// ---- Golden file ---------------------------------------------------------

TEST_F(MidiLearnHandlerTest, GlobalLearnsWriteTheExactBindingsFile)
{
    // No save is called in this test: each global learn writes the file by itself, so it holds
    // both bindings after the second one.
    learnNow(MidiBinding::globalScope, delayMix, cc(7));
    learnNow(MidiBinding::globalScope, MidiBinding::tapTempo, pc(3)); // tap flag comes from the target
    EXPECT_EQ(readFile(globalFile).toStdString(), goldenBindings);

    const String exported = folder + "/export.json";
    ASSERT_TRUE(handler->exportBindingsFile(exported).ok);
    EXPECT_EQ(readFile(exported).toStdString(), goldenBindings);

    // A new handler starts from the saved file and writes it back unchanged.
    MidiLearnHandler reread(makePrototype(), globalFile, String("MIDI Bindings"));
    EXPECT_EQ(globalJson(reread).toStdString(), goldenBindings);
    // Neither scope nor kind is written inside an element. The handler has to supply the scope
    // from the tables it is filling and the kind from the name of the array, here "PC".
    const MidiBinding* tap =
        reread.findBinding(MidiBinding::globalScope, MidiBinding::programChange, MidiBinding::tapTempo, 3);
    ASSERT_NE(tap, nullptr);
    EXPECT_TRUE(tap->tap);
    EXPECT_EQ(tap->scope, MidiBinding::globalScope);
    EXPECT_EQ(tap->kind, MidiBinding::programChange);

    const String sixDecimals = folder + "/six.json";
    writeFile(sixDecimals, sixDecimalBindings);
    // The zero minimum is read from "0.000000" and written back as "0", so a file in the longer
    // form ends up with the same text as the golden one.
    MidiLearnHandler fromSixDecimals(makePrototype(), sixDecimals, String("MIDI Bindings"));
    EXPECT_EQ(globalJson(fromSixDecimals).toStdString(), goldenBindings);
}

// Tables that never held a binding write neither "CC" nor "PC", which leaves "{  }". Import
// demands at least one of the two arrays and refuses that text, while a handler constructed on the
// same file accepts it and starts with empty tables.
TEST_F(MidiLearnHandlerTest, EmptyGlobalTablesExportAsEmptyObjectThatDoesNotImport)
{
    const String exported = folder + "/empty.json";
    ASSERT_TRUE(handler->exportBindingsFile(exported).ok);
    EXPECT_EQ(readFile(exported).toStdString(), "{  }");
    const Result r = handler->importBindingsFile(exported);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "The selected file doesn't contain valid MIDI bindings data");

    MidiLearnHandler fromEmpty(makePrototype(), exported, String("MIDI Bindings"));
    EXPECT_TRUE(fromEmpty.getBindingTable(MidiBinding::globalScope, MidiBinding::controlChange).isEmpty());
    EXPECT_TRUE(fromEmpty.getBindingTable(MidiBinding::globalScope, MidiBinding::programChange).isEmpty());
}

// ---- Reading failures ----------------------------------------------------

TEST_F(MidiLearnHandlerTest, MalformedBindingsObjectsFailAndChangeNothing)
{
    struct Case
    {
        const char* json;
        const char* message;
    };
    // The rows follow the order of the checks. The root must be an object, then at least one of
    // "CC" and "PC" must be there, spelled in capitals and not null, and then whichever is there
    // must be an array. With "CC" as { } and "PC" as [ ], the first failure decides and the
    // message is about CC.
    const Case cases[] = {
        {"[ ]", "JSON root is not an Object."},
        {"[ { \"CC\" : [ ] } ]", "JSON root is not an Object."},
        {"{ }", "JSON does not contain any CC or PC binding"},
        {"{ \"cc\" : [ ] }", "JSON does not contain any CC or PC binding"},
        {"{ \"CC\" : null, \"PC\" : null }", "JSON does not contain any CC or PC binding"},
        {"{ \"CC\" : 5 }", "CC array not valid."},
        {"{ \"CC\" : { }, \"PC\" : [ ] }", "CC array not valid."},
        // A valid "CC" is not taken over when "PC" fails.
        {"{ \"CC\" : [ { \"9\" : \"Amp1 Gain\", \"Min\" : 0, \"Max\" : 1 } ], \"PC\" : \"x\" }", "PC array not valid."},
        {"{ \"PC\" : true }", "PC array not valid."},
    };

    // Runs all cases against both pairs of tables, since the second argument of readBindings
    // decides whether the preset or the global ones are replaced.
    for (bool preset : {true, false})
    {
        const int scope = preset ? MidiBinding::presetScope : MidiBinding::globalScope;
        // Puts something into the CC and the PC table first. With empty tables, a reader that
        // cleared them before it had checked the whole object would go unnoticed.
        learnNow(scope, delayMix, cc(7));
        learnNow(scope, inputLevel, pc(2));
        const std::string before = preset ? presetJson(*handler).toStdString() : globalJson(*handler).toStdString();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.json);
            const Result r = handler->readBindings(parse(c.json), preset);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message.toStdString(), c.message);
            EXPECT_EQ(preset ? presetJson(*handler).toStdString() : globalJson(*handler).toStdString(), before);
        }
    }
    // A Variant that is neither object nor array gets the same root message as the array cases
    // above.
    const Result notObject = handler->readBindings(Variant(String("text")), true);
    EXPECT_EQ(notObject.message.toStdString(), "JSON root is not an Object.");
}

TEST_F(MidiLearnHandlerTest, ImportReportsMissingAndInvalidFilesAndKeepsTheTables)
{
    learnNow(MidiBinding::globalScope, delayMix, cc(7));
    const std::string before = globalJson(*handler).toStdString();
    // The file text is kept next to the table text because the two may part: an import replaces
    // the tables without touching the file.
    const String savedFile = readFile(globalFile);

    const String missing = folder + "/missing.json";
    Result r = handler->importBindingsFile(missing);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, String("File does not exist: ") + missing);

    // Two sorts of bad content share one message here: text that parses but holds no usable
    // bindings, such as "{ }", and text that does not parse, such as "not json". The more exact
    // messages of readBindings, like "CC array not valid.", do not reach the caller of an import.
    const char* invalid[] = {"[ ]", "{ }", "{ \"CC\" : 5 }", "{ \"CC\" : [ ", "not json", ""};
    for (const char* text : invalid)
    {
        SCOPED_TRACE(text);
        const String path = folder + "/invalid.json";
        writeFile(path, text);
        r = handler->importBindingsFile(path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message.toStdString(), "The selected file doesn't contain valid MIDI bindings data");
        EXPECT_EQ(globalJson(*handler).toStdString(), before);
    }
    // Importing saves nothing and tells nobody.
    EXPECT_EQ(readFile(globalFile), savedFile);
    // Forgets the notification of the learn above, so that the final check sees only what the
    // import causes.
    recorder.heard.clear();
    writeFile(folder + "/good.json", goldenBindings);
    EXPECT_TRUE(handler->importBindingsFile(folder + "/good.json").ok);
    // From here on tables and file differ: the tables hold Delay Mix on CC 7 and Tap Tempo on PC
    // 3, the file still just the CC 7 binding.
    EXPECT_EQ(globalJson(*handler).toStdString(), goldenBindings);
    EXPECT_EQ(readFile(globalFile), savedFile);
    EXPECT_TRUE(recorder.heard.empty());
}

// Hands the text that the handler wrote to checkFuzzCorpusFile and imports the file at the path it
// returns. A changed writer format therefore concerns the corpus file too, not just the golden
// texts above.
TEST_F(MidiLearnHandlerTest, JsonFuzzSeedIsABindingsFileAsWritten)
{
    learnNow(MidiBinding::globalScope, delayMix, cc(7));
    // 0.25 and 0.75 have exact binary values and fit into six decimals, so writing and reading
    // them back gives the same range.
    learnNow(MidiBinding::globalScope, ampGain, cc(21), 0.25f, 0.75f);
    learnNow(MidiBinding::globalScope, MidiBinding::tapTempo, pc(3));
    const std::string written = readFile(globalFile).toStdString();
    const std::string path = PyrixTest::checkFuzzCorpusFile("json", "bindings-file.json", written);

    // Uses another global file, so its tables start empty and what it holds afterwards can only
    // come from the import.
    MidiLearnHandler other(makePrototype(), folder + "/Other.json", String("MIDI Bindings"));
    ASSERT_TRUE(other.importBindingsFile(String(path.c_str())).ok);
    EXPECT_EQ(globalJson(other).toStdString(), globalJson(*handler).toStdString());
}

TEST_F(MidiLearnHandlerTest, ImportRefusesFilesThatAreNoDocumentsWithoutBlocking)
{
    learnNow(MidiBinding::globalScope, delayMix, cc(7));
    const std::string before = globalJson(*handler).toStdString();

    // A FIFO without a writer blocked the import for ever.
    const String fifo = folder + "/pipe.json";
    ASSERT_EQ(::mkfifo(fifo.cString(), 0600), 0);
    const String huge = folder + "/huge.json";
    // Creates the file with one byte; truncate then lengthens it to one byte over the limit,
    // filled with zeros, without this test having to write 16 MiB.
    writeFile(huge, "{");
    ASSERT_EQ(::truncate(huge.cString(), FileInputStream::defaultMaximumTextSize + 1), 0);
    // A plain read would get stuck or run on with the first two: opening a FIFO for reading waits
    // for a writer, and /dev/zero has no end. The third has 16777216 + 1 = 16777217 bytes and so
    // just misses the limit.
    const struct
    {
        String path;
        std::string reason;
    } cases[] = {{fifo, "Not a regular file: a FIFO"},
                 {String("/dev/zero"), "Not a regular file: a device"},
                 {huge, "File too large: 16777217 bytes, at most 16777216"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path.toStdString());
        const Result r = handler->importBindingsFile(c.path);
        EXPECT_FALSE(r.ok);
        // Unlike bad content, a file that cannot be read keeps its reason in the import message,
        // together with the path.
        EXPECT_EQ(r.message.toStdString(), "Cannot read file: " + c.path.toStdString() + ": " + c.reason);
        EXPECT_EQ(globalJson(*handler).toStdString(), before);
    }
}

TEST_F(MidiLearnHandlerTest, ElementsThatDoNotFormABindingAreDroppedAlone)
{
    // The first member gives the message number as its name, in plain digits: signs, blanks and
    // letters are refused, and 128 is already too large. Its value must be a known target name in
    // the exact case. "Min" and "Max" must both be present as numbers. Order counts as well, so
    // the element that begins with "Min" is dropped although it has all its members. The last
    // three rows have no members or are no object.
    const char* const dropped[] = {
        "{ \"200\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1 }",
        "{ \"128\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1 }",
        "{ \"-5\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1 }",
        "{ \"+5\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1 }",
        "{ \"5x\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1 }",
        "{ \" 5\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1 }",
        "{ \"99999999999\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1 }",
        "{ \"5\" : \"No Such Parameter\", \"Min\" : 0, \"Max\" : 1 }",
        "{ \"5\" : \"delay mix\", \"Min\" : 0, \"Max\" : 1 }",
        "{ \"5\" : 3, \"Min\" : 0, \"Max\" : 1 }",
        "{ \"5\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : \"1\" }",
        "{ \"5\" : \"Delay Mix\", \"Max\" : 1 }",
        "{ \"Min\" : 0, \"5\" : \"Delay Mix\", \"Max\" : 1 }",
        "{ }",
        "[ ]",
        "\"5\"",
    };
    for (const char* element : dropped)
    {
        SCOPED_TRACE(element);
        // Places a good element behind the bad one to show that reading goes on after a dropped
        // element and still reports success.
        const std::string text =
            std::string("{ \"CC\" : [ ") + element + ", { \"9\" : \"Amp1 Gain\", \"Min\" : 0, \"Max\" : 1 } ] }";
        const Result r = handler->readBindings(parse(text.c_str()), true);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.message.toStdString(), "OK");
        // The good element had no "Data" and no "Tap", so they come back with their defaults, null
        // and false.
        EXPECT_EQ(presetJson(*handler).toStdString(),
                  "{ \"CC\" : [ { \"9\" : \"Amp1 Gain\", \"Min\" : 0, \"Max\" : 1.000000, \"Data\" : null, "
                  "\"Tap\" : false } ] }");
    }
}

TEST_F(MidiLearnHandlerTest, ReadLimitsNonTapRangesKeepsTapRangesAndCopiesData)
{
    // Traced by element: -3 to 7 on CC 1 becomes 0 to 1, because "yes" is no boolean and the
    // binding counts as non-tap. The second names the same target on CC 1 again and is dropped, so
    // 0.25 to 0.75 appears nowhere. The third is a tap binding and keeps -3 to 7.5. The PC element
    // shows that a "Data" object with its members arrives complete.
    const char* text = "{ \"CC\" : [ { \"1\" : \"Delay Mix\", \"Min\" : -3, \"Max\" : 7, \"Tap\" : \"yes\" },"
                       " { \"1\" : \"Delay Mix\", \"Min\" : 0.25, \"Max\" : 0.75 },"
                       " { \"2\" : \"Amp1 Gain\", \"Min\" : -3, \"Max\" : 7.5, \"Tap\" : true } ],"
                       " \"PC\" : [ { \"4\" : \"Preset - User selected\", \"Min\" : 0, \"Max\" : 1,"
                       " \"Data\" : { \"Bank\" : \"B\", \"Preset\" : \"P\" } } ] }";
    ASSERT_TRUE(handler->readBindings(parse(text), false).ok);

    const MidiBinding* mix = handler->findBinding(MidiBinding::globalScope, MidiBinding::controlChange, delayMix, 1);
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->minimum, 0.0f);
    EXPECT_EQ(mix->maximum, 1.0f); // the second binding of the target on CC 1 was dropped
    EXPECT_FALSE(mix->tap);
    // Looks at the set itself, since findBinding returns one binding and could not show a
    // duplicate stored behind it.
    EXPECT_EQ(handler->getBindingTable(MidiBinding::globalScope, MidiBinding::controlChange).findEntry(1)->value.size(),
              1);

    const MidiBinding* gain = handler->findBinding(MidiBinding::globalScope, MidiBinding::controlChange, ampGain, 2);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->minimum, -3.0f);
    EXPECT_EQ(gain->maximum, 7.5f);
    EXPECT_TRUE(gain->tap);

    const MidiBinding* chosen =
        handler->findBinding(MidiBinding::globalScope, MidiBinding::programChange, MidiBinding::presetUserSelected, 4);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->data.getObject().getValue("Bank").getString(), String("B"));
    EXPECT_EQ(chosen->data.getObject().getValue("Preset").getString(), String("P"));
    EXPECT_EQ(chosen->scope, MidiBinding::globalScope);
}

TEST_F(MidiLearnHandlerTest, NonFiniteRangeValuesNeverFormABinding)
{
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // Both flags are needed: a non-tap range is limited to 0 to 1 and a tap range is kept as read,
    // and neither way may let a non-finite value through.
    for (bool tap : {false, true})
    {
        for (float bad : values)
        {
            for (const char* member : {"Min", "Max"})
            {
                // Built by hand because JSON text has no notation for NaN or infinity.
                Variant element(Variant::Type::Object);
                // Must be added first, as reading takes the first member for the message number.
                // With "Min" in front the element would be dropped for its order, and the test
                // would prove nothing about the range.
                element.getObject().add(NamedVariant(String("5"), Variant(String("Delay Mix"))));
                element.getObject().add(NamedVariant(String("Min"), Variant(0.0)));
                element.getObject().add(NamedVariant(String("Max"), Variant(1.0)));
                element.getObject().add(NamedVariant(String("Tap"), Variant(tap)));
                // Spoils one end of the range and leaves the other finite, so that the check of
                // each end is tested on its own.
                element.getObject().setValue(String(member), Variant(static_cast<double>(bad)));
                Variant elements(Variant::Type::Array);
                elements.getArray().add(element);
                Variant json(Variant::Type::Object);
                json.getObject().add(NamedVariant(String("CC"), elements));
                // Reading succeeds even so, because the bad value costs just its element and not
                // the whole object.
                ASSERT_TRUE(handler->readBindings(json, true).ok);
                EXPECT_FALSE(handler->hasControlChangeBindings(5));
            }
        }
    }
    // A double beyond the float range is not finite either.
    ASSERT_TRUE(
        handler
            ->readBindings(
                parse("{ \"CC\" : [ { \"5\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1e300, \"Tap\" : true } ] }"), true)
            .ok);
    // 1e300 is finite as a double but far above the largest float, about 3.4e38. The flag is true
    // in this element, so the limiting of non-tap ranges cannot hide the value.
    EXPECT_FALSE(handler->hasControlChangeBindings(5));
}

// ---- Learning ------------------------------------------------------------

TEST_F(MidiLearnHandlerTest, LearnNeedsAPendingLearnAndStopsWhenAsked)
{
    EXPECT_EQ(handler->learn(cc(1), true), nullptr);
    EXPECT_FALSE(handler->hasControlChangeBindings(1));

    handler->beginLearning(request(MidiBinding::presetScope, delayMix, 0.2f, 0.8f), nullptr);
    EXPECT_TRUE(handler->isLearning());
    // With false the request stays open, so the next event binds the same target once more. Delay
    // Mix ends up on CC 1 and on CC 2, both with the range 0.2 to 0.8 from the one request.
    const MidiBinding* learned = handler->learn(cc(1), false);
    ASSERT_NE(learned, nullptr);
    // What comes back is the request kept by the handler, now with the kind and number of the
    // event, and not the entry in the tables.
    EXPECT_EQ(learned, &handler->getLearnTemplate());
    EXPECT_EQ(learned->kind, MidiBinding::controlChange);
    EXPECT_EQ(learned->number, 1);
    EXPECT_TRUE(handler->isLearning());
    ASSERT_NE(handler->learn(cc(2), true), nullptr);
    EXPECT_FALSE(handler->isLearning());
    EXPECT_EQ(handler->learn(cc(3), true), nullptr);

    const MidiBinding* onOne = handler->findBinding(MidiBinding::presetScope, MidiBinding::controlChange, delayMix, 1);
    ASSERT_NE(onOne, nullptr);
    EXPECT_EQ(onOne->minimum, 0.2f);
    EXPECT_EQ(onOne->maximum, 0.8f);
    EXPECT_NE(handler->findBinding(MidiBinding::presetScope, MidiBinding::controlChange, delayMix, 2), nullptr);
    EXPECT_FALSE(handler->hasControlChangeBindings(3));
    // A preset learn writes no file.
    EXPECT_FALSE(File(globalFile).exists());

    // Two of the four events were learned. The one before beginLearning and the one after the end
    // of learning told nobody.
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_FALSE(recorder.heard[0].global);
    EXPECT_EQ(recorder.heard[0].change, MidiBindingChangeListener::bindingLearned);
    EXPECT_EQ(recorder.heard[1].number, 2);
}

TEST_F(MidiLearnHandlerTest, TapTempoTargetAlwaysLearnsATapBinding)
{
    // Passes false for tap on purpose: the target alone makes this a tap binding. The range given
    // in the request is kept, with its maximum of 1500.
    learnNow(MidiBinding::presetScope, MidiBinding::tapTempo, cc(4), 300.0f, 1500.0f, Variant(), false);
    const MidiBinding* tap =
        handler->findBinding(MidiBinding::presetScope, MidiBinding::controlChange, MidiBinding::tapTempo, 4);
    ASSERT_NE(tap, nullptr);
    EXPECT_TRUE(tap->tap);
    EXPECT_EQ(tap->maximum, 1500.0f);
}

TEST_F(MidiLearnHandlerTest, CommandMovesAndClearsItsGlobalMessage)
{
    // Traced: presetNext sits on CC 10 and Amp1 Gain on CC 20, then presetNext is learned on CC
    // 20. A command has one global message, so it leaves CC 10, and it does not share that
    // message, so Amp1 Gain loses CC 20.
    learnNow(MidiBinding::globalScope, MidiBinding::presetNext, cc(10));
    learnNow(MidiBinding::globalScope, ampGain, cc(20));
    learnNow(MidiBinding::globalScope, MidiBinding::presetNext, cc(20));

    // Written as plain numbers here and below: scope 0 is preset and 1 is global; kind 0 is
    // control change and 1 is program change.
    EXPECT_EQ(handler->findBinding(1, 0, MidiBinding::presetNext, 10), nullptr);
    EXPECT_NE(handler->findBinding(1, 0, MidiBinding::presetNext, 20), nullptr);
    EXPECT_EQ(handler->findBinding(1, 0, ampGain, 20), nullptr);
    EXPECT_FALSE(handler->hasControlChangeBindings(10));
    EXPECT_EQ(handler->getControlChangeBindings(20).size(), 1);

    // A preset command also takes its message from the global tables, and the
    // global file follows.
    learnNow(MidiBinding::globalScope, delayMix, pc(5));
    learnNow(MidiBinding::presetScope, MidiBinding::tunerShowHide, pc(5));
    EXPECT_EQ(handler->findBinding(1, 1, delayMix, 5), nullptr);
    // A handler built from the file shows that the removal was saved as well, although the learn
    // that caused it had preset scope.
    MidiLearnHandler reread(makePrototype(), globalFile, String("MIDI Bindings"));
    EXPECT_EQ(globalJson(reread), globalJson(*handler));
    EXPECT_EQ(reread.findBinding(1, 1, delayMix, 5), nullptr);
}

TEST_F(MidiLearnHandlerTest, GlobalParameterLearnRemovesCommandsOnItsMessage)
{
    // The reverse of the case above: a parameter learned on the message of a global command pushes
    // the command out. Parameters among themselves may share a message, as Delay Mix and Amp1 Gain
    // do on CC 7 in RemovingABindingTellsListenersAndSavesTheGlobalFile.
    learnNow(MidiBinding::globalScope, MidiBinding::tunerShowHide, cc(20));
    learnNow(MidiBinding::globalScope, inputLevel, cc(20));
    EXPECT_EQ(handler->findBinding(1, 0, MidiBinding::tunerShowHide, 20), nullptr);
    EXPECT_NE(handler->findBinding(1, 0, inputLevel, 20), nullptr);
    // A preset parameter learn leaves the global command alone.
    learnNow(MidiBinding::globalScope, MidiBinding::tunerShowHide, cc(21));
    learnNow(MidiBinding::presetScope, inputLevel, cc(21));
    EXPECT_NE(handler->findBinding(1, 0, MidiBinding::tunerShowHide, 21), nullptr);
}

TEST_F(MidiLearnHandlerTest, ParameterKeepsSeveralMessagesAndOldRangeOnTheSameMessage)
{
    // A parameter is not moved by a second learn the way a command is; it gathers messages, here
    // CC 1 and CC 2.
    learnNow(MidiBinding::globalScope, delayMix, cc(1));
    learnNow(MidiBinding::globalScope, delayMix, cc(2));
    EXPECT_NE(handler->findBinding(1, 0, delayMix, 1), nullptr);
    EXPECT_NE(handler->findBinding(1, 0, delayMix, 2), nullptr);

    // Learning it again on CC 1 with another range changes nothing.
    learnNow(MidiBinding::globalScope, delayMix, cc(1), 0.3f, 0.4f);
    EXPECT_EQ(handler->findBinding(1, 0, delayMix, 1)->minimum, 0.0f);
    EXPECT_EQ(handler->findBinding(1, 0, delayMix, 1)->maximum, 1.0f);

    // A range change through the window hits only the first in table order.
    recorder.heard.clear();
    handler->setGlobalBindingMinimum(delayMix, 0.25f);
    handler->setGlobalBindingMaximum(delayMix, 0.5f);
    EXPECT_EQ(handler->findBinding(1, 0, delayMix, 1)->minimum, 0.25f);
    EXPECT_EQ(handler->findBinding(1, 0, delayMix, 1)->maximum, 0.5f);
    EXPECT_EQ(handler->findBinding(1, 0, delayMix, 2)->minimum, 0.0f);
    EXPECT_EQ(handler->findBinding(1, 0, delayMix, 2)->maximum, 1.0f);
    // Two calls give two notifications in call order, and the untouched binding on CC 2 causes
    // none.
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[0].change, MidiBindingChangeListener::minimumChanged);
    EXPECT_EQ(recorder.heard[1].change, MidiBindingChangeListener::maximumChanged);
    EXPECT_TRUE(recorder.heard[0].global);
    MidiLearnHandler reread(makePrototype(), globalFile, String("MIDI Bindings"));
    // Range edits are saved as well, so a new handler reads the changed maximum of 0.5 from the
    // file.
    EXPECT_EQ(reread.findBinding(1, 0, delayMix, 1)->maximum, 0.5f);

    // No binding of the target: nothing happens.
    recorder.heard.clear();
    handler->setGlobalBindingMinimum(ampGain, 0.5f);
    // Delay Mix is bound in the global tables alone, so the call for the preset tables finds
    // nothing to change.
    handler->setProgramBindingMaximum(delayMix, 0.5f);
    EXPECT_TRUE(recorder.heard.empty());
}

TEST_F(MidiLearnHandlerTest, ReplaceKeyMovesTheRelearnedBinding)
{
    learnNow(MidiBinding::presetScope, delayMix, cc(1));
    learnNow(MidiBinding::presetScope, delayMix, cc(2));
    // Names the message to give up. Without this key the learn on PC 9 would just add to the
    // others and leave Delay Mix on CC 1, CC 2 and PC 9; with it CC 1 goes and CC 2 stays.
    const MidiLearnHandler::MessageKey old{MidiBinding::controlChange, 1};
    learnNow(MidiBinding::presetScope, delayMix, pc(9), 0.0f, 1.0f, Variant(), false, &old);
    EXPECT_EQ(handler->findBinding(0, 0, delayMix, 1), nullptr);
    EXPECT_NE(handler->findBinding(0, 0, delayMix, 2), nullptr);
    EXPECT_NE(handler->findBinding(0, 1, delayMix, 9), nullptr);
}

TEST_F(MidiLearnHandlerTest, ChosenPresetCommandKeepsOneMessagePerPreset)
{
    Variant presetA = parse("{ \"Bank\" : \"Factory\", \"Preset\" : \"A\" }");
    Variant presetB = parse("{ \"Bank\" : \"Factory\", \"Preset\" : \"B\" }");
    // Traced: preset A goes to PC 1, preset B to PC 2, then A to CC 3. Bindings of this command
    // are told apart by their data, so the third learn removes A from PC 1, although the kind
    // differs, and leaves B on PC 2.
    learnNow(MidiBinding::presetScope, MidiBinding::presetUserSelected, pc(1), 0.0f, 1.0f, presetA);
    learnNow(MidiBinding::presetScope, MidiBinding::presetUserSelected, pc(2), 0.0f, 1.0f, presetB);
    learnNow(MidiBinding::presetScope, MidiBinding::presetUserSelected, cc(3), 0.0f, 1.0f, presetA);
    EXPECT_EQ(handler->findBinding(0, 1, MidiBinding::presetUserSelected, 1), nullptr);
    ASSERT_NE(handler->findBinding(0, 1, MidiBinding::presetUserSelected, 2), nullptr);
    EXPECT_TRUE(handler->findBinding(0, 1, MidiBinding::presetUserSelected, 2)->data == presetB);
    EXPECT_NE(handler->findBinding(0, 0, MidiBinding::presetUserSelected, 3), nullptr);
}

TEST_F(MidiLearnHandlerTest, PresetBindingsHideGlobalBindingsOfTheSameMessage)
{
    learnNow(MidiBinding::globalScope, ampGain, cc(7));
    learnNow(MidiBinding::presetScope, delayMix, cc(7));
    ASSERT_TRUE(handler->hasControlChangeBindings(7));
    // One binding and not two: the sets of the two scopes are not merged. The global set for CC 7
    // is still stored but does not show while the preset one has bindings.
    ASSERT_EQ(handler->getControlChangeBindings(7).size(), 1);
    EXPECT_EQ(handler->getControlChangeBindings(7).get(0).target, delayMix);
    {
        // The block ends this reader before the handler changes its tables again.
        MidiLearnHandler::AudioThreadReader reader(*handler);
        EXPECT_EQ(reader.getControlChangeBindings(7).get(0).target, delayMix);
        EXPECT_FALSE(reader.hasProgramChangeBindings(7));
    }

    // A preset set emptied by the window no longer hides the global one.
    handler->removeProgramBinding(delayMix, {MidiBinding::controlChange, 7});
    // The global binding was hidden and not deleted, so it shows again without being learned anew.
    EXPECT_EQ(handler->getControlChangeBindings(7).get(0).target, ampGain);

    learnNow(MidiBinding::presetScope, delayMix, cc(7));
    handler->clearProgramBindings();
    EXPECT_EQ(handler->getControlChangeBindings(7).get(0).target, ampGain);
    MidiLearnHandler::AudioThreadReader reader(*handler);
    EXPECT_EQ(reader.getControlChangeBindings(7).get(0).target, ampGain);
    // A number without bindings answers with an empty set, so callers may loop over the result
    // without asking first.
    EXPECT_TRUE(reader.getControlChangeBindings(8).isEmpty());
    EXPECT_TRUE(handler->getProgramChangeBindings(8).isEmpty());
}

TEST_F(MidiLearnHandlerTest, FindBindingAnswersNullOutsideItsTables)
{
    learnNow(MidiBinding::globalScope, delayMix, cc(7));
    // Starts from a lookup that succeeds; each line after it changes one argument. Scopes 2 and -1
    // and kind 3 belong to no table and must give null like an ordinary miss.
    EXPECT_NE(handler->findBinding(1, 0, delayMix, 7), nullptr);
    EXPECT_EQ(handler->findBinding(2, 0, delayMix, 7), nullptr);
    EXPECT_EQ(handler->findBinding(-1, 0, delayMix, 7), nullptr);
    EXPECT_EQ(handler->findBinding(1, 3, delayMix, 7), nullptr);
    EXPECT_EQ(handler->findBinding(1, 1, delayMix, 7), nullptr);
    EXPECT_EQ(handler->findBinding(0, 0, delayMix, 7), nullptr);
    EXPECT_EQ(handler->findBinding(1, 0, ampGain, 7), nullptr);
    EXPECT_EQ(handler->findBinding(1, 0, delayMix, 8), nullptr);
}

TEST_F(MidiLearnHandlerTest, TheFourTablesByName)
{
    // Each table gets one binding with its own target and number, so an accessor that returned the
    // wrong table would fail on its row.
    learnNow(MidiBinding::presetScope, inputLevel, cc(1));
    learnNow(MidiBinding::presetScope, delayMix, pc(2));
    learnNow(MidiBinding::globalScope, ampGain, cc(3));
    // Learned under one name and checked below as MidiBinding::tunerShowHide; the test needs both
    // names to have the same value.
    learnNow(MidiBinding::globalScope, MidiCommandTunerShowHide, pc(4));
    struct Case
    {
        // A reference into the handler, so a row shows the live table. No learn or edit runs after
        // the rows are built.
        const MidiLearnHandler::BindingTable& table;
        uint8_t number;
        int target;
    };
    const Case cases[] = {
        {handler->programControlChangeBindings(), 1, inputLevel},
        {handler->programProgramChangeBindings(), 2, delayMix},
        {handler->globalControlChangeBindings(), 3, ampGain},
        {handler->globalProgramChangeBindings(), 4, MidiBinding::tunerShowHide},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(c.table.size(), 1) << c.target;
        const auto* entry = c.table.findEntry(c.number);
        ASSERT_NE(entry, nullptr) << c.target;
        ASSERT_EQ(entry->value.size(), 1) << c.target;
        EXPECT_EQ(entry->value.get(0).target, c.target);
    }
    EXPECT_EQ(handler->getParameters().getParameterName(ampGain).toStdString(), "Amp1 Gain");
}

// ---- Editing -------------------------------------------------------------

TEST_F(MidiLearnHandlerTest, RemovingABindingTellsListenersAndSavesTheGlobalFile)
{
    learnNow(MidiBinding::globalScope, delayMix, cc(7));
    learnNow(MidiBinding::globalScope, ampGain, cc(7));
    recorder.heard.clear();

    // Nothing matching: the empty binding, nothing saved, nobody told.
    const String saved = readFile(globalFile);
    // Target and message must both match. Here the target is bound, but on CC 7 and not PC 7; in
    // the next call the message is right and the target has no binding there.
    const MidiBinding none = handler->removeGlobalBinding(delayMix, {MidiBinding::programChange, 7});
    EXPECT_EQ(none.target, MidiBinding::noTarget);
    EXPECT_EQ(none.kind, MidiBinding::noKind);
    EXPECT_EQ(none.number, MidiBinding::noNumber);
    EXPECT_EQ(handler->removeGlobalBinding(inputLevel, {MidiBinding::controlChange, 7}).target, MidiBinding::noTarget);
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(readFile(globalFile), saved);

    // Only the binding of this target leaves the set for CC 7; Amp1 Gain shares the message and
    // stays. The returned binding still tells what was removed.
    const MidiBinding removed = handler->removeGlobalBinding(delayMix, {MidiBinding::controlChange, 7});
    EXPECT_EQ(removed.target, delayMix);
    EXPECT_EQ(removed.number, 7);
    EXPECT_EQ(handler->findBinding(1, 0, delayMix, 7), nullptr);
    EXPECT_NE(handler->findBinding(1, 0, ampGain, 7), nullptr);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_TRUE(recorder.heard[0].global);
    EXPECT_EQ(recorder.heard[0].change, MidiBindingChangeListener::bindingRemoved);
    MidiLearnHandler reread(makePrototype(), globalFile, String("MIDI Bindings"));
    EXPECT_EQ(globalJson(reread), globalJson(*handler));

    // The last binding of a number leaves an empty set: "CC" is still written.
    handler->removeGlobalBinding(ampGain, {MidiBinding::controlChange, 7});
    // An emptied table therefore differs in the file from one never filled, which is left out
    // altogether, as in "{  }". Lookups treat the empty set as no binding.
    EXPECT_EQ(globalJson(*handler).toStdString(), "{ \"CC\" : [  ] }");
    EXPECT_FALSE(handler->hasControlChangeBindings(7));
}

TEST_F(MidiLearnHandlerTest, ListenersAreAddedOnceAndRemovedInOrder)
{
    // The fixture has added its recorder already, so the second addListener below for that one
    // must have no effect, or it would hear the learn twice.
    Recorder second;
    handler->addListener(&second);
    handler->addListener(&recorder);
    learnNow(MidiBinding::presetScope, delayMix, cc(1));
    EXPECT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(second.heard.size(), 1u);
    handler->removeListener(&recorder);
    learnNow(MidiBinding::presetScope, delayMix, cc(2));
    EXPECT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(second.heard.size(), 2u);
}

// ---- Preset bindings in the program ----------------------------------------

TEST_F(MidiLearnHandlerTest, PresetBindingsTravelInTheProgramMetadata)
{
    learnNow(MidiBinding::presetScope, delayMix, cc(7), 0.1f, 0.9f);
    learnNow(MidiBinding::presetScope, MidiBinding::presetPrevious, pc(3));

    // A program takes the bindings only if it already defines metadata of that name. Otherwise
    // storeProgramBindings answers false, adds nothing and leaves the program unmodified.
    Program without = makePrototype();
    EXPECT_FALSE(handler->storeProgramBindings(without));
    EXPECT_FALSE(without.hasMetadata(String("MIDI Bindings")));
    EXPECT_FALSE(without.isModified());

    Program with = makePrototype();
    // A null value is enough, since the name has to exist and its former content does not matter.
    with.defineMetadata(String("MIDI Bindings"), Variant());
    ASSERT_TRUE(handler->storeProgramBindings(with));
    const Variant& stored = with.getMetadata(String("MIDI Bindings"));
    ASSERT_TRUE(stored.isObject());
    EXPECT_EQ(JSON::toJsonText(stored), presetJson(*handler));

    // Empties the preset tables first, so the bindings found below can only come from the load.
    // The stored value belongs to the other program and is not affected.
    handler->clearProgramBindings();
    EXPECT_FALSE(handler->hasControlChangeBindings(7));
    ASSERT_TRUE(handler->loadProgramBindings(stored).ok);
    const MidiBinding* mix = handler->findBinding(0, 0, delayMix, 7);
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->scope, MidiBinding::presetScope);
    // The stored Variant is loaded directly with no text in between, so 0.1f is not rounded to six
    // decimals and can be compared exactly.
    EXPECT_EQ(mix->minimum, 0.1f);
    EXPECT_EQ(mix->maximum, 0.9f);
    EXPECT_NE(handler->findBinding(0, 1, MidiBinding::presetPrevious, 3), nullptr);
    EXPECT_FALSE(handler->hasControlChangeBindings(8));
    // The preset tables never reach the global file.
    EXPECT_FALSE(File(globalFile).exists());
}

// ---- Files ---------------------------------------------------------------

TEST_F(MidiLearnHandlerTest, FailedWritesReportThePath)
{
    learnNow(MidiBinding::presetScope, delayMix, cc(7));
    // A plain file stands where the path below needs a folder. Writing then fails whatever rights
    // the user has, which a folder without write permission would not ensure for root.
    writeFile(folder + "/plain", "x");
    const String unwritable = folder + "/plain/bindings.json";
    const Result exported = handler->exportBindingsFile(unwritable);
    EXPECT_FALSE(exported.ok);
    // The export message adds advice for the user; saveGlobalBindings reports the same failure
    // with the path alone.
    EXPECT_EQ(exported.message,
              String("Error writing file: ") + unwritable +
                  "\nCheck your user permission for the selected folder and the available drive space.");

    // Constructing a handler on such a path raises no error; the trouble shows up first when it
    // saves.
    MidiLearnHandler blocked(makePrototype(), unwritable, String("MIDI Bindings"));
    const Result saved = blocked.saveGlobalBindings();
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.message, String("Error writing file: ") + unwritable);
    // A failed save after a learn is not reported; the binding stays in memory.
    blocked.beginLearning(request(MidiBinding::globalScope, delayMix), nullptr);
    ASSERT_NE(blocked.learn(cc(7), true), nullptr);
    EXPECT_NE(blocked.findBinding(1, 0, delayMix, 7), nullptr);
    EXPECT_EQ(readFile(folder + "/plain").toStdString(), "x");
}

TEST_F(MidiLearnHandlerTest, SavingReplacesTheWholeFile)
{
    // Starts with three bindings and removes two, so each save writes a shorter text than the one
    // before.
    writeFile(globalFile, "{ \"CC\" : [ { \"1\" : \"Delay Mix\", \"Min\" : 0, \"Max\" : 1 },"
                          " { \"2\" : \"Amp1 Gain\", \"Min\" : 0, \"Max\" : 1 },"
                          " { \"3\" : \"Input Level\", \"Min\" : 0, \"Max\" : 1 } ] }");
    MidiLearnHandler h(makePrototype(), globalFile, String("MIDI Bindings"));
    EXPECT_TRUE(h.hasControlChangeBindings(3));
    h.removeGlobalBinding(inputLevel, {MidiBinding::controlChange, 3});
    h.removeGlobalBinding(ampGain, {MidiBinding::controlChange, 2});
    // The shorter text leaves nothing of the longer one behind.
    EXPECT_EQ(readFile(globalFile), globalJson(h));
    Variant reread;
    // Remains of the longer text behind the closing brace would not be valid JSON either.
    ASSERT_TRUE(JSON::parseJsonText(readFile(globalFile), reread).ok);
}

// ---- Hand-over between the audio thread and the message thread --------------

TEST_F(MidiLearnHandlerTest, PostedLearnEventIsLearnedOnTheMessageThread)
{
    int callbacks = 0;
    // The callback reports that work is waiting and here does nothing but count. The test stands
    // in for the message thread by calling handlePendingWork itself.
    handler->setPendingWorkCallback([&callbacks] { ++callbacks; });

    EXPECT_FALSE(handler->postLearnEvent(cc(7), true)); // not learning: dispatch it
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(handler->hasPendingWork());

    handler->beginLearning(request(MidiBinding::globalScope, delayMix), nullptr);
    // True means the event was taken for learning, so the caller must not dispatch it. The stop
    // flag takes effect at once and not when the queue is handled, which is why the next event is
    // refused and never queued.
    EXPECT_TRUE(handler->postLearnEvent(cc(7), true));
    EXPECT_FALSE(handler->isLearning()); // learning ends with the first message
    EXPECT_FALSE(handler->postLearnEvent(cc(8), true));
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(handler->hasPendingWork());
    // Nothing is learned, saved or heard until the message thread runs.
    EXPECT_FALSE(handler->hasControlChangeBindings(7));
    EXPECT_FALSE(File(globalFile).exists());
    EXPECT_TRUE(recorder.heard.empty());

    // Performs the steps that the posting left open: the binding goes into the tables, the global
    // file is written and the listeners are told.
    handler->handlePendingWork();
    EXPECT_FALSE(handler->hasPendingWork());
    EXPECT_NE(handler->findBinding(1, 0, delayMix, 7), nullptr);
    EXPECT_FALSE(handler->hasControlChangeBindings(8));
    EXPECT_TRUE(File(globalFile).exists());
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].number, 7);
}

TEST_F(MidiLearnHandlerTest, MessagesPostedForAReplacedLearnAreDropped)
{
    // Traced: CC 1 is posted for Delay Mix, then a new learn for Amp1 Gain begins before the queue
    // is handled. If the old message were still learned, CC 1 would be bound to Amp1 Gain, a
    // target it was not sent for.
    handler->beginLearning(request(MidiBinding::presetScope, delayMix), nullptr);
    EXPECT_TRUE(handler->postLearnEvent(cc(1), true));
    handler->beginLearning(request(MidiBinding::presetScope, ampGain), nullptr);
    handler->handlePendingWork();
    EXPECT_FALSE(handler->hasControlChangeBindings(1));
    // The dropped message carried the stop flag, but that belonged to the old learn and must not
    // end the new one.
    EXPECT_TRUE(handler->isLearning());

    // Without stopAfterThis every posted message is learned, in order.
    EXPECT_TRUE(handler->postLearnEvent(cc(2), false));
    EXPECT_TRUE(handler->postLearnEvent(pc(3), false));
    EXPECT_TRUE(handler->isLearning());
    handler->handlePendingWork();
    EXPECT_NE(handler->findBinding(0, 0, ampGain, 2), nullptr);
    EXPECT_NE(handler->findBinding(0, 1, ampGain, 3), nullptr);
    handler->stopLearning();
    EXPECT_FALSE(handler->postLearnEvent(cc(4), false));
}

TEST_F(MidiLearnHandlerTest, AudioThreadReaderStaysValidWhileTheTablesChange)
{
    std::atomic<bool> done{false};
    std::atomic<long> seen{0};
    // Plays the audio thread: it reads without pause while the test thread below learns, clears
    // and removes.
    std::thread audio([&] {
        while (!done.load())
        {
            // A new reader for each pass, alive for as long as the sets taken from it are in use.
            // The references from getControlChangeBindings do not leave its scope.
            MidiLearnHandler::AudioThreadReader reader(*handler);
            for (uint8_t n = 0; n < 4; ++n)
            {
                if (reader.hasControlChangeBindings(n))
                {
                    const auto& set = reader.getControlChangeBindings(n);
                    // A binding in the set of its own number adds 1, a misplaced one 1000000. With
                    // 250 good ones and one misplaced the total is 1000250, and the division at
                    // the end gives 1 instead of 0.
                    for (const MidiBinding& b : set)
                        seen.fetch_add(b.number == n ? 1 : 1000000);
                }
            }
        }
    });
    for (int i = 0; i < 300; ++i)
    {
        // 3 and 4 have no common factor, so twelve steps in a row go through all twelve pairs of
        // target and number.
        learnNow(MidiBinding::presetScope, i % 3, cc(static_cast<uint8_t>(i % 4)));
        if (i % 5 == 0)
            handler->clearProgramBindings();
        // Aims at the binding learned in this same step. When i is also a multiple of 5, as at 35,
        // the clear above has taken it already and the removal finds nothing.
        if (i % 7 == 0)
            handler->removeProgramBinding(i % 3, {MidiBinding::controlChange, static_cast<uint8_t>(i % 4)});
    }
    done.store(true);
    // The total is read after the join, when nothing adds to it any more. The thread uses handler
    // and two locals by reference, so it has to end before they do.
    audio.join();
    EXPECT_EQ(seen.load() / 1000000, 0); // every binding sat in the set of its own number
}

// ---- Change count --------------------------------------------------------

TEST_F(MidiLearnHandlerTest, EveryChangeOfTheTablesMovesTheChangeCountAndNothingElseDoes)
{
    // What a view that keeps a copy of the bindings relies on to know when
    // to read them again.
    struct Step
    {
        const char* what;
        std::function<void()> run;
        bool changes;
    };
    // The steps run in this order and build on each other: the posted message needs the open
    // learn, and the changes of minimum and the removals refer to the CC 7 binding that
    // handlePendingWork creates. Posting alone does not move the count, since the tables change
    // later. Adding or moving a step can change what the following ones should expect.
    const Step steps[] = {
        {"learn start", [this] { handler->beginLearning(request(MidiBinding::globalScope, delayMix), nullptr); },
         false},
        {"posted message", [this] { ASSERT_TRUE(handler->postLearnEvent(cc(7), true)); }, false},
        {"message learned", [this] { handler->handlePendingWork(); }, true},
        {"lookups",
         [this] {
             (void)handler->getBindingTable(1, 0);
             (void)globalJson(*handler);
         },
         false},
        {"minimum", [this] { handler->setGlobalBindingMinimum(delayMix, 0.25f); }, true},
        {"minimum of an unbound target", [this] { handler->setGlobalBindingMinimum(ampGain, 0.25f); }, false},
        {"remove",
         [this] {
             handler->removeGlobalBinding(delayMix, {MidiBinding::controlChange, 7});
         },
         true},
        {"remove of nothing",
         [this] {
             // The same call as before, but the binding is gone by now, so there is nothing to
             // count.
             handler->removeGlobalBinding(delayMix, {MidiBinding::controlChange, 7});
         },
         false},
        {"preset bindings read", [this] { ASSERT_TRUE(handler->loadProgramBindings(parse(goldenBindings)).ok); }, true},
        {"preset bindings cleared", [this] { handler->clearProgramBindings(); }, true},
        {"failed import", [this] { ASSERT_FALSE(handler->importBindingsFile(folder + "/missing.rdmb").ok); }, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Taken anew for each step. A change has to raise the count, by however much, so a step
        // that alters several bindings may move it by more than one.
        const uint64_t before = handler->getBindingsVersion();
        step.run();
        if (step.changes)
            EXPECT_GT(handler->getBindingsVersion(), before);
        else
            EXPECT_EQ(handler->getBindingsVersion(), before);
    }
}
