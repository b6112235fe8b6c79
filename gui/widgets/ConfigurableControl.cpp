/*
 * Keeps one stored menu that owners fill with items, and shows a guarded copy of it on request. A
 * control's mouse handlers ask isMenuTrigger first and then call showMenu. That updates the stored
 * items from the provider before copying them, so the copy carries the current states.
 */
#include "gui/widgets/ConfigurableControl.h"

ConfigurableControl::ConfigurableControl() : menuTriggerModifiers(juce::ModifierKeys::rightButtonModifier)
{}

ConfigurableControl::~ConfigurableControl() = default;

void ConfigurableControl::setMenuTriggerModifiers(juce::ModifierKeys modifiers)
{
    menuTriggerModifiers = modifiers;
}

void ConfigurableControl::addMenuItem(const juce::String& text, std::function<void()> action)
{
    menu.addItem(text, std::move(action));
}

void ConfigurableControl::addMenuSeparator()
{
    bool empty = true, endsWithSeparator = false;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        empty = false;
        // Each pass overwrites the flag, so after the loop it describes the last item.
        endsWithSeparator = it.getItem().isSeparator;
    }
    if (!empty && !endsWithSeparator)
        menu.addSeparator();
}

void ConfigurableControl::setMenuStateProvider(const MenuItemStateProvider* provider)
{
    menuStateProvider = provider;
}

bool ConfigurableControl::isMenuTrigger(const juce::ModifierKeys& modifiers) const
{
    // The match is exact: with the default trigger, a right click with Shift held does not count.
    return menu.getNumItems() > 0 && modifiers.getRawFlags() == menuTriggerModifiers.getRawFlags();
}

void ConfigurableControl::updateMenuItemStates()
{
    if (menuStateProvider == nullptr)
        return;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        // A predicate that is not set puts the item back to its default, enabled or unticked.
        item.isEnabled = menuStateProvider->isEnabled ? menuStateProvider->isEnabled(item.itemID, item.text) : true;
        item.isTicked = menuStateProvider->isTicked ? menuStateProvider->isTicked(item.itemID, item.text) : false;
    }
}

juce::PopupMenu ConfigurableControl::createMenuToShow()
{
    // Every MIDI-aware widget derives from a JUCE component first; its
    // SafePointer turns null as soon as the widget is being destroyed.
    auto* component = dynamic_cast<juce::Component*>(this);
    // The actions are wrapped in a copy because wrapping the stored ones would add another layer
    // each time the menu is shown.
    juce::PopupMenu shown(menu);
    if (component == nullptr)
        return shown;
    juce::Component::SafePointer<juce::Component> self(component);
    // Passing true walks submenus as well, so nested actions are guarded too.
    for (juce::PopupMenu::MenuItemIterator it(shown, true); it.next();)
    {
        auto& item = it.getItem();
        if (item.action == nullptr)
            continue;
        // The original action is captured by value before being replaced; the pointer is tested
        // when the action runs, not when the menu opens.
        item.action = [self, action = item.action] {
            if (self != nullptr)
                action();
        };
    }
    return shown;
}

void ConfigurableControl::showMenu()
{
    updateMenuItemStates();
    createMenuToShow().showMenuAsync(juce::PopupMenu::Options()
                                         .withMousePosition()
                                         .withItemThatMustBeVisible(0)
                                         .withMinimumWidth(128)
                                         .withMaximumNumColumns(28));
}
