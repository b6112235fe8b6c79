/*
 * Lists MIDI bindings as table rows and turns edits in the cells into calls on the learn handler.
 * rebuildRows copies the handler's bindings into rows, and refreshComponentForCell builds the cell
 * components from those copies. The buttons and sliders carry the target they belong to, so
 * buttonClicked and sliderDragEnded work from the component they are given and do not look at
 * rows. A click ends in refresh(), while a finished drag just hands its value to the handler.
 */
#include "gui/midi/MidiSettingsTableListBox.h"

#include "framework/MidiBinding.h"
#include "framework/MidiLearnHandler.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/StringConversions.h"

namespace
{
using Column = MidiSettingsTableCommons::BindingsTable::Column;

constexpr int visible = juce::TableHeaderComponent::visible;
constexpr int sortable = juce::TableHeaderComponent::sortable;

// The leading numbers are the column ids that refreshComponentForCell switches on, so a new or
// renumbered column needs its case there. The last figures share out the width and add up to 1
// (0.3 + 0.2 + 0.2 + 0.2 + 0.1).
const Column parameterColumns[] = {{1, "Parameter", 200, 40, visible | sortable, 0.3},
                                   {2, "Message", 80, 40, visible | sortable, 0.2},
                                   {3, "Min", 160, 60, visible, 0.2},
                                   {4, "Max", 160, 60, visible, 0.2},
                                   {5, "Action", 54, 40, visible, 0.1}};

// The shown name of a parameter: its second name, or its name when it has
// none; empty for an index the handler does not know.
Pyrix::String parameterName(const Pyrix::Program& parameters, int index)
{
    if (index < 0 || index >= parameters.getNumParameters())
        return Pyrix::String("");
    const Pyrix::String& legacy = parameters.getParameterLegacyName(index);
    return legacy.isNullOrEmpty() ? parameters.getParameterName(index) : legacy;
}
}

MidiSettingsTableListBox::MidiSettingsTableListBox(Pyrix::juce_ext::AudioApplication* application_, bool isGlobal_,
                                                   int designWidth, int designHeight)
    : BindingsTable(application_, isGlobal_, designWidth, designHeight, "MidiSettingsTableListBox", parameterColumns,
                    static_cast<int>(std::size(parameterColumns)))
{
    // The first fill has to happen in this constructor: a virtual call made while the base class
    // is under construction would not reach this override.
    rebuildRows();
    setSize(resizeHelper.getDesignWidth(), resizeHelper.getDesignHeight());
}

MidiSettingsTableListBox::~MidiSettingsTableListBox() = default;

void MidiSettingsTableListBox::rebuildRows()
{
    auto* handler = getHandler();
    if (handler == nullptr)
        return;
    // Cleared after the null check, so without a handler the rows keep what they had.
    rows.clearAndFree();
    const Pyrix::Program& parameters = handler->getParameters();
    const int kinds[] = {Pyrix::MidiBinding::controlChange, Pyrix::MidiBinding::programChange};
    for (int kind : kinds)
    {
        for (const auto& entry : handler->getBindingTable(scope(), kind))
        {
            // One table entry can hold several bindings, and each that is not a command gets a row
            // of its own. A parameter bound to two messages therefore shows up twice.
            for (const Pyrix::MidiBinding& binding : entry.value)
            {
                if (binding.isCommand())
                    continue;
                MidiSettingsTableCommons::DataEntry row;
                row.target = binding.target;
                row.name = parameterName(parameters, binding.target);
                row.kind = kind;
                // Keeps the low eight bits, so 263 would become 7. buttonClicked masks the number
                // in the same way when it names the message to replace.
                row.number = static_cast<uint8_t>(binding.number & 0xFF);
                row.minimum = binding.minimum;
                row.maximum = binding.maximum;
                row.tap = binding.tap;
                rows.push(row);
            }
        }
    }
    // The rows arrive grouped by kind, control changes before program changes, so the table's
    // order has to be set again after each refill.
    sortRows();
    noteRowsRead();
}

