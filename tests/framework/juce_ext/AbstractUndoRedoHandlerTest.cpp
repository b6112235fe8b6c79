#include "framework/juce_ext/AbstractUndoRedoHandler.h"

#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Pyrix;
using PyrixTest::TestApplication;

namespace
{
// Records which actions were undone and redone, by their integer key.
class RecordingHandler : public AbstractUndoRedoHandler
{
public:
    std::vector<std::string> calls;

    static Action numbered(int n) { return Action{Variant("Parameter"), Variant(n), Variant(0.0), Variant(1.0)}; }

protected:
    void undoAction(const Action& action) override { calls.push_back("undo " + std::to_string(action.key.getInt())); }
    void redoAction(const Action& action) override { calls.push_back("redo " + std::to_string(action.key.getInt())); }
};

class ApplicationUndoTest : public ::testing::Test
{
protected:
    void gesture(int index, float value) { app->gesture(index, value); }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<TestApplication> app = std::make_unique<TestApplication>();
};
}

TEST(AbstractUndoRedoHandlerTest, UndoAndRedoWalkTheHistory)
{
    RecordingHandler handler;
    EXPECT_FALSE(handler.canUndo());
    EXPECT_FALSE(handler.canRedo());
    EXPECT_FALSE(handler.undo());
    EXPECT_FALSE(handler.redo());
    EXPECT_TRUE(handler.calls.empty());

    for (int n = 1; n <= 3; ++n)
        handler.addAction(RecordingHandler::numbered(n));
    EXPECT_EQ(handler.getPosition(), 2);
    EXPECT_TRUE(handler.undo());
    EXPECT_TRUE(handler.undo());
    EXPECT_TRUE(handler.redo());
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"undo 3", "undo 2", "redo 2"}));
    EXPECT_EQ(handler.getPosition(), 1);
    EXPECT_TRUE(handler.canRedo());

    // A new action drops the undone one for good.
    handler.addAction(RecordingHandler::numbered(4));
    EXPECT_FALSE(handler.canRedo());
    EXPECT_EQ(handler.getNumActions(), 3);
    EXPECT_EQ(handler.getAction(2).key.getInt(), 4);

    EXPECT_TRUE(handler.undo());
    EXPECT_TRUE(handler.undo());
    EXPECT_TRUE(handler.undo());
    EXPECT_FALSE(handler.undo());
    EXPECT_EQ(handler.getPosition(), -1);
    EXPECT_TRUE(handler.canRedo());

    handler.clear();
    EXPECT_EQ(handler.getNumActions(), 0);
    EXPECT_FALSE(handler.canUndo());
    EXPECT_FALSE(handler.canRedo());
}

TEST_F(ApplicationUndoTest, GesturesAreUndoneAndRedoneThroughTheHostParameter)
{
    app->getHostParameter(2)->setValueNotifyingHost(0.2f);
    gesture(2, 0.5f);
    gesture(2, 0.9f);
    auto& undo = app->getUndoRedoHandler();
    ASSERT_EQ(undo.getNumActions(), 2);

    app->clearLog();
    EXPECT_TRUE(undo.undo());
    EXPECT_NEAR(app->hostValue(2), 0.5f, 1e-6);
    EXPECT_NEAR(app->current().getParameterValue(2), 0.5f, 1e-6); // through the listener
    EXPECT_EQ(app->log, std::vector<std::string>{"host 2"});      // no gesture: nothing recorded
    EXPECT_TRUE(undo.undo());
    EXPECT_NEAR(app->hostValue(2), 0.2f, 1e-6);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(undo.redo());
    EXPECT_NEAR(app->hostValue(2), 0.5f, 1e-6);
    EXPECT_EQ(undo.getNumActions(), 2);

    // A new gesture after an undo drops the undone action.
    EXPECT_TRUE(undo.undo());
    gesture(1, 0.3f);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.getNumActions(), 1);
}

TEST_F(ApplicationUndoTest, OverlappingGesturesRecordInTheOrderTheyEnd)
{
    auto* one = app->getHostParameter(1);
    auto* two = app->getHostParameter(2);
    one->beginChangeGesture();
    two->beginChangeGesture();
    two->setValueNotifyingHost(0.6f);
    two->endChangeGesture();
    one->setValueNotifyingHost(0.7f);
    one->endChangeGesture();

    auto& undo = app->getUndoRedoHandler();
    ASSERT_EQ(undo.getNumActions(), 2);
    EXPECT_EQ(undo.getAction(0).key.getInt(), 2);
    EXPECT_NEAR(undo.getAction(0).oldValue.getDouble(), 0.3, 1e-6);
    EXPECT_NEAR(undo.getAction(0).newValue.getDouble(), 0.6, 1e-6);
    EXPECT_EQ(undo.getAction(1).key.getInt(), 1);
    EXPECT_NEAR(undo.getAction(1).newValue.getDouble(), 0.7, 1e-6);
}

TEST_F(ApplicationUndoTest, UnchangedGesturesRecordAndUngesturedChangesDoNot)
{
    auto* parameter = app->getHostParameter(0);
    parameter->setValueNotifyingHost(0.4f);
    EXPECT_EQ(app->getUndoRedoHandler().getNumActions(), 0);
    parameter->beginChangeGesture();
    parameter->endChangeGesture();
    EXPECT_EQ(app->getUndoRedoHandler().getNumActions(), 1);
    // An end without a start (told to the listener directly: JUCE itself
    // flags unmatched gesture calls in debug builds).
    static_cast<juce::AudioProcessorParameter::Listener&>(*app).parameterGestureChanged(0, false);
    EXPECT_EQ(app->getUndoRedoHandler().getNumActions(), 1);
}

TEST_F(ApplicationUndoTest, AGestureSpanningAProgramChangeLandsInTheFreshHistory)
{
    gesture(0, 0.6f);
    auto* parameter = app->getHostParameter(0);
    parameter->beginChangeGesture();
    app->selectProgram(1, false);
    EXPECT_EQ(app->getUndoRedoHandler().getNumActions(), 0);
    parameter->setValueNotifyingHost(0.45f);
    parameter->endChangeGesture();
    ASSERT_EQ(app->getUndoRedoHandler().getNumActions(), 1);
    EXPECT_NEAR(app->getUndoRedoHandler().getAction(0).newValue.getDouble(), 0.45, 1e-6);
}

TEST_F(ApplicationUndoTest, MetadataUndoGoesThroughValidation)
{
    ASSERT_TRUE(app->setProgramMetadataUndoable(String("Cabinet"), Variant("2x12")).ok);
    auto& undo = app->getUndoRedoHandler();

    app->refusedKeys = {"Cabinet"};
    EXPECT_TRUE(undo.undo()); // refused: the value stays, the position still moves
    EXPECT_EQ(app->getProgramMetadata(String("Cabinet")).getString().toStdString(), "2x12");
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.getNumActions(), 1); // undoing records nothing

    app->refusedKeys.clear();
    EXPECT_TRUE(undo.redo());
    EXPECT_TRUE(undo.undo());
    EXPECT_EQ(app->getProgramMetadata(String("Cabinet")).getString().toStdString(), "4x12");
    EXPECT_EQ(undo.getNumActions(), 1);
}
