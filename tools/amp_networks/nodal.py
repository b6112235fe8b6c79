#!/usr/bin/env python3
"""Symbolic nodal analysis of linear amplifier networks.

A network is built from resistors, capacitors and voltage-controlled current
sources between named nodes ("0" is ground), driven by one ideal voltage
source of 1 V from ground to a chosen node:

    from nodal import Network, symbols
    t, = symbols("t")
    net = Network()
    net.R("in", "a", 100e3 * (1 - t))   # pot leg: 100k * (1 - t)
    net.C("a", "0", "22e-9")
    net.G("plate", "0", "grid", "0", "1.6e-3")
    net.source("in")
    num, den = net.transfer("out")       # or net.transfer("out", "outNeg")

Values are numbers, decimal strings or sympy expressions of control symbols.
Every number is converted exactly from its decimal text (22e-9 is 22/10^9,
not the nearest double), so the arithmetic is exact rational throughout.

transfer() returns the coefficients of V(out) / Vsource (differential
V(out) - V(outNeg)) as two lists of sympy expressions in ascending powers of
s, numerator first. Each coefficient is an expanded polynomial in the
control symbols with rational coefficients. Common polynomial factors of the
numerator and denominator are cancelled, and both are scaled by one rational
so that the denominator's lowest non-zero coefficient (as a polynomial in the
controls) has its numeric coefficient of largest magnitude equal to +1 (for
a network without controls: den[0] == 1 when the network passes DC).

Each KCL row is scaled to integer polynomials in s and the controls, and the
determinants of Cramer's rule are taken by fraction-free (Bareiss)
elimination over sparse integer polynomials, so networks of about eight
nodes with three or four controls take a few seconds.
"""

from fractions import Fraction
from math import gcd

import sympy
from sympy import QQ, ZZ, Rational, symbols  # noqa: F401  (symbols re-exported)
from sympy.polys.rings import ring

s = sympy.Symbol("s")


def exact(value):
    """Converts a component value to an exact sympy expression.

    Python floats and sympy Floats are taken from their shortest decimal text
    (repr), so 100e3 * (1 - t) becomes 100000 - 100000*t exactly."""
    if isinstance(value, bool):
        raise TypeError("a component value cannot be a bool")
    if isinstance(value, int):
        return sympy.Integer(value)
    if isinstance(value, float):
        return Rational(repr(value))
    if isinstance(value, Fraction):
        return Rational(value.numerator, value.denominator)
    if isinstance(value, str):
        return Rational(value.strip())
    expr = sympy.sympify(value)
    floats = expr.atoms(sympy.Float)
    if floats:
        expr = expr.xreplace({f: Rational(repr(float(f))) for f in floats})
    return expr


class Network:
    """A linear network for symbolic nodal analysis (see the module text)."""

    def __init__(self):
        self._admittances = []  # (a, b, admittance expression)
        self._sources = []      # (from, to, cp, cn, gm)
        self._source = None
        self._nodes = []

    def _node(self, name):
        name = str(name)
        if name != "0" and name not in self._nodes:
            self._nodes.append(name)
        return name

    def R(self, a, b, ohms):
        value = exact(ohms)
        if value == 0:
            raise ValueError(f"resistor {a}-{b} has zero resistance")
        self._admittances.append((self._node(a), self._node(b), 1 / value))

    def C(self, a, b, farads):
        self._admittances.append((self._node(a), self._node(b), s * exact(farads)))

    def G(self, frm, to, cp, cn, gm):
        """gm * (V(cp) - V(cn)) flows out of node frm, through the source,
        into node to (a triode's plate current: frm = plate, to = cathode)."""
        self._sources.append((self._node(frm), self._node(to), self._node(cp), self._node(cn), exact(gm)))

    def source(self, node):
        """The one ideal voltage source, 1 V from ground to node."""
        node = self._node(node)
        if node == "0":
            raise ValueError("the source cannot drive ground")
        self._source = node

    def controls(self):
        """The control symbols of the network, sorted by name."""
        found = set()
        for _, _, y in self._admittances:
            found |= y.free_symbols
        for *_, gm in self._sources:
            found |= gm.free_symbols
        found.discard(s)
        return sorted(found, key=lambda x: x.name)

    def transfer(self, out, out_neg="0"):
        """(num, den) of (V(out) - V(out_neg)) / Vsource; see the module text."""
        if self._source is None:
            raise ValueError("the network has no source")
        for node in (out, out_neg):
            if str(node) != "0" and str(node) not in self._nodes:
                raise ValueError(f"unknown node {node!r}")
        gens = (s,) + tuple(self.controls())
        unknown = [n for n in self._nodes if n != self._source]
        index = {n: i for i, n in enumerate(unknown)}
        size = len(unknown)

        # Rows: KCL at each unknown node (currents leaving), columns: node
        # voltages; the source node's column moves to the right-hand side.
        rows = [[sympy.Integer(0)] * (size + 1) for _ in range(size)]

        def add(node, column_node, value):
            if node not in index:
                return
            if column_node == self._source:
                rows[index[node]][size] -= value  # right-hand side
            elif column_node in index:
                rows[index[node]][index[column_node]] += value

        for a, b, y in self._admittances:
            add(a, a, y)
            add(a, b, -y)
            add(b, b, y)
            add(b, a, -y)
        for frm, to, cp, cn, gm in self._sources:
            add(frm, cp, gm)
            add(frm, cn, -gm)
            add(to, cp, -gm)
            add(to, cn, gm)

        rational_ring = ring(gens, QQ)[0]
        integer_ring = ring(gens, ZZ)[0]
        matrix = [_polynomial_row(row, rational_ring, integer_ring) for row in rows]
        den = _bareiss_det([r[:size] for r in matrix], integer_ring)
        if not den:
            raise ValueError("the network is singular (a floating node or a loop of sources)")

        def numerator_for(node):
            node = str(node)
            if node == "0":
                return integer_ring.zero
            if node == self._source:
                return den
            column = index[node]
            replaced = [r[:column] + [r[size]] + r[column + 1:size] for r in matrix]
            return _bareiss_det(replaced, integer_ring)

        num = numerator_for(out) - numerator_for(out_neg)
        if num:
            common = num.gcd(den)
            num = num.exquo(common)
            den = den.exquo(common)
        return _normalised(num, den, gens)


