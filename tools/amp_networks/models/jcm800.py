"""JCM800 networks derived from their circuits.

- The three-knob tone stack: the Bassman's network with the JCM800's values;
  both polynomials scaled so that the denominator's constant term is
  220000 T + 1000000 B + 1022000.
- The fixed coupling network between the second and the third triode: 22 nF
  into 470 kOhm paralleled by 470 pF, 470 kOhm from the grid to ground, the
  grid loaded by the third triode as a linear device (2.4 pF to its plate,
  mu = 100, rp = 62.5 kOhm, plate load 100 kOhm || 10 MOhm, the stage's
  unbypassed 820 Ohm cathode resistor). Scaled so that den[0] = 1.
"""
import os
import sys

import sympy as sp

_HERE = os.path.dirname(os.path.abspath(__file__))
if _HERE not in sys.path:
    sys.path.insert(0, _HERE)

import bassman  # noqa: E402
from emit import cpp_function, cpp_header  # noqa: E402
from nodal import Network  # noqa: E402

R = sp.Symbol("R")


def add_linearised_triode(net, grid, plate, cathode, plate_load, cathode_resistor):
    """A triode as a linear load on its grid: 2.4 pF grid to plate, the plate
    current (mu / rp)(Vg - Vk) from plate to cathode with rp across, the plate
    load and the cathode resistor to ground."""
    net.C(grid, plate, "2.4e-12")
    net.G(plate, cathode, grid, cathode, sp.Rational(100, 62500))
    net.R(plate, cathode, 62500)
    net.R(plate, "0", plate_load)
    net.R(cathode, "0", cathode_resistor)


def tone_stack_coefficients():
    net = bassman.three_knob_tone_stack(220000, "470e-12", 33000, "22e-9", "22e-9", 1000000, 22000)
    return bassman.normalised_transfer(net, "W", 1022000)


def interstage23_coefficients():
    net = Network()
    net.source("S")
    net.R("S", "I", R)
    net.C("I", "X", "22e-9")
    net.R("X", "G", 470000)
    net.C("X", "G", "470e-12")
    net.R("G", "0", 470000)
    add_linearised_triode(net, "G", "P", "K", sp.Rational(100000 * 10000000, 100000 + 10000000), 820)
    num, den = net.transfer("G")
    num = [sp.expand(sp.sympify(c)) for c in num]
    den = [sp.expand(sp.sympify(c)) for c in den]
    factor = 1 / den[0]
    return [sp.expand(c * factor) for c in num], [sp.expand(c * factor) for c in den]


def outputs():
    num, den = tone_stack_coefficients()
    doc = ("Analog coefficients (ascending powers of s) of the JCM800 tone stack: B the bass and T the treble\n"
           "position, M the mid position, Rs the source resistance in ohms.")
    stack = cpp_function("jcm800TonestackCoefficients", ["B", "M", "T", "Rs"], den, num, doc)
    num, den = interstage23_coefficients()
    doc = ("Analog coefficients (ascending powers of s) of the JCM800's coupling network between the second\n"
           "and the third triode: R the source resistance in ohms (the second stage's plate output impedance).")
    coupling = cpp_function("jcm800Interstage23Coefficients", ["R"], den, num, doc)
    return {
        "amps/jcm800/generated/Jcm800TonestackCoefficients.h": cpp_header(
            "JCM800 tone stack coefficients", [stack], namespace="PyrixLib"),
        "amps/jcm800/generated/Jcm800Interstage23Coefficients.h": cpp_header(
            "JCM800 coupling network coefficients", [coupling], namespace="PyrixLib"),
    }
