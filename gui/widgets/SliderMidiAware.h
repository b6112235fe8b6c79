#pragma once

#include "framework/ParameterTextToValueMapper.h"
#include "gui/widgets/MidiConfigurableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KnobListeningValueLabel;

// A slider over 0..1 with the MIDI-learn context menu and an optional value
// label that shows while the user works it. Dragging spans the range over
// 250 pixels; a double click or an Alt click returns it to 0.5 (binding it
// to a host parameter replaces that by the parameter's default); Ctrl with
// the right button opens the value label's editor. Wheel, fine drag (a drag
// with Ctrl, Alt or Cmd held moves by mouse speed), keyboard focus and arrow
// keys are JUCE's own; every drag, wheel turn, double click and arrow key
// moves it inside one change gesture, so hosts record automation and undo
// correctly.
class SliderMidiAware : public juce::Slider, public MidiConfigurableControl
{
public:
    SliderMidiAware(int sliderStyle, const juce::String& componentName);
    ~SliderMidiAware() override;

    // Makes the label this slider's value label (it stops following any
    // other slider), gives it a copy of the mapper, clears its own
    // value-to-text callback and shows this slider's value in it. The label
    // is not owned; it must not be null and must go before this slider.
    void setValueLabel(KnobListeningValueLabel* label, const Pyrix::ParameterTextToValueMapper& mapper);
    KnobListeningValueLabel* getValueLabel() const { return valueLabel; }
    // Forgets the label without touching it (the label now follows another
    // slider).
    void releaseValueLabel(const KnobListeningValueLabel* label);

    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    // JUCE's arrow-key steps, inside a change gesture like every other way
    // of moving the slider (JUCE's own key handling sends none).
    bool keyPressed(const juce::KeyPress& key) override;

protected:
    KnobListeningValueLabel* valueLabel = nullptr;
};
