// Generated file: do not edit. Bassman tone stack coefficients
// python3 tools/amp_networks/generate.py
#pragma once

namespace PyrixLib
{
// Analog coefficients (ascending powers of s) of the Bassman tone stack: B the bass and T the treble
// position, M the mid position, Rs the source resistance in ohms.
inline void bassmanTonestackCoefficients(double B, double M, double T, double Rs, double* den, double* num) noexcept
{
    den[0] = 1000000.0*B + 250000.0*T + 1025000.0;
    den[1] = 550.0*B*M + 0.04425*B*Rs + 5437.5*B*T + 24776.5*B + -13.75*M*M + 137.5*M*T + 563.75*M + 0.0110625*Rs*T + 0.04535625*Rs + -15.625*T*T + 767.5625*T + 3145.9125;
    den[2] = 1.22375e-05*B*M*Rs + 2.990625*B*M*T + 12.949475*B*M + 0.000119625*B*Rs*T + 0.000492866*B*Rs + -0.34375*B*T*T + 6.96575*B*T + 29.249*B + -3.059375e-07*M*M*Rs + -0.074765625*M*M*T + -0.323736875*M*M + -2.990625e-06*M*Rs*T + -1.19315625e-05*M*Rs + -0.00859375*M*T*T + -0.086040625*M*T + -0.319488125*M + -6.875e-07*Rs*T*T + 3.832125e-06*Rs*T + 1.568765e-05*Rs + -0.04709375*T*T + 0.21264375*T + 0.885225;
    den[3] = 9.2565e-10*B*M*Rs + -0.0001890625*B*M*T*T + 0.0001467125*B*M*T + 0.000968*B*M + -7.5625e-09*B*Rs*T*T + 9.2565e-09*B*Rs*T + 3.7026e-08*B*Rs + -0.0004235*B*T*T + 0.0004235*B*T + 0.001694*B + -2.314125e-11*M*M*Rs + 4.7265625e-06*M*M*T*T + -3.6678125e-06*M*M*T + -2.42e-05*M*M + 1.890625e-10*M*Rs*T*T + -2.314125e-10*M*Rs*T + -9.0250875e-10*M*Rs + 5.8609375e-06*M*T*T + -6.9196875e-06*M*T + -1.815e-05*M + -1.890625e-10*Rs*T*T + 2.314125e-10*Rs*T + 9.2565e-10*Rs + -1.05875e-05*T*T + 1.05875e-05*T + 4.235e-05;
    num[0] = 0.0;
    num[1] = 22250.0*B + 550.0*M + 62.5*T + 556.25;
    num[2] = 12.2375*B*M + 1.991*B + -0.3059375*M*M + 0.3403125*M + 0.154*T + 0.049775;
    num[3] = 0.00092565*B*M + 0.001694*B*T + -2.314125e-05*M*M + -4.235e-05*M*T + 2.314125e-05*M + 4.235e-05*T;
}
}
