/*
 * Checks how a bank of programs, and a list of such banks, keep names, versions and current index
 * consistent as items are added, replaced, copied, sorted and removed. Tests build banks with
 * makeBank or directly from a prototype, change them, then compare programNames, the current index
 * and the per-program stamps. A stamp is the bank name and version held in each program, and
 * expectStamped compares it with the owning bank. Lookup and duplicate checks ignore case
 * throughout, while the stored spelling is that of the last item put in. Set and
 * ProgramBankAggregator tests then cover whole banks being stored, moved and selected.
 */
#include "core/Set.h"
#include "framework/ProgramBank.h"
#include "framework/ProgramBankAggregator.h"
#include "support/BankFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pyrix;
using PyrixTest::makeProgram;
using PyrixTest::makePrototype;
using PyrixTest::programNames;

namespace
{
class ProgramBankTest : public ::testing::Test
{
protected:
    // Banks are given the address of this object, and getDescriptor returns that same address, so
    // it must outlive them. As a fixture member it is fresh for each test and is destroyed after
    // the banks local to the test body.
    ApplicationDescriptor descriptor = PyrixTest::makeDescriptor();

    // A bank "Rock" holding the prototype copy and the named programs.
    ProgramBank makeBank(std::initializer_list<const char*> names)
    {
        // The prototype copy takes index 0 under the name "Default", so the names passed in start
        // at index 1. makeBank({"Clean", "Lead"}) gives Default, Clean, Lead at 0, 1, 2.
        ProgramBank bank(String("Rock"), makePrototype(), &descriptor);
        float gain = 0.1f;
        for (const char* name : names)
        {
            // Passing false leaves the current index at 0, on the prototype copy. Names that match
            // ignoring case would replace one another here, so callers pass distinct ones.
            bank.putProgram(makeProgram(name, gain), false);
            gain += 0.1f;
        }
        return bank;
    }
};

// Holds a bank to the rule that its programs carry its own name and version. The checks are
// non-fatal and print the program index, so one run shows each mismatch; a bank without programs
// passes.
void expectStamped(const ProgramBank& bank)
{
    for (int i = 0; i < bank.getNumPrograms(); ++i)
    {
        EXPECT_EQ(bank.getProgram(i)->getBankName().toStdString(), bank.getName().toStdString()) << i;
        EXPECT_EQ(bank.getProgram(i)->getVersion(), bank.getVersion()) << i;
    }
}
}

TEST_F(ProgramBankTest, DescriptorBankHoldsOneStampedPrototypeCopy)
{
    ProgramBank bank(String("Rock"), &descriptor);
    EXPECT_EQ(bank.getVersion(), 20003);
    EXPECT_EQ(bank.getDescriptor(), &descriptor);
    const Program& prototype = bank.getPrototype();
    EXPECT_EQ(prototype.getName().toStdString(), "Default");
    EXPECT_EQ(prototype.getModel().toStdString(), "Corvane");
    // Fatal, because the next checks read parameter 2, which exists only if there are three.
    ASSERT_EQ(prototype.getNumParameters(), 3);
    EXPECT_EQ(prototype.getParameterName(2).toStdString(), "Parameter 2");
    EXPECT_EQ(prototype.getParameterValue(2), 0.5f);

    ASSERT_EQ(bank.getNumPrograms(), 1);
    EXPECT_EQ(bank.getCurrentProgramIndex(), 0);
    EXPECT_EQ(bank.getCurrentProgram()->getName().toStdString(), "Default");
    // The listed program is a separate object from the prototype, so editing one does not touch
    // the other.
    EXPECT_NE(bank.getCurrentProgram(), &bank.getPrototype());
    EXPECT_TRUE(bank.getMetadata().isEmpty());
    EXPECT_FALSE(bank.isReadOnly());
    expectStamped(bank);
}

