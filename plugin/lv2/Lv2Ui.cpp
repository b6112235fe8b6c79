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

// Follows the editor's size on the message thread for the host's idle call.
class SizeListener : public juce::ComponentListener
{
public:
    SizeListener(std::atomic<int>& width_, std::atomic<int>& height_) : width(width_), height(height_) {}
    void componentMovedOrResized(juce::Component& component, bool, bool wasResized) override
    {
        if (!wasResized)
            return;
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*>(&component))
            writeSizeHints(component, editor->getConstrainer());
        width.store(component.getWidth());
        height.store(component.getHeight());
    }

private:
    std::atomic<int>& width;
    std::atomic<int>& height;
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
        sizeListener = std::make_unique<SizeListener>(editorWidth, editorHeight);
        editor->addComponentListener(sizeListener.get());
        editor->setVisible(true);
        editor->addToDesktop(0, parentWindow);
        writeSizeHints(*editor, editor->getConstrainer());
        editorWidth.store(editor->getWidth());
        editorHeight.store(editor->getHeight());
        widget.store(editor->getWindowHandle());
        // The host's ports hold the values from now on (a host without a
        // write function leaves the editor moving the parameters itself).
        if (write != nullptr)
            processor.setHostEditRoute(&route);
    });
    if (editor == nullptr)
        return false;
    // The host's container takes the editor's first size at once.
    idle();
    return true;
}

Lv2Ui::~Lv2Ui()
{
    onMessageThread([this] {
        if (editor == nullptr)
            return;
        instance.getProcessor().setHostEditRoute(nullptr);
        editor->removeComponentListener(sizeListener.get());
        instance.getProcessor().editorBeingDeleted(editor.get());
        editor.reset();
        sizeListener.reset();
    });
}

int Lv2Ui::idle()
{
    sendPendingEdits();
    const int width = editorWidth.load(), height = editorHeight.load();
    if ((width != reportedWidth || height != reportedHeight) && hostResize != nullptr &&
        hostResize->ui_resize != nullptr)
        hostResize->ui_resize(hostResize->handle, width, height);
    reportedWidth = width;
    reportedHeight = height;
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
    if (index < 0 || index >= HostParameters::count)
        return;
    const std::lock_guard<std::mutex> hold(owner.editsLock);
    owner.edits.push_back({starting ? Edit::Kind::begin : Edit::Kind::end, index, 0.0f, false});
}

void Lv2Ui::Route::editedValue(int index, float value, bool applied)
{
    if (index < 0 || index >= HostParameters::count || !std::isfinite(value))
        return;
    const std::lock_guard<std::mutex> hold(owner.editsLock);
    owner.edits.push_back({Edit::Kind::value, index, value, applied});
}
