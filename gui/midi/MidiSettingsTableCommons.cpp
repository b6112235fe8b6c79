/*
 * Turns rows of MIDI bindings into a sorted table with clickable cells. refresh has the derived
 * class read its rows from the handler and sort them, then lets JUCE ask for the row count and the
 * cells again. The current comparator and direction are kept between refreshes, so the rows come
 * back in the order the user chose. The cells are made here from single rows, while the derived
 * class decides which column gets which and handles the clicks.
 */
#include "gui/midi/MidiSettingsTableCommons.h"

#include "app/RigdeckLookAndFeel.h"
#include "framework/MidiLearnHandler.h"
#include "framework/juce_ext/AudioApplication.h"
#include "framework/juce_ext/StringConversions.h"

// ---- Rows -------------------------------------------------------------------------

Pyrix::String MidiSettingsTableCommons::DataEntry::getMessageText() const
{
    // Tested before the kind, so a CC row with number 255 reads "None" as well. Kind 0 with number
    // 7 gives "CC # 7".
    if (number >= 128)
        return "None";
    const char* kindText = "N.A.";
    switch (kind)
    {
        case 0:
            kindText = "CC";
            break;
        case 1:
            kindText = "PC";
            break;
        case 2:
            kindText = "EXP";
            break;
        case 3:
            kindText = "";
            break;
        default:
            break;
    }
    // The cast matches "%u"; a plain uint8_t is usually a character type.
    return Pyrix::String(kindText) + " # " + Pyrix::String(static_cast<unsigned int>(number), "%u");
}

// ---- Cell components -------------------------------------------------------------

MidiSettingsTableCommons::MidiBindingActionButton::MidiBindingActionButton(int32_t row_, int32_t target_, int32_t kind_,
                                                                           uint8_t number_, const Pyrix::Variant& data_,
                                                                           bool tap_, int32_t action_)
    : row(row_), target(target_), kind(kind_), number(number_), action(action_), data(data_), tap(tap_)
{}

MidiSettingsTableCommons::MidiBindingActionButton::~MidiBindingActionButton() = default;

MidiSettingsTableCommons::MidiValueSlider::MidiValueSlider(int32_t row_, int32_t target_, bool isMaximum_)
    : row(row_), target(target_), isMaximum(isMaximum_)
{
    setRange(0.0, 1.0, 0.01);
    setColour(juce::Slider::backgroundColourId, RigdeckLookAndFeel::getInstance().colourCharcoal());
    setColour(juce::Slider::trackColourId, RigdeckLookAndFeel::getInstance().colourCharcoal());
}

MidiSettingsTableCommons::MidiValueSlider::~MidiValueSlider() = default;

// ---- Orders --------------------------------------------------------------------------

