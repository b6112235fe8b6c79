#pragma once

#include <string>

#include "core/HeapBlock.h"

namespace PyrixTest
{
// The whole content of a file as bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// Replaces a file's content with bytes.
void writeFile(const std::string& path, const std::string& bytes);

// The bytes of a block as a string.
std::string blockText(const Pyrix::HeapBlock<Pyrix::uint8>& block);
}
