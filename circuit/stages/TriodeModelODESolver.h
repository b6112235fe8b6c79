#pragma once

namespace PyrixLib
{

// Marker base of the stages that integrate a cathode capacitor per sample.
class TriodeModelODESolver
{};

} // namespace PyrixLib
