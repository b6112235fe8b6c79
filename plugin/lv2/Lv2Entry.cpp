// The LV2 entry point of the product's plug-in: one descriptor, its
// instances are Lv2Instance objects, and the state interface.
#include "plugin/lv2/Lv2Instance.h"
#include "plugin/lv2/Lv2Ui.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>

namespace
{
// Hands the host two static tables of C callbacks, one for the plug-in and one for its UI. Each
// table's instantiate callback returns an object as an opaque handle; the later callbacks cast
// that handle back and forward the call to the object, until cleanup deletes it. The host finds
// the state, idle and resize interfaces by asking extension_data for their URIs.
Lv2Instance* self(LV2_Handle handle)
{
    return static_cast<Lv2Instance*>(handle);
}

// The unnamed flags and features arguments are ignored, so a save doesn't depend on them.
LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                           const LV2_Feature* const*)
{
    return self(handle)->save(store, state);
}

LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                              const LV2_Feature* const*)
{
    return self(handle)->restore(retrieve, state);
}

const LV2_State_Interface stateInterface{saveState, restoreState};

// Entries are matched by position: activate and deactivate have the same type, so swapping them
// would still compile.
const LV2_Descriptor descriptor{
    PYRIX_PLUGIN_LV2_URI_TEXT,
    [](const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) -> LV2_Handle {
        // Null, for instance on a sample rate of 0, tells the host that instantiation failed.
        return Lv2Instance::create(rate, features);
    },
    [](LV2_Handle handle, uint32_t port, void* data) { self(handle)->connect(port, data); },
    [](LV2_Handle handle) { self(handle)->activate(); },
    [](LV2_Handle handle, uint32_t frames) { self(handle)->run(frames); },
    [](LV2_Handle handle) { self(handle)->deactivate(); },
    [](LV2_Handle handle) { delete self(handle); },
    [](const char* uri) -> const void* {
        if (std::strcmp(uri, LV2_STATE__interface) == 0)
            return &stateInterface;
        return nullptr;
    }};
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // Hosts count up from 0 until they get null, so index 1 ends the listing.
    return index == 0 ? &descriptor : nullptr;
}

// The UI: the editor in the host's X window (see Lv2Ui).
namespace
{
Lv2Ui* ui(LV2UI_Handle handle)
{
    return static_cast<Lv2Ui*>(handle);
}

const LV2UI_Descriptor uiDescriptor{
    PYRIX_PLUGIN_LV2_URI_TEXT "#ui",
    [](const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
       LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle {
        // Refuses to open for another plug-in's URI, before any UI object exists.
        if (pluginUri == nullptr || std::strcmp(pluginUri, PYRIX_PLUGIN_LV2_URI_TEXT) != 0)
            return nullptr;
        return Lv2Ui::create(features, write, controller, widget);
    },
    [](LV2UI_Handle handle) { delete ui(handle); },
    [](LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        ui(handle)->portEvent(port, size, format, buffer);
    },
    [](const char* uri) -> const void* {
        if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
            return &Lv2Ui::idleInterface;
        if (std::strcmp(uri, LV2_UI__resize) == 0)
            return &Lv2Ui::resizeInterface;
        // Null means the extension isn't supported.
        return nullptr;
    }};
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &uiDescriptor : nullptr;
}
