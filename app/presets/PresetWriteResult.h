#pragma once

#include "core/String.h"

// What a preset operation on a bank's file (see BankFiles and
// PresetBankService) came to, with the text to show the user when it did
// not happen. The editor picks its answer by the outcome: an error box, the
// dialog again, or nothing.
struct PresetWriteResult
{
    enum class Outcome
    {
        // The file holds the change (or needed none) and memory follows it.
        done,
        // The bank or preset takes no change: read-only, or no longer the one
        // the operation was meant for. Nothing is written or changed.
        refused,
        // The name is free in memory, but the bank's file holds a preset of
        // that name that another instance stored meanwhile. Nothing is
        // written or changed.
        nameTakenInFile,
        // The file could not be written: it and memory stay as they were.
        writeFailed,
        // No bank is current, or the bank or preset the operation was asked
        // for is no longer where it was: nothing is read, written or
        // changed, and there is nothing to tell the user.
        targetGone,
    };

    static PresetWriteResult success() { return {Outcome::done, Pyrix::String("OK")}; }

    bool ok() const { return outcome == Outcome::done; }

    Outcome outcome;
    // "OK" on success, otherwise what to tell the user.
    Pyrix::String message;
};
