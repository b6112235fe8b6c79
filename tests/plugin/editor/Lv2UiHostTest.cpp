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
#include <lv2/presets/presets.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
const std::string uiUri = std::string(PYRIX_PLUGIN_LV2_URI) + "#ui";

using PluginTest::UridMap;

// Instances, UIs and preset loading all take their URID map feature from here, so that a URI
// stands for the same number on both sides of each interface.
UridMap& urids()
{
    return UridMap::get();
}

struct World
{
    // Assigned in the body because members are initialised in declaration order: in an initialiser
    // list, plugin's own nullptr would be written after the call and wipe out what loadBundleWorld
    // stored in it.
    World() { world = PluginTest::loadBundleWorld(plugin); }
    ~World() { lilv_world_free(world); }
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
};

// Loaded on first use and kept until the program exits, so the plugin pointer and the nodes
// borrowed from this world stay valid for every instance and UI the tests create.
World& world()
{
    static World w;
    return w;
}

// The plug-in with every port connected (controls at their defaults).
class Instance
{
public:
    // If lilv cannot instantiate the plug-in, the constructor stops with instance still null and
    // no port connected. Callers therefore check instance before they render.
    Instance()
    {
        auto& w = world();
        mapFeature = {LV2_URID__map, &urids().mapFeature};
        // The second entry stays null and ends the list, as LV2 expects of a feature array.
        features[0] = &mapFeature;
        instance = lilv_plugin_instantiate(w.plugin, rate, features);
        if (instance == nullptr)
            return;
        LilvNode* audioClass = lilv_new_uri(w.world, LV2_CORE__AudioPort);
        LilvNode* atomClass = lilv_new_uri(w.world, LV2_ATOM__AtomPort);
        LilvNode* inputClass = lilv_new_uri(w.world, LV2_CORE__InputPort);
        const uint32_t n = lilv_plugin_get_num_ports(w.plugin);
        // The plug-in keeps the addresses handed to it below, so controls gets its full size here
        // and must never grow afterwards. The same goes for the inner audio and atom buffers:
        // resizing one after it is connected would leave the plug-in with a dangling pointer.
        controls.assign(n, 0.0f);
        audio.reserve(n);
        atoms.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(w.plugin, i);
            // Each audio port gets its own buffer of one block. The buffers are sorted into inputs
            // and outputs in port order, so outputs[0] belongs to the audio output with the lowest
            // index.
            if (lilv_port_is_a(w.plugin, port, audioClass))
            {
                audio.emplace_back(static_cast<std::size_t>(blockSize), 0.0f);
                (lilv_port_is_a(w.plugin, port, inputClass) ? inputs : outputs).push_back(audio.back().data());
                lilv_instance_connect_port(instance, i, audio.back().data());
            }
            else if (lilv_port_is_a(w.plugin, port, atomClass))
            {
                // 512 elements of uint64_t make 4096 bytes and give the 8-byte alignment that
                // atoms require.
                atoms.emplace_back(512, 0);
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atoms.back().data());
                const bool input = lilv_port_is_a(w.plugin, port, inputClass);
                // An input announces an empty sequence: its size covers the sequence body alone,
                // with no events after it. An output announces the room the plug-in may fill, 4096
                // bytes less the 8 of the atom header, which is 4088, and has the type Chunk until
                // a sequence is written there.
                sequence->atom.size = input ? sizeof(LV2_Atom_Sequence_Body) : 512 * 8 - sizeof(LV2_Atom);
                sequence->atom.type = urids().map(input ? LV2_ATOM__Sequence : LV2_ATOM__Chunk);
                lilv_instance_connect_port(instance, i, sequence);
            }
            else
            {
                LilvNode* def = nullptr;
                // Only the default is asked for; null skips minimum and maximum. The node belongs
                // to the caller and is freed below. A port without a default starts at 0.
                lilv_port_get_range(w.plugin, port, &def, nullptr, nullptr);
                controls[i] = def != nullptr ? lilv_node_as_float(def) : 0.0f;
                lilv_node_free(def);
                lilv_instance_connect_port(instance, i, &controls[i]);
            }
        }
        lilv_node_free(audioClass);
        lilv_node_free(atomClass);
        lilv_node_free(inputClass);
        // Comes after the loop, so the plug-in is activated with every port connected and the
        // defaults already in the control buffers. LV2 allows run() only between activate and
        // deactivate.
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
        // Block b starts at sample b * 256, so block 3 covers samples 768 to 1023. The same mono
        // signal goes to every audio input. Neither vector is checked or enlarged: both must
        // already hold at least last * 256 samples. Since the instance keeps its state between
        // calls, consecutive ranges continue one performance.
        for (int b = first; b < last; ++b)
        {
            const auto pos = static_cast<std::size_t>(b) * blockSize;
            for (float* in : inputs)
                std::memcpy(in, input.data() + pos, sizeof(float) * blockSize);
            lilv_instance_run(instance, blockSize);
            std::memcpy(out.data() + pos, outputs[0], sizeof(float) * blockSize);
        }
    }

    // A control port's value, as the host holds it.
    float& control(uint32_t port) { return controls[port]; }
    uint32_t numPorts() const { return static_cast<uint32_t>(controls.size()); }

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

