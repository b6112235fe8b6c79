#pragma once

#include "core/Array.h"
#include "core/String.h"
#include "framework/ParameterRange.h"

#include <cstdint>
#include <functional>

namespace Pyrix
{
// Flag bits of parameters and metadata entries.
namespace ParameterFlags
{
constexpr std::uint64_t notStored = 2; // left out of program JSON
constexpr std::uint64_t locked = 4;    // a component refuses to change the value
}

// The description of one parameter: its range, kind, value-text details,
// labels, flags, a second (fuller) name and what the host parameter needs.
// Copied by value.
struct ParameterSpec
{
    // Gives a host parameter its value text: (value, maximum length) -> text.
    using TextCallback = std::function<String(float value, std::int32_t maximumLength)>;

    // The parameter record that holds this description (null until a component
    // defines a parameter with it). Nothing reads it; kept for the record.
    void* owner = nullptr;
    ParameterRange range{0.0f, 1.0f, ParameterRange::Linear, true, true};
    std::int32_t kind = 1;     // 1: numeric; 2 or more: shown by labels
    std::int32_t decimals = 2; // decimals of the value text
    String unit{""};
    Array<String> labels;
    std::uint64_t flags = 0;
    String legacyName;         // equals the name when none was given
    TextCallback textCallback; // empty in every parameter of this system
    bool metaFlag = false;     // the host parameter is a meta parameter
    std::int32_t versionHint = 1;

    // Range 0 to 1, linear, both bounds included; kind 1, 2 decimals, empty
    // unit, no labels, no flags, no legacy name.
    ParameterSpec() = default;

    // The range (min, max, curveType) with both bounds included, kind 1, the
    // given unit and decimals, no labels, no flags, no legacy name.
    ParameterSpec(float min, float max, int curveType, const String& unit, int decimals);
};
}
