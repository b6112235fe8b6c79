#pragma once

#include "framework/juce_ext/AudioApplicationEditor.h"
#include "gui/widgets/VectorSimpleTunerMeterV2.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EditorConnection;

// The mini tuner beside the footer's tuner button (design size 72 x 104):
// the note played over a small needle. It takes no mouse clicks. The tuner
// is read through the editor's connection again at every refresh (the
// footer's tick while it shows). Message thread only.
class TunerMiniComponent : public Pyrix::juce_ext::AudioApplicationEditor
{
public:
    // The connection outlives the view.
    TunerMiniComponent(Pyrix::juce_ext::AudioApplication* application, EditorConnection& connection);
    ~TunerMiniComponent() override;

    void refreshFromProcessor() override;
    void layoutComponents() override;

    VectorSimpleTunerMeterV2 needleMeter;
    juce::Label noteLabel;

private:
    EditorConnection& connection;
};
