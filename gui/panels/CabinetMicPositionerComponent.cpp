/*
 * Turns mouse gestures on a square pad into writes of bound host parameters, and draws the pointer
 * from what those parameters hold. A press on the pointer picks one drag mode and records the
 * starting values, drags write the axes of that mode and tell the listeners, and the release
 * clears the mode. The mouse handlers leave the pointer where it is: only the refresh and the
 * layout place it, and both record the X and Y they placed. The owner has to bind the axes first,
 * since reads and writes go through the binder.
 */
#include "gui/panels/CabinetMicPositionerComponent.h"

#include "framework/juce_ext/AudioApplication.h"
#include "gui/PluginResourceLoader.h"

#include <cmath>

namespace
{
constexpr int designSide = 400;
constexpr int pointerSide = 128;
constexpr int microphoneFrames = 45;
// Axis values 0..1 span the centres 40 to 360 of the 400-unit pad.
constexpr float padMargin = 40.0f;
constexpr float padSpan = 320.0f;
// A vertical drag of this many design units changes Z or W by 1.
constexpr float dragUnits = 80.0f;

float clampUnit(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Inverse of designCentreFor along one axis: design position 200 gives (200 - 40) / 320 = 0.5.
// Positions inside the 40-unit margins stick to 0 or 1.
float axisFromDesign(float p)
{
    if (p > padMargin + padSpan)
        return 1.0f;
    if (p < padMargin)
        return 0.0f;
    return (p - padMargin) / padSpan;
}
}

CabinetMicPositionerComponent::PointerComponent::PointerComponent()
    : knob(PluginResourceLoader::loadCommonsImage("KnobMicrophone.png"), microphoneFrames, false, "", true)
{
    setName("PointerComponent");
    addAndMakeVisible(knob);
    knob.setSize(pointerSide, pointerSide);
    knob.setInterceptsMouseClicks(false, false);
    // With the knob's clicks off as well, a press on the icon falls through to the pad, which does
    // its own hit test in hitsPointer.
    setInterceptsMouseClicks(false, true);
    setSize(pointerSide, pointerSide);
}

void CabinetMicPositionerComponent::PointerComponent::resized()
{
    knob.setSize(getWidth(), getHeight());
    knob.setCentrePosition(getWidth() / 2, getHeight() / 2);
}

CabinetMicPositionerComponent::CabinetMicPositionerComponent(Pyrix::juce_ext::AudioApplication* application_,
                                                             const juce::String& componentName)
    : AudioApplicationEditor(application_, componentName), application(application_)
{
    addAndMakeVisible(pointer, -1);
    setDesignSize(designSide, designSide);
}

CabinetMicPositionerComponent::~CabinetMicPositionerComponent() = default;

void CabinetMicPositionerComponent::addMicPositionListener(MicPositionListener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

void CabinetMicPositionerComponent::bindParameter(int hostParameterIndex, int axis)
{
    binder.bind(hostParameterIndex, axis);
}

void CabinetMicPositionerComponent::bindMicrophone(const HostParameters::Microphone& microphone)
{
    bindParameter(microphone.x, axisX);
    bindParameter(microphone.y, axisY);
    bindParameter(microphone.z, axisZ);
    bindParameter(microphone.w, axisW);
}

template <typename Call>
void CabinetMicPositionerComponent::forEachListener(Call call)
{
    // The count is read again at each step: a listener may change the set.
    for (int i = 0; i < listeners.size(); ++i)
        call(listeners.get(i));
}

void CabinetMicPositionerComponent::notifyPositionChanged()
{
    forEachListener([this](MicPositionListener* l) { l->micPositionChanged(this); });
}

// An axis without a binding looks up index -1; when no parameter comes back the value is 0.
float CabinetMicPositionerComponent::axisValue(int axis) const
{
    const int index = binder.getSourceIndex(axis, -1);
    if (auto* parameter = processor.getHostParameter(index))
        return parameter->getValue();
    return 0.0f;
}

void CabinetMicPositionerComponent::writeAxis(int axis, float value)
{
    const int index = binder.getSourceIndex(axis, -1);
    if (auto* parameter = processor.getHostParameter(index))
    {
        // Begin and end enclose a single write, so one drag sends the host a series of short
        // gestures, not one long one.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(value);
        parameter->endChangeGesture();
    }
}

void CabinetMicPositionerComponent::constrainToUnitCircle(float& x, float& y)
{
    // Works in coordinates of -1 to 1 around the pad's centre. The corner (1, 1) has r = 1.414 at
    // 45 degrees and becomes (0.854, 0.854), on the circle in the same direction.
    const float u = (x - 0.5f) * 2.0f;
    const float v = (y - 0.5f) * 2.0f;
    const float r = std::sqrt(u * u + v * v);
    // Written as a negation so that a NaN radius also leaves the point as it is.
    if (!(r > 1.0f))
        return;
    const float a = std::atan2(v, u);
    x = (std::cos(a) + 1.0f) * 0.5f;
    y = (std::sin(a) + 1.0f) * 0.5f;
}

juce::Point<int> CabinetMicPositionerComponent::designCentreFor(float x, float y)
{
    return {static_cast<int>(padMargin + padSpan * x), static_cast<int>(padMargin + padSpan * y)};
}

void CabinetMicPositionerComponent::placePointer(float x, float y)
{
    if (auto* helper = getResizeHelper())
    {
        const auto centre = designCentreFor(x, y);
        helper->placeComponent(&pointer, centre.x, centre.y);
    }
}

void CabinetMicPositionerComponent::refreshFromProcessor()
{
    float x = axisValue(axisX);
    float y = axisValue(axisY);
    constrainToUnitCircle(x, y);
    const float z = axisValue(axisZ);
    // lastZ starts at -1, outside the axis range, so the first refresh sets the scale. Z from 0 to
    // 1 scales the 128-unit icon by 0.5 to 0.75, that is to 64 up to 96 units, and the pointer is
    // placed again after the new transform.
    if (!(z == lastZ))
    {
        pointer.setTransform(juce::AffineTransform::scale(0.5f + 0.25f * z));
        placePointer(x, y);
        lastZ = z;
    }
    // Compares the constrained values, so a parameter change that ends on the same point of the
    // circle moves nothing.
    if (!(y == lastY) || !(x == lastX))
    {
        placePointer(x, y);
        lastX = x;
        lastY = y;
    }
    // No notification: showing a host value must not count as a user edit of the knob.
    pointer.knob.setValue(axisValue(axisW), juce::dontSendNotification);
}

void CabinetMicPositionerComponent::layoutComponents()
{
    // An unbound axis is laid out in the middle of the pad, not at the 0 that axisValue returns
    // for it.
    float x = binder.isTargetBound(axisX) ? axisValue(axisX) : 0.5f;
    float y = binder.isTargetBound(axisY) ? axisValue(axisY) : 0.5f;
    constrainToUnitCircle(x, y);
    placePointer(x, y);
    // The refresh compares with the last placement: this one counts, or a
    // value that returns to the one of the refresh before would leave the
    // pointer where this layout put it.
    lastX = x;
    lastY = y;
}

bool CabinetMicPositionerComponent::hitsPointer(const juce::MouseEvent& e) const
{
    // The bounds include the pointer's transform, so the area that can be grabbed grows and
    // shrinks with Z. It is the icon's full rectangle, transparent corners included.
    return pointer.getBoundsInParent().contains(e.getPosition());
}

void CabinetMicPositionerComponent::mouseDown(const juce::MouseEvent& e)
{
    if (!hitsPointer(e))
        return;
    forEachListener([this](MicPositionListener* l) { l->micDragStarted(this); });
    const auto& mods = e.mods;
    if (mods.isLeftButtonDown() && !mods.isCtrlDown())
        positionDragActive = true;
    else if (mods.isRightButtonDown())
        angleDragActive = true;
    else if (mods.isLeftButtonDown() && mods.isCtrlDown())
        distanceDragActive = true;
    // Read after the listeners have run, so changes they make in micDragStarted are part of the
    // starting point.
    startX = axisValue(axisX);
    startY = axisValue(axisY);
    startZ = axisValue(axisZ);
    startW = axisValue(axisW);
}

void CabinetMicPositionerComponent::mouseDrag(const juce::MouseEvent& e)
{
    auto* helper = getResizeHelper();
    const auto s = helper != nullptr ? static_cast<float>(helper->getScaleFactor()) : 1.0f;
    // The scale is a divisor below, directly and through a, so a zero or NaN scale ends the drag
    // step here.
    if (!(s > 0.0f))
        return;
    const float a = dragUnits * s;
    const float dy = static_cast<float>(e.getDistanceFromDragStartY());
    const float d = juce::jlimit(-a, a, dy);
    // Reduces to d / a, from -1 to 1. At scale 0.5, a is 40 pixels, and a drag 20 pixels down
    // gives (60 / 80 - 0.5) * 2 = 0.5. It is added to the value at the press, not to the last one,
    // so the steps of a drag do not accumulate.
    const float change = ((d + a) / (2.0f * a) - 0.5f) * 2.0f;
    if (distanceDragActive)
    {
        writeAxis(axisZ, clampUnit(startZ + change));
        notifyPositionChanged();
    }
    else if (angleDragActive)
    {
        // Subtracted, unlike Z: dragging up raises W, dragging down raises Z.
        writeAxis(axisW, clampUnit(startW - change));
        notifyPositionChanged();
        // Tells mouseUp that this right-button press was a drag, so the menu stays closed.
        angleDragged = true;
    }
    else if (positionDragActive)
    {
        // Press position plus distance is the current mouse position; dividing by the scale gives
        // design units. Pixel 100 at scale 0.5 is design 200, the middle.
        const float px = static_cast<float>(e.getMouseDownX() + e.getDistanceFromDragStartX()) / s;
        const float py = static_cast<float>(e.getMouseDownY() + e.getDistanceFromDragStartY()) / s;
        float x = axisFromDesign(px);
        float y = axisFromDesign(py);
        // Constrained before writing, so the host parameters themselves stay in the circle, not
        // just the drawn pointer.
        constrainToUnitCircle(x, y);
        writeAxis(axisX, x);
        writeAxis(axisY, y);
        notifyPositionChanged();
    }
}

void CabinetMicPositionerComponent::mouseUp(const juce::MouseEvent& e)
{
    // On a release the modifiers still contain the button that was let go, which is how a right
    // click is recognised. This test must come before the flags are cleared.
    if (!angleDragged && hitsPointer(e) && e.mods.isRightButtonDown())
        showMidiLearnMenu();
    distanceDragActive = positionDragActive = angleDragActive = angleDragged = false;
    forEachListener([this](MicPositionListener* l) { l->micDragEnded(this); });
}

void CabinetMicPositionerComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!hitsPointer(e))
        return;
    writeAxis(axisX, 0.5f);
    writeAxis(axisY, 0.5f);
    writeAxis(axisZ, 0.0f);
    writeAxis(axisW, 0.0f);
    // One notification after all four writes, so listeners see the complete reset.
    notifyPositionChanged();
}

