#pragma once

#include "plugin/lv2/Lv2MessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <atomic>
#include <memory>

class Lv2Instance;

// The LV2 UI of the product (an ui:X11UI in the plug-in's own binary): the
// processor's editor inside the X window the host gives (ui:parent), the
// processor reached through instance access. JUCE's message thread of the
// plug-in (Lv2MessageThread) owns the editor: it is built, resized and
// deleted there, and the host's UI calls wait for it. The host's idle
// callback hands the editor's size changes to the host (ui:resize); the
// host's own resizes come back through the UI's resize interface, within
// the editor's limits and aspect.
class Lv2Ui
{
public:
    // Null, with nothing built, when a required feature is missing or the
    // processor has no editor.
    static Lv2Ui* create(const LV2_Feature* const* features, LV2UI_Widget* widget);
    ~Lv2Ui();

    // The host's idle call: 0 while the UI is alive.
    int idle();
    // The host asks for a new size.
    int hostResized(int width, int height);

    static const LV2UI_Idle_Interface idleInterface;
    static const LV2UI_Resize resizeInterface;

private:
    Lv2Ui(Lv2Instance& instance, void* parentWindow, const LV2UI_Resize* hostResize);
    bool build();
    void onMessageThread(std::function<void()> work);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::SharedResourcePointer<Lv2MessageThread> messageThread;
    Lv2Instance& instance;
    void* parentWindow;
    const LV2UI_Resize* hostResize;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::ComponentListener> sizeListener;
    std::atomic<int> editorWidth{0}, editorHeight{0};
    int reportedWidth = 0, reportedHeight = 0;
    std::atomic<LV2UI_Widget> widget{nullptr};
};
