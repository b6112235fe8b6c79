/*
 * Ties a popup's modal state and the dark layer behind it to whether the popup is showing. The
 * layer is a member of the popup but a child of the popup's parent, so hiding and destruction both
 * have to detach it there.
 */
#include "gui/popups/BasePopupComponent.h"

BasePopupComponent::BackgroundDimmer::BackgroundDimmer()
{
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
}

void BasePopupComponent::BackgroundDimmer::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.5f));
}

BasePopupComponent::BasePopupComponent(Pyrix::juce_ext::AudioApplication& processor, const juce::String& componentName)
    : AudioApplicationEditor(processor, componentName)
{}

BasePopupComponent::BasePopupComponent(Pyrix::juce_ext::AudioApplication* processor, const juce::String& componentName)
    : AudioApplicationEditor(processor, componentName)
{}

BasePopupComponent::~BasePopupComponent()
{
    // A popup can be destroyed while it still shows, so the layer is detached here too. Passing
    // false also finds a popup that is modal beneath another modal component.
    if (auto* parent = dimmer.getParentComponent())
        parent->removeChildComponent(&dimmer);
    if (isCurrentlyModal(false))
        exitModalState(0);
}

void BasePopupComponent::onVisibilityChanged()
{
    if (isShowing())
    {
        enterModalState(true, nullptr, false);

        auto* outermost = findParentComponentOfClass<juce::AudioProcessorEditor>();
        if (outermost == nullptr)
            return;
        while (auto* above = outermost->findParentComponentOfClass<juce::AudioProcessorEditor>())
            outermost = above;

        auto* parent = getParentComponent();
        if (parent == nullptr)
            return;
        // The layer must be a sibling of the popup before toBehind can order the two.
        if (dimmer.getParentComponent() != parent)
            parent->addAndMakeVisible(dimmer);
        else
            dimmer.setVisible(true);
        dimmer.setSize(outermost->getWidth(), outermost->getHeight());
        dimmer.setCentrePosition(outermost->getWidth() / 2, outermost->getHeight() / 2);
        dimmer.toBehind(this);
    }
    else
    {
        if (auto* parent = dimmer.getParentComponent())
            parent->removeChildComponent(&dimmer);
        exitModalState(0);
    }
}