namespace
{
int32_t sign(int value)
{
    // Reduces the text comparison's result to -1, 0 or 1, so -42 becomes -1.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}
}

int32_t MidiSettingsTableCommons::MidiBindingsParameterNameComparator::compare(const DataEntry& a,
                                                                               const DataEntry& b) const
{
    return sign(a.name.compare(b.name, 0));
}

int32_t MidiSettingsTableCommons::MidiBindingsMidiMessageComparator::compare(const DataEntry& a,
                                                                             const DataEntry& b) const
{
    // Compares the texts as shown, so in forward order the "CC" rows come first, then "EXP",
    // "None" and "PC".
    return sign(a.getMessageText().compare(b.getMessageText(), 0));
}

// ---- The table base -------------------------------------------------------------------

MidiSettingsTableCommons::BindingsTable::BindingsTable(Pyrix::juce_ext::AudioApplication* application_, bool isGlobal_,
                                                       int designWidth, int designHeight,
                                                       const juce::String& componentName, const Column* columns_,
                                                       int numColumns_)
    : juce::TableListBox(componentName, this), application(application_), resizeHelper(this, designWidth, designHeight),
      comparator(&MidiBindingsParameterNameComparator::getInstance()), isGlobal(isGlobal_), columns(columns_),
      numColumns(numColumns_)
{
    setRowHeight(24);
    setHeaderHeight(24);
    auto& header = getHeader();
    const auto& lookAndFeel = RigdeckLookAndFeel::getInstance();
    header.setColour(juce::TableHeaderComponent::backgroundColourId, lookAndFeel.colourCharcoal().withBrightness(0.2f));
    header.setColour(juce::TableHeaderComponent::textColourId, lookAndFeel.colourWhite());
    header.setColour(juce::TableHeaderComponent::highlightColourId, lookAndFeel.colourSteelBlue());
    // Nothing can be resized, dragged or hidden by the user: the flags hold
    // only "visible" and, where a column sorts, "sortable".
    for (int i = 0; i < numColumns; ++i)
        header.addColumn(columns[i].title, columns[i].id, columns[i].width, columns[i].minimumWidth, -1,
                         columns[i].flags, -1);
    // resized sets the widths itself, and JUCE's stretching would change them again. JUCE's header
    // menu would let the user hide columns, so it is switched off too.
    header.setStretchToFitActive(false);
    header.setPopupMenuActive(false);
}

MidiSettingsTableCommons::BindingsTable::~BindingsTable() = default;

Pyrix::MidiLearnHandler* MidiSettingsTableCommons::BindingsTable::getHandler() const
{
    return application != nullptr ? application->getMidiLearnHandler() : nullptr;
}

void MidiSettingsTableCommons::BindingsTable::refresh()
{
    // The rows must be complete first, because updateContent asks getNumRows for the new count and
    // then has the cells made from the rows.
    rebuildRows();
    updateContent();
}

void MidiSettingsTableCommons::BindingsTable::noteRowsRead()
{
    // Belongs directly after reading the rows: a count taken after a later change would make old
    // rows look current. Without a handler the last count stays.
    if (auto* handler = getHandler())
        rowsVersion = handler->getBindingsVersion();
}

void MidiSettingsTableCommons::BindingsTable::sortRows()
{
    if (rows.size() >= 2 && comparator != nullptr)
        rows.sort(*comparator, sortForwards);
}

int MidiSettingsTableCommons::BindingsTable::getNumRows()
{
    return rows.size();
}

void MidiSettingsTableCommons::BindingsTable::paintRowBackground(juce::Graphics& g, int rowNumber, int, int, bool)
{
    const auto& charcoal = RigdeckLookAndFeel::getInstance().colourCharcoal();
    // Row 0 gets brightness 0.25, row 1 gets 0.3, and so on in turn. The selected state is
    // ignored, so a selected row looks like the others.
    g.fillAll(charcoal.withBrightness((rowNumber % 2) != 0 ? 0.3f : 0.25f));
}

void MidiSettingsTableCommons::BindingsTable::sortOrderChanged(int newSortColumnId, bool isForwards)
{
    // Another column id keeps the comparator in use, but the direction is still taken over. The
    // refresh reads the bindings again rather than only reordering the present rows.
    if (newSortColumnId == 1)
        comparator = &MidiBindingsParameterNameComparator::getInstance();
    else if (newSortColumnId == 2)
        comparator = &MidiBindingsMidiMessageComparator::getInstance();
    sortForwards = isForwards;
    refresh();
}

int MidiSettingsTableCommons::BindingsTable::getColumnAutoSizeWidth(int columnId)
{
    // At a width of 500 the shares 0.3, 0.2, 0.4 and 0.1 of 492 give 147, 98, 196 and 49, so
    // truncation leaves 2 pixels over. An unknown id gives 0.
    for (int i = 0; i < numColumns; ++i)
        if (columns[i].id == columnId)
            return static_cast<int>(static_cast<double>(getWidth() - 8) * columns[i].share);
    return 0;
}

void MidiSettingsTableCommons::BindingsTable::visibilityChanged()
{
    juce::TableListBox::visibilityChanged();
    // Bindings may have changed while the table was hidden. JUCE reports only the table's own
    // visible flag here, so showing a parent alone does not lead to a refresh.
    if (isVisible())
        refresh();
}

void MidiSettingsTableCommons::BindingsTable::paint(juce::Graphics& g)
{
    g.fillAll(RigdeckLookAndFeel::getInstance().colourCharcoal());
}

void MidiSettingsTableCommons::BindingsTable::resized()
{
    juce::TableListBox::resized();
    auto& header = getHeader();
    // Done after the base has laid out the list and header. JUCE raises a width below the column's
    // minimum to that minimum, so in a narrow table the columns can exceed the shares.
    for (int i = 0; i < numColumns; ++i)
        header.setColumnWidth(columns[i].id, getColumnAutoSizeWidth(columns[i].id));
}

juce::Component* MidiSettingsTableCommons::BindingsTable::makeLabel(const juce::String& text)
{
    // Returned as a cell from refreshComponentForCell, the label then belongs to the JUCE table,
    // so nothing here deletes it.
    auto* label = new juce::Label();
    label->setText(text, juce::dontSendNotification);
    return label;
}

juce::Component* MidiSettingsTableCommons::BindingsTable::makeMessageButton(int rowNumber, const DataEntry& row)
{
    // The button copies the row's values, so a click still means the binding it was made for, even
    // if the rows have been reordered since.
    auto* button = new MidiBindingActionButton(rowNumber, row.target, row.kind, row.number, row.data, row.tap, 0);
    button->setButtonText(Pyrix::juce_ext::toJuceString(row.getMessageText()));
    button->addListener(this);
    button->setTooltip("Click to bind a different MIDI message");
    return button;
}

juce::Component* MidiSettingsTableCommons::BindingsTable::makeRemoveButton(int rowNumber, const DataEntry& row)
{
    auto* button = new MidiBindingActionButton(rowNumber, row.target, row.kind, row.number, row.data, row.tap, 1);
    button->setButtonText("Remove");
    button->addListener(this);
    // The same limit as in getMessageText: a row that reads "None" has no binding to remove.
    if (row.number >= 128)
    {
        button->setEnabled(false);
        button->setAlpha(0.5f);
    }
    return button;
}

void MidiSettingsTableCommons::BindingsTable::removeBinding(Pyrix::MidiLearnHandler& handler,
                                                            const MidiBindingActionButton& button)
{
    // Target and message together name the binding, since one target may have several rows. With
    // "Tap Tempo" on CC 20 and CC 21, the key tells which of the two is meant.
    Pyrix::MidiLearnHandler::MessageKey key;
    key.kind = button.kind;
    key.number = button.number;
    if (isGlobal)
        handler.removeGlobalBinding(button.target, key);
    else
        handler.removeProgramBinding(button.target, key);
}
