#pragma once

#include "core/AbstractComparator.h"
#include "core/Array.h"
#include "core/Singleton.h"
#include "core/String.h"
#include "core/Uncopyable.h"
#include "core/Variant.h"
#include "framework/juce_ext/ComponentResizeHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace Pyrix::juce_ext
{
class AudioApplication;
}
namespace Pyrix
{
class MidiLearnHandler;
}

// What the tables of the MIDI bindings window share: the row record, the
// buttons and sliders placed in cells, the two sort orders, and the table
// base both tables derive from. Message thread only (the comparator
// instances may be created on any thread).
class MidiSettingsTableCommons
{
public:
    // One row: a copy of one binding with the text shown for its target.
    struct DataEntry
    {
        // The binding's target: a parameter index or a command id.
        int32_t target = -1;
        Pyrix::String name;
        // 0 control change, 1 program change, 2 "EXP", 3 no message.
        int32_t kind = 3;
        // 0..127; 128 or more: the row has no message (placeholders: 255).
        uint8_t number = 255;
        float minimum = 0.0f;
        float maximum = 1.0f;
        Pyrix::Variant data;
        bool tap = false;

        // Rows are equal when their targets are, whatever their messages.
        bool operator==(const DataEntry& other) const noexcept { return target == other.target; }
        bool operator!=(const DataEntry& other) const noexcept { return target != other.target; }

        // "None" without a number; otherwise the kind's text ("CC", "PC",
        // "EXP", empty for kind 3, "N.A." for any other), " # " and the
        // number in decimal.
        Pyrix::String getMessageText() const;
    };

    // The button of a "Message" (action 0: bind a different message) or
    // "Action" cell (action 1: remove the binding). The table that makes it
    // sets its text, tooltip, listener and enabled state.
    class MidiBindingActionButton : public juce::TextButton
    {
    public:
        MidiBindingActionButton(int32_t row, int32_t target, int32_t kind, uint8_t number, const Pyrix::Variant& data,
                                bool tap, int32_t action);
        ~MidiBindingActionButton() override;

        const int32_t row;
        const int32_t target;
        const int32_t kind;
        const uint8_t number;
        const int32_t action;
        const Pyrix::Variant data;
        const bool tap;
    };

    // The slider of a "Min" or "Max" cell: range 0..1 in steps of 0.01.
    class MidiValueSlider : public juce::Slider
    {
    public:
        MidiValueSlider(int32_t row, int32_t target, bool isMaximum);
        ~MidiValueSlider() override;

        const int32_t row;
        const int32_t target;
        const bool isMaximum;
    };

    // By the shown name, byte by byte (capitals before small letters, a
    // blank before any digit or letter).
    class MidiBindingsParameterNameComparator : public Pyrix::AbstractComparator<DataEntry>,
                                                public Pyrix::Singleton<MidiBindingsParameterNameComparator>,
                                                public Pyrix::Uncopyable
    {
    public:
        int32_t compare(const DataEntry& a, const DataEntry& b) const override;
        bool equals(const DataEntry& a, const DataEntry& b) const override { return a.target == b.target; }

    private:
        friend class Pyrix::Singleton<MidiBindingsParameterNameComparator>;
        MidiBindingsParameterNameComparator() = default;
    };

    // By the message text, byte by byte ("CC # 10" before "CC # 2").
    class MidiBindingsMidiMessageComparator : public Pyrix::AbstractComparator<DataEntry>,
                                              public Pyrix::Singleton<MidiBindingsMidiMessageComparator>,
                                              public Pyrix::Uncopyable
    {
    public:
        int32_t compare(const DataEntry& a, const DataEntry& b) const override;
        bool equals(const DataEntry& a, const DataEntry& b) const override { return a.target == b.target; }

    private:
        friend class Pyrix::Singleton<MidiBindingsMidiMessageComparator>;
        MidiBindingsMidiMessageComparator() = default;
    };

    // The common part of both tables: a table list box that is its own
    // model, over rows copied from the application's MIDI-learn handler. The
    // rows are a snapshot read on the message thread; the handler changes
    // its tables only there, so a snapshot is never taken while they change.
    // Rebuilt at construction, on becoming visible, on a sort change, after
    // each of its buttons and on refresh.
    class BindingsTable : public juce::TableListBoxModel,
                          public juce::TableListBox,
                          public juce::Slider::Listener,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener
    {
    public:
        // Column widths: (width - 8) x share, truncated.
        struct Column
        {
            int id;
            const char* title;
            int width;
            int minimumWidth;
            int flags;
            double share;
        };

        ~BindingsTable() override;

        // rebuildRows, then updateContent.
        void refresh();
        // The same as refresh (the window's name for it).
        void refreshRows() { refresh(); }

        const Pyrix::Array<DataEntry>& getRows() const { return rows; }
        bool isGlobalTable() const { return isGlobal; }
        bool isSortedForwards() const { return sortForwards; }
        const Pyrix::AbstractComparator<DataEntry>* getComparator() const { return comparator; }
        // The handler's table count the rows were last read at.
        uint64_t getRowsVersion() const { return rowsVersion; }

        // juce::TableListBoxModel
        int getNumRows() override;
        void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
        void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
        void backgroundClicked(const juce::MouseEvent&) override {}
        void sortOrderChanged(int newSortColumnId, bool isForwards) override;
        int getColumnAutoSizeWidth(int columnId) override;

        // juce::Component
        void visibilityChanged() override;
        void paint(juce::Graphics& g) override;
        void resized() override;

        // Listeners: the tables act on their buttons (and the parameter
        // table on the end of a slider drag) only.
        void sliderValueChanged(juce::Slider*) override {}
        void comboBoxChanged(juce::ComboBox*) override {}

    protected:
        BindingsTable(Pyrix::juce_ext::AudioApplication* application, bool isGlobal, int designWidth, int designHeight,
                      const juce::String& componentName, const Column* columns, int numColumns);

        // The rows from the handler, sorted; nothing without a handler.
        virtual void rebuildRows() = 0;
        // Sorts the rows (two or more) with the current order.
        void sortRows();
        Pyrix::MidiLearnHandler* getHandler() const;
        // The scope of learning and editing: 1 global, 0 the preset.
        int scope() const { return isGlobal ? 1 : 0; }
        // Records the handler's table count for the rows just read.
        void noteRowsRead();

        // A label cell with the text.
        static juce::Component* makeLabel(const juce::String& text);
        // The "Message" cell of a row: its message text; a click binds a
        // different message.
        juce::Component* makeMessageButton(int rowNumber, const DataEntry& row);
        // The "Action" cell of a row: "Remove", disabled for a row without a
        // message.
        juce::Component* makeRemoveButton(int rowNumber, const DataEntry& row);
        // Removes the binding of the button's row from this table's scope.
        void removeBinding(Pyrix::MidiLearnHandler& handler, const MidiBindingActionButton& button);

        Pyrix::Array<DataEntry> rows{16};
        Pyrix::juce_ext::AudioApplication* application;
        Pyrix::juce_ext::ComponentResizeHelper resizeHelper;
        const Pyrix::AbstractComparator<DataEntry>* comparator;
        bool sortForwards = true;
        const bool isGlobal;

    private:
        const Column* columns;
        int numColumns;
        uint64_t rowsVersion = 0;
    };
};
