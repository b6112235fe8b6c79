#pragma once

#include "core/AbstractComparator.h"
#include "core/Singleton.h"
#include "core/Uncopyable.h"
#include "framework/juce_ext/ComponentResizeHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Pyrix::juce_ext
{
class AudioApplication;
}

// The list inside the model selector: one row per amplifier model (guide
// image, name, description) and a closing disclaimer row, as a table that
// is its own model. Pressing a model row selects that model ("Amp Model",
// and both internal cabinets while the program links them to the
// amplifier) and broadcasts a change; so does a press on the empty
// background. It marks no current model: it is a pick list. Message thread
// only.
class ModelSelectorTableListBox : public juce::TableListBoxModel,
                                  public juce::TableListBox,
                                  public juce::ChangeBroadcaster
{
public:
    // An entry put in order while the document is built: two entries are
    // the same when their model indexes are.
    struct DataEntry
    {
        int modelIndex = 0;
        juce::String name;

        bool operator==(const DataEntry& other) const { return modelIndex == other.modelIndex; }

        // Orders entries by name, code point by code point.
        class Comparator : public Pyrix::AbstractComparator<DataEntry>,
                           public Pyrix::Singleton<Comparator>,
                           public Pyrix::Uncopyable
        {
        public:
            int32_t compare(const DataEntry& a, const DataEntry& b) const override;
            bool equals(const DataEntry& a, const DataEntry& b) const override;

        private:
            friend class Pyrix::Singleton<Comparator>;
            Comparator() = default;
        };
    };

    // numColumns below 1 counts as 1.
    ModelSelectorTableListBox(Pyrix::juce_ext::AudioApplication* application, int numColumns);
    ~ModelSelectorTableListBox() override;

    // "Amp 1" .. "Amp 6", the names of the models 0 .. 5 (one list for the
    // process).
    static const juce::StringArray& getAmpNames();
    // The position of the name in that list, compared exactly; 0 for a
    // name not in it.
    static int getAmpIndex(const juce::String& name);
    // The sentence naming the amplifier the model is based on; empty for an
    // index outside 0..5.
    static juce::String getModelDescription(int model);
    // What choosing a model does: "Amp Model" to the middle of the model's
    // sixth inside one change gesture; while "AmpCabinetLocked" is set, both
    // internal cabinets to the cabinet of the same number.
    void applyAmpModel(juce::String name);
    // The same for a model index (0..5), shared with the selector's combo.
    static void applyAmpModel(Pyrix::juce_ext::AudioApplication* application, int model);

    int getNumRows() override;
    void paintRowBackground(juce::Graphics&, int, int, int, bool) override {}
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell(int rowNumber, int columnId, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;
    void cellClicked(int rowNumber, int columnId, const juce::MouseEvent& e) override;
    void backgroundClicked(const juce::MouseEvent& e) override;

    int getNumColumnsOfModels() const { return numColumns; }
    const juce::XmlElement* getModelsDocument() const { return modelsXml.get(); }
    juce::Image getGuideImage(const juce::String& name) const { return guideImages[name]; }

private:
    void buildModelsDocument();
    juce::XmlElement* childForCell(int rowNumber, int columnId) const;

    std::unique_ptr<juce::XmlElement> modelsXml;
    juce::HashMap<juce::String, juce::Image> guideImages;
    Pyrix::juce_ext::AudioApplication* application;
    int numColumns;
    Pyrix::juce_ext::ComponentResizeHelper resizeHelper;
};
