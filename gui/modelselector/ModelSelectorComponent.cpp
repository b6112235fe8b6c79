/*
 * Runs the overlay for choosing an amplifier model and brings its ways out together in close().
 * The model list applies a pressed model itself and then sends a change message, which arrives in
 * changeListenerCallback. A choice in the combo box is applied here instead, through the list's
 * static applyAmpModel.
 */
#include "gui/modelselector/ModelSelectorComponent.h"

#include "app/RigdeckLookAndFeel.h"

namespace
{
// JUCE keeps item id 0 for "nothing selected", so the ids start above it. Subtracting this base
// gives the model index: id 1003 is model 3.
constexpr int firstModelId = 1000;
constexpr int columnDesignWidth = 1600;
constexpr int designHeight = 840;
constexpr int rowDesignHeight = 143;
}

ModelSelectorComponent::ModelSelectorComponent(Pyrix::juce_ext::AudioApplication* app, int columns)
    : AudioApplicationEditor(app, "ModelSelectorView"), application(app), numColumns(juce::jmax(1, columns)),
      modelCombo(juce::String()), modelList(app, juce::jmax(1, columns))
{
    keySource = getTopLevelComponent();
    keySource->addKeyListener(this);
    modelList.addChangeListener(this);
    modelList.getViewport()->setScrollBarsShown(true, false);
    addAndMakeVisible(modelList);
    modelCombo.setSize(400, 32);
    modelCombo.setVisible(false);
    modelCombo.addListener(this);
    modelCombo.clickCallback = [this] { fillModelCombo(); };
    addChildComponent(modelCombo);
    setDesignSize(columnDesignWidth * numColumns, designHeight);
}

ModelSelectorComponent::~ModelSelectorComponent()
{
    // Removed from the remembered component, because getTopLevelComponent() may give a different
    // answer once the parents have changed. The safe pointer is null if that component has been
    // deleted.
    if (keySource != nullptr)
        keySource->removeKeyListener(this);
    modelList.removeChangeListener(this);
    // Passing false also finds the overlay when another modal component lies in front of it.
    if (isCurrentlyModal(false))
        exitModalState(0);
}

void ModelSelectorComponent::fillModelCombo()
{
    // Silent, because clearing a selected item would otherwise report a change, and
    // comboBoxChanged answers that by closing the overlay.
    modelCombo.clear(juce::dontSendNotification);
    for (const auto& name : ModelSelectorTableListBox::getAmpNames())
        modelCombo.addItem(name, firstModelId + ModelSelectorTableListBox::getAmpIndex(name));
}

void ModelSelectorComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &modelCombo)
        return;
    const int model = modelCombo.getSelectedId() - firstModelId;
    // With nothing selected the id is 0 and model is -1000, so no model is applied, but the
    // overlay still closes.
    if (model >= 0 && model < ModelSelectorTableListBox::getAmpNames().size())
        ModelSelectorTableListBox::applyAmpModel(application, model);
    close();
}

void ModelSelectorComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &modelList)
        close();
}

void ModelSelectorComponent::inputAttemptWhenModal()
{
    close();
}

bool ModelSelectorComponent::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();
    const bool plain = !modifiers.isShiftDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown();
    if (plain && key.getKeyCode() == juce::KeyPress::rightKey)
    {
        modelCombo.showPopup();
        return true;
    }
    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        inputAttemptWhenModal();
        return true;
    }
    return false;
}

void ModelSelectorComponent::paint(juce::Graphics& g)
{
    g.fillAll(RigdeckLookAndFeel::colourCharcoal());
}

void ModelSelectorComponent::layoutComponents()
{
    auto* helper = getResizeHelper();
    if (helper == nullptr)
        return;
    const int width = helper->getDesignWidth();
    helper->placeComponent(&modelCombo, width * numColumns / 2, 50);
    helper->placeComponentCentred(&modelList, 0, -110);
    const double scale = helper->getScaleFactor();
    // Row height and column widths belong to the table and not to a placed component, so they are
    // scaled by hand. At scale 0.5 a row is 71 pixels high (71.5 cut off).
    modelList.setRowHeight(static_cast<int>(scale * rowDesignHeight));
    auto& header = modelList.getHeader();
    for (int id = 1; id <= header.getNumColumns(false); ++id)
        header.setColumnWidth(id, static_cast<int>(scale * width));
}

void ModelSelectorComponent::close()
{
    // JUCE delivers the change message later from the message loop, so listeners find the overlay
    // already hidden and no longer modal.
    exitModalState(0);
    setVisible(false);
    sendChangeMessage();
}
