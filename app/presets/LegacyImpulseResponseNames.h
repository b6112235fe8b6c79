#pragma once

#include "core/HashMap.h"
#include "core/String.h"

#include <array>

// The impulse-response files that programs of earlier releases named by path
// ("IRPath", "IRPath2") and the built-in cabinets that now carry the same
// responses ("Cab 7" to "Cab 64"). The program upgrade replaces such a path
// by its built-in cabinet; nothing else reads the table.
//
// Keys are file names with their extension and without folder, compared by
// exact, case-sensitive text. The 58 rows form four groups, each numbered
// from "01", in the order of their cabinets:
//   "01 <title> IR.wav" to "12 ..."                 -> "Cab 7"  to "Cab 18"
//   "VDK Cab IR 01.wav" to "VDK Cab IR 12.wav"      -> "Cab 19" to "Cab 30"
//   "01 <title> - <guitar part> IR.wav" to "20 ..." -> "Cab 31" to "Cab 50"
//   "01 <title> IR.wav" to "14 ..."                 -> "Cab 51" to "Cab 64"
namespace LegacyImpulseResponseNames
{
struct Row
{
    const char* fileName;
    const char* cabinet;
};

constexpr int count = 58;
extern const std::array<Row, count> rows;

// Puts the 58 rows into the map, in row order.
void fill(Pyrix::HashMap<Pyrix::String, Pyrix::String>& map);
}
