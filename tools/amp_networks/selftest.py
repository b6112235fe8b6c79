#!/usr/bin/env python3
"""Self-test of the network generator: networks with known coefficients, the
C++ emission and the write/check cycle of generate.py."""

import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import sympy  # noqa: E402
from sympy import Rational  # noqa: E402

import emit  # noqa: E402
import generate  # noqa: E402
from nodal import Network, scale_to, symbols  # noqa: E402


class NodalTest(unittest.TestCase):
    def test_pot_divider_is_its_wiper_position(self):
        t = symbols("t")
        net = Network()
        net.R("in", "out", 10e3 * (1 - t))
        net.R("out", "0", 10e3 * t)
        net.source("in")
        self.assertEqual(net.transfer("out"), ([t], [1]))

    def test_fixed_divider_is_exact(self):
        net = Network()
        net.R("in", "out", "33e3")
        net.R("out", "0", 4.7e3)
        net.source("in")
        self.assertEqual(net.transfer("out"), ([Rational(47, 377)], [1]))

    def test_rc_low_pass_and_high_pass(self):
        low = Network()
        low.R("in", "out", 10e3)
        low.C("out", "0", "22e-9")
        low.source("in")
        self.assertEqual(low.transfer("out"), ([1], [1, Rational(22, 100000)]))
        high = Network()
        high.C("in", "out", 22e-9)
        high.R("out", "0", 1e6)
        high.source("in")
        self.assertEqual(high.transfer("out"), ([0, Rational(22, 1000)], [1, Rational(22, 1000)]))

    def test_two_stage_ladder(self):
        r1, c1, r2, c2 = Rational(10000), Rational(1, 10**8), Rational(47000), Rational(1, 10**9)
        net = Network()
        net.R("in", "a", r1)
        net.C("a", "0", c1)
        net.R("a", "out", r2)
        net.C("out", "0", c2)
        net.source("in")
        num, den = net.transfer("out")
        self.assertEqual(num, [1])
        self.assertEqual(den, [1, r1 * c1 + r2 * c2 + r1 * c2, r1 * r2 * c1 * c2])

    def test_degenerated_gain_stage_and_differential_output(self):
        gm, rk, rl = Rational(2, 1000), Rational(1500), Rational(100000)
        net = Network()
        net.G("plate", "k", "in", "k", gm)
        net.R("k", "0", rk)
        net.R("plate", "0", rl)
        net.source("in")
        self.assertEqual(net.transfer("plate"), ([-gm * rl / (1 + gm * rk)], [1]))
        # Cathodyne-like: plate minus cathode.
        self.assertEqual(net.transfer("plate", "k"), ([-gm * (rl + rk) / (1 + gm * rk)], [1]))

    def test_scale_to_and_errors(self):
        net = Network()
        net.R("in", "out", 1000)
        net.C("out", "0", "1e-6")
        net.source("in")
        num, den = scale_to(*net.transfer("out"), 1000, index=1)
        self.assertEqual((num, den), ([1000000], [1000000, 1000]))
        floating = Network()
        floating.R("in", "0", 1000)
        floating.C("x", "y", "1e-9")
        floating.source("in")
        with self.assertRaises(ValueError):
            floating.transfer("x")
        with self.assertRaises(ValueError):
            net.transfer("nowhere")


class EmitTest(unittest.TestCase):
    def test_function_text(self):
        t, b = symbols("t b")
        text = emit.cpp_function("toneStack", [t, b], [1, Rational(1, 3) + 2 * t * b - t**2], [0, -b], "Tone stack.")
        self.assertIn("inline void toneStack(double t, double b, double* den, double* num) noexcept", text)
        self.assertIn("    den[0] = 1.0;", text)
        self.assertIn("    den[1] = 0.3333333333333333 - t * t + 2.0 * t * b;", text)
        self.assertIn("    num[0] = 0.0;", text)
        self.assertIn("    num[1] = -b;", text)
        self.assertTrue(text.startswith("// Tone stack.\n"))

    def test_unused_argument_and_stray_symbol(self):
        t, x = symbols("t x")
        self.assertIn("(void) t;", emit.cpp_function("f", [t], [1], [1]))
        with self.assertRaises(ValueError):
            emit.cpp_function("f", [t], [1 + x], [1])

    def test_header(self):
        header = emit.cpp_header("Coefficients of one stage.", ["inline void f() noexcept {}\n"], namespace="Pyrix")
        lines = header.splitlines()
        self.assertIn("Generated", lines[0])
        self.assertEqual(lines[1], "// Regenerate with: python3 tools/amp_networks/generate.py")
        self.assertIn("#pragma once", lines)
        self.assertIn("namespace Pyrix", lines)


class GenerateTest(unittest.TestCase):
    def test_write_then_check(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            models = root / "models"
            models.mkdir()
            (models / "__init__.py").write_text("")
            (models / "demo.py").write_text(textwrap.dedent("""\
                from emit import cpp_function, cpp_header
                def outputs():
                    return {"amps/demo/generated/Demo.h": cpp_header("Demo.", [cpp_function("f", [], [1], [1])])}
                """))
            outputs = generate.load_outputs(models)
            self.assertEqual(generate.problems(outputs, root), [("amps/demo/generated/Demo.h", "missing")])
            self.assertEqual(generate.write(outputs, root), ["amps/demo/generated/Demo.h"])
            self.assertEqual(generate.problems(outputs, root), [])
            self.assertEqual(generate.write(outputs, root), [])
            target = root / "amps/demo/generated/Demo.h"
            target.write_text(target.read_text() + "// edited\n")
            (root / "amps/demo/generated/Old.h").write_text("")
            self.assertEqual(generate.problems(outputs, root),
                             [("amps/demo/generated/Demo.h", "stale"),
                              ("amps/demo/generated/Old.h", "not produced by any model module")])

    def test_output_outside_the_project_is_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            models = Path(tmp)
            (models / "bad.py").write_text('def outputs():\n    return {"../escape.h": ""}\n')
            with self.assertRaises(ValueError):
                generate.load_outputs(models)


if __name__ == "__main__":
    unittest.main()
