#include "plugin/lv2/Lv2Ui.h"

#include "app/HostParameters.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "plugin/lv2/Lv2Instance.h"
#include "plugin/lv2/Lv2Ports.h"
#include "plugin/lv2/Lv2SizeHints.h"

#include <lv2/instance-access/instance-access.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
const void* feature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

// The editor's limits and aspect in its window's X size hints, which hosts
// (suil's X11 wrapper in jalv) read for the smallest and the natural size.
// JUCE writes the hints of a window whenever it sets its bounds, with only
// the size and position, so they are written again after every resize.
void writeSizeHints(juce::Component& editor, juce::ComponentBoundsConstrainer* constrainer)
{
    Lv2SizeHints::Limits limits;
    limits.width = editor.getWidth();
    limits.height = editor.getHeight();
    if (constrainer != nullptr)
    {
        limits.minimumWidth = constrainer->getMinimumWidth();
        limits.minimumHeight = constrainer->getMinimumHeight();
        limits.maximumWidth = constrainer->getMaximumWidth();
        limits.maximumHeight = constrainer->getMaximumHeight();
        limits.keepAspect = constrainer->getFixedAspectRatio() > 0.0;
    }
    Lv2SizeHints::write(editor.getWindowHandle(), limits);
}

// Follows the editor's size on the message thread. Its window's size hints
// are written again after every resize, and twice a second besides: JUCE
// replaces them with bare size hints whenever it moves the window itself
// (at its first paint, too). A size the editor takes on its own (its resize
// corner, its zoom) is handed to the host's idle call as a request; one that
// follows the host's window (the host resized it) is not: suil keeps a
// requested size as the UI's smallest, so echoing the host's sizes back
// would stop the window from ever getting smaller.
class SizeFollower : public juce::ComponentListener, private juce::Timer
{
public:
    SizeFollower(juce::AudioProcessorEditor& editor_, void* hostWindow_, std::atomic<std::uint64_t>& request_)
        : editor(editor_), hostWindow(hostWindow_), request(request_)
    {
        editor.addComponentListener(this);
        startTimer(500);
    }
    ~SizeFollower() override { editor.removeComponentListener(this); }

    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        if (!wasResized)
            return;
        writeSizeHints(editor, editor.getConstrainer());
        if (!followsHostWindow())
            request.store(pack(editor.getWidth(), editor.getHeight()));
    }

    // A request packed into one atomic word: width and height.
    static std::uint64_t pack(int width, int height)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32) |
               static_cast<std::uint32_t>(height);
    }

private:
    void timerCallback() override { writeSizeHints(editor, editor.getConstrainer()); }

    // Whether the editor has the host window's size, or the nearest one its
    // limits and aspect allow.
    bool followsHostWindow() const
    {
        int width = 0, height = 0;
        if (!Lv2SizeHints::windowSize(hostWindow, width, height))
            return false;
        if (editor.getWidth() == width && editor.getHeight() == height)
            return true;
        juce::Rectangle<int> fitted(editor.getX(), editor.getY(), width, height);
        if (auto* constrainer = editor.getConstrainer())
            constrainer->checkBounds(fitted, editor.getBounds(), {}, false, false, true, true);
        return editor.getWidth() == fitted.getWidth() && editor.getHeight() == fitted.getHeight();
    }

    juce::AudioProcessorEditor& editor;
    void* hostWindow;
    std::atomic<std::uint64_t>& request;
};
}

const LV2UI_Idle_Interface Lv2Ui::idleInterface{
    [](LV2UI_Handle handle) { return static_cast<Lv2Ui*>(handle)->idle(); }};

const LV2UI_Resize Lv2Ui::resizeInterface{nullptr, [](LV2UI_Feature_Handle handle, int width, int height) {
                                              return static_cast<Lv2Ui*>(handle)->hostResized(width, height);
                                          }};

Lv2Ui* Lv2Ui::create(const LV2_Feature* const* features, LV2UI_Write_Function write, LV2UI_Controller controller,
                     LV2UI_Widget* widget)
{
    auto* instance = static_cast<Lv2Instance*>(const_cast<void*>(feature(features, LV2_INSTANCE_ACCESS_URI)));
    void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
    if (instance == nullptr || parent == nullptr || !instance->getProcessor().hasEditor())
        return nullptr;
    auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    auto* touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
    std::unique_ptr<Lv2Ui> ui(new Lv2Ui(*instance, parent, resize, write, controller, touch));
    if (!ui->build())
        return nullptr;
    if (widget != nullptr)
        *widget = ui->widget.load();
    return ui.release();
}

Lv2Ui::Lv2Ui(Lv2Instance& instance_, void* parentWindow_, const LV2UI_Resize* hostResize_, LV2UI_Write_Function write_,
             LV2UI_Controller controller_, const LV2UI_Touch* touch_)
    : instance(instance_), parentWindow(parentWindow_), hostResize(hostResize_), write(write_), controller(controller_),
      touch(touch_ != nullptr && touch_->touch != nullptr ? touch_ : nullptr),
      portValues(HostParameters::count, std::numeric_limits<float>::quiet_NaN()), openGestures(HostParameters::count, 0)
{
    edits.reserve(256);
    sending.reserve(256);
}

