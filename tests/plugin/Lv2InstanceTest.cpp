// The LV2 wrapper in the test's own process, driven in a host's order
// (instantiate, connect, activate, set the controls, run, restore), with
// its processor and the processor's editor at hand: what the editor's
// preset box shows for what a host applies, with a state or with port
// values alone (Audacity restores its effects' settings as port values).
#include "plugin/lv2/Lv2Instance.h"

#include "app/HostParameters.h"
#include "app/VDKSonavelXQAudioApplication.h"
#include "gui/editor/PresetSelectorComponent.h"
#include "gui/editor/VDKSonavelXQAudioApplicationEditor.h"
#include "plugin/lv2/Lv2Ports.h"
#include "support/Lv2Bundle.h"

#include <lv2/state/state.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Runs the function on the plug-in's message thread and waits for it.
void onMessageThread(std::function<void()> function)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* f) -> void* {
            (*static_cast<std::function<void()>*>(f))();
            return nullptr;
        },
        &function);
}

// The URI of a key of the plug-in's state.
std::string stateKey(const char* name)
{
    return std::string(PYRIX_PLUGIN_LV2_URI) + "#" + name;
}

// One instance with every port connected, the controls at the declared
// defaults (the factory default program's values).
class Host
{
public:
    Host()
    {
        features[0] = {LV2_URID__map, &PluginTest::UridMap::get().mapFeature};
        featureList[0] = &features[0];
        instance.reset(Lv2Instance::create(rate, featureList));
        if (instance == nullptr)
            return;
        const FactoryProgramList& factory = processor().getFactoryPrograms();
        const Pyrix::Program& defaults = factory.get(factory.getDefaultIndex()).program;
        for (int i = 0; i < HostParameters::count; ++i)
            controls[static_cast<std::size_t>(i)] = defaults.getParameterValue(i);
        for (std::uint32_t port = 0; port < 4; ++port)
            instance->connect(port, audio[port].data());
        instance->connect(Lv2Ports::latency, &latency);
        instance->connect(Lv2Ports::freewheel, &freewheel);
        for (int i = 0; i < HostParameters::count; ++i)
            instance->connect(Lv2Ports::parameterPort(i), &controls[static_cast<std::size_t>(i)]);
    }
    ~Host()
    {
        if (instance != nullptr && active)
            instance->deactivate();
    }

    void activate()
    {
        instance->activate();
        active = true;
    }

    bool valid() const { return instance != nullptr; }
    // The freewheeling port, as a host sets it for an offline render.
    void setFreewheeling(bool on) { freewheel = on ? 1.0f : 0.0f; }
    VDKSonavelXQAudioApplication& processor() { return instance->getProcessor(); }
    float& control(int index) { return controls[static_cast<std::size_t>(index)]; }

    // Blocks of silence with pauses, so the message thread takes what the
    // blocks handed to it.
    void play(int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            instance->run(blockSize);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The port values of program k of the factory programs, as a host sets
    // them from a preset or from its saved settings.
    void setControlsToFactoryProgram(int k)
    {
        const Pyrix::Program& program = processor().getFactoryPrograms().get(k).program;
        for (int i = 0; i < HostParameters::count; ++i)
            control(i) = program.getParameterValue(i);
    }

    // Restores a state as a host holds it: a factory preset's program index
    // (-1 none) and a saved processor state (empty none).
    LV2_State_Status restore(std::int32_t program, const std::string& state)
    {
        struct Source
        {
            std::int32_t program;
            const std::string& state;
        } source{program, state};
        return instance->restore(
            [](LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
               std::uint32_t* flags) -> const void* {
                auto& m = PluginTest::UridMap::get();
                const auto& from = *static_cast<Source*>(handle);
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                if (key == m.map(stateKey("program").c_str()) && from.program >= 0)
                {
                    *size = sizeof from.program;
                    *type = m.map(LV2_ATOM__Int);
                    return &from.program;
                }
                if (key == m.map(stateKey("state").c_str()) && !from.state.empty())
                {
                    *size = from.state.size() + 1;
                    *type = m.map(LV2_ATOM__String);
                    return from.state.c_str();
                }
                return nullptr;
            },
            &source);
    }

    // The processor's host state, as save() stores it.
    std::string savedState()
    {
        std::string text;
        instance->save(
            [](LV2_State_Handle handle, std::uint32_t, const void* value, std::size_t size, std::uint32_t,
               std::uint32_t) -> LV2_State_Status {
                static_cast<std::string*>(handle)->assign(static_cast<const char*>(value), size - 1);
                return LV2_STATE_SUCCESS;
            },
            &text);
        return text;
    }

private:
    LV2_Feature features[1]{};
    const LV2_Feature* featureList[2]{nullptr, nullptr};
    std::unique_ptr<Lv2Instance> instance;
    bool active = false;
    std::array<std::vector<float>, 4> audio{std::vector<float>(blockSize), std::vector<float>(blockSize),
                                            std::vector<float>(blockSize), std::vector<float>(blockSize)};
    float latency = 0.0f;
    float freewheel = 0.0f;
    std::array<float, HostParameters::count> controls{};
};

// What the editor's preset box shows: the name in the box, and whether the
// menu offers "Revert" (the current preset has unsaved changes).
struct PresetBox
{
    std::string name;
    bool modified = false;
};

bool operator==(const PresetBox& a, const PresetBox& b)
{
    return a.name == b.name && a.modified == b.modified;
}

std::ostream& operator<<(std::ostream& out, const PresetBox& box)
{
    return out << '"' << box.name << '"' << (box.modified ? " modified" : " unmodified");
}

// An editor opened on the processor, refreshed as its timer refreshes it,
// with its menu built as a click on the box builds it.
PresetBox shownPresetBox(VDKSonavelXQAudioApplication& processor)
{
    PresetBox box;
    onMessageThread([&] {
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
        if (auto* main = dynamic_cast<VDKSonavelXQAudioApplicationEditor*>(editor.get()))
        {
            main->refreshFromProcessor();
            box.name = main->presetBox.getText().toStdString();
            main->refreshPresetBox(false);
            for (juce::PopupMenu::MenuItemIterator it(*main->presetBox.getRootMenu(), true); it.next();)
                if (it.getItem().itemID == PresetSelectorComponent::commandRevertPreset)
                    box.modified = it.getItem().isEnabled;
        }
        if (editor != nullptr)
            processor.editorBeingDeleted(editor.get());
    });
    return box;
}

class Lv2InstanceTest : public ::testing::Test
{
protected:
    Lv2InstanceTest() { ::setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1); }
};
}

