"""Networks of the two-channel high-gain amplifier ("Uberschall").

Every coefficient of these networks, in the scale the C++ filters store, is a
multilinear polynomial in the variable components (pot legs, the source
resistance, the lead shape capacitance). Rather than expanding determinants
over seven or eight symbols, each network is solved exactly by nodal analysis
with numbers at two values per variable; every solution is brought to the
stored scale by the closed form of its constant denominator term, and the
polynomials follow by multilinear interpolation. A solution at one further
point checks the result. The polynomials are emitted as straight-line C++
into amps/uberschall/generated/.
"""
import itertools

import sympy as sp

from nodal import Network
from emit import cpp_function, cpp_header

R = sp.Rational
MU = R(100)
RP = R(62500)
GM = MU / RP
CGP = R(24, 10) * R(1, 10**12)

OUT_DIR = "amps/uberschall/generated/"


def _symbols(names):
    return [sp.Symbol(n, positive=True) for n in names]


# Two exact sample values per variable (any two distinct values serve; these
# are of a realistic size and share no factor that could cancel by chance).
_SAMPLES = {"R": (sp.Integer(10007), sp.Integer(30011)), "C": (R(1013, 10**12), R(3001, 10**12))}
_CHECK = {"R": R(471113, 7), "C": R(2203, 10**12)}


def _solve_at(build, values, a0, order):
    """Coefficients at one point of the variables, scaled so den[0] == a0."""
    num, den = build(values).transfer("out")
    num = [sp.Rational(c) for c in num]
    den = [sp.Rational(c) for c in den]
    while den[0] == 0 and num[0] == 0:  # a common power of s
        num, den = num[1:], den[1:]
    assert den[0] != 0, "the network does not pass through its constant term"
    factor = sp.Rational(a0.subs(values)) / den[0]
    num = [c * factor for c in num] + [sp.Integer(0)] * (order + 1 - len(num))
    den = [c * factor for c in den] + [sp.Integer(0)] * (order + 1 - len(den))
    return num, den


def _interpolate(build, syms, kinds, a0, order):
    """num, den (ascending in s) as multilinear polynomials in syms."""
    n = len(syms)
    samples = [_SAMPLES[k] for k in kinds]
    table = {}
    for corner in itertools.product((0, 1), repeat=n):
        values = {sym: samples[i][corner[i]] for i, sym in enumerate(syms)}
        num, den = _solve_at(build, values, a0, order)
        table[corner] = num + den
    # Per variable: f = c0 + c1 x from the values at x0 and x1.
    for i in range(n):
        x0, x1 = samples[i]
        new = {}
        for corner, f in table.items():
            if corner[i] == 0:
                g = table[corner[:i] + (1,) + corner[i + 1:]]
                c1 = [(b - a) / (x1 - x0) for a, b in zip(f, g)]
                new[corner] = [a - c * x0 for a, c in zip(f, c1)]
                new[corner[:i] + (1,) + corner[i + 1:]] = c1
        table = new
    coeffs = [sp.Integer(0)] * (2 * (order + 1))
    for corner, f in table.items():
        monomial = sp.Mul(*[sym for sym, e in zip(syms, corner) if e])
        for k, c in enumerate(f):
            if c != 0:
                coeffs[k] += c * monomial
    num, den = coeffs[:order + 1], coeffs[order + 1:]
    # The polynomials must reproduce the network at a point not sampled.
    check = {sym: _CHECK[k] + i for i, (sym, k) in enumerate(zip(syms, kinds))}
    num_c, den_c = _solve_at(build, check, a0, order)
    assert [c.subs(check) for c in num] == num_c and [c.subs(check) for c in den] == den_c, \
        "interpolated polynomials disagree with the network"
    return num, den


def _check_multilinear(polys, syms):
    for p in polys:
        if p != 0:
            for mon in sp.Poly(p, *syms).monoms():
                assert max(mon) <= 1, "coefficient is not multilinear"


def _term_counts(polys, syms):
    return [len(sp.Poly(c, *syms).terms()) if c != 0 else 0 for c in polys]


def _triode(net, grid, plate, cathode):
    """Small-signal triode: rp from plate to cathode, gm (v_grid - v_cathode)
    from plate to cathode, Cgp from grid to plate."""
    net.R(plate, cathode, RP)
    net.G(plate, cathode, grid, cathode, GM)
    net.C(grid, plate, CGP)


