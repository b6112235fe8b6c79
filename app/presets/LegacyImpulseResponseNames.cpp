/*
 * Pairs the old impulse-response file names with built-in cabinet names in a constant table and
 * copies that table into a map for lookup by file name. The table holds only pointers to string
 * literals, which live as long as the process, and fill makes the String objects from them.
 */
#include "app/presets/LegacyImpulseResponseNames.h"

namespace LegacyImpulseResponseNames
{
// The whole file name is the key, since the leading numbers repeat between groups: "01 Velvet Hour
// IR.wav" is "Cab 7" but "01 Saffron IR.wav" is "Cab 51". Rows run in cabinet order, so the row at
// index i holds cabinet i + 7, from index 0 with "Cab 7" to index 57 with "Cab 64". A row too many
// does not compile, but a row too few does: the array is then filled up with null pointers, which
// fill would hand to String. Change count together with the rows.
const std::array<Row, count> rows = {{
    // Bass cabinets of the first collection.
    {"01 Velvet Hour IR.wav", "Cab 7"},
    {"02 Quartz IR.wav", "Cab 8"},
    {"03 Salt Marsh IR.wav", "Cab 9"},
    {"04 Kestrel IR.wav", "Cab 10"},
    {"05 Tundra IR.wav", "Cab 11"},
    {"06 Pewter IR.wav", "Cab 12"},
    {"07 Cobalt IR.wav", "Cab 13"},
    {"08 Juniper IR.wav", "Cab 14"},
    {"09 Low Tide IR.wav", "Cab 15"},
    {"10 Red Kite Over Water IR.wav", "Cab 16"},
    {"11 Meadow IR.wav", "Cab 17"},
    {"12 Slate Hill IR.wav", "Cab 18"},
    // The maker's own cabinet files.
    {"VDK Cab IR 01.wav", "Cab 19"},
    {"VDK Cab IR 02.wav", "Cab 20"},
    {"VDK Cab IR 03.wav", "Cab 21"},
    {"VDK Cab IR 04.wav", "Cab 22"},
    {"VDK Cab IR 05.wav", "Cab 23"},
    {"VDK Cab IR 06.wav", "Cab 24"},
    {"VDK Cab IR 07.wav", "Cab 25"},
    {"VDK Cab IR 08.wav", "Cab 26"},
    {"VDK Cab IR 09.wav", "Cab 27"},
    {"VDK Cab IR 10.wav", "Cab 28"},
    {"VDK Cab IR 11.wav", "Cab 29"},
    {"VDK Cab IR 12.wav", "Cab 30"},
    // Guitar cabinets recorded for songs, with the part they were used for.
    {"01 Granite - Main Riff IR.wav", "Cab 31"},
    {"02 Granite - Rhythm IR.wav", "Cab 32"},
    {"03 Granite - Verse IR.wav", "Cab 33"},
    {"04 Iron Gate - Intro Riff IR.wav", "Cab 34"},
    {"05 Willow - Rhythm 1 IR.wav", "Cab 35"},
    {"06 Willow - Power Chords IR.wav", "Cab 36"},
    {"07 Willow - Rhythm 2 IR.wav", "Cab 37"},
    {"08 Willow - Lead IR.wav", "Cab 38"},
    {"09 Basalt - Rhythm IR.wav", "Cab 39"},
    {"10 Basalt - Lead IR.wav", "Cab 40"},
    {"11 Basalt - Octave Lead IR.wav", "Cab 41"},
    {"12 Cinder - Rhythm IR.wav", "Cab 42"},
    {"13 Cinder - Chorus IR.wav", "Cab 43"},
    {"14 Cinder - Lead IR.wav", "Cab 44"},
    {"15 Canyon - Rhythm IR.wav", "Cab 45"},
    {"16 Canyon - Lead IR.wav", "Cab 46"},
    {"17 Canyon - Verse IR.wav", "Cab 47"},
    {"18 Orchid - Rhythm IR.wav", "Cab 48"},
    {"19 Orchid - Power Chords IR.wav", "Cab 49"},
    {"20 Orchid - Verse IR.wav", "Cab 50"},
    // Bass cabinets of the second collection; five clean and dirty pairs.
    {"01 Saffron IR.wav", "Cab 51"},
    {"02 Sorrel Clean IR.wav", "Cab 52"},
    {"03 Sorrel Dirty IR.wav", "Cab 53"},
    {"04 Zephyr IR.wav", "Cab 54"},
    {"05 Glacier Clean IR.wav", "Cab 55"},
    {"06 Glacier Dirty IR.wav", "Cab 56"},
    {"07 Harbor Clean IR.wav", "Cab 57"},
    {"08 Harbor Dirty IR.wav", "Cab 58"},
    {"09 Granite Low IR.wav", "Cab 59"},
    {"10 Walnut Clean IR.wav", "Cab 60"},
    {"11 Walnut Dirty IR.wav", "Cab 61"},
    {"12 Marble IR.wav", "Cab 62"},
    {"13 Lantern Clean IR.wav", "Cab 63"},
    {"14 Lantern Dirty IR.wav", "Cab 64"},
}};

// The map is not cleared first, so entries under other keys stay in it.
void fill(Pyrix::HashMap<Pyrix::String, Pyrix::String>& map)
{
    for (const Row& row : rows)
        map.set(Pyrix::String(row.fileName), Pyrix::String(row.cabinet));
}
}
