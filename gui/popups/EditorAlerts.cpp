/*
 * Builds alert windows as children of a host component and runs them modally without blocking the
 * caller. The button variants create the window, add their buttons and launch it last, because
 * launching fixes its size and place and starts the modal state. The answer then passes through an
 * AlertCompletionCallback, which checks that the host is still there.
 */
#include "gui/popups/EditorAlerts.h"

#include "gui/popups/AlertCompletionCallback.h"

#include "app/presets/BankFiles.h"
#include "framework/juce_ext/StringConversions.h"

juce::AlertWindow* showAlertOverEditor(juce::MessageBoxIconType iconType, const juce::String& title,
                                       const juce::String& message, juce::Component& host,
                                       juce::LookAndFeel* lookAndFeel)
{
    auto* window = new juce::AlertWindow(title, message, iconType, host.getTopLevelComponent());
    host.addChildComponent(window);
    // The window does not own the look-and-feel; whoever passes one in keeps it alive for as long
    // as the window uses it.
    window->setLookAndFeel(lookAndFeel != nullptr ? lookAndFeel : &host.getLookAndFeel());
    window->setDropShadowEnabled(true);
    window->setAlwaysOnTop(true);
    window->setOpaque(false);
    return window;
}

void launchAlertAsync(juce::AlertWindow* window, std::unique_ptr<juce::ModalComponentManager::Callback> userCallback,
                      bool keepWindow, std::unique_ptr<juce::Component> extraComponent, int extraHeight)
{
    // Growing comes before centring because setSize keeps the top left corner: 40 extra units
    // added afterwards would leave the window 20 too low.
    window->setSize(window->getWidth(), window->getHeight() + extraHeight);
    if (auto* parent = window->getParentComponent())
        window->setCentrePosition(parent->getLocalBounds().getCentre());
    // The parent of this moment is recorded as the host, so the window must already be a child;
    // with no parent the answer would never reach the user callback.
    auto* record = new AlertCompletionCallback(std::move(userCallback), std::move(extraComponent),
                                               window->getParentComponent(), keepWindow, window);
    // Exactly one side disposes of the window: the modal manager deletes it when keepWindow is
    // false, otherwise the callback only detaches it.
    window->enterModalState(true, record, !keepWindow);
}

juce::AlertWindow* showTwoButtonAlert(juce::MessageBoxIconType iconType, const juce::String& title,
                                      const juce::String& message, const juce::String& firstButtonText,
                                      const juce::String& secondButtonText, juce::Component& host,
                                      std::unique_ptr<juce::ModalComponentManager::Callback> userCallback,
                                      juce::LookAndFeel* lookAndFeel, bool keepWindow, int extraHeight)
{
    auto* window = showAlertOverEditor(iconType, title, message, host, lookAndFeel);
    window->addButton(firstButtonText, 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton(secondButtonText, 0, juce::KeyPress(juce::KeyPress::escapeKey));
    launchAlertAsync(window, std::move(userCallback), keepWindow, nullptr, extraHeight);
    // The window is already modal here. Unless keepWindow is set, the pointer is good only until
    // the answer arrives.
    return window;
}

juce::AlertWindow* showThreeButtonAlert(juce::MessageBoxIconType iconType, const juce::String& title,
                                        const juce::String& message, const juce::String& firstButtonText,
                                        const juce::String& secondButtonText, const juce::String& thirdButtonText,
                                        juce::Component& host,
                                        std::unique_ptr<juce::ModalComponentManager::Callback> userCallback,
                                        juce::LookAndFeel* lookAndFeel, bool keepWindow, int extraHeight)
{
    auto* window = showAlertOverEditor(iconType, title, message, host, lookAndFeel);
    window->addButton(firstButtonText, 1, juce::KeyPress(juce::KeyPress::returnKey));
    // The middle button has no shortcut key, so 2 is answered only by pressing the button itself.
    window->addButton(secondButtonText, 2);
    window->addButton(thirdButtonText, 0, juce::KeyPress(juce::KeyPress::escapeKey));
    launchAlertAsync(window, std::move(userCallback), keepWindow, nullptr, extraHeight);
    return window;
}

void showPresetStoredElsewhereError(juce::Component& editor, const Pyrix::String& name)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Error",
                                           Pyrix::juce_ext::toJuceString(BankFiles::presetStoredElsewhereMessage(name)),
                                           "OK", &editor, nullptr);
}
