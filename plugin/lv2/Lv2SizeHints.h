#pragma once

// The size hints of the editor's X window, which hosts read for the
// smallest and the natural size of the UI (suil's X11 wrapper in jalv), and
// the size of the host's window. In a file of its own: the X headers'
// macros stay out of the other sources.
class Lv2SizeHints
{
public:
    struct Limits
    {
        int width = 0, height = 0; // the current size
        int minimumWidth = 0, minimumHeight = 0;
        int maximumWidth = 0, maximumHeight = 0;
        bool keepAspect = false; // the maximum size's
    };

    // Writes them on JUCE's display connection; nothing without one.
    static void write(void* windowHandle, const Limits& limits);

    // The size of an X window (the host's container); false when unknown.
    static bool windowSize(void* windowHandle, int& width, int& height);
};
