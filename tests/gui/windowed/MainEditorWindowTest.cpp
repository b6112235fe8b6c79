#include "gui/VDKSonavelXQAudioApplicationEditor.h"

#include "app/MetadataKeys.h"
#include "app/support/AppTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The main editor counting its paints: every repaint of any of its children
// paints it too, since it draws the background under all of them.
class CountingEditor : public VDKSonavelXQAudioApplicationEditor
{
public:
    using VDKSonavelXQAudioApplicationEditor::VDKSonavelXQAudioApplicationEditor;
    void paint(juce::Graphics& g) override
    {
        ++paints;
        VDKSonavelXQAudioApplicationEditor::paint(g);
    }
    int paints = 0;
};

class MainEditorWindowTest : public ::testing::Test
{
protected:
    MainEditorWindowTest() { setenv("PYRIX_RESOURCES_DIR", PYRIX_RESOURCES_BUILD_DIR, 1); }
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<AppTest::Processor> processor = AppTest::makeProcessorOnDefaultProgram();
};
}

TEST_F(MainEditorWindowTest, AnIdleEditorOnScreenRefreshesThirtyTimesASecondAndPaintsNothing)
{
    CountingEditor editor(processor.get());
    editor.addToDesktop(0);
    editor.setVisible(true);
    editor.startTimerHz(VDKSonavelXQAudioApplicationEditor::refreshRateHz);
    PyrixTest::runMessageLoop(700); // the first paints
    ASSERT_GT(editor.paints, 0);
    const auto ticks = editor.getTickCount();
    editor.paints = 0;
    PyrixTest::runMessageLoop(1000);
    EXPECT_NEAR(static_cast<double>(editor.getTickCount() - ticks), 30.0, 8.0);
    EXPECT_EQ(editor.paints, 0) << "an idle refresh repainted";

    // A change is painted: the preset's routing.
    ASSERT_TRUE(processor->setProgramMetadata(MetadataKeys::routing, Pyrix::Variant("Stereo")).ok);
    PyrixTest::runMessageLoop(200);
    EXPECT_GT(editor.paints, 0);
    EXPECT_EQ(editor.routingBox.getText().toStdString(), "Stereo");
    editor.stopTimer();
}
