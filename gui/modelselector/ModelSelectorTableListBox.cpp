/*
 * Lists the amplifier models and writes the chosen one to the host parameter. The constructor
 * builds an XML document with one element per cell, and the row count, the cell lookup and the
 * cell components all come from it. Elements are told apart by their attributes: an amplifier has
 * two, the disclaimer three. A press on an amplifier cell goes through cellClicked, which applies
 * the model and sends a change message; a click on the background sends the message alone.
 */
#include "gui/modelselector/ModelSelectorTableListBox.h"

#include "app/HostParameters.h"
#include "app/MetadataKeys.h"
#include "core/Array.h"
#include "framework/ProgramBankAggregator.h"
#include "framework/juce_ext/AudioApplication.h"
#include "gui/modelselector/ModelSelectorTableDisclaimerItem.h"
#include "gui/modelselector/ModelSelectorTableItem.h"

namespace
{
constexpr int ampModelParameter = HostParameters::ampModel;
constexpr int columnDesignWidth = 1500;
constexpr int designHeight = 615;

juce::String sign(juce::juce_wchar codePoint)
{
    return juce::String::charToString(codePoint);
}
}

int32_t ModelSelectorTableListBox::DataEntry::Comparator::compare(const DataEntry& a, const DataEntry& b) const
{
    return a.name.compare(b.name);
}

bool ModelSelectorTableListBox::DataEntry::Comparator::equals(const DataEntry& a, const DataEntry& b) const
{
    return a.modelIndex == b.modelIndex;
}

ModelSelectorTableListBox::ModelSelectorTableListBox(Pyrix::juce_ext::AudioApplication* app, int columns)
    : juce::TableListBox("ModelSelectorTableListBox", this), application(app), numColumns(juce::jmax(1, columns)),
      resizeHelper(this, juce::jmax(1, columns) * columnDesignWidth, designHeight)
{
    // Column ids start at 1 because JUCE does not allow 0; childForCell takes the 1 off again.
    for (int i = 0; i < numColumns; ++i)
        getHeader().addColumn("Column" + juce::String(i), i + 1, columnDesignWidth, 30, -1,
                              juce::TableHeaderComponent::defaultFlags, -1);
    // The header is squeezed to no height instead of being removed, as it still holds the columns
    // and their widths.
    getHeader().setSize(getHeader().getWidth(), 0);
    setHeaderHeight(0);
    buildModelsDocument();
    setSize(resizeHelper.getDesignWidth(), resizeHelper.getDesignHeight());
}

ModelSelectorTableListBox::~ModelSelectorTableListBox()
{
    // The rows point back at this table; let JUCE drop them while it exists.
    setModel(nullptr);
}

const juce::StringArray& ModelSelectorTableListBox::getAmpNames()
{
    static const juce::StringArray names{"Amp 1", "Amp 2", "Amp 3", "Amp 4", "Amp 5", "Amp 6"};
    return names;
}

int ModelSelectorTableListBox::getAmpIndex(const juce::String& name)
{
    // indexOf gives -1 for an unknown name, which becomes 0 here, so such a name counts as the
    // first model. Upper and lower case must match.
    return juce::jmax(0, getAmpNames().indexOf(name, false));
}

juce::String ModelSelectorTableListBox::getModelDescription(int model)
{
    static const char* const pieces[6][2] = {
        {"This model is based on a Bogner", " Uberschall"},
        {"This model is based on a Wizard", " Classic 50"},
        {"This model is based on a 1974 Marshall", " Super Lead 100"},
        {"This model is based on a Fender", " Super Reverb"},
        {"This model is based on a Fender", " Bassman"},
        {"This model is based on an Ampeg", " SVT 100"},
    };
    if (model < 0 || model > 5)
        return {};
    return juce::String(pieces[model][0]) + sign(169) + juce::String(pieces[model][1]) + sign(8482) + " amplifier.";
}

void ModelSelectorTableListBox::buildModelsDocument()
{
    modelsXml = std::make_unique<juce::XmlElement>("models");
    Pyrix::Array<DataEntry> entries(8);
    for (int i = 0; i < 6; ++i)
        entries.add(DataEntry{i, getAmpNames()[i]});
    // Sorted by name as text, which equals index order while the numbers have one digit. An "Amp
    // 10" would come before "Amp 2".
    if (entries.size() > 1)
        entries.sort(DataEntry::Comparator::getInstance());
    for (int e = 0; e < entries.size(); ++e)
    {
        const auto& entry = entries.get(e);
        // The key is stored even when the image could not be loaded, and refreshComponentForCell
        // tests for the key. A missing picture therefore still gives a cell that can be selected.
        guideImages.set(entry.name, ModelSelectorTableItem::loadGuideImage(entry.modelIndex));
        auto* child = modelsXml->createNewChildElement("model");
        child->setAttribute("name", entry.name);
        child->setAttribute("description", getModelDescription(entry.modelIndex));
    }
    auto* disclaimer = modelsXml->createNewChildElement("model");
    disclaimer->setAttribute("name", "disclaimer");
    disclaimer->setAttribute("description", ModelSelectorTableDisclaimerItem::disclaimerText());
    // It is the presence of this third attribute that counts: refreshComponentForCell and
    // cellClicked recognise the disclaimer by the number of attributes. Another attribute on the
    // amplifier elements would make cellClicked ignore them.
    disclaimer->setAttribute("flag", "");
}