void Lv2Ui::onMessageThread(std::function<void()> work)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* data) -> void* {
            (*static_cast<std::function<void()>*>(data))();
            return nullptr;
        },
        &work);
}

bool Lv2Ui::build()
{
    onMessageThread([this] {
        auto& processor = instance.getProcessor();
        editor.reset(processor.createEditorIfNeeded());
        if (editor == nullptr)
            return;
        editor->setVisible(true);
        editor->addToDesktop(0, parentWindow);
        writeSizeHints(*editor, editor->getConstrainer());
        // The host's container takes the editor's first size.
        sizeRequest.store(SizeFollower::pack(editor->getWidth(), editor->getHeight()));
        sizeFollower = std::make_unique<SizeFollower>(*editor, parentWindow, sizeRequest);
        widget.store(editor->getWindowHandle());
        // The host's ports hold the values from now on (a host without a
        // write function leaves the editor moving the parameters itself).
        if (write != nullptr)
            processor.setHostEditRoute(&route);
    });
    if (editor == nullptr)
        return false;
    idle();
    return true;
}

Lv2Ui::~Lv2Ui()
{
    onMessageThread([this] {
        if (editor == nullptr)
            return;
        instance.getProcessor().setHostEditRoute(nullptr);
        sizeFollower.reset();
        instance.getProcessor().editorBeingDeleted(editor.get());
        editor.reset();
    });
}

int Lv2Ui::idle()
{
    sendPendingEdits();
    const std::uint64_t request = sizeRequest.exchange(0);
    if (request != 0 && hostResize != nullptr && hostResize->ui_resize != nullptr)
        hostResize->ui_resize(hostResize->handle, static_cast<int>(request >> 32),
                              static_cast<int>(request & 0xffffffffu));
    return 0;
}

int Lv2Ui::hostResized(int width, int height)
{
    // Runs before a later destruction's work (the message queue keeps its
    // order, and the destructor waits for its own message).
    juce::MessageManager::callAsync([this, width, height] {
        auto* ed = editor.get();
        if (ed == nullptr)
            return;
        juce::Rectangle<int> bounds(ed->getX(), ed->getY(), width, height);
        if (auto* constrainer = ed->getConstrainer())
            constrainer->checkBounds(bounds, ed->getBounds(), {}, false, false, true, true);
        ed->setSize(bounds.getWidth(), bounds.getHeight());
    });
    return 0;
}

void Lv2Ui::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
    if (format != 0 || size != sizeof(float) || buffer == nullptr || port < Lv2Ports::firstParameter ||
        port >= Lv2Ports::count())
        return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    if (!std::isfinite(value))
        return;
    const auto index = static_cast<int>(port - Lv2Ports::firstParameter);
    portValues[static_cast<std::size_t>(index)] = value;
    // While the editor drags the control, the host's echoes of earlier
    // values would pull it back; the processing takes them from the port.
    if (openGestures[static_cast<std::size_t>(index)] > 0)
        return;
    // Queued behind a later destruction's work, which the processor outlives.
    auto& processor = instance.getProcessor();
    juce::MessageManager::callAsync(
        [&processor, index, value] { processor.setParameterFromHost(index, std::clamp(value, 0.0f, 1.0f)); });
}

void Lv2Ui::sendPendingEdits()
{
    {
        const std::lock_guard<std::mutex> hold(editsLock);
        sending.swap(edits);
    }
    for (const Edit& edit : sending)
    {
        const auto i = static_cast<std::size_t>(edit.index);
        const std::uint32_t port = Lv2Ports::parameterPort(edit.index);
        switch (edit.kind)
        {
            case Edit::Kind::begin:
                ++openGestures[i];
                if (touch != nullptr)
                    touch->touch(touch->handle, port, true);
                break;
            case Edit::Kind::end:
                openGestures[i] = std::max(0, openGestures[i] - 1);
                if (touch != nullptr)
                    touch->touch(touch->handle, port, false);
                break;
            case Edit::Kind::value:
                // A program or MIDI value the port holds already is no change
                // for the host.
                if (edit.applied && portValues[i] == edit.value)
                    break;
                portValues[i] = edit.value;
                write(controller, port, sizeof(float), 0, &edit.value);
                break;
        }
    }
    sending.clear();
}

void Lv2Ui::Route::editGesture(int index, bool starting)
{
    if (index >= 0 && index < HostParameters::count)
        owner.queueEdit({starting ? Edit::Kind::begin : Edit::Kind::end, index, 0.0f, false});
}

void Lv2Ui::Route::editedValue(int index, float value, bool applied)
{
    if (index >= 0 && index < HostParameters::count && std::isfinite(value))
        owner.queueEdit({Edit::Kind::value, index, value, applied});
}

void Lv2Ui::queueEdit(const Edit& edit)
{
    const std::lock_guard<std::mutex> hold(editsLock);
    // A host that never idles would let the queue grow without end.
    if (edits.size() < maxQueuedEdits)
        edits.push_back(edit);
}
