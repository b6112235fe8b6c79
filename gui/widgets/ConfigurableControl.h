#pragma once

#include "gui/widgets/MenuItemStateProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A context menu for a control, opened by one exact combination of mouse
// buttons and keys (by default the right button alone). A mix-in: the
// control derives from its JUCE component first and from this second.
// Message thread only.
class ConfigurableControl
{
public:
    ConfigurableControl();
    virtual ~ConfigurableControl();

    virtual void setMenuTriggerModifiers(juce::ModifierKeys modifiers);
    // Appends an enabled, unticked item whose action runs when it is chosen.
    virtual void addMenuItem(const juce::String& text, std::function<void()> action);
    // Appends a separator unless the menu is empty or already ends with one.
    virtual void addMenuSeparator();
    // Not owned; may be null.
    virtual void setMenuStateProvider(const MenuItemStateProvider* provider);
    // True when the menu holds an item that is not a separator and the
    // event's raw modifier flags equal the trigger's exactly.
    virtual bool isMenuTrigger(const juce::ModifierKeys& modifiers) const;
    // Updates the item states, then opens the menu asynchronously at the
    // mouse position. The chosen item's action runs only while the control
    // still exists.
    virtual void showMenu();
    // Each top-level item's enabled and ticked state from the provider.
    virtual void updateMenuItemStates();

    const juce::PopupMenu& getMenu() const { return menu; }
    juce::ModifierKeys getMenuTriggerModifiers() const { return menuTriggerModifiers; }
    const MenuItemStateProvider* getMenuStateProvider() const { return menuStateProvider; }

    // The menu as showMenu opens it: a copy whose item actions first check
    // that this control's component still exists (a menu may be chosen
    // from after its editor closed; JUCE runs the action later still).
    juce::PopupMenu createMenuToShow();

protected:
    juce::ModifierKeys menuTriggerModifiers;
    juce::PopupMenu menu;
    const MenuItemStateProvider* menuStateProvider = nullptr;
};
