"""Bassman networks derived from their circuits: the three-knob tone stack.

The tone stack's coefficients come from nodal analysis of the component
network; both polynomials are scaled by one factor so that the denominator's
constant term is 250000 T + 1000000 B + 1025000 (any common factor gives the
same filter).
"""
import os
import sys

import sympy as sp

_HERE = os.path.dirname(os.path.abspath(__file__))
for _path in (_HERE, os.path.dirname(_HERE)):
    if _path not in sys.path:
        sys.path.insert(0, _path)

from nodal import Network  # noqa: E402
from emit import cpp_function, cpp_header  # noqa: E402



T, B, M, Rs = sp.symbols("T B M Rs")


def three_knob_tone_stack(treble_pot, treble_cap, slope_resistor, bass_cap, mid_cap, bass_pot, mid_pot):
    """The classic passive tone stack driven by a source of resistance Rs and
    loaded by 1 MOhm. Nodes: S source, I input, A treble capacitor, W output
    (treble wiper), L bottom of the treble pot, K slope resistor, J mid pot
    wiper. B, M, T are the bass, mid and treble positions (0..1)."""
    net = Network()
    net.source("S")
    net.R("S", "I", Rs)
    net.C("I", "A", treble_cap)
    net.R("A", "W", sp.Integer(treble_pot) * (1 - T))
    net.R("W", "L", sp.Integer(treble_pot) * T)
    net.R("I", "K", slope_resistor)
    net.C("K", "L", bass_cap)
    net.C("K", "J", mid_cap)
    net.R("L", "J", sp.Integer(bass_pot) * B + (1 - M) * sp.Integer(mid_pot))
    net.R("J", "0", sp.Integer(mid_pot) * M)
    net.R("W", "0", 1000000)
    return net


def normalised_transfer(net, out, den0_at_rest):
    """H = V(out) / V(source) as ascending coefficient lists, both scaled so
    that the denominator's constant term at B = M = T = 0 equals den0_at_rest."""
    num, den = net.transfer(out)
    num = [sp.expand(sp.sympify(c)) for c in num]
    den = [sp.expand(sp.sympify(c)) for c in den]
    rest = den[0].subs({T: 0, B: 0, M: 0, Rs: 0})
    factor = sp.Rational(den0_at_rest) / rest
    return [sp.expand(c * factor) for c in num], [sp.expand(c * factor) for c in den]


def tone_stack_coefficients():
    net = three_knob_tone_stack(250000, "250e-12", 56000, "22e-9", "22e-9", 1000000, 25000)
    return normalised_transfer(net, "W", 1025000)


def outputs():
    num, den = tone_stack_coefficients()
    doc = ("Analog coefficients (ascending powers of s) of the Bassman tone stack: B the bass and T the treble\n"
           "position, M the mid position, Rs the source resistance in ohms.")
    function = cpp_function("bassmanTonestackCoefficients", ["B", "M", "T", "Rs"], den, num, doc)
    text = cpp_header("Bassman tone stack coefficients", [function], namespace="PyrixLib")
    return {"amps/bassman/generated/BassmanTonestackCoefficients.h": text}
