#pragma once

#include "framework/ParameterTextToValueMapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The value read-out of a knob: follows one slider, shows its value with
// the parameter's unit while the knob is worked (from a press to its
// release, from a wheel turn until the pointer leaves the knob) or while a
// value is typed, and sets the knob from typed text (a comma serves as the
// decimal point). A typed value reaches the knob inside a change gesture.
// The label does not own its knob. It lets go of it when destroyed (the
// knob stops listening and forgets the label), in whichever order the owner
// destroys the two. Message thread only.
class KnobListeningValueLabel : public juce::Label, public juce::Slider::Listener
{
public:
    explicit KnobListeningValueLabel(juce::Slider* knobToFollow = nullptr);
    ~KnobListeningValueLabel() override;

    // (value - minimum) / (maximum - minimum) in float, limited to 0..1.
    static float getKnobProportion(const juce::Slider& slider);

    juce::Slider* getKnob() const { return knob.getComponent(); }
    // Called by SliderMidiAware::setValueLabel; registers nothing itself.
    void followKnob(juce::Slider* newKnob) { knob = newKnob; }
    void setMapper(const Pyrix::ParameterTextToValueMapper& newMapper) { mapper = newMapper; }
    const Pyrix::ParameterTextToValueMapper& getMapper() const { return mapper; }

    // When set, the label stays visible after a drag, a wheel turn, the
    // pointer leaving the knob or the editor closing. Off at construction.
    void setKeepVisible(bool keep) { keepVisible = keep; }
    bool isKeptVisible() const { return keepVisible; }

    // Optional text for a normalised value, used instead of the mapper's
    // display text when set; attaching the label to a knob clears it.
    std::function<juce::String(float normalised)> valueToTextFunction;
    // Optional parser of typed text (commas already turned into full stops)
    // into a normalised value, used instead of the mapper's when set.
    std::function<bool(const juce::String& text, float& normalised)> textToValueFunction;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    juce::String displayText(float proportion) const;
    void closeEditorAndHide();

    juce::Component::SafePointer<juce::Slider> knob;
    Pyrix::ParameterTextToValueMapper mapper;
    bool keepVisible = false;
};
