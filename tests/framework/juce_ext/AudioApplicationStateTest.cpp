/*
 * Saves the state of a TestApplication, restores it into the same or a fresh instance and checks
 * what was taken over. A state is JSON text followed by one NUL; many tests edit that text between
 * saving and restoring to get a renamed program, an unknown bank, an odd value or a broken block.
 * A restore works in stages: the block as a whole is accepted or refused, then the session entries
 * are set, then the program is checked, stored and applied. A failure at one stage does not undo
 * the stages before it.
 */
#include "support/TestApplication.h"

#include "core/JSON.h"
#include "framework/ProgramBankFiles.h"
#include "support/BoundedChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Pyrix;
using PyrixTest::TestApplication;

namespace
{
// The length is passed explicitly so that the final NUL stays part of the string; tests compare
// whole states and cut or move that NUL.
std::string saved(TestApplication& app)
{
    juce::MemoryBlock block;
    app.getStateInformation(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// Passes the real length, so a string with a NUL inside or with no bytes at all reaches the
// application as it is.
void restore(TestApplication& app, const std::string& bytes)
{
    app.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
}

std::vector<std::string> programNames(TestApplication& app)
{
    std::vector<std::string> names;
    auto& bank = app.getProgramBankAggregator().getCurrentBank();
    for (int i = 0; i < bank.getNumPrograms(); ++i)
        names.push_back(bank.getProgram(i)->getName().toStdString());
    return names;
}

// Replaces the first occurrence only. Text that is not found is a failure here, since the test
// would otherwise go on with an unchanged state and could pass for the wrong reason.
std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    const auto at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

// Two session entries are defined up front, so the saved states carry a Session Metadata member
// whose text the tests can edit.
class AudioApplicationStateTest : public ::testing::Test
{
protected:
    AudioApplicationStateTest()
    {
        app->applyCurrentProgram();
        app->defineSessionMetadata(String("Input Level"), Variant(0.5));
        app->defineSessionMetadata(String("View"), Variant("Pedals"));
    }

    // Declared before app so that it outlives the application.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<TestApplication> app = std::make_unique<TestApplication>();
};
}

TEST_F(AudioApplicationStateTest, RoundTripIntoAFreshInstance)
{
    app->selectProgram(1, false);
    // Each value set from here on differs from what a new instance starts with, so a part that is
    // not restored shows up in the checks on fresh.
    app->getHostParameter(0)->setValueNotifyingHost(0.83f);
    app->setProgramMetadata(String("Cabinet"), Variant("2x10"));
    app->setSessionMetadata(String("Input Level"), Variant(0.25));
    app->setSessionMetadata(String("View"), Variant("Cabinet"));
    const std::string state = saved(*app);

    ASSERT_GE(state.size(), 2u);
    EXPECT_EQ(state.back(), '\0');
    EXPECT_EQ(state[state.size() - 2], '}');
    // The only NUL is the one at the end, so the text can also be read as a C string.
    EXPECT_EQ(std::count(state.begin(), state.end(), '\0'), 1);
    EXPECT_EQ(state.rfind("{ \"Model\"", 0), 0u) << state;
    EXPECT_NE(state.find("\"Session Metadata\""), std::string::npos);

    TestApplication fresh;
    fresh.defineSessionMetadata(String("Input Level"), Variant(0.5));
    fresh.defineSessionMetadata(String("View"), Variant("Pedals"));
    fresh.clearLog();
    restore(fresh, state);

    EXPECT_EQ(fresh.current().getName().toStdString(), "Crunch");
    EXPECT_FLOAT_EQ(fresh.current().getParameterValue(0), 0.83f);
    EXPECT_NEAR(fresh.hostValue(0), 0.83f, 1e-6);
    EXPECT_EQ(fresh.current().getMetadata(String("Cabinet")).getString().toStdString(), "2x10");
    EXPECT_DOUBLE_EQ(fresh.getSessionMetadata(String("Input Level")).getDouble(), 0.25);
    EXPECT_EQ(fresh.getSessionMetadata(String("View")).getString().toStdString(), "Cabinet");
    // Crunch is already in the bank, so its values are replaced in place and no fourth program
    // appears.
    EXPECT_EQ(programNames(fresh), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
    // Saving the restored instance gives the same bytes, so a save and restore loses nothing that
    // the state holds.
    EXPECT_EQ(saved(fresh), state);
}

TEST_F(AudioApplicationStateTest, RestoreRunsSessionHooksThenTheProgramCheckThenApplies)
{
    const std::string state = saved(*app);
    app->clearLog();
    restore(*app, state);

    ASSERT_GE(app->log.size(), 5u);
    // Session entries in their saved order, each validated then applied.
    const auto& log = app->log;
    const auto program = std::find(log.begin(), log.end(), "validate program Clean");
    ASSERT_NE(program, log.end());
    const std::vector<std::string> sessionPart(log.begin(), program);
    // Two session entries with two log lines each, validate and then set, come before the program
    // check.
    ASSERT_EQ(sessionPart.size(), 4u);
    for (size_t i = 0; i < sessionPart.size(); i += 2)
    {
        EXPECT_EQ(sessionPart[i].rfind("validate session ", 0), 0u);
        // "validate session " has 17 characters, so substr(17) is what follows it, and both lines
        // of a pair must end alike.
        EXPECT_EQ(sessionPart[i + 1], "session " + sessionPart[i].substr(17));
    }
    // Then the program is applied (and the undo history cleared).
    EXPECT_EQ(*(program + 1), "host 0");
    EXPECT_FALSE(app->getUndoRedoHandler().canUndo());
}

// With no session entries defined the member is left out altogether, and restoring such a state
// must not call the session hooks.
TEST_F(AudioApplicationStateTest, AnEmptySessionMapWritesNoMember)
{
    TestApplication bare;
    const std::string state = saved(bare);
    EXPECT_EQ(state.find("Session Metadata"), std::string::npos);
    EXPECT_EQ(state.back(), '\0');
    bare.clearLog();
    restore(bare, state);
    EXPECT_EQ(std::count_if(bare.log.begin(), bare.log.end(),
                            [](const std::string& line) { return line.find("session") != std::string::npos; }),
              0);
}

TEST_F(AudioApplicationStateTest, RefusedBlocksLeaveTheInstanceAsItWas)
{
    const std::string good = saved(*app);
    // The state without its final NUL, from which several rows build their own wrong ending.
    const std::string text = good.substr(0, good.size() - 1);
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The literal after Cl is split in two because a hex escape takes in as many hex digits as
    // follow, and the a of "an" is one. The row with the inner NUL gives the length 5, since a
    // std::string made from the bare literal would end at Cl.
    const Case cases[] = {
        {"no final NUL", text},
        {"blank after the closing brace", text + " " + std::string(1, '\0')},
        {"newline after the closing brace", text + "\n" + std::string(1, '\0')},
        {"invalid UTF-8", replaced(good, "Clean",
                                   "Cl\xff"
                                   "an")},
        {"NUL inside the text", replaced(good, "Clean", std::string("Cl\0an", 5))},
        {"not an object", "[ ]" + std::string(1, '\0')},
        {"a single byte", std::string(1, '\0')},
        {"empty", std::string()},
        {"not JSON", "{ \"Model\" : }" + std::string(1, '\0')},
    };
    const std::string modified = replaced(good, "\"View\" : \"Pedals\"", "\"View\" : \"Amp\"");
    for (const auto& c : cases)
    {
        app->clearLog();
        restore(*app, c.bytes);
        // An empty log shows that not even the session hooks ran: the block is refused before any
        // part of it is used.
        EXPECT_TRUE(app->log.empty()) << c.name;
        EXPECT_EQ(saved(*app), good) << c.name;
    }
    // The same bytes with a valid end do restore.
    restore(*app, modified);
    EXPECT_EQ(app->getSessionMetadata(String("View")).getString().toStdString(), "Amp");
}

TEST_F(AudioApplicationStateTest, AProgramThatFailsItsCheckStoresNothingButKeepsTheSessionValues)
{
    app->getHostParameter(0)->setValueNotifyingHost(0.66f);
    std::string state = saved(*app);
    state = replaced(state, "\"View\" : \"Pedals\"", "\"View\" : \"Amp\"");
    state = replaced(state, "\"Name\" : \"Clean\"", "\"Name\" : \"Other\"");
    // Moves away from the saved program, so that a restore that went too far would show up as a
    // change from Lead.
    app->selectProgram(2, false);
    app->refuseProgram = true;
    restore(*app, state);
    // The session entries are set before the program is checked, so Amp stays even though the
    // program was refused.
    EXPECT_EQ(app->getSessionMetadata(String("View")).getString().toStdString(), "Amp");
    EXPECT_EQ(programNames(*app), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
    EXPECT_EQ(app->current().getName().toStdString(), "Lead");
}

TEST_F(AudioApplicationStateTest, AnUndefinedSessionKeyIsAddedAndSavedAgain)
{
    std::string state = saved(*app);
    // Puts a key that was not defined before in front of the known ones. It must be kept, as
    // otherwise saving again would lose it.
    state = replaced(state, "\"Session Metadata\" : { ", "\"Session Metadata\" : { \"Locked Routing\" : 2, ");
    restore(*app, state);
    EXPECT_EQ(app->getSessionMetadata(String("Locked Routing")).getInt(), 2);
    EXPECT_NE(saved(*app).find("\"Locked Routing\" : 2"), std::string::npos);
}

TEST_F(AudioApplicationStateTest, ADefaultProgramOfBankDefaultIsStoredAsTheUserPreset)
{
    std::string state = saved(*app);
    state = replaced(state, "\"Name\" : \"Clean\"", "\"Name\" : \"Default\"");
    state = replaced(state, "\"Bank\" : \"Factory\"", "\"Bank\" : \"Default\"");
    restore(*app, state);
    EXPECT_EQ(app->current().getName().toStdString(), "User Preset 1");
    // The program joins the current bank under the user preset's name; its values, such as Clean's
    // gain of 0.1, come along.
    EXPECT_EQ(programNames(*app), (std::vector<std::string>{"Clean", "Crunch", "Lead", "User Preset 1"}));
    EXPECT_NEAR(app->hostValue(0), 0.1f, 1e-6);
}

TEST_F(AudioApplicationStateTest, StoredValuesOutsideTheNormalisedRangeAreLimited)
{
    std::string state = saved(*app);
    // Each parameter's stored number, whatever its written form, replaced.
    const auto withValue = [](std::string text, const std::string& name, const std::string& value) {
        const std::string key = "{ \"" + name + "\" : ";
        const auto at = text.find(key);
        EXPECT_NE(at, std::string::npos) << name;
        if (at != std::string::npos)
        {
            const auto start = at + key.size();
            // The old number runs from the end of the key to the next blank, so it is replaced
            // whether it was written as 0.1 or in a longer form.
            text.replace(start, text.find(' ', start) - start, value);
        }
        return text;
    };
    state = withValue(state, "Gain", "1e30");
    state = withValue(state, "Bass", "-7");
    state = withValue(state, "Level", "0.375");

    TestApplication fresh;
    restore(fresh, state);
    // 1e30 is limited to 1 and -7 to 0, while 0.375 lies inside the range and comes through
    // unchanged.
    EXPECT_FLOAT_EQ(fresh.current().getParameterValue(0), 1.0f);
    EXPECT_FLOAT_EQ(fresh.current().getParameterValue(1), 0.0f);
    EXPECT_FLOAT_EQ(fresh.current().getParameterValue(2), 0.375f);
    EXPECT_FLOAT_EQ(fresh.hostValue(0), 1.0f);
    EXPECT_FLOAT_EQ(fresh.hostValue(1), 0.0f);
}

TEST_F(AudioApplicationStateTest, RestoringTwice)
{
    // Bank in the list: the second restore only copies values.
    app->getHostParameter(1)->setValueNotifyingHost(0.61f);
    const std::string state = saved(*app);
    restore(*app, state);
    restore(*app, state);
    EXPECT_EQ(programNames(*app), (std::vector<std::string>{"Clean", "Crunch", "Lead"}));
    EXPECT_FLOAT_EQ(app->current().getParameterValue(1), 0.61f);

    // Bank not in the list: each restore adds a program to the current bank.
    const std::string elsewhere = replaced(state, "\"Bank\" : \"Factory\"", "\"Bank\" : \"Elsewhere\"");
    restore(*app, elsewhere);
    restore(*app, elsewhere);
    // Clean is taken, so the first restore adds Clean 2. The second finds both Clean and Clean 2
    // taken and appends another 2, which gives Clean 2 2.
    EXPECT_EQ(programNames(*app), (std::vector<std::string>{"Clean", "Crunch", "Lead", "Clean 2", "Clean 2 2"}));
    EXPECT_EQ(app->current().getName().toStdString(), "Clean 2 2");
}

TEST_F(AudioApplicationStateTest, AQuoteInTheNameRoundTrips)
{
    app->getProgramBankAggregator().getCurrentBank().putProgram(
        PyrixTest::applicationProgram("The \"Big\" One", 0.2f, 0.2f, 0.2f), true);
    app->applyCurrentProgram();
    const std::string state = saved(*app);
    // In the saved text each quote of the name has a backslash before it; unescaped, it would end
    // the JSON string early.
    EXPECT_NE(state.find("The \\\"Big\\\" One"), std::string::npos) << state;

    TestApplication fresh;
    restore(fresh, state);
    EXPECT_EQ(fresh.current().getName().toStdString(), "The \"Big\" One");
}

TEST_F(AudioApplicationStateTest, WithoutACurrentProgramTheStateHoldsADefaultProgramOfTheProductVersion)
{
    // A bank without programs: there is no current program to write.
    TestApplication empty;
    empty.getProgramBankAggregator().putBank(PyrixTest::applicationBank("Empty", {}), true);
    ASSERT_EQ(empty.getProgramBankAggregator().getCurrentBank().getNumPrograms(), 0);
    empty.defineSessionMetadata(String("View"), Variant("Cab"));

    const std::string state = saved(empty);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state.back(), '\0');
    Variant root;
    // c_str() makes the String end at the final NUL, so the parser gets the JSON text alone.
    ASSERT_TRUE(JSON::parseJsonText(String(state.c_str()), root).ok) << state;
    const auto& members = root.getObject();
    EXPECT_EQ(members.getValue(String("Name")).getString().toStdString(), "Default");
    const Variant& attributes = members.getValue(String("Attributes"));
    ASSERT_TRUE(attributes.isObject()) << state;
    EXPECT_EQ(attributes.getObject().getValue(String("Version")).getInt(),
              PyrixTest::applicationDescriptor().getVersionNumber());
    EXPECT_TRUE(members.getValue(String("Parameters")).isArray());
    EXPECT_TRUE(members.getValue(String("Session Metadata")).isObject());

    // It restores like any state: stored as the user preset and applied.
    restore(*app, state);
    EXPECT_EQ(app->current().getName().toStdString(), "User Preset 1");
    EXPECT_EQ(app->getSessionMetadata(String("View")).getString().toStdString(), "Cab");
}

namespace
{
// The state of the test application's current program with its name padded
// (by blanks inside the name) to a state of exactly size bytes, NUL included.
std::string stateOfSize(TestApplication& app, size_t size)
{
    // The blanks go in just before the closing quote of the name: a state of 1000 bytes asked for
    // at 1500 gets 500 of them. A size that is not above the present one returns the state
    // unchanged. The name must be one that JSON writes without escapes, or the search would not
    // find it.
    const std::string good = saved(app);
    const std::string name = "\"Name\" : \"" + app.current().getName().toStdString();
    const size_t at = good.find(name);
    EXPECT_NE(at, std::string::npos);
    std::string state = good;
    if (size > good.size())
        state.insert(at + name.size(), size - good.size(), ' ');
    return state;
}
}

// A host state is refused above the size of the largest bank file, as a bank
// file would be; one at that size restores, in bounded time and memory (a
// state of a long program name once took 2 s per megabyte and 300 MB of name
// ran out of a minute and 2.5 GB).
TEST_F(AudioApplicationStateTest, StatesAboveTheBankFileCapAreRefused)
{
    const size_t cap = static_cast<size_t>(ProgramBankFiles::maximumFileSize);
    app->getProgramBankAggregator().getCurrentBank().putProgram(PyrixTest::applicationProgram("Long", 0.2f, 0.2f, 0.2f),
                                                                true);
    app->applyCurrentProgram();
    const std::string good = saved(*app);

    // The cap counts the text without its NUL: cap + 2 bytes are cap + 1 of text and so one too
    // many, while the cap + 1 used further down is just allowed.
    const std::string above = stateOfSize(*app, cap + 2);
    {
        TestApplication fresh;
        const std::string before = saved(fresh);
        fresh.clearLog();
        restore(fresh, above);
        EXPECT_TRUE(fresh.log.empty());
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
        // states, one of which could be as large as the cap.
        EXPECT_TRUE(saved(fresh) == before) << "the state above the cap was taken";
    }

    // AddressSanitizer adds memory and run time of its own, so the part with fixed bounds is left
    // to builds without it.
    if (PyrixTest::addressSanitizerBuild)
        return;
    const std::string atTheCap = stateOfSize(*app, cap + 1);
    TestApplication fresh;
    // The first bound grows with the cap, at 48 times its size, and is worked out in 64 bits. An
    // empty result means that the bounds held and the function returned true.
    const std::string failure = PyrixTest::failureWithinBounds(48 * uint64_t(cap), 60, [&] {
        restore(fresh, atTheCap);
        // "Long" has 4 characters and the padding adds cap + 1 - good.size(), so this length shows
        // that the name was restored whole and not cut short.
        return fresh.current().getName().toStdString().size() == 4 + (cap + 1 - good.size());
    });
    EXPECT_EQ(failure, "");
}