// A host that applies a preset or restores its settings as port values
// alone (no state), before the activation, between it and the first block,
// or while playing (in real time or rendering offline): the sound is the
// ports', so the box shows the current program marked modified, as after a
// knob turned in the editor.
TEST_F(Lv2InstanceTest, PortValuesAloneShowTheCurrentProgramModified)
{
    enum class When
    {
        beforeActivation,
        beforeTheFirstBlock,
        whilePlaying,
        whileFreewheeling
    };
    for (const When when :
         {When::beforeActivation, When::beforeTheFirstBlock, When::whilePlaying, When::whileFreewheeling})
    {
        SCOPED_TRACE(static_cast<int>(when));
        Host host;
        ASSERT_TRUE(host.valid());
        const PresetBox fresh = shownPresetBox(host.processor());
        EXPECT_EQ(fresh, (PresetBox{"01 XQ Amp 1", false}));
        // The ports get the fifth factory program's values.
        if (when == When::beforeActivation)
            host.setControlsToFactoryProgram(4);
        host.activate();
        host.setFreewheeling(when == When::whileFreewheeling);
        if (when == When::whilePlaying || when == When::whileFreewheeling)
            host.play(4);
        host.setControlsToFactoryProgram(4);
        host.play(8);
        EXPECT_EQ(shownPresetBox(host.processor()), (PresetBox{fresh.name, true}));
    }
}

// A state that carries a program names it in the box: a factory preset
// (the program's index) and a saved project (the program itself), marked
// modified only when the project's program differs from the preset.
TEST_F(Lv2InstanceTest, AStateShowsTheProgramItCarries)
{
    Host saving;
    ASSERT_TRUE(saving.valid());
    saving.activate();
    const FactoryProgramList& factory = saving.processor().getFactoryPrograms();
    ASSERT_GT(factory.size(), 6);
    const std::string fifth = factory.get(4).program.getName().toStdString();
    ASSERT_EQ(saving.restore(4, {}), LV2_STATE_SUCCESS);
    saving.setControlsToFactoryProgram(4);
    saving.play(4);
    const std::string project = saving.savedState();
    ASSERT_NE(project.find(fifth), std::string::npos) << project.substr(0, 300);
    saving.control(HostParameters::outputLevel) *= 0.5f;
    saving.play(4);
    const std::string edited = saving.savedState();
    const float editedLevel = saving.control(HostParameters::outputLevel);

    Host preset, restored, restoredEdited;
    ASSERT_TRUE(preset.valid() && restored.valid() && restoredEdited.valid());
    for (Host* host : {&preset, &restored, &restoredEdited})
        host->activate();
    ASSERT_EQ(preset.restore(4, {}), LV2_STATE_SUCCESS);
    ASSERT_EQ(restored.restore(-1, project), LV2_STATE_SUCCESS);
    ASSERT_EQ(restoredEdited.restore(-1, edited), LV2_STATE_SUCCESS);
    for (Host* host : {&preset, &restored, &restoredEdited})
    {
        // The host then sets the ports to the state's values.
        host->setControlsToFactoryProgram(4);
        if (host == &restoredEdited)
            host->control(HostParameters::outputLevel) = editedLevel;
        host->play(8);
        EXPECT_EQ(shownPresetBox(host->processor()), (PresetBox{fifth, host == &restoredEdited}));
    }
}
