#pragma once

#include "core/File.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/AudioApplicationDescriptor.h"
#include "framework/Program.h"

#include <string>
#include <vector>

namespace PresetTest
{
// The product's 92 parameter names in host order.
const std::vector<std::string>& parameterNames();

// A descriptor of the product's name and version (2.0.3, 2030).
const Pyrix::AudioApplicationDescriptor& descriptor();

// The product's default program: the 92 parameters at 0.5 and the program
// metadata keys with their defaults.
const Pyrix::Program& prototype();

// A fresh empty folder for one test.
Pyrix::File freshFolder(const std::string& name);

// Whole file contents ("" when missing) and writing a file as given.
std::string readFile(const Pyrix::File& file);
void writeFile(const Pyrix::File& file, const std::string& bytes);

// The parsed document of a text; fails the test when it is not JSON.
Pyrix::Variant parse(const char* text);

// The member of an object, or null.
const Pyrix::Variant& member(const Pyrix::Variant& object, const char* name);
}
