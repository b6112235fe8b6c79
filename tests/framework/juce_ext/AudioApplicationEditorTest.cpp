#include "framework/juce_ext/AudioApplicationEditor.h"

#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <memory>

using Pyrix::juce_ext::AudioApplicationEditor;
using PyrixTest::TestApplication;

namespace
{
class CountingEditor : public AudioApplicationEditor
{
public:
    explicit CountingEditor(TestApplication& app) : AudioApplicationEditor(app, "Main") {}

    void refreshFromProcessor() override { ++refreshes; }
    void onTick() override { ++ticks; }
    void layoutComponents() override { ++layouts; }
    void onVisibilityChanged() override { ++visibilityChanges; }
    void sliderValueChanged(juce::Slider*) override { ++sliderChanges; }

    int refreshes = 0;
    int ticks = 0;
    int layouts = 0;
    int visibilityChanges = 0;
    int sliderChanges = 0;
};

class AudioApplicationEditorTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<TestApplication> app = std::make_unique<TestApplication>();
    std::unique_ptr<CountingEditor> editor = std::make_unique<CountingEditor>(*app);
};
}

TEST_F(AudioApplicationEditorTest, TheDesignSizeIsFixedOnce)
{
    EXPECT_EQ(editor->getName(), juce::String("Main"));
    EXPECT_EQ(editor->getResizeHelper(), nullptr);
    editor->setDesignSize(1000, 600);
    auto* helper = editor->getResizeHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(editor->getWidth(), 1000);
    EXPECT_EQ(editor->getHeight(), 600);
    EXPECT_GE(editor->layouts, 1);

    editor->setDesignSize(500, 300);
    EXPECT_EQ(editor->getResizeHelper(), helper);
    EXPECT_EQ(editor->getWidth(), 1000);
    EXPECT_EQ(helper->getDesignWidth(), 1000);
}

TEST_F(AudioApplicationEditorTest, AHiddenEditorSkipsItsTicksUnlessForced)
{
    editor->timerCallback();
    EXPECT_EQ(editor->ticks, 0);
    EXPECT_EQ(editor->refreshes, 0);
    editor->tick(true);
    editor->tick(true);
    EXPECT_EQ(editor->ticks, 2);
    EXPECT_EQ(editor->refreshes, 2);
    EXPECT_EQ(editor->getTickCount(), 2u);

    editor->setRefreshInterval(3);
    editor->tick(true);
    EXPECT_EQ(editor->refreshes, 3); // tick 3 is a multiple of 3
    editor->tick(true);
    EXPECT_EQ(editor->refreshes, 3);
}

TEST_F(AudioApplicationEditorTest, BecomingVisibleRefreshes)
{
    editor->setVisible(false);
    const int refreshes = editor->refreshes;
    const int changes = editor->visibilityChanges;
    editor->setVisible(true);
    EXPECT_EQ(editor->refreshes, refreshes + 1);
    EXPECT_EQ(editor->visibilityChanges, changes + 1);
    editor->setVisible(false);
    EXPECT_EQ(editor->refreshes, refreshes + 1);
    EXPECT_EQ(editor->visibilityChanges, changes + 2);
}

TEST_F(AudioApplicationEditorTest, PlainControlsAreChildrenWithTheEditorListening)
{
    juce::Slider slider;
    juce::TextButton button;
    juce::ComboBox box;
    editor->addControl(slider, -1);
    editor->addControl(&button, -1);
    editor->addControl(box, 0);
    editor->addControl(static_cast<juce::Slider*>(nullptr), -1);
    EXPECT_EQ(editor->getNumChildComponents(), 3);
    EXPECT_EQ(editor->getChildComponent(0), &box);
    EXPECT_TRUE(slider.isVisible());
    slider.setRange(0.0, 1.0);
    slider.setValue(0.5, juce::sendNotificationSync);
    EXPECT_EQ(editor->sliderChanges, 1);
    editor->removeAllChildren();
}

TEST_F(AudioApplicationEditorTest, ATiedSliderWritesItsHostParameter)
{
    // A double click returns Gain to its host default, the parameter table's
    // default (0.5), not the current program's value (0.1).
    juce::Slider slider;
    slider.setRange(0.0, 10.0);

    editor->addParameterControl(slider, 0, -1);
    EXPECT_TRUE(slider.isDoubleClickReturnEnabled());
    EXPECT_NEAR(slider.getDoubleClickReturnValue(), 5.0, 1e-6); // 0 + 0.5 x 10
    EXPECT_EQ(slider.getTitle(), juce::String("Gain"));

    slider.setValue(2.5, juce::sendNotificationSync);
    EXPECT_NEAR(app->hostValue(0), 0.25f, 1e-6);
    EXPECT_EQ(editor->sliderChanges, 0); // the editor does not listen to tied controls

    app->clearLog();
    slider.onDragStart();
    slider.setValue(5.0, juce::sendNotificationSync);
    slider.onDragEnd();
    EXPECT_EQ(app->log, (std::vector<std::string>{"begin 0", "host 0", "end 0"}));
    ASSERT_EQ(app->getUndoRedoHandler().getNumActions(), 1);
    EXPECT_NEAR(app->getUndoRedoHandler().getAction(0).newValue.getDouble(), 0.5, 1e-6);
    editor->removeAllChildren();
}

TEST_F(AudioApplicationEditorTest, ATiedButtonSendsItsStateInOneGesture)
{
    juce::TextButton button;
    editor->addParameterControl(&button, 2, -1);
    EXPECT_EQ(button.getTitle(), juce::String("Level"));
    button.setToggleState(true, juce::dontSendNotification);
    app->clearLog();
    button.triggerClick();
    TestApplication::runMessageLoop();
    EXPECT_EQ(app->log, (std::vector<std::string>{"begin 2", "host 2", "end 2"}));
    EXPECT_NEAR(app->hostValue(2), 1.0f, 1e-6);

    // An index without a host parameter does nothing.
    juce::TextButton loose;
    editor->addParameterControl(loose, 42, -1);
    app->clearLog();
    loose.triggerClick();
    TestApplication::runMessageLoop();
    EXPECT_TRUE(app->log.empty());
    editor->removeAllChildren();
}

TEST_F(AudioApplicationEditorTest, AnEditorMadeFromAPointerReachesItsApplicationWithItsOwnType)
{
    AudioApplicationEditor panel(app.get(), "Panel");
    EXPECT_EQ(panel.getName(), juce::String("Panel"));
    EXPECT_EQ(&panel.processor, static_cast<Pyrix::juce_ext::AudioApplication*>(app.get()));
    EXPECT_EQ(&panel.getAudioProcessor()->getParameters(), &app->getParameters());
    EXPECT_EQ(panel.processor.getProgramMetadata(Pyrix::String("Cabinet")).getString().toStdString(), "4x12");
    EXPECT_EQ(panel.getResizeHelper(), nullptr);
    EXPECT_EQ(panel.getRefreshInterval(), 1);
    EXPECT_EQ(panel.getTickCount(), 0u);
    EXPECT_FALSE(panel.isTimerRunning());
}