// Looks for the UI whose URI is uiUri among those the bundle lists for the plug-in. If there is
// none, the result keeps its defaults, so an empty binary means that nothing was found.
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
        // dlopen needs a file path, while the bundle gives a file URI. The parsed path is newly
        // allocated, hence the copy into the string and the lilv_free.
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        if (path != nullptr)
            result.binary = path;
        lilv_free(path);
    }
    lilv_node_free(x11);
    lilv_uis_free(uis);
    return result;
}

// Syncs first, so that requests already made on this connection are carried out before the size is
// read. If the query fails, width and height keep their old values; the polling loops start them
// at 0 and simply try again.
void windowSize(Display* display, Window window, int& width, int& height)
{
    XSync(display, False);
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth) != 0)
    {
        width = static_cast<int>(w);
        height = static_cast<int>(h);
    }
}

// Counts the direct children only. A failed query gives -1, which matches neither the 1 expected
// while the editor is open nor the 0 expected after cleanup.
int childWindows(Display* display, Window parent)
{
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0)
        return -1;
    // Xlib allocates the list of children and leaves it to the caller to free, even though only
    // its length is used here.
    if (children != nullptr)
        XFree(children);
    return static_cast<int>(count);
}

// The host's side of ui:resize: the last size the UI asked for.
struct HostResize
{
    // Both stay 0 until the UI asks for a size. Tests set them back to 0 to see whether a further
    // request arrives.
    int width = 0, height = 0;
    // The feature carries the address of this object as its handle, so a HostResize must stay
    // where it was built: a copy would still report into the original. Returning 0 tells the UI
    // that the request was accepted.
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
    // declaredUi() passes this pointer to lilv without checking it, so the test must stop here if
    // the bundle was not found.
    ASSERT_NE(world().plugin, nullptr);
    const auto ui = declaredUi();
    EXPECT_TRUE(ui.isX11);
    EXPECT_NE(ui.binary.find(".so"), std::string::npos) << ui.binary;
    EXPECT_EQ(::access(ui.binary.c_str(), R_OK), 0) << ui.binary;
}

