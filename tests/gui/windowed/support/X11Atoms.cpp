// A bare X server (xvfb-run, no window manager) lacks the window-manager
// atoms that JUCE looks up with "only if exists" and then passes on
// unchecked, which ends the process with BadAtom when a window is created.
// Interning them before any test runs makes them exist for the server's
// lifetime.
#include <X11/Xlib.h>

namespace
{
struct InternWindowManagerAtoms
{
    InternWindowManagerAtoms()
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        const char* names[] = {"WM_PROTOCOLS",
                               "WM_TAKE_FOCUS",
                               "WM_DELETE_WINDOW",
                               "WM_CHANGE_STATE",
                               "WM_STATE",
                               "_NET_WM_PING",
                               "_NET_WM_STATE",
                               "_NET_WM_STATE_HIDDEN",
                               "_NET_WM_STATE_FULLSCREEN",
                               "_NET_WM_WINDOW_TYPE",
                               "_NET_WM_WINDOW_TYPE_NORMAL",
                               "_NET_WM_WINDOW_TYPE_COMBO",
                               "_NET_FRAME_EXTENTS",
                               "_NET_WORKAREA",
                               "_MOTIF_WM_HINTS",
                               "_NET_WM_ALLOWED_ACTIONS",
                               "_NET_WM_ACTION_CLOSE",
                               "_NET_WM_ACTION_FULLSCREEN",
                               "_NET_WM_ACTION_MINIMIZE",
                               "_NET_WM_ACTION_RESIZE",
                               "_WIN_HINTS",
                               "KWM_WIN_DECORATION",
                               "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"};
        for (const char* name : names)
            XInternAtom(display, name, False);
        // The connection stays open: a bare server resets, and forgets its
        // atoms, when its last client disconnects.
        XSync(display, False);
    }
} internWindowManagerAtoms;
}
