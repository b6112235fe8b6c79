#pragma once

#include "framework/juce_ext/HostEditRoute.h"
#include "plugin/lv2/Lv2MessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class Lv2Instance;

// The LV2 UI of the product (an ui:X11UI in the plug-in's own binary): the
// processor's editor inside the X window the host gives (ui:parent), the
// processor reached through instance access. JUCE's message thread of the
// plug-in (Lv2MessageThread) owns the editor: it is built, resized and
// deleted there, and the host's UI calls wait for it.
//
// The host's control ports hold the parameter values. What the editor
// changes goes to the host through the UI's write function (with ui:touch
// around a gesture where the host offers it) and reaches the processing
// when the host sets the port; a program chosen in the editor is applied
// and every port it changes is written, and so is a value MIDI moves while
// the editor is open. The host's port_event calls (automation, presets, its
// own controls) set the parameters the editor shows. Writes and touches
// leave on the host's UI thread, in the idle callback.
//
// Size: the editor's window tells the host its limits and aspect (the X
// size hints); the idle callback asks the host (ui:resize) for the editor's
// first size and for each size the editor takes on its own, never for one
// that follows the host's window; the host's own resizes come through the
// UI's resize interface (or its window), within the editor's limits and
// aspect.
class Lv2Ui
{
public:
    // Null, with nothing built, when a required feature is missing or the
    // processor has no editor.
    static Lv2Ui* create(const LV2_Feature* const* features, LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget);
    ~Lv2Ui();

    // The host's idle call: 0 while the UI is alive.
    int idle();
    // The host asks for a new size.
    int hostResized(int width, int height);
    // The host's value of a port.
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);

    static const LV2UI_Idle_Interface idleInterface;
    static const LV2UI_Resize resizeInterface;

private:
    Lv2Ui(Lv2Instance& instance, void* parentWindow, const LV2UI_Resize* hostResize, LV2UI_Write_Function write,
          LV2UI_Controller controller, const LV2UI_Touch* touch);
    bool build();
    void onMessageThread(std::function<void()> work);
    void sendPendingEdits();

    // What the processor hands to the host, queued on the message thread for
    // the host's UI thread.
    struct Edit
    {
        enum class Kind
        {
            begin,
            value,
            end
        } kind;
        int index;
        float value;
        bool applied;
    };
    class Route : public Pyrix::juce_ext::HostEditRoute
    {
    public:
        explicit Route(Lv2Ui& owner_) : owner(owner_) {}
        void editGesture(int index, bool starting) override;
        void editedValue(int index, float value, bool applied) override;

    private:
        Lv2Ui& owner;
    };

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::SharedResourcePointer<Lv2MessageThread> messageThread;
    Lv2Instance& instance;
    void* parentWindow;
    const LV2UI_Resize* hostResize;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const LV2UI_Touch* touch;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::ComponentListener> sizeFollower;
    // A size for the host's next idle call to ask for (width in the high
    // half; 0: none).
    std::atomic<std::uint64_t> sizeRequest{0};
    std::atomic<LV2UI_Widget> widget{nullptr};

    void queueEdit(const Edit& edit);
    static constexpr std::size_t maxQueuedEdits = 8192;

    Route route{*this};
    std::mutex editsLock;
    std::vector<Edit> edits, sending;
    // The host's UI thread: each parameter port's value as the host last
    // gave or was sent it (NaN: not known yet), and the gestures open on it.
    std::vector<float> portValues;
    std::vector<int> openGestures;
};