// Two instances get the same input. The reference renders all 160 blocks with no UI; the other
// renders, in each cycle, four blocks before the UI opens and four after its cleanup. Anything an
// editor leaves changed in the instance then shows as a difference between the two outputs.
TEST(Lv2UiHost, TheUiOpensInTheParentWindowAndClosesTwentyTimesWithoutChangingTheAudio)
{
    const auto declared = declaredUi();
    ASSERT_FALSE(declared.binary.empty());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display (run under xvfb-run)";

    Instance reference, withUi;
    ASSERT_TRUE(reference.instance != nullptr && withUi.instance != nullptr);
    // RTLD_NOW resolves every function at load time, so a missing symbol fails here with a message
    // from dlerror instead of in the middle of the test.
    void* library = ::dlopen(declared.binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(::dlsym(library, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    const LV2UI_Descriptor* descriptor = nullptr;
    // The UI binary numbers its descriptors from 0 and ends them with null. The chosen descriptor
    // points into the library, so it may be used only until dlclose.
    for (uint32_t i = 0; entry(i) != nullptr; ++i)
        if (uiUri == entry(i)->URI)
            descriptor = entry(i);
    ASSERT_NE(descriptor, nullptr);
    auto* idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);

    // Without a parent window or without instance access there is no UI.
    {
        const LV2_Feature noFeatures[1] = {{LV2_URID__map, &urids().mapFeature}};
        // Only the URID map is offered, so instantiate has to refuse by returning null.
        const LV2_Feature* list[] = {&noFeatures[0], nullptr};
        LV2UI_Widget widget = nullptr;
        EXPECT_EQ(descriptor->instantiate(descriptor, PYRIX_PLUGIN_LV2_URI, "", nullptr, nullptr, &widget, list),
                  nullptr);
    }

    // 20 cycles of 8 blocks of 256 samples are 40960 samples, about 0.85 s at 48 kHz. The input is
    // made 0.1 s longer, so that rounding its length cannot leave render() reading past the end.
    constexpr int cycles = 20, blocksPerCycle = 8;
    const auto input =
        PluginTest::pluckedStrings(rate, static_cast<double>(cycles * blocksPerCycle * blockSize) / rate + 0.1);
    std::vector<float> expected(static_cast<std::size_t>(cycles * blocksPerCycle * blockSize)), actual(expected.size());
    reference.render(input, 0, cycles * blocksPerCycle, expected);

    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1200, 675, 0, 0, 0);
    XMapWindow(display, parent);
    // A window id is of use to another X connection only once the server has handled the request
    // that creates it. XSync waits for that before a UI is given the id.
    XSync(display, False);
    std::size_t heapAfterSecond = 0;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        // Cycle 3, for example, renders blocks 24 to 27 here and 28 to 31 after the cleanup.
        // Together the cycles cover every block once and in order, as the reference did.
        withUi.render(input, cycle * blocksPerCycle, cycle * blocksPerCycle + blocksPerCycle / 2, actual);
        // A new object for each cycle, so the size checked below was asked for by this editor and
        // not by an earlier one.
        HostResize resize;
        // For an X11 UI the feature's data is the window id itself, cast to a pointer, and not the
        // address of a variable that holds it.
        const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
        // Gives the UI the plug-in's own handle in this process, so the UI has to be cleaned up
        // before the instance is freed.
        const LV2_Feature accessFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(withUi.instance)};
        const LV2_Feature resizeFeature{LV2_UI__resize, &resize.feature};
        const LV2_Feature mapFeature{LV2_URID__map, &urids().mapFeature};
        const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
        // The features and the resize object live until the end of this cycle's loop body, and so
        // outlast the cleanup of the UI that was given them. The null ends the list.
        const LV2_Feature* features[] = {&parentFeature, &accessFeature, &resizeFeature,
                                         &mapFeature,    &idleFeature,   nullptr};
        LV2UI_Widget widget = nullptr;
        // The two null arguments are the write function and its controller: this host takes no
        // port values from the UI.
        LV2UI_Handle ui =
            descriptor->instantiate(descriptor, PYRIX_PLUGIN_LV2_URI, "", nullptr, nullptr, &widget, features);
        ASSERT_NE(ui, nullptr) << "cycle " << cycle;
        EXPECT_NE(widget, nullptr);
        // An idle result of 0 means that the UI wants to stay open; any other value would tell the
        // host that it has closed.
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
            // The widget an X11 UI hands back is the id of its window, so its real size can be
            // read from the server.
            const auto editorWindow = reinterpret_cast<Window>(widget);
            // Each row holds the size asked for and then the size expected. 400 x 300 lies below
            // the smallest size and comes back as 800 x 450; 3000 x 2000 lies above the largest
            // and comes back as 1600 x 900.
            for (const auto& a : asked)
            {
                EXPECT_EQ(uiResize->ui_resize(ui, a[0], a[1]), 0);
                int width = 0, height = 0;
                // The resize may take effect only during later idle calls, so the size is polled
                // for up to 50 rounds of 10 ms. The loop ends as soon as it fits; if it never
                // does, the checks below report the last size seen.
                for (int i = 0; i < 50 && (width != a[2] || height != a[3]); ++i)
                {
                    idle->idle(ui);
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    windowSize(display, editorWindow, width, height);
                }
                EXPECT_EQ(width, a[2]) << a[0] << " x " << a[1];
                EXPECT_EQ(height, a[3]) << a[0] << " x " << a[1];
            }
            // A few refreshes store the scale (a second, as the editor's
            // 30 Hz refresh runs several times slower under the sanitizers).
            for (int i = 0; i < 100; ++i)
            {
                idle->idle(ui);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        descriptor->cleanup(ui);
        XSync(display, False);
        EXPECT_EQ(childWindows(display, parent), 0) << "the editor's window outlived the cleanup";
        withUi.render(input, cycle * blocksPerCycle + blocksPerCycle / 2, (cycle + 1) * blocksPerCycle, actual);
        // The heap is read after a cleanup, here and at the end, so both readings are taken with
        // no editor open. What the first two opens allocate once and keep is already in this
        // baseline and does not count as growth.
        if (cycle == 1)
            heapAfterSecond = mallinfo2().uordblks;
    }
    // Holds the largest difference of any sample. The check asks for exactly 0, with no tolerance,
    // because both instances do the same arithmetic on the same input.
    double difference = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference = std::max(difference, static_cast<double>(std::abs(expected[i] - actual[i])));
    EXPECT_EQ(difference, 0.0) << "the audio changed while the UI opened and closed";
    // Converted to signed before subtracting: the heap may also have shrunk, and an unsigned
    // difference would then wrap to a huge number.
    const auto growth = static_cast<long>(mallinfo2().uordblks) - static_cast<long>(heapAfterSecond);
    // The limit of 524288 bytes is for all 18 later opens together, which leaves about 29000 bytes
    // for each.
    EXPECT_LT(growth, 512L * 1024L) << growth << " bytes more after 18 further opens";

    XDestroyWindow(display, parent);
    XCloseDisplay(display);
    ::dlclose(library);
}

