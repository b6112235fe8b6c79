#include "plugin/lv2/Lv2Ui.h"

#include "app/VDKSonavelXQAudioApplication.h"
#include "plugin/lv2/Lv2Instance.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>
#include <functional>

namespace
{
const void* feature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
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

Lv2Ui* Lv2Ui::create(const LV2_Feature* const* features, LV2UI_Widget* widget)
{
    auto* instance = static_cast<Lv2Instance*>(const_cast<void*>(feature(features, LV2_INSTANCE_ACCESS_URI)));
    void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
    if (instance == nullptr || parent == nullptr || !instance->getProcessor().hasEditor())
        return nullptr;
    auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    std::unique_ptr<Lv2Ui> ui(new Lv2Ui(*instance, parent, resize));
    if (!ui->build())
        return nullptr;
    if (widget != nullptr)
        *widget = ui->widget.load();
    return ui.release();
}

Lv2Ui::Lv2Ui(Lv2Instance& instance_, void* parentWindow_, const LV2UI_Resize* hostResize_)
    : instance(instance_), parentWindow(parentWindow_), hostResize(hostResize_)
{}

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
        editorWidth.store(editor->getWidth());
        editorHeight.store(editor->getHeight());
        widget.store(editor->getWindowHandle());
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
        editor->removeComponentListener(sizeListener.get());
        instance.getProcessor().editorBeingDeleted(editor.get());
        editor.reset();
        sizeListener.reset();
    });
}

int Lv2Ui::idle()
{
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
