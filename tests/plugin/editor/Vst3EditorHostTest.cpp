// The VST3 bundle's editor in a JUCE host on a virtual X display: the host
// opens and closes the plug-in's view (createEditorIfNeeded, shown on the
// desktop, deleted) twenty times while it renders audio, which must come out
// as without an editor, with no heap growing from one open to the next; and
// in a small host window on screen, real clicks (xdotool) step the preset
// and switch the view, seen in screenshots of the display.
#include "support/MessageLoop.h"
#include "support/JuceVst3Host.h"
#include "support/PluckedStrings.h"
#include "support/PluginFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

using PluginTest::JuceVst3Host;

std::unique_ptr<juce::AudioPluginInstance> load()
{
    auto& format = JuceVst3Host::format();
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, PluginTest::vst3Bundle());
    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in in " << PluginTest::vst3Bundle();
        return nullptr;
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription(*types[0], rate, blockSize, error);
    if (instance == nullptr)
    {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    instance->setBusesLayout(layout);
    instance->prepareToPlay(rate, blockSize);
    return instance;
}

// Renders blocks [first, last) of the input into out.
void renderBlocks(juce::AudioPluginInstance& instance, const std::vector<float>& input, int first, int last,
                  std::vector<float>& out)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int b = first; b < last; ++b)
    {
        const auto pos = static_cast<std::size_t>(b) * blockSize;
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom(c, 0, input.data() + pos, blockSize);
        instance.processBlock(buffer, midi);
        std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize, out.begin() + static_cast<long>(pos));
    }
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// One open and close of the plug-in's view as a host does it.
void openAndCloseEditor(juce::AudioPluginInstance& instance, int millisecondsShown)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->addToDesktop(0);
    editor->setVisible(true);
    PyrixTest::runMessageLoop(millisecondsShown);
    EXPECT_GE(editor->getWidth(), 800);
    EXPECT_GE(editor->getHeight(), 450);
    editor.reset();
    PyrixTest::runMessageLoop(5);
}
}

TEST(Vst3EditorHost, TheEditorOpensAndClosesTwentyTimesWithoutChangingTheAudioOrGrowingTheHeap)
{
    auto reference = load();
    auto withEditor = load();
    ASSERT_TRUE(reference != nullptr && withEditor != nullptr);
    EXPECT_TRUE(withEditor->hasEditor());

    constexpr int cycles = 20, blocksPerCycle = 8;
    const auto input =
        PluginTest::pluckedStrings(rate, static_cast<double>(cycles * blocksPerCycle * blockSize) / rate + 0.1);
    std::vector<float> expected(static_cast<std::size_t>(cycles * blocksPerCycle * blockSize));
    std::vector<float> actual(expected.size());
    renderBlocks(*reference, input, 0, cycles * blocksPerCycle, expected);

    std::size_t heapAfterSecond = 0;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        renderBlocks(*withEditor, input, cycle * blocksPerCycle, cycle * blocksPerCycle + blocksPerCycle / 2, actual);
        openAndCloseEditor(*withEditor, 60);
        renderBlocks(*withEditor, input, cycle * blocksPerCycle + blocksPerCycle / 2, (cycle + 1) * blocksPerCycle,
                     actual);
        if (cycle == 1)
            heapAfterSecond = heapInUse();
    }
    double difference = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference = std::max(difference, static_cast<double>(std::abs(expected[i] - actual[i])));
    EXPECT_EQ(difference, 0.0) << "the audio changed while the editor opened and closed";
    // Eighteen more opens may not leave their editors behind (an editor and
    // its children take well over a megabyte).
    const auto growth = static_cast<long>(heapInUse()) - static_cast<long>(heapAfterSecond);
    EXPECT_LT(growth, 512L * 1024L) << growth << " bytes more after 18 further opens";
    EXPECT_EQ(withEditor->getActiveEditor(), nullptr);
}

namespace
{
// The pixels of a screen rectangle, read from the X server (what a
// screenshot shows, the plug-in's own window included).
std::vector<unsigned long> screenPixels(juce::Rectangle<int> area)
{
    std::vector<unsigned long> pixels;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return pixels;
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), area.getX(), area.getY(), static_cast<unsigned>(area.getWidth()),
                  static_cast<unsigned>(area.getHeight()), AllPlanes, ZPixmap);
    if (image != nullptr)
    {
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

double changedShare(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    if (a.empty() || a.size() != b.size())
        return 0.0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        changed += a[i] != b[i] ? 1 : 0;
    return static_cast<double>(changed) / static_cast<double>(a.size());
}

bool clickOnScreen(juce::Point<int> where)
{
    const auto command = juce::String::formatted("xdotool mousemove --sync %d %d click 1", where.x, where.y);
    return std::system(command.toRawUTF8()) == 0;
}
}

TEST(Vst3EditorHost, InAHostWindowRealClicksStepThePresetAndSwitchTheView)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    auto instance = load();
    ASSERT_NE(instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);

    juce::DocumentWindow window("Host", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar(false);
    window.setTitleBarHeight(0);
    window.setContentNonOwned(editor.get(), true);
    window.setTopLeftPosition(0, 0);
    window.setVisible(true);
    window.toFront(true);
    PyrixTest::runMessageLoop(800);

    // A new project opens the editor at 0.75 of its design size; the
    // header's positions are design coordinates x 0.75.
    ASSERT_EQ(editor->getWidth(), 1200);
    const auto origin = editor->getScreenPosition();
    auto onScreen = [&](int designX, int designY) {
        return origin + juce::Point<int>(juce::roundToInt(designX * 0.75), juce::roundToInt(designY * 0.75));
    };
    const juce::Rectangle<int> presetName(origin.x + 95, origin.y + 30, 180, 20);
    const juce::Rectangle<int> ampButton(onScreen(890, 830).x - 30, onScreen(890, 830).y - 15, 60, 30);

    const auto nameBefore = screenPixels(presetName);
    ASSERT_FALSE(nameBefore.empty());
    ASSERT_TRUE(clickOnScreen(onScreen(488, 54))); // next preset
    PyrixTest::runMessageLoop(500);
    const auto nameAfter = screenPixels(presetName);
    EXPECT_GT(changedShare(nameBefore, nameAfter), 0.01) << "the preset name did not change on screen";

    const auto ampBefore = screenPixels(ampButton);
    ASSERT_TRUE(clickOnScreen(onScreen(710, 830))); // the pedals view
    PyrixTest::runMessageLoop(500);
    EXPECT_GT(changedShare(ampBefore, screenPixels(ampButton)), 0.05) << "the amplifier button still shows selected";
    ASSERT_TRUE(clickOnScreen(onScreen(890, 830))); // back to the amplifier view
    PyrixTest::runMessageLoop(500);
    EXPECT_LT(changedShare(ampBefore, screenPixels(ampButton)), 0.01) << "the amplifier view did not come back";

    window.clearContentComponent();
    editor.reset();
    PyrixTest::runMessageLoop(20);
}
