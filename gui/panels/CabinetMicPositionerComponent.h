#pragma once

#include "app/HostParameters.h"
#include "core/Set.h"
#include "framework/ParameterBinder.h"
#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/widgets/FilmStripKnob.h"

// The microphone position pad of one cabinet: a square over the cabinet
// picture with a microphone icon (the pointer) on it. Its four axes are host
// parameters bound by the owner: 0 X and 1 Y (the pointer's centre, kept in
// the circle inscribed in the pad), 2 Z (the distance: the pointer's size)
// and 3 W (the angle: the icon's frame). A left-button drag moves the
// microphone, Ctrl with the left button drags the distance, the right button
// drags the angle, a double click resets it and a right click opens the
// MIDI-learn menu of X and Y. The pad writes the parameters (one gesture per
// change) and shows them again at its next refresh, so automation moves it
// as well. Design size 400 x 400; its owner ticks it. Message thread only.
class CabinetMicPositionerComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    // Told about the pad's changes; not owned by the pad.
    class MicPositionListener
    {
    public:
        virtual void micPositionChanged(CabinetMicPositionerComponent*) {}
        virtual void micDragStarted(CabinetMicPositionerComponent*) {}
        virtual void micDragEnded(CabinetMicPositionerComponent*) {}

    protected:
        ~MicPositionListener() = default;
    };

    // The microphone icon: a 45-frame knob strip that takes no clicks.
    class PointerComponent : public juce::Component
    {
    public:
        PointerComponent();
        void resized() override;
        FilmStripKnob knob;
    };

    // The pad's axes.
    enum Axis : int
    {
        axisX = 0,
        axisY = 1,
        axisZ = 2,
        axisW = 3
    };

    CabinetMicPositionerComponent(Pyrix::juce_ext::AudioApplication* application, const juce::String& componentName);
    ~CabinetMicPositionerComponent() override;

    void addMicPositionListener(MicPositionListener* listener);
    // Binds host parameter hostParameterIndex to axis 0-3.
    void bindParameter(int hostParameterIndex, int axis);
    // Binds the four axes to a cabinet's microphone parameters
    // (HostParameters::cabMicrophone or cab2Microphone).
    void bindMicrophone(const HostParameters::Microphone& microphone);

    void refreshFromProcessor() override;
    void layoutComponents() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    // Moves (x, y) of the unit square along its direction from the centre
    // onto the inscribed circle when it lies outside.
    static void constrainToUnitCircle(float& x, float& y);
    void notifyPositionChanged();

    // The MIDI-learn menu of X and Y, and what its choice starts.
    static juce::PopupMenu createMidiLearnMenu();
    void handleMidiLearnMenuResult(int itemId);

    // The design centre of the pointer for the axis values (x, y).
    static juce::Point<int> designCentreFor(float x, float y);

    // The application whose parameters the pad drives; not owned.
    Pyrix::juce_ext::AudioApplication* application;
    PointerComponent pointer;

protected:
    // Shows the menu asynchronously; the result reaches the pad only while
    // it exists.
    virtual void showMidiLearnMenu();

private:
    float axisValue(int axis) const;
    void writeAxis(int axis, float value);
    void placePointer(float x, float y);
    bool hitsPointer(const juce::MouseEvent& e) const;
    template <typename Call>
    void forEachListener(Call call);

    bool distanceDragActive = false;
    bool positionDragActive = false;
    bool angleDragActive = false;
    bool angleDragged = false;
    float lastX = -1.0f;
    float lastY = -1.0f;
    float lastZ = -1.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    float startZ = 0.0f;
    float startW = 0.0f;
    Pyrix::ParameterBinder binder;
    Pyrix::Set<MicPositionListener*> listeners{16};
};
