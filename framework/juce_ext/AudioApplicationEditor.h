#pragma once

#include "framework/juce_ext/ComponentResizeHelper.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace Pyrix::juce_ext
{
class AudioApplication;

// Base of the editor and of every view, panel and popup inside it. It adds
// controls (plain ones with this editor as their listener, or ones tied to a
// host parameter by index), runs a refresh cycle from a timer and on becoming
// visible, and lays out children in design coordinates through a resize
// helper. Subclasses fill paint, refreshFromProcessor, layoutComponents and
// onVisibilityChanged. Message thread only.
class AudioApplicationEditor : public juce::AudioProcessorEditor,
                               public juce::Slider::Listener,
                               public juce::Button::Listener,
                               public juce::ComboBox::Listener,
                               public juce::Timer
{
public:
    // The timer is not started here.
    AudioApplicationEditor(AudioApplication& owner, const juce::String& componentName);
    // The same for an application given by pointer (never null).
    AudioApplicationEditor(AudioApplication* owner, const juce::String& componentName);
    ~AudioApplicationEditor() override;

    void visibilityChanged() override;
    void resized() override;
    void timerCallback() override;

    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}
    void buttonClicked(juce::Button*) override {}
    void buttonStateChanged(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}

    // Adds the control as a visible child at zOrder (-1: on top) and listens
    // to it. A null control is ignored.
    virtual void addControl(juce::ComboBox* control, int32_t zOrder);
    virtual void addControl(juce::Button* control, int32_t zOrder);
    virtual void addControl(juce::Slider* control, int32_t zOrder);
    virtual void addControl(juce::ComboBox& control, int32_t zOrder);
    virtual void addControl(juce::Button& control, int32_t zOrder);
    virtual void addControl(juce::Slider& control, int32_t zOrder);

    // Adds the control as a visible child whose gestures and values go
    // straight to the host parameter of that index (this editor does not
    // listen to it). A null control is ignored.
    virtual void addParameterControl(juce::Button* control, int32_t parameterIndex, int32_t zOrder);
    virtual void addParameterControl(juce::Slider* control, int32_t parameterIndex, int32_t zOrder);
    virtual void addParameterControl(juce::Button& control, int32_t parameterIndex, int32_t zOrder);
    virtual void addParameterControl(juce::Slider& control, int32_t parameterIndex, int32_t zOrder);

    // The first call fixes the design size: it makes the resize helper and
    // sets this editor to that size. Later calls do nothing.
    virtual void setDesignSize(int32_t width, int32_t height);

    // Views read the processor into their controls here.
    virtual void refreshFromProcessor() {}
    // Every tick while showing (meters, tuners).
    virtual void onTick() {}
    // Views place their children here.
    virtual void layoutComponents() {}
    virtual void onVisibilityChanged() {}

    ComponentResizeHelper* getResizeHelper() const { return resizeHelper.get(); }

    // One timer tick; also while hidden when evenIfHidden is set.
    void tick(bool evenIfHidden);

    AudioApplication& getApplication() const { return processor; }
    std::uint64_t getTickCount() const { return tickCount; }
    int32_t getRefreshInterval() const { return refreshInterval; }
    void setRefreshInterval(int32_t ticks) { refreshInterval = ticks > 0 ? ticks : 1; }

    // The application this editor shows, with its own type: views reach its
    // metadata, banks and MIDI learn through it (it stands in for JUCE's
    // untyped processor reference of the same name).
    AudioApplication& processor;

private:
    juce::AudioProcessorParameter* hostParameter(int32_t index) const;

    std::unique_ptr<ComponentResizeHelper> resizeHelper;
    int32_t refreshInterval = 1;
    std::uint64_t tickCount = 0;
};
}
