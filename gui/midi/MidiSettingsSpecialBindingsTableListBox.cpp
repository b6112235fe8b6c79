/*
 * Lists the MIDI bindings whose target is a command, for either the global or the preset scope.
 * rebuildRows copies them from the MIDI-learn handler into the rows, and refreshComponentForCell
 * turns a row into labels and buttons when JUCE asks for its cells. A button keeps its own copy of
 * the row's binding, so buttonClicked works from the button and not from the rows. Each such click
 * ends in a refresh, which replaces the cells.
 */
#include "gui/midi/MidiSettingsSpecialBindingsTableListBox.h"

#include "core/NamedVariant.h"
#include "framework/MidiBinding.h"
#include "framework/MidiLearnHandler.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/StringConversions.h"

namespace
{
using Column = MidiSettingsTableCommons::BindingsTable::Column;

constexpr int visible = juce::TableHeaderComponent::visible;
constexpr int sortable = juce::TableHeaderComponent::sortable;

// The ids are the cases of refreshComponentForCell. sortOrderChanged has an order only for ids 1
// and 2, hence "sortable" on just those two. The shares add up to 1. The base keeps a pointer to
// this array, so it must outlive the tables.
const Column commandColumns[] = {{1, "Feature", 200, 40, visible | sortable, 0.3},
                                 {2, "Message", 80, 40, visible | sortable, 0.2},
                                 {3, "Content", 320, 120, visible, 0.4},
                                 {4, "Action", 54, 40, visible, 0.1}};

// The commands that get a row without a message while unbound, in order.
const int placeholderCommands[] = {Pyrix::MidiBinding::presetNext, Pyrix::MidiBinding::presetPrevious,
                                   Pyrix::MidiBinding::tunerShowHide, Pyrix::MidiBinding::tapTempo};
}

MidiSettingsSpecialBindingsTableListBox::MidiSettingsSpecialBindingsTableListBox(
    Pyrix::juce_ext::AudioApplication* application_, bool isGlobal_, int designWidth, int designHeight)
    : BindingsTable(application_, isGlobal_, designWidth, designHeight, "MidiSettingsSpecialBindingsTableListBox",
                    commandColumns, static_cast<int>(std::size(commandColumns)))
{
    // The base constructor cannot do this: while it runs, the rebuildRows of this class is not yet
    // reachable. setSize then leads to resized, which replaces the fixed column widths with shares
    // of the real width.
    rebuildRows();
    setSize(resizeHelper.getDesignWidth(), resizeHelper.getDesignHeight());
}

MidiSettingsSpecialBindingsTableListBox::~MidiSettingsSpecialBindingsTableListBox() = default;

void MidiSettingsSpecialBindingsTableListBox::rebuildRows()
{
    auto* handler = getHandler();
    if (handler == nullptr)
        return;
    // Cleared only once there is a handler; without one the rows read last stay as they are.
    rows.clearAndFree();
    Pyrix::Array<int> seen(5);
    const int kinds[] = {Pyrix::MidiBinding::controlChange, Pyrix::MidiBinding::programChange};
    for (int kind : kinds)
    {
        for (const auto& entry : handler->getBindingTable(scope(), kind))
        {
            for (const Pyrix::MidiBinding& binding : entry.value)
            {
                if (!binding.isCommand())
                    continue;
                MidiSettingsTableCommons::DataEntry row;
                row.target = binding.target;
                row.name = Pyrix::MidiBinding::commandName(binding.target);
                row.kind = kind;
                row.number = static_cast<uint8_t>(binding.number & 0xFF);
                row.minimum = binding.minimum;
                row.maximum = binding.maximum;
                row.data = binding.data;
                row.tap = binding.tap;
                rows.push(row);
                // Noted so that the command gets no placeholder below. A command bound to both CC
                // 20 and PC 3 has two rows and is noted twice, which does not affect that test.
                seen.push(binding.target);
            }
        }
    }
    if (isGlobal)
    {
        for (int command : placeholderCommands)
        {
            if (seen.contains(command))
                continue;
            MidiSettingsTableCommons::DataEntry row;
            row.target = command;
            row.name = Pyrix::MidiBinding::commandName(command);
            row.kind = 3;
            // 255 lies past the last MIDI number, 127, so the row reads "None" whatever its kind,
            // and its "Remove" button is disabled.
            row.number = 255;
            row.minimum = 0.0f;
            row.maximum = 1.0f;
            row.tap = false;
            rows.push(row);
        }
    }
    // Sorting waits for the placeholders, so they take their place among the bound rows instead of
    // staying at the end.
    sortRows();
    noteRowsRead();
}

juce::String MidiSettingsSpecialBindingsTableListBox::contentText(const Pyrix::Variant& data)
{
    if (data.isObject())
    {
        const auto& members = data.getObject();
        const Pyrix::Variant& bank = members.getValue("Bank");
        const Pyrix::Variant& preset = members.getValue("Preset");
        if (bank.isString() && preset.isString())
            return Pyrix::juce_ext::toJuceString(bank.getString()) + " : " +
                   Pyrix::juce_ext::toJuceString(preset.getString());
    }
    return " -";
}

juce::Component* MidiSettingsSpecialBindingsTableListBox::refreshComponentForCell(int rowNumber, int columnId, bool,
                                                                                  juce::Component* existing)
{
    // JUCE hands over the old cell, which must be either returned or deleted. Cells are made anew
    // here, and the delete comes before the range check because the cell of a vanished row would
    // leak otherwise.
    delete existing;
    if (rows.isEmpty() || rowNumber < 0 || rowNumber >= rows.size())
        return nullptr;
    const MidiSettingsTableCommons::DataEntry& row = rows[rowNumber];
    switch (columnId)
    {
        case 1:
            return makeLabel(Pyrix::juce_ext::toJuceString(row.name));
        case 2:
            return makeMessageButton(rowNumber, row);
        case 3:
            return makeLabel(contentText(row.data));
        case 4:
            return makeRemoveButton(rowNumber, row);
        default:
            return nullptr;
    }
}

void MidiSettingsSpecialBindingsTableListBox::buttonClicked(juce::Button* clicked)
{
    auto* button = dynamic_cast<MidiSettingsTableCommons::MidiBindingActionButton*>(clicked);
    if (button == nullptr)
        return;
    if (auto* handler = getHandler())
    {
        if (button->action == 0)
        {
            // The whole range, the row's data (a re-bound "Preset - User
            // selected" keeps its bank and preset) and tap flag, in place of
            // the row's message.
            Pyrix::MidiLearnHandler::MessageKey key;
            key.kind = button->kind;
            key.number = button->number;
            application->startMidiLearn(scope(), button->target, 0.0f, 1.0f, button->data, button->tap, &key);
        }
        else if (button->action == 1)
        {
            removeBinding(*handler, *button);
        }
    }
    // This deletes the clicked button with the other cells; JUCE's click
    // dispatch checks for that after the listeners have run.
    refresh();
}