namespace
{
// The UI of one instance, opened into a parent window of the test as a host
// opens it: parent, instance access, the URID map, ui:resize and ui:touch,
// and a write function that records what the UI sends.
class OpenUi
{
public:
    // One float control value sent through the write function; writes keeps them in the order of
    // arrival.
    struct Write
    {
        uint32_t port;
        float value;
    };

    // Loads the library, makes the parent window, opens the UI and sends it the current port
    // values. If the library or the descriptor is not found, it returns early with ui still null.
    // Callers check valid() before they use the object, because idle() and portEvent() call
    // through the pointers without testing them.
    OpenUi(Display* display_, Instance& instance_) : display(display_), instance(instance_)
    {
        const auto declared = declaredUi();
        library = ::dlopen(declared.binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(::dlsym(library, "lv2ui_descriptor"));
        for (uint32_t i = 0; entry != nullptr && entry(i) != nullptr; ++i)
            if (uiUri == entry(i)->URI)
                descriptor = entry(i);
        if (descriptor == nullptr)
            return;
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1200, 675, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
        accessFeature = {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance.instance)};
        resizeFeature = {LV2_UI__resize, &resize.feature};
        touchFeature = {LV2_UI__touch, &touch};
        mapFeature = {LV2_URID__map, &urids().mapFeature};
        const LV2_Feature* features[] = {&parentFeature, &accessFeature, &resizeFeature,
                                         &touchFeature,  &mapFeature,    nullptr};
        LV2UI_Widget widget = nullptr;
        ui = descriptor->instantiate(
            descriptor, PYRIX_PLUGIN_LV2_URI, "",
            [](LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
                // LV2 takes a plain C function here, so the lambda captures nothing and finds its
                // object through the controller argument, which is the this pointer passed below.
                auto* self = static_cast<OpenUi*>(controller);
                // Format 0 is LV2's plain float for a control port. Everything else, such as atom
                // messages, is only counted.
                if (format == 0 && size == sizeof(float))
                    self->writes.push_back({port, *static_cast<const float*>(buffer)});
                else
                    ++self->otherWrites;
            },
            this, &widget, features);
        // Stays 0 when the UI sets no widget, and valid() then reports false.
        editorWindow = reinterpret_cast<Window>(widget);
        // As hosts do, the UI hears every control port's value first.
        for (uint32_t port = 0; ui != nullptr && port < instance.numPorts(); ++port)
            portEvent(port, instance.control(port));
        idle(100);
    }
    // The order matters. cleanup is code inside the library and takes down a window inside the
    // parent, so it runs first, then the parent goes, and the library is closed last. The display
    // is not closed here: it belongs to the caller and must outlive this object, as must the
    // instance.
    ~OpenUi()
    {
        if (ui != nullptr)
            descriptor->cleanup(ui);
        if (parent != 0)
            XDestroyWindow(display, parent);
        XSync(display, False);
        if (library != nullptr)
            ::dlclose(library);
    }

    bool valid() const { return ui != nullptr && idleInterface != nullptr && editorWindow != 0; }

    // Size and format mark the value as a plain float. The pointer refers to the parameter of this
    // function, so it is good only during the call.
    void portEvent(uint32_t port, float value) { descriptor->port_event(ui, port, sizeof(float), 0, &value); }

