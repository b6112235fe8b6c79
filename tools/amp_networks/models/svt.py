"""Circuit networks of the bass amplifier (amps/svt).

Each network is the small-signal circuit between two tube stages; nodal
analysis gives its transfer function as polynomials in s whose coefficients
are polynomials in the controls (pot positions, the source resistance of the
driving stage). Both polynomials are scaled by one factor so that the
constant denominator coefficient takes the value the model documents; the
digital filter does not depend on that scale.

The triodes enter as their small-signal model: the plate current from P to K
is gm * v(G, K) + v(P, K) / rp, with gm = 1.6 mA/V and rp = 62.5 kOhm.
"""

import sympy as sp

from emit import cpp_function, cpp_header
from nodal import Network

GM = sp.Rational("0.0016")
RP = sp.Integer(62500)
MU = GM * RP


def parallel(a, b):
    return a * b / (a + b)


def triode(net, grid, cathode, plate):
    net.G(plate, cathode, grid, cathode, GM)
    net.R(plate, cathode, RP)


def scaled(num, den, target):
    """num, den rescaled so that den[0] equals target (a constant)."""
    factor = sp.cancel(target / den[0])
    if factor.free_symbols:
        raise ValueError("den[0] is not proportional to the target: %s" % factor)
    num = [sp.expand(c * factor) for c in num]
    den = [sp.expand(c * factor) for c in den]
    return num, den


def padded(coefficients, order):
    return list(coefficients) + [sp.Integer(0)] * (order + 1 - len(coefficients))


# ---- input divider with the first triode's Miller loading -------------------

INPUT_POSITIONS = {
    # position: R1, C1, R2
    0: (sp.Integer(47000), sp.Rational("1e-12"), sp.Rational("5.6e6")),
    1: (sp.Integer(100000), sp.Rational("1e-9"), parallel(sp.Integer(47000), sp.Rational("5.6e6"))),
}


def input_filter(position):
    Rs = sp.Symbol("Rs")
    R1, C1, R2 = INPUT_POSITIONS[position]
    Rk = sp.Integer(3300)
    RL = parallel(sp.Integer(220000), sp.Rational("10e6"))
    net = Network()
    net.source("S")
    net.R("S", "A", Rs)
    net.R("A", "G", R1)
    net.C("A", "G", C1)
    net.R("G", "0", R2)
    net.C("G", "P", "2.4e-12")
    triode(net, "G", "K", "P")
    net.R("K", "0", Rk)
    net.R("P", "0", RL)
    num, den = net.transfer("G")
    D0 = RL + RP + (1 + MU) * Rk
    num, den = scaled(num, den, (Rs + R1 + R2) * D0)
    return padded(num, 2), padded(den, 2)


# ---- interstage network: coupling, ultra-low T network, gain pot ------------

INTERSTAGE_POSITIONS = {
    # position: Rbr, Rsh, Cul
    0: (sp.Rational("1e9"), sp.Integer(888000), sp.Rational("2e-9")),
    1: (sp.Rational("1e9"), sp.Integer(888000), sp.Rational("100e-9")),
    2: (sp.Integer(150000), sp.Integer(68000), sp.Rational("2e-9")),
}


def interstage(position):
    x, u, Rs = sp.symbols("x u Rs")
    Rbr, Rsh, Cul = INTERSTAGE_POSITIONS[position]
    R1 = sp.Rational("100000.01")
    R2 = sp.Rational("150000.01")
    Rk = sp.Rational("1500.01")
    RL = sp.Rational("44000.01")
    pot = sp.Integer(1000000)
    net = Network()
    net.source("S")
    net.R("S", "A", Rs)
    net.C("A", "T", "100e-9")
    net.R("T", "0", R1)
    net.R("T", "X", R2)
    net.C("X", "0", "2e-9")
    net.R("X", "Q", Rbr)
    net.C("T", "M", Cul)
    net.C("M", "Q", Cul)
    net.R("M", "0", Rsh)
    net.R("Q", "W", (1 - x) * pot)
    net.C("Q", "W", u * sp.Rational("1e-9"))
    net.R("W", "0", x * pot)
    net.C("W", "P", "2.4e-12")
    triode(net, "W", "K", "P")
    net.R("K", "0", Rk)
    net.R("P", "0", RL)
    num, den = net.transfer("W")
    D0 = RL + RP + (1 + MU) * Rk
    num, den = scaled(num, den, D0 * (R1 + R2 + Rbr + pot))
    return padded(num, 6), padded(den, 6)


# ---- tone stack: bass and treble pots, loaded by the next triode's grid -----

def tonestack():
    x, y, Rs = sp.symbols("x y Rs")
    pot = sp.Integer(1000000)
    Rk1 = sp.Integer(560)
    Rk2 = sp.Integer(7500)
    RL = parallel(sp.Integer(1000000), sp.Integer(220000))
    net = Network()
    net.source("S")
    net.R("S", "N1", Rs)
    net.C("N1", "A", "100e-9")
    net.R("A", "E1", 220000)
    net.R("E1", "Wb", (1 - x) * pot)
    net.C("E1", "Wb", "500e-12")
    net.R("Wb", "E2", x * pot)
    net.C("Wb", "E2", "5e-9")
    net.R("E2", "0", 22000)
    net.C("A", "T1", "94e-12")
    net.R("T1", "O", (1 - y) * pot)
    net.R("O", "T2", y * pot)
    net.C("T2", "0", "940e-12")
    net.R("Wb", "O", 120000)
    net.C("O", "G", "10e-9")
    net.R("G", "Y", 1000000)
    triode(net, "G", "K", "P")
    net.R("K", "Y", Rk1)
    net.R("Y", "0", Rk2)
    net.R("P", "0", RL)
    net.C("G", "P", "2.4e-12")
    num, den = net.transfer("G")
    num, den = scaled(num, den, RP + RL + Rk2 + (1 + MU) * Rk1)
    return padded(num, 7), padded(den, 7)


def outputs():
    functions = []
    for p in (0, 1):
        num, den = input_filter(p)
        functions.append(cpp_function(
            "ampegSvtInputFilterPosition%d" % p, ["Rs"], den, num,
            "Input divider, switch position %d: H(s) = v(grid) / v(source), Rs the source resistance;\n"
            "scaled so that a0 = (Rs + R1 + R2) (RL + rp + (1 + mu) Rk)." % p))
    for p in (0, 1, 2):
        num, den = interstage(p)
        functions.append(cpp_function(
            "ampegSvtInterstagePosition%d" % p, ["x", "u", "Rs"], den, num,
            "Interstage network, \"Ch1 Ultra Low\" position %d: x the gain pot position, u the\n"
            "\"Ch1 Ultra High\" capacitance in nF, Rs the source resistance; scaled so that\n"
            "a0 = D0 (R1 + R2 + Rbr + 1 MOhm)." % p))
    num, den = tonestack()
    functions.append(cpp_function(
        "ampegSvtTonestack", ["x", "y", "Rs"], den, num,
        "Tone stack: x the bass pot position, y the treble pot position, Rs the source\n"
        "resistance; scaled so that a0 = rp + RL + Rk2 + (1 + mu) Rk1."))
    names = [
        ("amps/svt/generated/AmpegSVTInputFilterCoefficients.h", functions[0:2], "bass amp input divider"),
        ("amps/svt/generated/AmpegSVTInterstageCoefficients.h", functions[2:5], "bass amp interstage network"),
        ("amps/svt/generated/AmpegSVTTonestackCoefficients.h", functions[5:6], "bass amp tone stack"),
    ]
    return {path: cpp_header(comment, fs, namespace="PyrixLib") for path, fs, comment in names}
