// A small LV2 UI host on a virtual X display: the plug-in through lilv, its
// UI as the bundle declares it (found through lilv, loaded with dlopen from
// the UI binary), instantiated into a parent X window of the host with
// instance access, idled and cleaned up, twenty times while the plug-in
// renders; the audio must come out as without a UI, the editor's window
// must sit inside the parent while open and be gone after cleanup, and the
// heap may not grow from one open to the next.
#include "support/Lv2Bundle.h"
#include "support/PluckedStrings.h"
#include "support/PluginFiles.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
const std::string uiUri = std::string(PYRIX_PLUGIN_LV2_URI) + "#ui";

using PluginTest::UridMap;

UridMap& urids()
{
    return UridMap::get();
}

struct World
{
    World() { world = PluginTest::loadBundleWorld(plugin); }
    ~World() { lilv_world_free(world); }
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
};

World& world()
{
    static World w;
    return w;
}

// The plug-in with every port connected (controls at their defaults).
class Instance
{
public:
    Instance()
    {
        auto& w = world();
        mapFeature = {LV2_URID__map, &urids().mapFeature};
        features[0] = &mapFeature;
        instance = lilv_plugin_instantiate(w.plugin, rate, features);
        if (instance == nullptr)
            return;
        LilvNode* audioClass = lilv_new_uri(w.world, LV2_CORE__AudioPort);
        LilvNode* atomClass = lilv_new_uri(w.world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri(w.world, LV2_CORE__InputPort);
        const uint32_t n = lilv_plugin_get_num_ports(w.plugin);
        controls.assign(n, 0.0f);
        audio.reserve(n);
        atoms.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(w.plugin, i);
            if (lilv_port_is_a(w.plugin, port, audioClass))
            {
                audio.emplace_back(static_cast<std::size_t>(blockSize), 0.0f);
                (lilv_port_is_a(w.plugin, port, inputClass) ? inputs : outputs).push_back(audio.back().data());
                lilv_instance_connect_port(instance, i, audio.back().data());
            }
            else if (lilv_port_is_a(w.plugin, port, atomClass))
            {
                atoms.emplace_back(512, 0);
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atoms.back().data());
                const bool input = lilv_port_is_a(w.plugin, port, inputClass);
                sequence->atom.size = input ? sizeof(LV2_Atom_Sequence_Body) : 512 * 8 - sizeof(LV2_Atom);
                sequence->atom.type = urids().map(input ? LV2_ATOM__Sequence : LV2_ATOM__Chunk);
                lilv_instance_connect_port(instance, i, sequence);
            }
            else
            {
                LilvNode* def = nullptr;
                lilv_port_get_range(w.plugin, port, &def, nullptr, nullptr);
                controls[i] = def != nullptr ? lilv_node_as_float(def) : 0.0f;
                lilv_node_free(def);
                lilv_instance_connect_port(instance, i, &controls[i]);
            }
        }
        lilv_node_free(audioClass);
        lilv_node_free(atomClass);
        lilv_node_free(inputClass);
        lilv_instance_activate(instance);
    }
    ~Instance()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }

    // Blocks [first, last) of the input into out (left output).
    void render(const std::vector<float>& input, int first, int last, std::vector<float>& out)
    {
        for (int b = first; b < last; ++b)
        {
            const auto pos = static_cast<std::size_t>(b) * blockSize;
            for (float* in : inputs)
                std::memcpy(in, input.data() + pos, sizeof(float) * blockSize);
            lilv_instance_run(instance, blockSize);
            std::memcpy(out.data() + pos, outputs[0], sizeof(float) * blockSize);
        }
    }

    LilvInstance* instance = nullptr;

private:
    LV2_Feature mapFeature{};
    const LV2_Feature* features[2] = {nullptr, nullptr};
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    std::vector<std::vector<uint64_t>> atoms;
    std::vector<float*> inputs, outputs;
};

// The UI as declared: its class, its binary's path.
struct DeclaredUi
{
    bool isX11 = false;
    std::string binary;
};

DeclaredUi declaredUi()
{
    DeclaredUi result;
    auto& w = world();
    LilvUIs* uis = lilv_plugin_get_uis(w.plugin);
    LilvNode* x11 = lilv_new_uri(w.world, LV2_UI__X11UI);
    LILV_FOREACH(uis, it, uis)
    {
        const LilvUI* ui = lilv_uis_get(uis, it);
        if (uiUri != lilv_node_as_uri(lilv_ui_get_uri(ui)))
            continue;
        result.isX11 = lilv_ui_is_a(ui, x11);
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        if (path != nullptr)
            result.binary = path;
        lilv_free(path);
    }
    lilv_node_free(x11);
    lilv_uis_free(uis);
    return result;
}

int childWindows(Display* display, Window parent)
{
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0)
        return -1;
    if (children != nullptr)
        XFree(children);
    return static_cast<int>(count);
}

// The host's side of ui:resize: the last size the UI asked for.
struct HostResize
{
    int width = 0, height = 0;
    LV2UI_Resize feature{this, [](LV2UI_Feature_Handle h, int width, int height) {
                             auto* self = static_cast<HostResize*>(h);
                             self->width = width;
                             self->height = height;
                             return 0;
                         }};
};
}

