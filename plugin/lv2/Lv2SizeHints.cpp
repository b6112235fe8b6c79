// Writes an X window's size hints and reads a window's size, both over JUCE's existing display
// connection. Each call checks the handle and the connection, then holds the X lock until it
// returns. The macro has to precede the JUCE header, which brings in the X types only when it is
// set.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "plugin/lv2/Lv2SizeHints.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

void Lv2SizeHints::write(void* windowHandle, const Limits& limits)
{
    const auto window = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(windowHandle));
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (window == 0 || system == nullptr || system->getDisplay() == nullptr)
        return;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSizeHints* hints = x11->xAllocSizeHints();
    if (hints == nullptr)
        return;
    // The call below replaces the window's whole hint property, so a limit not flagged here is
    // dropped, not kept from before.
    hints->flags = PSize | PBaseSize;
    hints->width = hints->base_width = limits.width;
    hints->height = hints->base_height = limits.height;
    // A zero in either maximum leaves out the minimum and the aspect as well.
    if (limits.maximumWidth > 0 && limits.maximumHeight > 0)
    {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = limits.minimumWidth;
        hints->min_height = limits.minimumHeight;
        hints->max_width = limits.maximumWidth;
        hints->max_height = limits.maximumHeight;
        if (limits.keepAspect)
        {
            // Equal smallest and largest ratios fix the shape: a maximum of 1600 by 1000 holds it
            // at 1.6.
            hints->flags |= PAspect;
            hints->min_aspect.x = hints->max_aspect.x = limits.maximumWidth;
            hints->min_aspect.y = hints->max_aspect.y = limits.maximumHeight;
        }
    }
    x11->xSetWMNormalHints(system->getDisplay(), window, hints);
    x11->xFree(hints);
    // Xlib buffers requests; without the flush the hints could wait for later traffic.
    x11->xFlush(system->getDisplay());
}

bool Lv2SizeHints::windowSize(void* windowHandle, int& width, int& height)
{
    const auto window = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(windowHandle));
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (window == 0 || system == nullptr || system->getDisplay() == nullptr)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    // Zero means failure; the caller's width and height are then left untouched.
    if (juce::X11Symbols::getInstance()->xGetGeometry(system->getDisplay(), window, &root, &x, &y, &w, &h, &border,
                                                      &depth) == 0)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
