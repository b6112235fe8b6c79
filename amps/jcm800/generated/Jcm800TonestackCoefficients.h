// Generated file: do not edit. JCM800 tone stack coefficients
// python3 tools/amp_networks/generate.py
#pragma once

namespace PyrixLib
{
// Analog coefficients (ascending powers of s) of the JCM800 tone stack: B the bass and T the treble
// position, M the mid position, Rs the source resistance in ohms.
inline void jcm800TonestackCoefficients(double B, double M, double T, double Rs, double* den, double* num) noexcept
{
    den[0] = 1000000.0*B + 220000.0*T + 1022000.0;
    den[1] = 484.0*B*M + 0.04447*B*Rs + 4736.6*B*T + 24025.4*B + -10.648*M*M + 106.48*M*T + 494.648*M + 0.0097834*Rs*T + 0.04544834*Rs + -22.748*T*T + 446.3932*T + 2083.9588;
    den[2] = 1.087548e-05*B*M*Rs + 2.2925144*B*M*T + 11.2769096*B*M + 0.0001042052*B*Rs*T + 0.00049957204*B*Rs + -0.500456*B*T*T + 3.8641592*B*T + 19.0793768*B + -2.3926056e-07*M*M*Rs + -0.0504353168*M*M*T + -0.2480920112*M*M + -2.2925144e-06*M*Rs*T + -1.063621944e-05*M*Rs + -0.011010032*M*T*T + -0.0158591312*M*T + -0.0532463888*M + -1.000912e-06*Rs*T*T + 3.4435632e-06*Rs*T + 1.622262488e-05*Rs + -0.044040128*T*T + 0.1180415984*T + 0.5698830896;
    den[3] = 1.26615368e-09*B*M*Rs + -0.000242220704*B*M*T*T + 0.0002058875984*B*M*T + 0.0013024867856*B*M + -1.1010032e-08*B*Rs*T*T + 1.26615368e-08*B*Rs*T + 5.755244e-08*B*Rs + -0.000363331056*B*T*T + 0.000363331056*B*T + 0.0016515048*B + -2.785538096e-11*M*M*Rs + 5.328855488e-06*M*M*T*T + -4.5295271648e-06*M*M*T + -2.86547092832e-05*M*M + 2.42220704e-10*M*Rs*T*T + -2.785538096e-10*M*Rs*T + -1.23829829904e-09*M*Rs + 2.664427744e-06*M*T*T + -3.4637560672e-06*M*T + -7.6783963168e-06*M + -2.42220704e-10*Rs*T*T + 2.785538096e-10*Rs*T + 1.26615368e-09*Rs + -7.993283232e-06*T*T + 7.993283232e-06*T + 3.63331056e-05;
    num[0] = 0.0;
    num[1] = 22470.0*B + 484.0*M + 103.4*T + 494.34;
    num[2] = 10.87548*B*M + 2.95724*B + -0.23926056*M*M + 0.28930616*M + 0.1501368*T + 0.06505928;
    num[3] = 0.00126615368*B*M + 0.0016515048*B*T + -2.785538096e-05*M*M + -3.63331056e-05*M*T + 2.785538096e-05*M + 3.63331056e-05*T;
}
}
