#pragma once

#include "dsp/tuner/TunerReading.h"
#include "framework/juce_ext/AudioApplication.h"
#include "gui/popups/BasePopupComponent.h"
#include "gui/widgets/FilmStripIconButton.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/IconButton.h"
#include "gui/widgets/KnobListeningValueLabel.h"
#include "gui/widgets/VectorSimpleTunerMeterV2.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EditorConnection;

// The full tuner (design size 1000 x 331), a popup of the footer: a needle
// over a scale of -50 to +50 cents, the note played, a button that mutes
// the audio output while tuning, the needle's sensitivity and the reference
// pitch of A. Its settings are per-project values ("TunerMute",
// "TunerSensitivity", "TunerFrequency") that the processor hands to the
// tuner at once; every value shown is read again at each refresh (the
// footer's 30 Hz tick while it shows). The tuner is read through the
// editor's connection: reading it runs its pitch detection on the newest
// window, on this thread, without a lock shared with the audio thread.
// Message thread only.
class TunerComponent : public BasePopupComponent
{
public:
    // The connection outlives the view.
    TunerComponent(Pyrix::juce_ext::AudioApplication* application, EditorConnection& connection);
    ~TunerComponent() override;

    // The name of a pitch class counted from A: "A", "A#", "B", ... "G#";
    // "Error" outside 0..11.
    static juce::String getNoteName(int pitchClass);
    // The note a reading shows: its name when the analysed window held a
    // clear pitch, else the empty text (silence, noise, no window yet).
    static juce::String getShownNoteName(const Pyrix::TunerReading& reading);
    // Whether a reading holds a clear pitch (clarity of at least one half,
    // a positive frequency).
    static bool hasClearNote(const Pyrix::TunerReading& reading);
    // The deviation the needle shows, in cents: round(100 x (position -
    // 0.5)), halves away from zero.
    static int deviationCents(double position);
    // "In tune" within 2 cents, else "<n> cents sharp" or "<n> cents flat";
    // "No clear note detected." without a note.
    static juce::String statusText(double position, bool noteShown);
    // The whole text as one number the way stream extraction of a double
    // reads it (leading blanks, an exponent; nothing after it).
    static bool parseReference(const juce::String& text, double& value);

    // Reads the tuner and shows the reading on a needle meter and a note
    // label; returns the note shown (empty without a clear note).
    static juce::String showReading(EditorConnection& connection, VectorSimpleTunerMeterV2& needleMeter,
                                    juce::Label& noteLabel);

    void paint(juce::Graphics& g) override;
    void refreshFromProcessor() override;
    void layoutComponents() override;

    // Return in the reference field: a number is clamped to 200..600 Hz and
    // stored; the field then shows the tuner's reference as a whole number.
    void commitReference();

    juce::Label titleLabel;
    IconButton closeButton;
    VectorSimpleTunerMeterV2 needleMeter;
    juce::Label rightScaleLabel;
    juce::Label leftScaleLabel;
    // The scale's end values, "-50" and "+50" (design units: room for the
    // text at its 20-unit height).
    static constexpr int scaleLabelWidth = 60;
    static constexpr int scaleLabelHeight = 24;
    juce::Label muteCaption;
    juce::Label sensitivityCaption;
    juce::Label noteLabel;
    juce::Label referenceCaption;
    juce::TextEditor referenceField;
    FilmStripIconButton muteButton;
    FilmStripKnob sensitivityKnob;
    KnobListeningValueLabel sensitivityValueLabel;

private:
    // The field's text for the tuner's reference: a whole number of Hz.
    void showTunerReference();

    EditorConnection& connection;
};
