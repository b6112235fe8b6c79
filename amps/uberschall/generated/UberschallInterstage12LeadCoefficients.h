// Generated file: do not edit. Regenerate with
// python3 tools/amp_networks/generate.py
// UberschallInterstage12LeadCoefficients
#pragma once

namespace PyrixLib
{
// Lead interstage: analog coefficients from the source resistance Rs and the
// gain pot legs Ra (lower) and Rb (upper), ohms.
inline void uberschallInterstage12LeadCoefficients(double Rs, double Ra, double Rb, double* den, double* num) noexcept
{
    den[0] = 378233.3333333333;
    den[1] = 0.0008142009132420091 * Rs
        + 0.009967447579908676 * Ra
        + 0.002062370913242009 * Rb
        + 1286.2063234133334;
    den[2] = 1.970366210045662e-11 * Rs * Ra
        + 2.68686301369863e-12 * Rs * Rb
        + 2.76874159638878e-06 * Rs
        + 4.7183105762557077e-11 * Ra * Rb
        + 8.998103689658113e-06 * Ra
        + 7.01322246365278e-06 * Rb
        + 0.46186495921408;
    den[3] = 6.108135251141553e-20 * Rs * Ra * Rb
        + 1.340958571936647e-14 * Rs * Ra
        + 9.136847268082974e-15 * Rs * Rb
        + 9.942298534941058e-10 * Rs
        + 2.469562626580708e-14 * Ra * Rb
        + 2.040855649653082e-09 * Ra
        + 2.5183842189005698e-09 * Rb
        + 2.094118608384e-06;
    den[4] = 3.085092354738766e-23 * Rs * Ra * Rb
        + 2.2530105201073848e-18 * Rs * Ra
        + 3.2809585165305486e-18 * Rs * Rb
        + 4.507887415308024e-15 * Rs
        + 2.3777964059923422e-18 * Ra * Rb
        + 9.114948353752823e-15 * Ra
        + 1.1418478822975223e-14 * Rb;
    den[5] = 2.622862225442898e-27 * Rs * Ra * Rb
        + 9.917352313677651e-24 * Rs * Ra
        + 1.4876028470516477e-23 * Rs * Rb
        + 1.0026443189128106e-23 * Ra * Rb;
    den[6] = 1.0909087545045416e-32 * Rs * Ra * Rb;
    num[0] = 0.0;
    num[1] = 0.0;
    num[2] = 1.2180445662100457e-06 * Ra;
    num[3] = 1.3398490228310503e-15 * Ra * Rb
        + 4.935951836505675e-10 * Ra;
    num[4] = 5.429547020156243e-19 * Ra * Rb
        + 3.995813072407045e-17 * Ra;
    num[5] = 4.3953943796477494e-26 * Ra * Rb;
    num[6] = 0.0;
}

} // namespace PyrixLib