    // The host's idle calls for about the given time.
    void idle(int milliseconds)
    {
        // Makes one idle call for each 10 ms begun, so idle(40) makes four. The time the calls
        // take comes on top, which makes this a minimum.
        for (int waited = 0; waited < milliseconds; waited += 10)
        {
            idleInterface->idle(ui);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // A turn of the mouse wheel over a point of the editor.
    void wheel(int x, int y, bool up)
    {
        // X reports a turn of the wheel as a click: button 4 for up and button 5 for down, each as
        // a press followed by a release.
        for (const int type : {ButtonPress, ButtonRelease})
        {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = editorWindow;
            event.xbutton.root = DefaultRootWindow(display);
            event.xbutton.x = x;
            event.xbutton.y = y;
            // The root coordinates repeat the window's own, which fits an editor in the screen's
            // top left corner, where the parent is created.
            event.xbutton.x_root = x;
            event.xbutton.y_root = y;
            event.xbutton.button = up ? Button4 : Button5;
            event.xbutton.same_screen = True;
            event.xbutton.time = CurrentTime;
            // The event is sent to the window directly, so the real pointer does not move.
            XSendEvent(display, editorWindow, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        // Flushing only sends the events off and does not wait for the UI to act on them. The
        // caller has to idle the UI afterwards.
        XFlush(display);
    }

    // The editor's pixels.
    std::vector<unsigned long> pixels()
    {
        // Returns the pixels row by row from the top left, 810000 values for 1200 x 675. If the
        // server gives no image the result is empty, which differingShare() counts as wholly
        // different.
        XSync(display, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, editorWindow, &attributes);
        std::vector<unsigned long> result;
        XImage* image = XGetImage(display, editorWindow, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return result;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                result.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return result;
    }

    Display* display;
    Instance& instance;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    Window parent = 0, editorWindow = 0;
    LV2UI_Handle ui = nullptr;
    HostResize resize;
    std::vector<Write> writes;
    int otherWrites = 0;
    std::vector<std::pair<uint32_t, bool>> touches;
    // The UI calls this with true when the user takes hold of a control and with false on letting
    // go; touches keeps the calls in order.
    LV2UI_Touch touch{this, [](LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
                          static_cast<OpenUi*>(h)->touches.emplace_back(port, grabbed);
                      }};

private:
    // Members, so that the features remain in place for the UI's whole life instead of ending with
    // the constructor.
    LV2_Feature parentFeature{}, accessFeature{}, resizeFeature{}, touchFeature{}, mapFeature{};
};

// The share of pixels in which two pictures of the same size differ.
double differingShare(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    // Pictures of different sizes cannot be compared pixel by pixel, and an empty one was never
    // taken. Both cases count as a full difference of 1.0.
    if (a.size() != b.size() || a.empty())
        return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return static_cast<double>(differing) / static_cast<double>(a.size());
}

double largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double difference = 0.0;
    // Compares only the length the two have in common; samples beyond the shorter one are ignored.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        difference = std::max(difference, static_cast<double>(std::abs(a[i] - b[i])));
    return difference;
}

// Lowest port index that these tests treat as a parameter with a value from 0 to 1.
constexpr uint32_t firstParameterPort = 7;

// Closes the connection on every way out of a test, including an early return from a failed
// ASSERT. Declared ahead of the instances and UIs, it is destroyed after them.
struct DisplayConnection
{
    DisplayConnection() : display(XOpenDisplay(nullptr)) {}
    ~DisplayConnection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    Display* display;
};

// The UI of one instance with its controls at their defaults.
class Lv2UiOfOneInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(x.display, nullptr) << "no X display (run under xvfb-run)";
        ASSERT_NE(instance.instance, nullptr);
        // Built here and not as a plain member, because the display and the instance must be
        // checked first. After a failed ASSERT in SetUp, GoogleTest does not run the test body.
        ui = std::make_unique<OpenUi>(x.display, instance);
        ASSERT_TRUE(ui->valid());
    }
    void TearDown() override { ui.reset(); }

    // Members are destroyed in reverse order, so the UI goes before the instance and the display
    // it refers to, even without TearDown.
    DisplayConnection x;
    Instance instance;
    std::unique_ptr<OpenUi> ui;
};
}

TEST(Lv2UiHost, AnEditorMoveReachesTheSoundOnlyThroughTheHostsPort)
{
    DisplayConnection x;
    ASSERT_NE(x.display, nullptr) << "no X display (run under xvfb-run)";
    Instance reference, withUi;
    ASSERT_TRUE(reference.instance != nullptr && withUi.instance != nullptr);
    constexpr int blocks = 64;
    const auto input = PluginTest::pluckedStrings(rate, static_cast<double>(blocks * blockSize) / rate + 0.1);
    std::vector<float> expected(static_cast<std::size_t>(blocks * blockSize)), actual(expected.size());
    // Both instances play the same first 8 blocks, so they are in the same state when the editor
    // opens.
    reference.render(input, 0, 8, expected);
    withUi.render(input, 0, 8, actual);

    OpenUi ui(x.display, withUi);
    ASSERT_TRUE(ui.valid());
    // Forgets what the UI sent while it opened, so that any write from here on comes from the
    // wheel.
    ui.writes.clear();
    // The wheel over the editor, row by row, until a control takes it.
    for (int y = 40; y < 675 && ui.writes.empty(); y += 25)
    {
        // Sends 48 wheel turns along the row, from x = 20 to 1195, before the UI gets time to
        // react. One row may thus move several controls, and the first and last writes need not
        // name the same port.
        for (int x0 = 20; x0 < 1200; x0 += 25)
            ui.wheel(x0, y, true);
        ui.idle(40);
    }
    ASSERT_FALSE(ui.writes.empty()) << "no editor control took the mouse wheel";
    ui.idle(100);
    // A copy, since writes goes on changing and is cleared further down.
    const OpenUi::Write write = ui.writes.front();
    EXPECT_EQ(ui.otherWrites, 0);
    ASSERT_GE(write.port, firstParameterPort);
    ASSERT_LT(write.port, withUi.numPorts());
    EXPECT_GE(write.value, 0.0f);
    EXPECT_LE(write.value, 1.0f);
    // The host has not yet applied the write, so its own value is still the default. An equal
    // value would mean that the wheel moved nothing.
    EXPECT_NE(write.value, withUi.control(write.port)) << "port " << write.port;
    // The wheel's turn is a gesture on that port.
    ASSERT_FALSE(ui.touches.empty());
    EXPECT_EQ(ui.touches.front(), std::make_pair(write.port, true));

    // The host has not set the port: the sound is the host's.
    reference.render(input, 8, 24, expected);
    // Renders blocks 8 to 23 with the control buffers untouched, although the UI has asked for new
    // values. A UI that used its instance access to change the sound directly would show up here.
    withUi.render(input, 8, 24, actual);
    EXPECT_EQ(largestDifference(expected, actual), 0.0) << "the editor changed the sound behind the host";

    // The host takes the last value written into its port and tells the UI.
    const float last = ui.writes.back().value;
    // Writes straight into the buffer connected to the port, so the next run() reads the new
    // value. The UI is told separately and must not answer with a write of its own, or host and UI
    // could keep sending the value back and forth.
    withUi.control(ui.writes.back().port) = last;
    ui.portEvent(ui.writes.back().port, last);
    ui.writes.clear();
    ui.idle(100);
    EXPECT_TRUE(ui.writes.empty()) << "the host's own value went back to it";
    reference.render(input, 24, blocks, expected);
    withUi.render(input, 24, blocks, actual);
    EXPECT_GT(largestDifference(expected, actual), 0.0) << "the host's port did not reach the sound";
}

TEST_F(Lv2UiOfOneInstance, APortEventMovesTheEditorsControl)
{
    // The editor's first refreshes after it opens may still touch a few
    // pixels once (the edges of the preset and routing boxes, by one level):
    // it is compared once two pictures in a row were the same.
    ui->idle(300);
    auto before = ui->pixels();
    // Takes a picture every 300 ms until two in a row are equal, at most ten times. The check
    // after the loop then makes sure that the picture really holds still, so a later difference
    // can be put down to the port events.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        ui->idle(300);
        auto now = ui->pixels();
        if (now == before)
            break;
        before = std::move(now);
    }
    ui->idle(300);
    ASSERT_EQ(differingShare(before, ui->pixels()), 0.0) << "the editor changes by itself";

