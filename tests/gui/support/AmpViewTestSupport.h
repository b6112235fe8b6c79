#pragma once

// Helpers of the amp view tests.

#include "gui/views/AmpViewComponent.h"

namespace PyrixTest
{
// The index of the one visible panel of the view, -1 for none, -2 for
// several.
inline int shownPanel(const AmpViewComponent& view)
{
    int shown = -1;
    for (int i = 0; i < view.getNumPanels(); ++i)
        if (view.getPanel(i)->isVisible())
            shown = shown == -1 ? i : -2;
    return shown;
}
}
