/*
 * Feeds a note label and a needle meter from the shared tuner reading. The constructor fixes their
 * look and design sizes, and layoutComponents places them through the resize helper. A refresh
 * only passes both children to TunerComponent::showReading, so it changes what they show and not
 * where they sit.
 */
#include "gui/tuner/TunerMiniComponent.h"

#include "app/RigdeckLookAndFeel.h"
#include "gui/tuner/TunerComponent.h"

namespace
{
constexpr int designWidth = 72;
constexpr int designHeight = 104;
// 0.9 x 72 is 64.8, and the cast truncates it to 64.
constexpr int childWidth = static_cast<int>(0.9 * designWidth);
}

TunerMiniComponent::TunerMiniComponent(Pyrix::juce_ext::AudioApplication* application, EditorConnection& connection_)
    : AudioApplicationEditor(application, "TunerMiniView"),
      needleMeter(RigdeckLookAndFeel::getInstance().colourSteelBlue(), 100, "TunerMiniMeter"), connection(connection_)
{
    const auto& lookAndFeel = RigdeckLookAndFeel::getInstance();
    needleMeter.setSize(childWidth, 12);
    needleMeter.setBackgroundColour(juce::Colours::transparentBlack);
    needleMeter.setOutlineColour(juce::Colours::transparentBlack);

    noteLabel.setSize(childWidth, 54);
    noteLabel.setFont(juce::Font(lookAndFeel.getAlarmClockTypeface()).withHeight(18.0f));
    noteLabel.setJustificationType(juce::Justification::centred);
    noteLabel.setColour(juce::Label::backgroundColourId, lookAndFeel.colourGraphite());
    noteLabel.setMinimumHorizontalScale(0.5f);

    addAndMakeVisible(noteLabel);
    addAndMakeVisible(needleMeter);
    // The second false covers the children too, so clicks on the label or needle also pass to
    // whatever lies beneath.
    setInterceptsMouseClicks(false, false);

    setDesignSize(designWidth, designHeight);
}

TunerMiniComponent::~TunerMiniComponent() = default;

void TunerMiniComponent::refreshFromProcessor()
{
    TunerComponent::showReading(connection, needleMeter, noteLabel);
}

void TunerMiniComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int w = helper->getDesignWidth();
    const int h = helper->getDesignHeight();
    // Both children return to their design sizes before being placed, so a size left by an earlier
    // layout does not carry over.
    needleMeter.setSize(childWidth, 12);
    noteLabel.setSize(childWidth, 54);
    helper->placeComponent(&needleMeter, w / 2, static_cast<int>(0.7 * h));
    helper->placeComponent(&noteLabel, w / 2, h / 2);
    helper->applyScaledFont(noteLabel, 34.0f);
}
