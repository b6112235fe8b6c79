"""JCM800 networks derived from their circuits: the three-knob tone stack.

The same network as the Bassman's with the JCM800's values; both polynomials
are scaled so that the denominator's constant term is
220000 T + 1000000 B + 1022000.
"""
import os
import sys

_HERE = os.path.dirname(os.path.abspath(__file__))
if _HERE not in sys.path:
    sys.path.insert(0, _HERE)

import bassman  # noqa: E402
from emit import cpp_function, cpp_header  # noqa: E402


def tone_stack_coefficients():
    net = bassman.three_knob_tone_stack(220000, "470e-12", 33000, "22e-9", "22e-9", 1000000, 22000)
    return bassman.normalised_transfer(net, "W", 1022000)


def outputs():
    num, den = tone_stack_coefficients()
    doc = ("Analog coefficients (ascending powers of s) of the JCM800 tone stack: B the bass and T the treble\n"
           "position, M the mid position, Rs the source resistance in ohms.")
    function = cpp_function("jcm800TonestackCoefficients", ["B", "M", "T", "Rs"], den, num, doc)
    text = cpp_header("JCM800 tone stack coefficients", [function], namespace="PyrixLib")
    return {"amps/jcm800/generated/Jcm800TonestackCoefficients.h": text}
