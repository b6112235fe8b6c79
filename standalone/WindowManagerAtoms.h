#pragma once

struct _XDisplay;

// The X server's names of the window-manager protocols and hints that JUCE
// looks up "only if they exist", made to exist before JUCE connects.
//
// JUCE reads WM_PROTOCOLS, WM_DELETE_WINDOW, WM_TAKE_FOCUS and _NET_WM_PING
// once, when it opens its connection, and the window type, decoration and
// allowed-action names each time it creates a window. A server that has not
// yet had a window manager has none of these names: JUCE then gives its
// windows no WM_PROTOCOLS, no type and no decoration hints, and it would not
// recognise a WM_DELETE_WINDOW message even if one came. A window manager
// that starts later finds windows that cannot be asked to close, and ends
// the program's connection when the user closes one. With the names made
// first, every window carries what it carries under a window manager that
// ran before the program, and the close button reaches the quit prompt
// whatever starts when.
class WindowManagerAtoms
{
public:
    // Connects to the display JUCE will use and makes the names; without a
    // display it does nothing.
    WindowManagerAtoms();
    // Disconnects. A server that loses its last client forgets its names:
    // keep this object until JUCE's own connection is open.
    ~WindowManagerAtoms();

    // Whether the display answered: without one JUCE cannot make a window.
    bool isConnected() const noexcept { return display != nullptr; }
    // The display JUCE opens: $DISPLAY, else the first local one (":0.0").
    static const char* displayName();

    WindowManagerAtoms(const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator=(const WindowManagerAtoms&) = delete;

private:
    _XDisplay* display = nullptr;
};
