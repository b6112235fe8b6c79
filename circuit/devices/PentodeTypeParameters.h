#pragma once

namespace PyrixLib
{

// The nominal values of one of the seven power-pentode types, before a tube's
// tolerance is applied.
struct PentodeTypeParameters
{
    double mu;
    double ex;
    double kg1;
    double kg2;
    double kp;
    double kvb;
    double plateResistance;
    double gridCathodeCapacitance;
    double gridPlateCapacitance;
    double plateCathodeCapacitance;
};

inline constexpr int kPentodeTypeCount = 7;

// Grid law shared by every type: Gg (A), Cg (1/V), xi, Ig0 (A).
inline constexpr double kPentodeGridConductance = 3.263e-4;
inline constexpr double kPentodeGridSoftness = 11.99;
inline constexpr double kPentodeGridExponent = 1.156;
inline constexpr double kPentodeGridOffsetCurrent = 0.0;

// Types 0 to 6; an index outside that range is clamped into it.
const PentodeTypeParameters& pentodeTypeParameters(int type);

} // namespace PyrixLib