    // Every control at the other end of its range, as a host's generic
    // controls or its automation would set them.
    ui->writes.clear();
    // A default of 0.2 is sent as 1 and one of 0.7 as 0, so each value within 0 to 1 moves by at
    // least a half. Only the UI is told; the instance's own control values stay as they are.
    for (uint32_t port = firstParameterPort; port < instance.numPorts(); ++port)
        ui->portEvent(port, instance.control(port) < 0.5f ? 1.0f : 0.0f);
    ui->idle(300);
    // At 1200 x 675 a share of 0.001 is 810 pixels, so a few stray ones are not taken for moved
    // controls.
    EXPECT_GT(differingShare(before, ui->pixels()), 0.001) << "the editor did not follow the host's ports";
    for (const auto& w : ui->writes)
        ADD_FAILURE() << "the UI wrote port " << w.port << " = " << w.value << " back to the host";
}

TEST(Lv2UiHost, AHostPresetShowsItsValuesAndNameInTheEditor)
{
    DisplayConnection x;
    ASSERT_NE(x.display, nullptr) << "no X display (run under xvfb-run)";
    auto& w = world();
    ASSERT_NE(w.plugin, nullptr);
    // The second factory preset, as the host lists it.
    std::vector<std::string> presets;
    LilvNode* presetClass = lilv_new_uri(w.world, LV2_PRESETS__Preset);
    LilvNodes* related = lilv_plugin_get_related(w.plugin, presetClass);
    LILV_FOREACH(nodes, i, related)
    presets.push_back(lilv_node_as_uri(lilv_nodes_get(related, i)));
    lilv_nodes_free(related);
    lilv_node_free(presetClass);
    std::sort(presets.begin(), presets.end());
    ASSERT_GE(presets.size(), 2u);
    const std::string chosen = std::string(PYRIX_PLUGIN_LV2_URI) + "#preset2";
    ASSERT_NE(std::find(presets.begin(), presets.end(), chosen), presets.end());

    // Applied as hosts apply a preset: its state, then its port values, each
    // told to the UI.
    struct Host
    {
        // lilv's callback has a single user pointer, so the instance, its editor (null if none is
        // open) and the map from port symbol to index travel together in this struct.
        Instance* instance;
        OpenUi* ui;
        std::map<std::string, uint32_t> ports;
    };
    auto apply = [&](Instance& instance, OpenUi* ui) {
        LilvNode* uri = lilv_new_uri(w.world, chosen.c_str());
        // The bundle's manifest may only point to the file that holds a preset. The preset's own
        // data has to be in the world before a state can be built from it.
        lilv_world_load_resource(w.world, uri);
        LilvState* state = lilv_state_new_from_world(w.world, &urids().mapFeature, uri);
        lilv_node_free(uri);
        ASSERT_NE(state, nullptr);
        Host host{&instance, ui, {}};
        // A state names its ports by symbol, while the instance and the UI go by index. The map
        // built here translates between them.
        for (uint32_t i = 0; i < instance.numPorts(); ++i)
            host.ports[lilv_node_as_string(
                lilv_port_get_symbol(w.plugin, lilv_plugin_get_port_by_index(w.plugin, i)))] = i;
        const LV2_Feature mapFeature{LV2_URID__map, &urids().mapFeature};
        const LV2_Feature* features[] = {&mapFeature, nullptr};
        // Restores the plug-in's state and calls the lambda once for each port value the preset
        // stores.
        lilv_state_restore(
            state, instance.instance,
            [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t) {
                auto& h = *static_cast<Host*>(data);
                // Values that are not the size of a float, and symbols the plug-in does not have,
                // are left out.
                if (size != sizeof(float) || h.ports.count(symbol) == 0)
                    return;
                const uint32_t port = h.ports.at(symbol);
                h.instance->control(port) = *static_cast<const float*>(value);
                if (h.ui != nullptr)
                    h.ui->portEvent(port, h.instance->control(port));
            },
            &host, 0, features);
        lilv_state_free(state);
    };
    const auto input = PluginTest::pluckedStrings(rate, 0.2);
    std::vector<float> out(input.size());

    // One editor open while the host loads the preset; another opened on an
    // instance that had it loaded before.
    Instance live, loaded;
    ASSERT_TRUE(live.instance != nullptr && loaded.instance != nullptr);
    OpenUi liveUi(x.display, live);
    ASSERT_TRUE(liveUi.valid());
    liveUi.idle(300);
    const auto before = liveUi.pixels();
    apply(live, &liveUi);
    // The plug-in sees its new port values only when it runs, so a few blocks are rendered before
    // the editor is looked at again.
    live.render(input, 0, 4, out);
    liveUi.idle(500);
    const auto after = liveUi.pixels();

    // The other way round: the preset is applied and rendered with no editor open. The UI opened
    // afterwards gives the picture that the live editor has to match.
    apply(loaded, nullptr);
    loaded.render(input, 0, 4, out);
    OpenUi loadedUi(x.display, loaded);
    ASSERT_TRUE(loadedUi.valid());
    loadedUi.idle(500);
    const auto fresh = loadedUi.pixels();

    // The two limits work together: the live editor must have moved away from its first picture
    // and also arrived at that of the fresh one. Change alone could be a half-updated display.
    EXPECT_GT(differingShare(before, after), 0.001) << "the editor still shows the previous program";
    EXPECT_LT(differingShare(fresh, after), 0.001) << "the editor differs from one opened on the preset";
}

TEST_F(Lv2UiOfOneInstance, TheEditorsWindowTellsTheHostItsLimitsAfterEveryResize)
{
    auto* uiResize = static_cast<const LV2UI_Resize*>(ui->descriptor->extension_data(LV2_UI__resize));
    ASSERT_NE(uiResize, nullptr);
    // The first size is asked for once.
    EXPECT_EQ(ui->resize.width, 1200);
    EXPECT_EQ(ui->resize.height, 675);
    // The opening request has been checked, so from here on a width other than 0 means a new
    // request from the UI.
    ui->resize.width = ui->resize.height = 0;
    // Starts with the size the editor already has, then goes to the largest and the smallest and
    // back, so the hints are also checked after a resize that changes nothing.
    for (const auto& size : {std::pair{1200, 675}, std::pair{1600, 900}, std::pair{800, 450}, std::pair{1200, 675}})
    {
        // As a host resizes: its window, then the UI.
        XResizeWindow(x.display, ui->parent, static_cast<unsigned>(size.first), static_cast<unsigned>(size.second));
        XSync(x.display, False);
        uiResize->ui_resize(ui->ui, size.first, size.second);
        int width = 0, height = 0;
        for (int i = 0; i < 50 && (width != size.first || height != size.second); ++i)
        {
            ui->idle(10);
            windowSize(x.display, ui->editorWindow, width, height);
        }
        ui->idle(50);
        // A size that follows the host's window is not asked for again (a
        // host keeps an asked size as the UI's smallest).
        EXPECT_EQ(ui->resize.width, 0);
        XSync(x.display, False);
        XSizeHints hints{};
        long supplied = 0;
        // The hints are read anew for every size. The flags tell which fields were really set, so
        // each group is compared only after its flag is confirmed.
        ASSERT_NE(XGetWMNormalHints(x.display, ui->editorWindow, &hints, &supplied), 0);
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        ASSERT_TRUE(hints.flags & PMinSize);
        ASSERT_TRUE(hints.flags & PMaxSize);
        EXPECT_EQ(hints.min_width, 800);
        EXPECT_EQ(hints.min_height, 450);
        EXPECT_EQ(hints.max_width, 1600);
        EXPECT_EQ(hints.max_height, 900);
        ASSERT_TRUE(hints.flags & PAspect);
        // Multiplied crosswise, the ratio is compared without division: 16:9 gives 144 on both
        // sides, and so would any multiple such as 1600:900.
        EXPECT_EQ(hints.min_aspect.x * 9, hints.min_aspect.y * 16);
        ASSERT_TRUE(hints.flags & PBaseSize);
        // Unlike the fixed limits, the base size follows the window's current size, so the hints
        // must be written again after each resize.
        EXPECT_EQ(hints.base_width, size.first);
        EXPECT_EQ(hints.base_height, size.second);
    }
}

TEST_F(Lv2UiOfOneInstance, TheEditorAsksTheHostForTheSizeItTakesItself)
{
    ui->resize.width = ui->resize.height = 0;
    // A drag of the editor's resize corner (bottom right), up and left, with
    // the real pointer (xdotool); the parent window sits at the screen's
    // top left corner.
    auto xdotool = [&](const std::string& arguments) {
        // The pointer is moved by another process, so requests from this side are completed first.
        // The idle calls after the command let the editor handle each step before the next
        // arrives.
        XSync(x.display, False);
        EXPECT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
        ui->idle(60);
    };
    // 6 pixels inside the bottom right corner of the 1200 x 675 editor.
    xdotool("mousemove 1194 669");
    xdotool("mousedown 1");
    // Ten steps of 30 pixels left and 17 up end at 894, 499. That is close to 16:9 and shortens
    // the width by about 300, so the result stays above the smallest width of 800.
    for (int step = 1; step <= 10; ++step)
        xdotool("mousemove " + std::to_string(1194 - 30 * step) + " " + std::to_string(669 - 17 * step));
    xdotool("mouseup 1");
    ui->idle(200);

    ASSERT_GT(ui->resize.width, 0) << "the editor's own size change was not asked of the host";
    EXPECT_LT(ui->resize.width, 1200);
    EXPECT_GE(ui->resize.width, 800);
    // Whole pixels cannot always keep 16:9 exactly, so the height may be off by one.
    EXPECT_NEAR(ui->resize.width * 9.0 / 16.0, ui->resize.height, 1.0);
    int width = 0, height = 0;
    windowSize(x.display, ui->editorWindow, width, height);
    // The size asked of the host must be the one the window really took, or the host's frame and
    // the editor would not match.
    EXPECT_EQ(width, ui->resize.width);
    EXPECT_EQ(height, ui->resize.height);
}