TEST_F(ProgramBankTest, CopiesAndAssignmentStampEveryProgram)
{
    ProgramBank source = makeBank({"Clean", "Lead"});
    source.setVersion(3);
    // Gives one program a stamp that disagrees with its bank. The assignment below has to replace
    // ("Elsewhere", 5) with ("Rock", 3) instead of copying it along.
    source.getProgram(1)->setBank(String("Elsewhere"), 5);
    source.getMetadata().set(String("Author"), Variant("me"));
    source.setCurrentProgramIndex(2);

    // Starts with another name, version and program list, so a member skipped by the assignment
    // would show up in the checks.
    ProgramBank target(String("Jazz"), makePrototype(), &descriptor);
    target.setVersion(7);
    target = source;
    EXPECT_EQ(target.getName().toStdString(), "Rock");
    EXPECT_EQ(target.getVersion(), 3);
    EXPECT_EQ(programNames(target), (std::vector<std::string>{"Default", "Clean", "Lead"}));
    EXPECT_EQ(target.getCurrentProgramIndex(), 2);
    EXPECT_EQ(target.getMetadata().size(), 1);
    expectStamped(target);
    // Programs are copied deeply: both banks hold a "Clean" at index 1, but at different
    // addresses.
    EXPECT_NE(target.getProgram(1), source.getProgram(1));

    // Self-assignment must not clear the programs before reading them; all three have to survive.
    target = target;
    EXPECT_EQ(target.getNumPrograms(), 3);

    // A copy into a bank of another version stamps with that version.
    ProgramBank versioned(source);
    versioned.getProgram(1)->setBank(String("Rock"), 3);
    versioned.getProgram(2)->setBank(String("Rock"), 5);
    versioned.setVersion(7);
    ProgramBank copy(versioned);
    EXPECT_EQ(copy.getProgram(1)->getVersion(), 7);
    EXPECT_EQ(copy.getProgram(2)->getVersion(), 7);
}

TEST_F(ProgramBankTest, PutProgramReplacesByNameIgnoringCase)
{
    ProgramBank bank = makeBank({"Clean", "Bright Lead", "Crunch"});
    Program replacement = makeProgram("BRIGHT lead", 0.9f);
    replacement.setBank(String("Other"), 99);

    // Matches "Bright Lead" at index 2 and replaces it there, taking over the new spelling and
    // value. The foreign stamp ("Other", 99) is overwritten with the bank's own.
    bank.putProgram(replacement, false);
    EXPECT_EQ(programNames(bank), (std::vector<std::string>{"Default", "Clean", "BRIGHT lead", "Crunch"}));
    EXPECT_EQ(bank.getCurrentProgramIndex(), 0);
    EXPECT_FLOAT_EQ(bank.getProgram(2)->getParameterValue(0), 0.9f);
    expectStamped(bank);

    // Replacing with true keeps the count at 4 and moves the current index to the replaced slot. A
    // new name, as with "Solo" below, is appended and selected at the end instead.
    bank.putProgram(replacement, true);
    EXPECT_EQ(bank.getNumPrograms(), 4);
    EXPECT_EQ(bank.getCurrentProgramIndex(), 2);

    bank.putProgram(makeProgram("Solo", 0.3f), true);
    EXPECT_EQ(bank.getNumPrograms(), 5);
    EXPECT_EQ(bank.getCurrentProgramIndex(), 4);

    // A program of the bank itself can be put back.
    bank.putProgram(*bank.getProgram(1), false);
    EXPECT_EQ(bank.getProgram(1)->getName().toStdString(), "Clean");

    bank.setReadOnly(true);
    bank.putProgram(makeProgram("Blocked?", 0.1f), false);
    EXPECT_TRUE(bank.containsProgram(String("blocked?")));
}

TEST_F(ProgramBankTest, IndexOfProgramHandlesNullAndEmptyNames)
{
    ProgramBank bank = makeBank({"Clean"});
    // Both the null and the empty string give -1 while no program has an empty name. Once one is
    // added, the empty string is an ordinary name and is found at index 2.
    EXPECT_EQ(bank.indexOfProgram(String()), -1);
    EXPECT_EQ(bank.indexOfProgram(String("")), -1);
    bank.putProgram(makeProgram("", 0.2f), false);
    EXPECT_EQ(bank.indexOfProgram(String("")), 2);
    EXPECT_EQ(bank.indexOfProgram(String("CLEAN")), 1);
    EXPECT_FALSE(bank.containsProgram(String("Missing")));
}

