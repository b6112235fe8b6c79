#pragma once

#include <cstdint>

namespace PluginTest
{
// Waits until the plug-in has closed its report database, then expects its
// last row closed, of the rate and holding whole blocks of blockSize.
void expectTheLastUsageReportRowClosed(uint32_t rate, uint32_t blockSize);
}
