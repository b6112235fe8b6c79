"""Super Reverb tone stack with the volume pot, the bright capacitor and the
loading of the following triode, derived by nodal analysis.

Nodes: S the ideal source, I behind the source resistance, A, W, L, K, J the
tone-stack nodes (K between the 100 kΩ, the 0.1 µF and the 22 nF), V the
output (the volume pot's wiper and the loading triode's grid), P that
triode's plate and C its cathode (a node of its own, not K).
"""

import sympy

from nodal import Network
import emit

HEADER = "amps/superreverb/generated/SuperReverbTonestackNormalCoefficients.h"

# Control positions after their laws, the bright-capacitor factor k and the
# source resistance.
B, M, T, G, k, Rs = sympy.symbols("B M T G k Rs")
ARGUMENTS = ["B", "M", "T", "G", "k", "Rs"]


def tonestack():
    mu = sympy.Integer(100)
    rp = sympy.Integer(62500)
    plate_load = sympy.Rational(100000 * 440000, 100000 + 440000)  # 100 kΩ ∥ 440 kΩ
    net = Network()
    net.R("S", "I", Rs)
    net.C("I", "A", "250e-12")
    net.R("A", "W", 250000 * (1 - T))
    net.R("W", "L", 250000 * T)
    net.R("I", "K", "100e3")
    net.C("K", "L", "0.1e-6")
    net.C("K", "J", "22e-9")
    net.R("L", "J", 250000 * B)
    net.R("J", "0", 10000 * M)
    net.R("W", "V", 1000000 * (1 - G))
    net.R("V", "0", 1000000 * G)
    net.C("W", "V", k * sympy.Rational("120e-12"))
    # The second triode, linearised: grid V, plate P, cathode C.
    net.C("V", "P", "2.4e-12")
    net.G("P", "C", "V", "C", mu / rp)
    net.R("P", "C", rp)
    net.R("P", "0", plate_load)
    net.R("C", "0", "820")
    net.C("C", "0", "25e-6")
    net.source("S")
    return net.transfer("V")


def outputs():
    num, den = tonestack()
    function = emit.cpp_function(
        "superReverbTonestackNormalCoefficients", ARGUMENTS, den, num,
        "Super Reverb tone stack with volume pot, bright capacitor (k * 120 pF) and the loading triode:\n"
        "denominator and numerator (ascending powers of s) of V(output) / V(source) for the\n"
        "bass (log law) B, mids M, treble T, gain (log law) G, bright factor k and source resistance Rs.")
    text = emit.cpp_header("Super Reverb tone stack coefficients (tools/amp_networks/models/superreverb.py).",
                           [function], namespace="PyrixLib")
    return {HEADER: text}