TEST_F(ProgramBankTest, RemovalMovesTheCurrentIndex)
{
    // One removal: the current index before it, the index removed, and the current index expected
    // after it.
    struct Case
    {
        int current;
        int removed;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 0}, // removing the current program at 0 keeps 0
        {3, 3, 2}, // removing the current program above 0 moves down
        {3, 1, 2}, // removing below the current one moves down
        {1, 3, 1}, // removing above leaves it
    };
    for (const Case& c : cases)
    {
        // A new bank per case, since each removal shifts indices. It holds Default, A, B, C, D at
        // 0 to 4: with C current at 3, removing A leaves C current at 2, while removing C itself
        // selects B at 2.
        ProgramBank bank = makeBank({"A", "B", "C", "D"});
        bank.setCurrentProgramIndex(c.current);
        EXPECT_EQ(bank.removeProgram(c.removed), c.expected) << c.current << " " << c.removed;
        EXPECT_EQ(bank.getCurrentProgramIndex(), c.expected);
        EXPECT_EQ(bank.getNumPrograms(), 4);
    }

    ProgramBank bank = makeBank({"A", "B"});
    bank.setCurrentProgramIndex(2);
    bank.removeCurrentProgram();
    EXPECT_EQ(programNames(bank), (std::vector<std::string>{"Default", "A"}));
    EXPECT_EQ(bank.getCurrentProgramIndex(), 1);
}

TEST_F(ProgramBankTest, SetNameAndVersionRestampUnlessReadOnly)
{
    ProgramBank bank = makeBank({"Clean"});
    bank.setName(String("Metal"));
    bank.setVersion(11);
    EXPECT_EQ(bank.getName().toStdString(), "Metal");
    expectStamped(bank);
    EXPECT_EQ(bank.getProgram(1)->getVersion(), 11);

    // While read-only, setName and setVersion are silently ignored, for the bank and for the
    // stamps in its programs alike.
    bank.setReadOnly(true);
    bank.setName(String("Pop"));
    bank.setVersion(12);
    EXPECT_EQ(bank.getName().toStdString(), "Metal");
    EXPECT_EQ(bank.getVersion(), 11);
    EXPECT_EQ(bank.getProgram(1)->getBankName().toStdString(), "Metal");
    bank.setReadOnly(false);
    EXPECT_FALSE(bank.isReadOnly());
}

