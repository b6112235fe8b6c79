#pragma once

#include "core/String.h"
#include "core/Variant.h"
#include "framework/Program.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Process-wide constants of the application, built by static initialisation
// before main() runs and released at process exit; their values never change.

// The empty text (a buffer of length 0, not the null text).
extern const Pyrix::String kEmptyString;
// The null text: no buffer, length 0, prints as "<null>".
extern const Pyrix::String kNullString;
// The shared null value (the core library's own).
extern const Pyrix::Variant& kNullVariant;
// The separator the core library joins folder and file names with; on this
// platform "/".
extern const Pyrix::String kPathSeparator;
// The names that stand for a user bank and a user program named "Default".
extern const Pyrix::String kUserBankName;
extern const Pyrix::String kUserProgramName;
// "VDK/Sonavel/Corvane": the product's data folder below a root folder.
extern const char* const kProductDataSubPath;
// The right mouse button alone opens a MIDI-aware control's menu; with Ctrl
// a MIDI-aware slider opens its value editor instead of moving.
extern const juce::ModifierKeys kMenuTriggerModifiers;
extern const juce::ModifierKeys kValueEditModifiers;

// The editors' preset clipboard: empty until the first "Copy", never
// emptied afterwards. Message thread only.
extern std::unique_ptr<Pyrix::Program> programClipboard;
