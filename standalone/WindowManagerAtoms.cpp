#include "standalone/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{
// Every name that JUCE's X11 windowing looks up only if it exists.
const char* const names[] = {
    // The protocols of every window, and the messages JUCE answers.
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
    // Minimising and its state.
    "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
    // The window's type.
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    // Its decorations and the actions its title bar offers.
    "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_RESIZE", "_WIN_HINTS", "KWM_WIN_DECORATION",
    "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
    // The frame's size and the screens' work area.
    "_NET_FRAME_EXTENTS", "_NET_WORKAREA"};
}

WindowManagerAtoms::WindowManagerAtoms()
{
    // Xlib's first call in a program that uses it from several threads (JUCE
    // calls it again, which then does nothing).
    XInitThreads();
    display = XOpenDisplay(displayName());
    if (display == nullptr)
        return;
    Atom atoms[std::size(names)] = {};
    XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
}

const char* WindowManagerAtoms::displayName()
{
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && std::strlen(name) > 0 ? name : ":0.0";
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay(display);
}