TEST(Lv2UiHost, TheBundleDeclaresAnX11UiInThePluginsBinary)
{
    ASSERT_NE(world().plugin, nullptr);
    const auto ui = declaredUi();
    EXPECT_TRUE(ui.isX11);
    EXPECT_NE(ui.binary.find(".so"), std::string::npos) << ui.binary;
    EXPECT_EQ(::access(ui.binary.c_str(), R_OK), 0) << ui.binary;
}

TEST(Lv2UiHost, TheUiOpensInTheParentWindowAndClosesTwentyTimesWithoutChangingTheAudio)
{
    const auto declared = declaredUi();
    ASSERT_FALSE(declared.binary.empty());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display (run under xvfb-run)";

    Instance reference, withUi;
    ASSERT_TRUE(reference.instance != nullptr && withUi.instance != nullptr);
    void* library = ::dlopen(declared.binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(::dlsym(library, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    const LV2UI_Descriptor* descriptor = nullptr;
    for (uint32_t i = 0; entry(i) != nullptr; ++i)
        if (uiUri == entry(i)->URI)
            descriptor = entry(i);
    ASSERT_NE(descriptor, nullptr);
    auto* idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);

    // Without a parent window or without instance access there is no UI.
    {
        const LV2_Feature noFeatures[1] = {{LV2_URID__map, &urids().mapFeature}};
        const LV2_Feature* list[] = {&noFeatures[0], nullptr};
        LV2UI_Widget widget = nullptr;
        EXPECT_EQ(descriptor->instantiate(descriptor, PYRIX_PLUGIN_LV2_URI, "", nullptr, nullptr, &widget, list),
                  nullptr);
    }

    constexpr int cycles = 20, blocksPerCycle = 8;
    const auto input =
        PluginTest::pluckedStrings(rate, static_cast<double>(cycles * blocksPerCycle * blockSize) / rate + 0.1);
    std::vector<float> expected(static_cast<std::size_t>(cycles * blocksPerCycle * blockSize)), actual(expected.size());
    reference.render(input, 0, cycles * blocksPerCycle, expected);

    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1200, 675, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    std::size_t heapAfterSecond = 0;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        withUi.render(input, cycle * blocksPerCycle, cycle * blocksPerCycle + blocksPerCycle / 2, actual);
        HostResize resize;
        const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
        const LV2_Feature accessFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(withUi.instance)};
        const LV2_Feature resizeFeature{LV2_UI__resize, &resize.feature};
        const LV2_Feature mapFeature{LV2_URID__map, &urids().mapFeature};
        const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
        const LV2_Feature* features[] = {&parentFeature, &accessFeature, &resizeFeature,
                                         &mapFeature,    &idleFeature,   nullptr};
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle ui =
            descriptor->instantiate(descriptor, PYRIX_PLUGIN_LV2_URI, "", nullptr, nullptr, &widget, features);
        ASSERT_NE(ui, nullptr) << "cycle " << cycle;
        EXPECT_NE(widget, nullptr);
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(idle->idle(ui), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XSync(display, False);
        EXPECT_EQ(childWindows(display, parent), 1) << "the editor's window is not inside the parent";
        // The host learnt the editor's size (a new project: 0.75 of 1600 x 900).
        EXPECT_EQ(resize.width, 1200);
        EXPECT_EQ(resize.height, 675);
        if (cycle == 0)
        {
            // The host's resizes come back within the limits, 16:9 kept.
            auto* uiResize = static_cast<const LV2UI_Resize*>(descriptor->extension_data(LV2_UI__resize));
            ASSERT_NE(uiResize, nullptr);
            // The last one goes back to the first size: the editor keeps its
            // size with the project, so the next one opens at it again.
            const int asked[][4] = {
                {1600, 900, 1600, 900}, {400, 300, 800, 450}, {3000, 2000, 1600, 900}, {1200, 675, 1200, 675}};
            for (const auto& a : asked)
            {
                EXPECT_EQ(uiResize->ui_resize(ui, a[0], a[1]), 0);
                for (int i = 0; i < 50 && resize.width != a[2]; ++i)
                {
                    idle->idle(ui);
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                EXPECT_EQ(resize.width, a[2]) << a[0] << " x " << a[1];
                EXPECT_EQ(resize.height, a[3]) << a[0] << " x " << a[1];
            }
            // A few refreshes store the scale.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        descriptor->cleanup(ui);
        XSync(display, False);
        EXPECT_EQ(childWindows(display, parent), 0) << "the editor's window outlived the cleanup";
        withUi.render(input, cycle * blocksPerCycle + blocksPerCycle / 2, (cycle + 1) * blocksPerCycle, actual);
        if (cycle == 1)
            heapAfterSecond = mallinfo2().uordblks;
    }
    double difference = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference = std::max(difference, static_cast<double>(std::abs(expected[i] - actual[i])));
    EXPECT_EQ(difference, 0.0) << "the audio changed while the UI opened and closed";
    const auto growth = static_cast<long>(mallinfo2().uordblks) - static_cast<long>(heapAfterSecond);
    EXPECT_LT(growth, 512L * 1024L) << growth << " bytes more after 18 further opens";

    XDestroyWindow(display, parent);
    XCloseDisplay(display);
    ::dlclose(library);
}