juce::Component* MidiSettingsTableListBox::refreshComponentForCell(int rowNumber, int columnId, bool,
                                                                   juce::Component* existing)
{
    // JUCE hands over ownership of the old component, which must be either returned or deleted. It
    // goes before the range check, so the early return does not leak it, and a fresh one is built
    // because a reused slider or button would still carry the target of another row.
    delete existing;
    if (rows.isEmpty() || rowNumber < 0 || rowNumber >= rows.size())
        return nullptr;
    const MidiSettingsTableCommons::DataEntry& row = rows[rowNumber];
    switch (columnId)
    {
        case 1:
        {
            auto name = Pyrix::juce_ext::toJuceString(row.name);
            // The mark tells a tap binding apart, as its Min and Max cells show just a dash.
            if (row.tap)
                name << " [TAP]";
            return makeLabel(name);
        }
        case 2:
            return makeMessageButton(rowNumber, row);
        case 3:
        case 4:
        {
            // With a label in place of a slider, no drag can send a minimum or maximum for a tap
            // binding or a command target.
            if (row.tap || Pyrix::MidiBinding::isCommandTarget(row.target))
                return makeLabel("-");
            const bool isMaximum = columnId == 4;
            // The slider takes the target and the end it edits with it, since sliderDragEnded
            // receives nothing but the slider.
            auto* slider = new MidiSettingsTableCommons::MidiValueSlider(rowNumber, row.target, isMaximum);
            slider->setSliderStyle(juce::Slider::LinearHorizontal);
            slider->setTextBoxStyle(juce::Slider::TextBoxRight, false, 40, 16);
            slider->setSize(160, 16);
            // Set silently: showing the stored value is not an edit by the user.
            slider->setValue(isMaximum ? row.maximum : row.minimum, juce::dontSendNotification);
            slider->addListener(this);
            return slider;
        }
        case 5:
            return makeRemoveButton(rowNumber, row);
        default:
            return nullptr;
    }
}

void MidiSettingsTableListBox::buttonClicked(juce::Button* clicked)
{
    auto* handler = getHandler();
    // The cast gives null for a button of another type, and the click is then ignored.
    auto* button = dynamic_cast<MidiSettingsTableCommons::MidiBindingActionButton*>(clicked);
    if (handler == nullptr || button == nullptr)
        return;
    const int t = scope();
    // Action 0 learns a new message for the binding and action 1 removes it. Any other value just
    // refreshes the table.
    if (button->action == 0)
    {
        // The binding is looked up afresh because the button holds values from the time its cell
        // was built. If it has gone since, nothing is learned and the refresh below updates the
        // table.
        if (const Pyrix::MidiBinding* found = handler->findBinding(t, button->kind, button->target, button->number))
        {
            // Copied first: learning replaces the handler's records.
            const Pyrix::MidiBinding binding = *found;
            // Names the message the binding has now, so that learning knows which one the new
            // message replaces. Target, range, data and tap flag are passed on unchanged.
            Pyrix::MidiLearnHandler::MessageKey replace;
            replace.kind = button->kind;
            replace.number = static_cast<uint8_t>(binding.number & 0xFF);
            application->startMidiLearn(t, binding.target, binding.minimum, binding.maximum, binding.data, binding.tap,
                                        &replace);
        }
    }
    else if (button->action == 1)
    {
        removeBinding(*handler, *button);
    }
    // This deletes the clicked button with the other cells; JUCE's click
    // dispatch checks for that after the listeners have run.
    refresh();
}

void MidiSettingsTableListBox::sliderDragEnded(juce::Slider* dragged)
{
    auto* handler = getHandler();
    auto* slider = dynamic_cast<MidiSettingsTableCommons::MidiValueSlider*>(dragged);
    if (handler == nullptr || slider == nullptr)
        return;
    const auto value = static_cast<float>(slider->getValue());
    // The setters receive the target and the value, without the message kind or number that
    // findBinding takes above.
    if (isGlobal)
    {
        if (slider->isMaximum)
            handler->setGlobalBindingMaximum(slider->target, value);
        else
            handler->setGlobalBindingMinimum(slider->target, value);
    }
    else
    {
        if (slider->isMaximum)
            handler->setProgramBindingMaximum(slider->target, value);
        else
            handler->setProgramBindingMinimum(slider->target, value);
    }
}