def tonestack_clean():
    """Clean tone stack: mids, treble, presence and volume pots, the 470 k
    mixing resistor with its bright capacitor and the following triode's grid
    circuit. Order 6 once the common factor s is divided out; b0 = 0."""
    syms = _symbols(["tA", "tB", "m", "p", "vL", "vH", "Rs"])
    tA, tB, m, p, vL, vH, Rs = syms
    nF, pF = R(1, 10**9), R(1, 10**12)
    C1, C2, C3, C4, C5, C6 = 47 * nF, 220 * pF, 100 * nF, 22 * nF, R(22, 10) * nF, 100 * pF
    R1, R2, R3, R4, Rk, Ra = R(100000), R(220000), R(470000), R(1000000), R(1500), R(100000)

    def build(v):
        net = Network()
        net.source("src")
        net.R("src", "A", v[Rs])
        net.C("A", "X", C1)
        net.C("X", "T", C2)
        net.R("T", "W", v[tB])
        net.R("W", "B", v[tA])
        net.R("X", "Y", R1)
        net.C("Y", "B", C3)
        net.R("B", "0", R2)
        net.C("Y", "M", C4)
        net.R("M", "0", v[m])
        net.C("W", "P", C5)
        net.R("P", "0", v[p])
        net.R("W", "U", R3)
        net.C("W", "U", C6)
        net.R("U", "out", v[vH])
        net.R("out", "0", v[vL])
        net.R("out", "J", R4)
        net.R("J", "0", Rk)
        net.R("K", "J", Rk)
        net.R("Q", "0", Ra)
        _triode(net, "out", "Q", "K")
        return net

    G0 = (Ra + RP) * (R4 + Rk) + (1 + MU) * Rk * (Rk + 2 * R4)
    S = tA + vH + R2 + R3
    a0 = (C1 + C2 + C3 + C4) * (G0 * (S + vL) + S * vL * (Ra + RP + (2 + MU) * Rk))
    num, den = _interpolate(build, syms, "RRRRRRR", a0, 6)
    _check_multilinear(num + den, syms)
    assert _term_counts(num, syms) == [0, 2, 7, 11, 12, 10, 4], _term_counts(num, syms)
    assert _term_counts(den, syms) == [6, 32, 76, 110, 119, 109, 73], _term_counts(den, syms)
    return syms, num, den


def interstage12_clean():
    """Clean interstage: bass control, gain pot with bright capacitor and the
    second triode's grid circuit. Order 7."""
    syms = _symbols(["Rs", "Rv", "Ra", "Rb"])
    Rs, Rv, Ra, Rb = syms
    pF, nF = R(1, 10**12), R(1, 10**9)
    plate_load = R(4500000, 61)

    def build(v):
        net = Network()
        net.source("src")
        net.R("src", "drive", v[Rs])
        net.R("drive", "bass", 499000)
        net.C("drive", "bass", 220 * pF)
        net.C("drive", "branch", R(33, 10) * nF)
        net.R("branch", "bass", 499000)
        net.R("bass", "0", v[Rv])
        net.R("bass", "mid", 499000)
        net.C("mid", "drive", 47 * pF)
        net.R("mid", "top", 100000)
        net.C("mid", "top", 470 * pF)
        net.R("top", "out", v[Rb])
        net.C("top", "out", 47 * pF)
        net.R("out", "0", v[Ra])
        net.R("plate", "0", plate_load)
        _triode(net, "out", "plate", "cathode")
        net.R("cathode", "0", 1500)
        net.C("cathode", "0", 10 * R(1, 10**6))
        return net

    K = plate_load + RP + (MU + 1) * 1500
    a0 = K * ((Rs + 499000 + Rv) * (599000 + Ra + Rb) + (Rs + 499000) * Rv)
    num, den = _interpolate(build, syms, "RRRR", a0, 7)
    _check_multilinear(num + den, syms)
    return syms, num, den