juce::PopupMenu CabinetMicPositionerComponent::createMidiLearnMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "X Position MIDI Learn - Preset");
    menu.addItem(2, "X Position MIDI Learn - Global");
    menu.addSeparator();
    menu.addItem(3, "Y Position MIDI Learn - Preset");
    menu.addItem(4, "Y Position MIDI Learn - Global");
    return menu;
}

void CabinetMicPositionerComponent::showMidiLearnMenu()
{
    // The menu can outlive the pad; the safe pointer turns null when the pad is deleted, and the
    // result is then dropped.
    juce::Component::SafePointer<CabinetMicPositionerComponent> safe(this);
    createMidiLearnMenu().showMenuAsync(juce::PopupMenu::Options(), [safe](int result) {
        if (auto* pad = safe.getComponent())
            pad->handleMidiLearnMenuResult(result);
    });
}

void CabinetMicPositionerComponent::handleMidiLearnMenuResult(int itemId)
{
    // A dismissed menu answers 0 and ends here.
    if (itemId < 1 || itemId > 4)
        return;
    // Odd items are the preset entries (scope 0), even ones the global entries (scope 1); items 1
    // and 2 mean X, 3 and 4 mean Y. Item 3 therefore learns Y with scope 0.
    const int scope = (itemId == 1 || itemId == 3) ? 0 : 1;
    const int axis = itemId <= 2 ? axisX : axisY;
    const int index = binder.getSourceIndex(axis, -1);
    if (index < 0)
        return;
    processor.startMidiLearn(scope, index, 0.0f, 1.0f, Pyrix::Variant(), false, nullptr);
}
