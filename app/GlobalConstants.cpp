/*
 * Defines the shared constants and the one mutable global, the preset clipboard. The strings are
 * built in the order written, but a static initialiser in another file cannot count on them being
 * ready.
 */
#include "app/GlobalConstants.h"

#include "framework/ProgramBank.h"

const Pyrix::String kEmptyString("");
const Pyrix::String kNullString;
const Pyrix::Variant& kNullVariant = Pyrix::Variant::nullValue;
const Pyrix::String kPathSeparator("/");
const Pyrix::String kUserBankName("User Presets 1");
const Pyrix::String kUserProgramName("User Preset 1");
const char* const kProductDataSubPath = "VDK/Sonavel/Corvane";
const juce::ModifierKeys kMenuTriggerModifiers(juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys kValueEditModifiers(juce::ModifierKeys::rightButtonModifier |
                                             juce::ModifierKeys::ctrlModifier);

std::unique_ptr<Pyrix::Program> programClipboard;
