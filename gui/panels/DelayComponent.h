#pragma once

#include "app/HostParameters.h"
#include "framework/TapTempoDetector.h"
#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/widgets/AutoResizableLabel.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/FilmStripToggleButton.h"
#include "gui/widgets/KnobListeningValueLabel.h"
#include "gui/widgets/TextButtonMidiAware.h"

#include <array>

class EditorConnection;

// The delay pedal: time (ms) or synced tempo, mix and feedback knobs, the
// BPM-sync and pre/post switches, a footswitch and a status LED, a tap
// button and two editable fields (milliseconds, note value). While "Delay
// BPM Sync" is off the time knob, the millisecond field and the tap button
// show; while it is on the tempo knob and the note-value field take their
// places. Design size 650 x 650. Message thread only.
class DelayComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    DelayComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName);
    ~DelayComponent() override;

    void paint(juce::Graphics& g) override;
    void refreshFromProcessor() override;
    void layoutComponents() override;

    // The 21 note values of the tempo steps, "1/32 T" to "2 D".
    static const std::array<juce::String, 21>& getSyncedBeatNames();
    // The note value index of a "Delay Delay Tempo" value: (int)(21 x v),
    // 21 folded into 20.
    static int syncedBeatIndex(float value);
    // The tap detector shared by every delay pedal of the process.
    static Pyrix::TapTempoDetector& getTapTempoDetector();

    // The connection the delay time's range is read from (the editor's; it
    // outlives the pedal). Without one the pedal takes the product's 1 to
    // 2000 ms.
    void setEditorConnection(const EditorConnection* connection);

    // The actions of the tap button and the two fields.
    void tap();
    void applyDelayTimeText();
    void applySyncedBeatText();

    static constexpr HostParameters::Index statusParameter = HostParameters::delayStatus;
    static constexpr HostParameters::Index timeParameter = HostParameters::delayTime;
    static constexpr HostParameters::Index tempoParameter = HostParameters::delayTempo;
    static constexpr HostParameters::Index syncParameter = HostParameters::delayBpmSync;
    static constexpr HostParameters::Index feedbackParameter = HostParameters::delayFeedback;
    static constexpr HostParameters::Index mixParameter = HostParameters::delayMix;
    static constexpr HostParameters::Index positionParameter = HostParameters::delayPosition;

    // The application the pedal edits; not owned.
    Pyrix::juce_ext::AudioApplication* application;
    FilmStripKnob delayTimeKnob;
    FilmStripKnob delayTempoKnob;
    FilmStripKnob mixKnob;
    FilmStripKnob feedbackKnob;
    FilmStripToggleButton bpmSyncButton;
    FilmStripToggleButton prePostButton;
    FilmStripToggleButton footswitchButton;
    FilmStripToggleButton ledButton;
    TextButtonMidiAware tapButton;
    AutoResizableLabel delayTimeMsLabel;
    AutoResizableLabel syncedBeatLabel;
    AutoResizableLabel bpmSyncCaption;
    KnobListeningValueLabel mixLabel;
    KnobListeningValueLabel feedbackLabel;

    // Where the "BPM SYNC" caption sits: above its switch, so that the two
    // never overlap and the switch takes every click on it.
    static constexpr int bpmSyncCaptionX = 413;
    static constexpr int bpmSyncCaptionY = 108;

private:
    // The delay time in ms of the pre-amp left delay, and its range.
    float delayTimeMs() const;
    juce::String delayTimeText() const;
    void writeDelayTime(float milliseconds);

    const EditorConnection* connection = nullptr;
};