def interstage12_lead():
    """Lead interstage: gain pot with bright and top capacitors, the divider
    and the second lead triode's grid circuit. Order 6."""
    syms = _symbols(["Rs", "Ra", "Rb"])
    Rs, Ra, Rb = syms
    nF = R(1, 10**9)
    plate_load = R(220000, 3)

    def build(v):
        net = Network()
        net.source("src")
        net.R("src", "drive", v[Rs])
        net.C("drive", "top", R(22, 10) * 100 / R(1022, 10) * nF)
        net.R("top", "wiper", v[Rb])
        net.C("top", "wiper", R(11, 10) * nF)
        net.C("top", "0", R(22, 10) * nF)
        net.R("wiper", "0", v[Ra])
        net.C("wiper", "divider", 22 * nF)
        net.R("divider", "out", 68000)
        net.R("out", "0", 68000)
        net.R("plate", "0", plate_load)
        _triode(net, "out", "plate", "cathode")
        net.R("cathode", "0", 2400)
        net.C("cathode", "0", R(47, 100) * R(1, 10**6))
        return net

    a0 = sp.Integer(1) * (plate_load + RP + (MU + 1) * 2400)
    num, den = _interpolate(build, syms, "RRR", a0, 6)
    _check_multilinear(num + den, syms)
    assert num[0] == 0 and num[1] == 0 and num[6] == 0
    return syms, num, den


def tonestack_lead():
    """Lead tone stack: bass, mid and treble pots, the shape capacitance, the
    volume pot and the grid circuit of the split-load phase inverter. Degree 4,
    stored in an order-5 filter."""
    syms = _symbols(["Rt1", "Rt2", "Rm", "Rb", "Rv1", "Rv2", "Cs", "Rs"])
    Rt1, Rt2, Rm, Rb, Rv1, Rv2, Cs, Rs = syms
    nF = R(1, 10**9)

    def build(v):
        net = Network()
        net.source("src")
        net.R("src", "in", v[Rs])
        net.C("in", "top", v[Cs])
        net.R("top", "stack", v[Rt2])
        net.R("stack", "bottom", v[Rt1])
        net.R("bottom", "midw", v[Rb])
        net.R("midw", "0", v[Rm])
        net.R("in", "slope", 33000)
        net.C("slope", "bottom", 44 * nF)
        net.C("slope", "midw", 22 * nF)
        net.R("stack", "out", v[Rv2])
        net.R("out", "0", v[Rv1])
        net.R("out", "tap", 1000000)
        _triode(net, "out", "plate", "cathode")
        net.R("cathode", "tap", 470)
        net.R("tap", "0", 22000)
        net.R("plate", "0", 100000)
        return net

    k = RP + 100000 + 101 * 470 + 22000
    K = 1000000 * (k + 100 * 22000) + 22000 * (RP + 100000 + 101 * 470)
    a0 = K * (Rt1 + Rb + Rm + Rv1 + Rv2) + k * Rv1 * (Rt1 + Rb + Rm + Rv2)
    num, den = _interpolate(build, syms, "RRRRRRCR", a0, 5)
    _check_multilinear(num + den, syms)
    assert num[0] == 0 and num[5] == 0 and den[5] == 0
    counts = _term_counts(den[:5], syms) + _term_counts(num[1:5], syms)
    assert counts == [9, 55, 103, 100, 38, 5, 11, 11, 4], counts
    return syms, num, den


_NETWORKS = [
    ("UberschallTonestackCleanCoefficients", tonestack_clean,
     "Clean tone stack: analog coefficients (ascending powers of s) from the treble\n"
     "legs tA, tB, the mid leg m, the presence resistance p, the volume legs vL, vH\n"
     "and the source resistance Rs (ohms). den[0..6], num[0..6]; num[0] is 0."),
    ("UberschallInterstage12CleanCoefficients", interstage12_clean,
     "Clean interstage: analog coefficients from the source resistance Rs, the\n"
     "bass resistance Rv and the gain pot legs Ra (lower) and Rb (upper), ohms."),
    ("UberschallInterstage12LeadCoefficients", interstage12_lead,
     "Lead interstage: analog coefficients from the source resistance Rs and the\n"
     "gain pot legs Ra (lower) and Rb (upper), ohms."),
    ("UberschallTonestackLeadCoefficients", tonestack_lead,
     "Lead tone stack: analog coefficients (degree 4 in an order-5 array) from the\n"
     "treble legs Rt1, Rt2, the mid leg Rm, the bass resistance Rb, the volume legs\n"
     "Rv1, Rv2 (ohms), the shape capacitance Cs (farads) and the source resistance Rs."),
]


def _function_name(stem):
    return stem[0].lower() + stem[1:]


def outputs():
    files = {}
    for stem, build, doc in _NETWORKS:
        syms, num, den = build()
        text = cpp_function(_function_name(stem), syms, den, num, doc)
        files[OUT_DIR + stem + ".h"] = cpp_header(
            "Coefficient polynomials of a network of the two-channel high-gain amplifier.", [text],
            namespace="PyrixLib")
    return files
