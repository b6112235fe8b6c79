/*
 * Polls the amp model parameter at every refresh and shows the matching panel from a stack of
 * prebuilt ones. The value goes through modelIndexFor, and the resulting index drives both panel
 * visibility and the button caption. The button opens the selector modally, and a change message
 * from the selector leads back to layoutComponents.
 */
#include "gui/views/AmpViewComponent.h"

#include "app/HostParameters.h"
#include "framework/juce_ext/AudioApplication.h"
#include "gui/panels/AmpegSVTComponent.h"
#include "gui/panels/BassmanComponent.h"
#include "gui/panels/Plexi1987Component.h"
#include "gui/panels/SuperReverbComponent.h"
#include "gui/panels/UberschallComponent.h"
#include "gui/panels/WizardComponent.h"

namespace
{
constexpr int ampModelParameter = HostParameters::ampModel;
constexpr int designWidth = 1600;
constexpr int designHeight = 900;
// Must match the number of panels the constructor adds: a larger count could yield an index with
// no panel, a smaller one would leave the last panels unreachable.
constexpr int numModels = 6;
}

AmpViewComponent::AmpViewComponent(Pyrix::juce_ext::AudioApplication* app, const juce::String& componentName)
    : AudioApplicationEditor(app, componentName), application(app), modelSelector(app, 1)
{
    // The panels become children later and would otherwise be stacked in front of the button and
    // the selector.
    modelButton.setAlwaysOnTop(true);
    modelSelector.setAlwaysOnTop(true);
    modelButton.setSize(260, 36);
    modelButton.onClick = [this] {
        modelSelector.setVisible(true);
        // The last argument keeps JUCE from deleting the selector on dismissal, which matters
        // because it is a member and is opened again.
        modelSelector.enterModalState(true, nullptr, false);
    };
    modelSelector.addChangeListener(this);
    addAndMakeVisible(modelButton);
    addChildComponent(modelSelector);

    // The position in this array is the model index, so reordering these lines changes which panel
    // a parameter value shows.
    ampPanels.add(new UberschallComponent(app, "RhythmAmp1"));
    ampPanels.add(new WizardComponent(app, "RhythmAmp2"));
    ampPanels.add(new Plexi1987Component(app, "LeadAmp1"));
    ampPanels.add(new SuperReverbComponent(app, "CleanAmp1"));
    ampPanels.add(new BassmanComponent(app, "CleanAmp2"));
    ampPanels.add(new AmpegSVTComponent(app, "Amp6"));
    for (auto* panel : ampPanels)
        addChildComponent(panel);

    setDesignSize(designWidth, designHeight);
}

AmpViewComponent::~AmpViewComponent()
{
    modelSelector.removeChangeListener(this);
}

int AmpViewComponent::modelIndexFor(float value)
{
    // The negated comparison also catches NaN, which a plain value < 0 test would let through to
    // the integer cast.
    if (!(value >= 0.0f))
        value = 0.0f;
    if (value > 1.0f)
        value = 1.0f;
    // For example 0.5 gives 3 and 0.99 gives 5 (from 5.94), while 1.0 gives 6 and is folded back
    // to 5.
    int index = static_cast<int>(value * static_cast<float>(numModels));
    if (index >= numModels)
        index -= 1;
    return index;
}

void AmpViewComponent::refreshFromProcessor()
{
    for (auto* panel : ampPanels)
        panel->tick(false);
    const auto& parameters = application->getParameters();
    // If the parameter list is too short the index is -1, which hides every panel and blanks the
    // button caption.
    const int index =
        ampModelParameter < parameters.size() ? modelIndexFor(parameters[ampModelParameter]->getValue()) : -1;
    for (int i = 0; i < ampPanels.size(); ++i)
        ampPanels[i]->setVisible(i == index);
    modelButton.setButtonText(index >= 0 ? "Amp " + juce::String(index + 1) : juce::String());
    modelSelector.tick(false);
}

void AmpViewComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int w = helper->getDesignWidth();
    const int h = helper->getDesignHeight();
    helper->placeComponent(&modelButton, w / 2, 165);
    helper->placeComponent(&modelSelector, w / 2, h / 2 + 100);
    for (auto* panel : ampPanels)
        helper->placeComponent(panel, w / 2, h / 2);
}

void AmpViewComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &modelSelector)
        layoutComponents();
}