def _polynomial_row(row, rational_ring, integer_ring):
    """Row entries as polynomials over the integers: the row is multiplied by
    the least common multiple of its entries' denominators and then by that
    of their numeric denominators (a KCL equation may be scaled; both
    determinants of Cramer's rule scale alike)."""
    fractions = [sympy.fraction(sympy.together(e)) for e in row]
    nums = [rational_ring(n) for n, _ in fractions]
    dens = [rational_ring(d) for _, d in fractions]
    multiple = rational_ring.one
    for d in dens:
        multiple = multiple.lcm(d)
    entries = [n * multiple.exquo(d) for n, d in zip(nums, dens)]
    scale = 1
    for e in entries:
        for c in e.values():
            scale = scale * int(c.denominator) // gcd(scale, int(c.denominator))
    return [(e * scale).set_ring(integer_ring) for e in entries]


def _bareiss_det(matrix, integer_ring):
    """Determinant by fraction-free Gaussian elimination (exact divisions)."""
    m = [list(r) for r in matrix]
    n = len(m)
    if n == 0:
        return integer_ring.one
    sign = 1
    previous = integer_ring.one
    for k in range(n - 1):
        if not m[k][k]:
            swap = next((i for i in range(k + 1, n) if m[i][k]), None)
            if swap is None:
                return integer_ring.zero
            m[k], m[swap] = m[swap], m[k]
            sign = -sign
        pivot = m[k][k]
        for i in range(k + 1, n):
            lead = m[i][k]
            for j in range(k + 1, n):
                value = m[i][j] * pivot
                if lead and m[k][j]:
                    value -= lead * m[k][j]
                m[i][j] = value.exquo(previous)
        previous = pivot
    return m[n - 1][n - 1] if sign > 0 else -m[n - 1][n - 1]


def _coefficients(poly, gens):
    """Ascending coefficients in s, each an expanded expression in the controls."""
    terms = poly.terms()
    degree = max((monom[0] for monom, _ in terms), default=0)
    out = [sympy.Integer(0)] * (degree + 1)
    for monom, coeff in terms:
        term = sympy.Integer(int(coeff))
        for g, e in zip(gens[1:], monom[1:]):
            term *= g**e
        out[monom[0]] += term
    return [sympy.expand(c) for c in out]


def _normalised(num, den, gens):
    lowest_power = min(monom[0] for monom in den.monoms())
    numeric = [int(c) for monom, c in den.terms() if monom[0] == lowest_power]
    largest = max(numeric, key=lambda c: (abs(c), c))
    factor = Rational(1, largest)
    return ([sympy.expand(c * factor) for c in _coefficients(num, gens)],
            [sympy.expand(c * factor) for c in _coefficients(den, gens)])


def scale_to(num, den, target, index=0, which="den"):
    """Rescales num and den by one rational factor so that coefficient
    `index` of `which` ("den" or "num") equals target. That coefficient must
    be a non-zero number (free of controls)."""
    chosen = (den if which == "den" else num)[index]
    chosen = sympy.sympify(chosen)
    if chosen.free_symbols or chosen == 0:
        raise ValueError(f"{which}[{index}] = {chosen} is not a non-zero number")
    factor = exact(target) / chosen
    return ([sympy.expand(c * factor) for c in num], [sympy.expand(c * factor) for c in den])
