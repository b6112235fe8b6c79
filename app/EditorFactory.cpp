/*
 * Holds the editor-making function in one process-wide atomic pointer, null until installed.
 */
#include "app/EditorFactory.h"

#include <atomic>

namespace
{
std::atomic<EditorFactory::Function>& installedFunction()
{
    // Created on first use, so static initialisers elsewhere can already install.
    static std::atomic<EditorFactory::Function> function{nullptr};
    return function;
}
}

void EditorFactory::install(Function function)
{
    installedFunction().store(function, std::memory_order_release);
}

EditorFactory::Function EditorFactory::getInstalled()
{
    return installedFunction().load(std::memory_order_acquire);
}
