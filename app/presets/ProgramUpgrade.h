#pragma once

#include "core/HashMap.h"
#include "core/Result.h"
#include "core/String.h"
#include "framework/Program.h"
#include "framework/ProgramBank.h"

// Brings programs of earlier formats to the current one, in memory.
//
// Formats, by the program's format version:
//   below 1300    "Amp Model" five amplifiers, (int)(v x 5); "Cab Model" and
//                 "Cab2 Model" six choices, (int)(v x 6): "Cab 1" to "Cab 5",
//                 then the user's file;
//   1300 to 1399  "Amp Model" six amplifiers; the cabinet models seven
//                 choices: "Cab 1" to "Cab 6", then the user's file;
//   1400 and on   the cabinet models a switch: below 0.5 the built-in cabinet
//                 of "InternalCabinet" ("InternalCabinet2"), else the file of
//                 "IRPath" ("IRPath2").
// A program that names a legacy impulse-response file (see
// LegacyImpulseResponseNames) as its user file plays the built-in cabinet
// that carries that response instead. The conversion resets the cabinet
// microphone, filter, resonance, phase, level and balance parameters to
// their defaults. All arithmetic is single precision with truncation.
//
// Read-only programs and banks are converted all the same and stay
// read-only; a program without unsaved changes has none afterwards (the
// converted values become its saved values); one with unsaved changes keeps
// its old saved values, so the conversion is a further unsaved change.
namespace ProgramUpgrade
{
constexpr int sixAmplifierFormat = 1300;
constexpr int cabinetSwitchFormat = 1400;

// Converts one program of a format version below 1400 and stamps it with its
// bank name and currentVersion; later formats are left alone. Always "OK".
Pyrix::Result upgradeProgram(Pyrix::Program& program, const Pyrix::HashMap<Pyrix::String, Pyrix::String>& legacyNames,
                             int currentVersion);

// Every program of the bank, then the bank and all its programs stamped with
// currentVersion and the bank's name.
void upgradeBank(Pyrix::ProgramBank& bank, const Pyrix::HashMap<Pyrix::String, Pyrix::String>& legacyNames,
                 int currentVersion);
}
