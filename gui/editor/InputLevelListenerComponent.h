#pragma once

#include "gui/popups/BasePopupComponent.h"
#include "gui/widgets/AutoResizableLabel.h"
#include "gui/widgets/FilmStripKnob.h"
#include "gui/widgets/IconButton.h"
#include "gui/widgets/VectorVerticalMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class EditorConnection;

// The input-level assistant (design size 798 x 360), a popup of the footer.
// The player picks the pickup type and plays; the assistant takes the
// loudest input peak since the last restart and sets the per-project
// "InputLevel" (0..1 for -12..+12 dB) so that the peak lands on the pickup's
// target after the input gain: half of full scale for "Low Output", full
// scale for "Medium Output", twice full scale for "High Output". Louder
// peaks only lower the level; picking another pickup type restarts the
// measurement. Reads the held input peak and the input meter through the
// editor's connection, both lock-free atomics the audio thread writes.
// Message thread only.
class InputLevelListenerComponent : public BasePopupComponent
{
public:
    // The connection outlives the assistant.
    InputLevelListenerComponent(Pyrix::juce_ext::AudioApplication* application, EditorConnection& connection);
    ~InputLevelListenerComponent() override;

    // The pickup's target factor: 0.5, 1 or 2 for the item ids 1, 2, 3;
    // 1 for any other id.
    static float targetFactor(int pickupType);
    // The "InputLevel" that brings the peak (linear, above 0) to the
    // pickup's target: (20 log10(k / peak) - 6 + 12) / 24, within 0..1.
    static double levelForPeak(float peak, int pickupType);
    // What the meter draws for an input level reading: x = reading / 3
    // within 0..1, drawn at 9x / (8x + 1).
    static float meterLevelFor(float inputLevelReading);
    // The label text of a level in dB: one decimal and " dB".
    static juce::String levelText(float levelDb);

    // Sets the held input peak and the peak acted on to 0.
    void restartMeasurement();

    int getPickupType() const { return pickupType; }
    float getPeakSeen() const { return peakSeen; }

    void parentHierarchyChanged() override;
    void paint(juce::Graphics& g) override;
    void refreshFromProcessor() override;
    void layoutComponents() override;
    void comboBoxChanged(juce::ComboBox* box) override;

    AutoResizableLabel titleLabel;
    IconButton closeButton;
    VectorVerticalMeter levelMeter;
    FilmStripKnob levelKnob;
    juce::ComboBox pickupTypeBox;
    AutoResizableLabel levelLabel;
    AutoResizableLabel instructionsLabel;
    AutoResizableLabel pickupCaption;

private:
    double readInputLevel() const;

    EditorConnection& connection;

    int32_t pickupType = 2;
    float peakSeen = 0.0f;
    float shownLevelDb = -200.0f;
    // The pickup box's id as last delivered to comboBoxChanged or set here:
    // a box showing another id has a change of its own on the way.
    int deliveredPickupType = 2;
};