TEST_F(ProgramBankTest, SortKeepsTheCurrentProgram)
{
    ProgramBank bank = makeBank({"b", "A", "c"});
    // Drops "Default", leaving b, A, c at 0 to 2.
    bank.removeProgram(0);
    bank.setCurrentProgramIndex(2); // "c"
    bank.sortPrograms();
    EXPECT_EQ(programNames(bank), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(bank.getCurrentProgramIndex(), 2);

    ProgramBank other = makeBank({"zeta", "Alpha", "mid", "Beta", "alphA2"});
    // The sort moves "mid" from index 3 to 4, so the current index has to follow the program and
    // not the position. The expected order also depends on ignoring case: a plain character
    // comparison would put "Default" before "alphA2".
    other.setCurrentProgramIndex(3); // "mid"
    other.sortPrograms();
    EXPECT_EQ(programNames(other), (std::vector<std::string>{"Alpha", "alphA2", "Beta", "Default", "mid", "zeta"}));
    EXPECT_EQ(other.getCurrentProgram()->getName().toStdString(), "mid");

    // -1 means no current program, and sorting must not turn it into a valid index.
    other.setCurrentProgramIndex(-1);
    other.sortPrograms();
    EXPECT_EQ(other.getCurrentProgramIndex(), -1);
}

TEST_F(ProgramBankTest, ComparatorIgnoresCase)
{
    const auto& comparator = ProgramBank::ProgramComparator::getInstance();
    EXPECT_EQ(&comparator, &ProgramBank::ProgramComparator::getInstance());
    Program a = makeProgram("apple", 0.1f);
    Program b = makeProgram("BANANA", 0.1f);
    Program c = makeProgram("Apple", 0.1f);
    Program* pa = &a;
    Program* pb = &b;
    Program* pc = &c;
    // The lower-case "apple" sorts before the upper-case "BANANA", which a plain character
    // comparison would reverse. The results are compared with exactly -1, 0 and 1, not just by
    // sign.
    EXPECT_EQ(comparator.compare(pa, pb), -1);
    EXPECT_EQ(comparator.compare(pb, pa), 1);
    EXPECT_EQ(comparator.compare(pa, pc), 0);
    EXPECT_TRUE(comparator.equals(pa, pc));
    EXPECT_FALSE(comparator.equals(pa, pb));
}

TEST_F(ProgramBankTest, BankSetRefusesNamesEqualIgnoringCase)
{
    Set<ProgramBank> banks(16);
    EXPECT_TRUE(banks.add(makeBank({"Clean"})));
    // Equality rests on the name alone: this bank lacks "Clean" yet still counts as a duplicate of
    // "Rock". Even set(0, ...) is refused, although index 0 holds the very bank it equals.
    ProgramBank upper(String("ROCK"), makePrototype(), &descriptor);
    EXPECT_FALSE(banks.add(upper));
    EXPECT_FALSE(banks.insert(0, upper));
    EXPECT_FALSE(banks.addFirst(upper));
    EXPECT_FALSE(banks.set(0, upper));
    EXPECT_EQ(banks.size(), 1);

    // Growing the set moves banks without losing their programs or stamps.
    for (int i = 0; i < 40; ++i)
    {
        ProgramBank bank(String("Bank ").concat(String(i, "%i")), makePrototype(), &descriptor);
        bank.putProgram(makeProgram("P", 0.5f), false);
        ASSERT_TRUE(banks.add(bank));
    }
    // The first bank plus "Bank 0" to "Bank 39", so index 40 is "Bank 39" with Default and P.
    ASSERT_EQ(banks.size(), 41);
    EXPECT_EQ(programNames(banks.get(0)), (std::vector<std::string>{"Default", "Clean"}));
    EXPECT_EQ(banks.get(40).getNumPrograms(), 2);
    expectStamped(banks.get(40));
    // The later banks shift down by one, and "Bank 0" arrives at index 0 with its programs still
    // stamped.
    banks.removeAt(0);
    EXPECT_EQ(banks.get(0).getName().toStdString(), "Bank 0");
    expectStamped(banks.get(0));
}

TEST_F(ProgramBankTest, AggregatorPutBankSelectsAndReplaces)
{
    ProgramBankAggregator list(&descriptor);
    EXPECT_EQ(list.getNumBanks(), 0);
    EXPECT_EQ(list.getCurrentBankIndex(), -1);
    EXPECT_EQ(list.indexOfBank(String()), -1);

    list.putBank(makeBank({"Clean"}), false);
    EXPECT_EQ(list.getCurrentBankIndex(), 0); // the first bank becomes current
    ProgramBank jazz(String("Jazz"), makePrototype(), &descriptor);
    // With a bank already current, false leaves the selection alone; true, as for "Metal" below,
    // selects the added bank.
    list.putBank(jazz, false);
    EXPECT_EQ(list.getCurrentBankIndex(), 0);
    ProgramBank metal(String("Metal"), makePrototype(), &descriptor);
    list.putBank(metal, true);
    EXPECT_EQ(list.getCurrentBankIndex(), 2);
    EXPECT_EQ(list.getCurrentBank().getName().toStdString(), "Metal");

    // A bank named like a listed one (ignoring case) replaces it in place.
    ProgramBank rock(String("ROCK"), makePrototype(), &descriptor);
    rock.setVersion(9);
    rock.putProgram(makeProgram("New", 0.2f), false);
    // Replaces "Rock" at index 0 with its new spelling, version and programs. The count stays 3
    // and "Metal" stays current at 2, until the same call with true selects index 0.
    list.putBank(rock, false);
    ASSERT_EQ(list.getNumBanks(), 3);
    EXPECT_EQ(list.getBank(0).getName().toStdString(), "ROCK");
    EXPECT_EQ(programNames(list.getBank(0)), (std::vector<std::string>{"Default", "New"}));
    expectStamped(list.getBank(0));
    EXPECT_EQ(list.getCurrentBankIndex(), 2);
    list.putBank(rock, true);
    EXPECT_EQ(list.getCurrentBankIndex(), 0);

    EXPECT_EQ(list.indexOfBank(String("jazz")), 1);
    EXPECT_TRUE(list.containsBank(String("METAL")));
    EXPECT_FALSE(list.containsBank(String("Pop")));
}

TEST_F(ProgramBankTest, AggregatorRemovalFollowsTheCurrentBank)
{
    ProgramBankAggregator list(&descriptor);
    for (const char* name : {"A", "B", "C", "D"})
        list.putBank(ProgramBank(String(name), makePrototype(), &descriptor), false);
    // Selects "C". Removing "D" above it changes nothing, while removing "A" below it shifts "C"
    // to index 1, and the current index moves with it.
    list.setCurrentBankIndex(2);
    list.removeBank(3);
    EXPECT_EQ(list.getCurrentBankIndex(), 2);
    list.removeBank(0);
    EXPECT_EQ(list.getCurrentBankIndex(), 1);
    EXPECT_EQ(list.getCurrentBank().getName().toStdString(), "C");
    list.removeAllBanks();
    EXPECT_EQ(list.getNumBanks(), 0);
    EXPECT_EQ(list.getCurrentBankIndex(), 1);
}
