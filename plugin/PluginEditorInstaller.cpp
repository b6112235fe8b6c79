// Compiled into each plug-in module (not into a library, whose unreferenced
// objects the linker would drop): when the module loads, the processor's
// createEditor starts building the product's main editor.
#include "gui/editor/VDKSonavelXQAudioApplicationEditor.h"

namespace
{
const bool editorInstalled = [] {
    VDKSonavelXQAudioApplicationEditor::installAsProcessorEditor();
    return true;
}();
}