int ModelSelectorTableListBox::getNumRows()
{
    // The columns are added before the document is built, so the row count can be asked for while
    // there is none.
    if (modelsXml == nullptr)
        return 0;
    const int children = modelsXml->getNumChildElements();
    // Rounds up so that a partly filled last row counts: the 7 elements need 7 rows in one column
    // and 4 rows in two.
    return children / numColumns + (children % numColumns != 0 ? 1 : 0);
}

juce::XmlElement* ModelSelectorTableListBox::childForCell(int rowNumber, int columnId) const
{
    if (modelsXml == nullptr || rowNumber < 0 || columnId < 1 || columnId > numColumns)
        return nullptr;
    // Elements run along the rows: with two columns, row 1 and column 2 give 1 * 2 + 2 - 1 = 3,
    // the fourth element. Past the last element JUCE returns null.
    return modelsXml->getChildElement(rowNumber * numColumns + columnId - 1);
}

juce::Component* ModelSelectorTableListBox::refreshComponentForCell(int rowNumber, int columnId, bool,
                                                                    juce::Component* existing)
{
    if (modelsXml == nullptr)
        return existing;
    auto* child = childForCell(rowNumber, columnId);
    // Happens in a partly filled last row: with two columns, row 3 and column 2 ask for element 7,
    // but the last is 6. The old component is ours to delete, as JUCE has passed it on.
    if (child == nullptr)
    {
        delete existing;
        return nullptr;
    }
    const auto name = child->getStringAttribute("name");
    if (guideImages.contains(name))
    {
        delete existing;
        return new ModelSelectorTableItem(this, rowNumber, columnId, getAmpIndex(name));
    }
    if (child->getNumAttributes() > 2)
    {
        delete existing;
        return new ModelSelectorTableDisclaimerItem(this, rowNumber, columnId);
    }
    return existing;
}

void ModelSelectorTableListBox::cellClicked(int rowNumber, int columnId, const juce::MouseEvent&)
{
    auto* child = childForCell(rowNumber, columnId);
    if (child == nullptr || child->getNumAttributes() >= 3)
        return;
    // The model is applied before the message goes out, because ModelSelectorComponent closes the
    // overlay on receiving it.
    applyAmpModel(child->getStringAttribute("name"));
    sendChangeMessage();
}

void ModelSelectorTableListBox::backgroundClicked(const juce::MouseEvent&)
{
    sendChangeMessage();
}

void ModelSelectorTableListBox::applyAmpModel(juce::String name)
{
    applyAmpModel(application, getAmpIndex(name));
}

void ModelSelectorTableListBox::applyAmpModel(Pyrix::juce_ext::AudioApplication* app, int model)
{
    // The model index is not checked here and must be 0 to 5. comboBoxChanged tests the range
    // first, and getAmpIndex cannot return anything else.
    if (app == nullptr)
        return;
    const auto& parameters = app->getParameters();
    if (ampModelParameter >= parameters.size())
        return;
    auto* parameter = parameters[ampModelParameter];
    // The gesture calls mark the start and end of one user edit for the host, so they must stay
    // paired around the change.
    parameter->beginChangeGesture();
    // Aims at the middle of the model's sixth of the 0 to 1 range, away from the edges where
    // rounding could pick a neighbour. Model 2 gives about 0.4167, and times 6 that is 2.5, which
    // is cut to 2 again.
    parameter->setValueNotifyingHost(static_cast<float>(model) * 0.16666667f + 0.083333336f);
    parameter->endChangeGesture();

    // Without this flag in the program's metadata the cabinets stay as they are and just the
    // amplifier changes.
    if (!app->getProgramMetadata(MetadataKeys::ampCabinetLocked).getBool())
        return;
    auto* program = app->getProgramBankAggregator().getCurrentBank().getCurrentProgram();
    if (program == nullptr)
        return;
    if (ampModelParameter >= program->getNumParameters())
        return;
    // The cabinet follows the value held by the program, not the model argument.
    const float stored = program->getParameterValue(ampModelParameter);
    int n = static_cast<int>(stored * 6.0f);
    // A stored value of exactly 1.0 gives 6, one past the last index, and is brought back to 5.
    // For 0.4167, n is 2 and the name becomes "Cab 3".
    if (n >= 6)
        n -= 1;
    const Pyrix::String cabinet = Pyrix::String("Cab ") + Pyrix::String(n + 1, "%i");
    app->setProgramMetadataUndoable(MetadataKeys::internalCabinet, Pyrix::Variant(cabinet));
    app->setProgramMetadataUndoable(MetadataKeys::internalCabinet2, Pyrix::Variant(cabinet));
}
