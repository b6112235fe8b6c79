#!/usr/bin/env python3
"""Writes (or checks) the four factory bank texts of the application core.

The texts are one-line ASCII JSON documents in the bank format of the
framework, in the oldest preset encodings ("Amp Model" as five choices,
"Cab Model" as six, no "Version" attribute); the application upgrades their
programs in memory after loading them. They are emitted as constant strings
into app/presets/generated/FactoryBankTexts.cpp.

Each bank is described below by
- its fixed layout (member order, attribute and metadata order, version),
- a table of the telling values of every program (amplifier, switches,
  cabinet, routing, output level),
- the values that every program of the bank shares,
- and, for the rest (delay and reverb settings, overdrive tone and level and
  the amplifier knobs), voicings chosen per amplifier and kind of sound so
  that each program is a usable sound for its name.
A few programs are given in full; their values are taken as they are.

Usage:
    generate_factory_banks.py           write the generated file
    generate_factory_banks.py --check   exit 1 when the committed file differs
"""

import argparse
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUTPUT = "app/presets/generated/FactoryBankTexts.cpp"

APPLICATION = "VDK Sonavel - Corvane"
VENDOR = "Vardeck"
IR_FOLDER = "${documents}/VDK/Sonavel/Corvane/IRs/"

AMP_KNOBS = ["Mode", "Gain", "Bass", "Mids", "Treble", "Presence", "Volume"]

# The 63 parameters every factory program lists, in their order.
PARAMETERS = [
    "Input Level", "Tuner Status", "Noise Gate Status", "Noise Gate Threshold", "Stomps Status",
    "Delay Status", "Delay Delay Time", "Delay Delay Tempo", "Delay BPM Sync", "Delay Feedback", "Delay Mix",
    "Delay Position", "Reverb Status", "Reverb Wet Level", "Reverb Pre Delay", "Reverb Time",
    "Reverb Position", "OD Status", "OD Model", "Amp Status", "Amp Model", "OD1 Drive", "OD1 Tone",
    "OD1 Level",
] + [f"Amp{a} {k}" for a in range(1, 6) for k in AMP_KNOBS] + [
    "Cab Status", "Cab Model", "Routing", "Output Level",
]
assert len(PARAMETERS) == 63

# Stored "Amp Model" values: the centres of the five-choice encoding.
AMP_VALUE = {1: 0.1, 2: 0.3, 3: 0.5, 4: 0.7, 5: 0.9}
# Stored "Cab Model" values: the centres of the six-choice encoding
# ("Cab 1" to "Cab 5", then the program's file).
CAB_VALUE = {1: 0.083333, 2: 0.25, 3: 0.416667, 4: 0.583333, 5: 0.75, "file": 0.916667}

ON, OFF = 1.0, 0.0


def number(value):
    """Six digits after the point; exactly zero as "0"."""
    if not 0.0 <= value <= 1.0:
        raise ValueError(f"parameter value {value} outside 0..1")
    return "0" if value == 0.0 else f"{value:.6f}"


def text(value):
    if any(ord(c) < 0x20 or ord(c) > 0x7e for c in value) or '"' in value or "\\" in value:
        raise ValueError(f"text {value!r} is not plain printable ASCII")
    return f'"{value}"'


def ir_path(nn):
    return "" if nn is None else f"{IR_FOLDER}VDK Cab IR {nn:02d}.wav"


# ---------------------------------------------------------------------------
# Voicings of the amplifier knobs: (Mode, Gain, Bass, Mids, Treble, Presence,
# Volume) of the playing amplifier, by amplifier number (1 Uberschall, 2
# JCM800, 3 Plexi, 4 Super Reverb, 5 Bassman) and kind of sound. The volume
# is chosen with the output level of the program in mind: hotter voicings
# get lower masters.
VOICINGS = {
    1: {
        "heavy": (0.501628, 0.699329, 0.503609, 0.496047, 0.500688, 0.498423, 0.304844),
        "tight": (0.498779, 0.599390, 0.388375, 0.602859, 0.754078, 0.490907, 0.202235),
        "rhythm": (0.500000, 0.640625, 0.462500, 0.540625, 0.585938, 0.521875, 0.252344),
        "lead": (0.503125, 0.746875, 0.478125, 0.584375, 0.620313, 0.553125, 0.231250),
        "loud": (0.500000, 0.560938, 0.470313, 0.520313, 0.550000, 0.500000, 0.160938),
    },
    2: {
        "crunch": (1.000000, 0.546875, 0.581250, 0.453125, 0.653125, 0.540625, 0.262500),
        "rhythm": (1.000000, 0.651563, 0.603125, 0.412500, 0.681250, 0.560938, 0.221875),
        "lead": (1.000000, 0.748438, 0.553125, 0.565625, 0.701563, 0.600000, 0.203125),
        "clean": (0.000000, 0.351563, 0.540625, 0.531250, 0.612500, 0.521875, 0.381250),
    },
    3: {
        "lead": (1.000000, 0.638516, 0.601906, 0.303375, 0.796813, 0.800406, 1.000000),
        "rhythm": (1.000000, 0.581250, 0.567188, 0.403125, 0.723438, 0.681250, 0.803125),
        "crunch": (1.000000, 0.503125, 0.553125, 0.451563, 0.690625, 0.650000, 0.601563),
        "hot": (1.000000, 0.859334, 0.389359, 0.205859, 0.722438, 1.000000, 0.127563),
    },
    4: {
        "clean": (0.000000, 0.401563, 0.553125, 0.603125, 0.571875, 0.503125, 0.500000),
        "bright": (0.000000, 0.451563, 0.503125, 0.650000, 0.623438, 0.540625, 0.451563),
        "edge": (0.000000, 0.603125, 0.570219, 0.700000, 0.511328, 0.508328, 0.400000),
    },
    5: {
        "clean": (0.000000, 0.400984, 0.204422, 0.707203, 0.664766, 0.655641, 0.546328),
        "warm": (0.000000, 0.381250, 0.301563, 0.651563, 0.553125, 0.571875, 0.521875),
        "edge": (0.000000, 0.551563, 0.253125, 0.701563, 0.603125, 0.621875, 0.401563),
    },
}

# Delay and reverb settings of a program that uses them, and the neutral
# settings of a program that leaves them off.
DELAY = {  # time, tempo, feedback, mix
    "off": (0.5, 0.5, 0.5, 0.5),
    "lead": (0.241172, 0.5, 0.405578, 0.314047),
    "clean": (0.180090, 0.5, 0.242562, 0.100156),
    "ambient": (0.356250, 0.5, 0.481250, 0.253125),
    "slap": (0.093750, 0.5, 0.151563, 0.181250),
}
REVERB = {  # wet level, time
    "off": (0.5, 1.0),
    "room": (0.121844, 0.234766),
    "hall": (0.203125, 0.453125),
    "lush": (0.281250, 0.603125),
    "screaming": (0.253125, 0.553125),
}
OD_TONE_LEVEL = {  # tone, level of an overdrive that is in use, and of one that is not
    "boost": (0.553125, 0.640625),
    "off": (0.5, 0.5),
}


class Program:
    """One program of a bank: its telling values plus chosen free values."""

    def __init__(self, name, amp, stomps, od, delay, reverb, cab, routing, output, *, locked=None,
                 threshold=0.333203, ir=None, drive=0.0, sync=True, reverb_before=False,
                 voicing=None, delay_kind=None, reverb_kind=None, full=None):
        self.name = name
        self.amp = amp              # amplifier number 1..5, or the stored value (float) for 0
        self.stomps, self.od, self.delay, self.reverb = stomps, od, delay, reverb
        self.cab = cab              # 1..5 or "file"
        self.routing, self.output = routing, output
        self.locked, self.threshold, self.ir, self.drive = locked, threshold, ir, drive
        self.sync, self.reverb_before = sync, reverb_before
        self.voicing = voicing
        self.delay_kind = delay_kind
        self.reverb_kind = reverb_kind
        self.full = full            # every value, for the programs given in full

    def amp_number(self):
        return 1 if self.amp == 0 else self.amp

    def amp_value(self):
        return 0.0 if self.amp == 0 else AMP_VALUE[self.amp]


def program_values(bank, program):
    """The 63 values of a program, in the order of PARAMETERS."""
    if program.full is not None:
        values = dict(zip(PARAMETERS, program.full))
        assert len(program.full) == 63
        return values

    values = {}
    values.update(bank.shared_values)
    values["Noise Gate Threshold"] = program.threshold
    values["Stomps Status"] = ON if program.stomps else OFF
    values["Delay Status"] = ON if program.delay else OFF
    values["Reverb Status"] = ON if program.reverb else OFF
    values["OD Status"] = ON if program.od else OFF
    values["Amp Model"] = program.amp_value()
    values["OD1 Drive"] = program.drive
    values["Cab Model"] = CAB_VALUE[program.cab]
    values["Routing"] = program.routing
    values["Output Level"] = program.output

    delay_kind = program.delay_kind or ("lead" if program.delay else "off")
    time, tempo, feedback, mix = DELAY[delay_kind]
    values.setdefault("Delay Delay Time", time)
    values["Delay Delay Tempo"] = tempo
    values["Delay Feedback"] = feedback
    values["Delay Mix"] = mix
    values["Delay BPM Sync"] = ON if program.sync else OFF
    values["Delay Position"] = ON

    reverb_kind = program.reverb_kind or ("hall" if program.reverb else "off")
    wet, decay = REVERB[reverb_kind]
    values["Reverb Wet Level"] = wet
    values["Reverb Time"] = decay
    values["Reverb Position"] = OFF if program.reverb_before else ON

    tone, level = OD_TONE_LEVEL["boost" if program.od else "off"]
    values.setdefault("OD1 Tone", tone)
    values["OD1 Level"] = level

    # The amplifiers that do not play keep the bank's resting settings; the
    # playing one takes its voicing. Fixed knobs of the bank win over both.
    for a in range(1, 6):
        knobs = bank.resting[a]
        if a == program.amp_number():
            knobs = VOICINGS[a][program.voicing]
        for knob, value in zip(AMP_KNOBS, knobs):
            values[f"Amp{a} {knob}"] = value
    values.update(bank.fixed_values)
    return values


class Bank:
    def __init__(self, name, const, version, attributes_order, metadata_order, programs, *, shared_values,
                 fixed_values, resting, locked_default):
        self.name, self.const, self.version = name, const, version
        self.attributes_order = attributes_order
        self.metadata_order = metadata_order
        self.programs = programs
        self.shared_values = shared_values     # defaults every program starts from
        self.fixed_values = fixed_values       # values that no program of the bank changes
        self.resting = resting                 # knobs of the amplifiers that do not play
        self.locked_default = locked_default

    def program_json(self, program):
        values = program_values(self, program)
        missing = [p for p in PARAMETERS if p not in values]
        if missing:
            raise ValueError(f"{self.name} / {program.name}: no value for {missing}")
        attributes = {"Bank": text(self.name), "Read Only": "true"}
        locked = self.locked_default if program.locked is None else program.locked
        metadata = {"AmpCabinetLocked": "true" if locked else "false", "IRPath": text(ir_path(program.ir))}
        parts = [
            f'"Model": null',
            f'"Name": {text(program.name)}',
            '"Attributes": {' + ", ".join(f'"{k}": {attributes[k]}' for k in self.attributes_order) + "}",
            '"Parameters": [' + ", ".join(f'{{"{p}": {number(values[p])}}}' for p in PARAMETERS) + "]",
            '"Metadata": {' + ", ".join(f'"{k}": {metadata[k]}' for k in self.metadata_order) + "}",
        ]
        return "{" + ", ".join(parts) + "}"

    def text_parts(self):
        """The bank text as pieces whose concatenation is the one line."""
        names = [p.name for p in self.programs]
        if len({n.lower() for n in names}) != len(names):
            raise ValueError(f"{self.name}: program names repeat")
        head = (f'{{"Name": {text(self.name)}, "Application": {{"Name": {text(APPLICATION)}, '
                f'"Vendor": {text(VENDOR)}, "Version": {text(self.version)}}}, '
                f'"Attributes": {{"Read Only": true}}, "Programs": [')
        parts = [head]
        for i, program in enumerate(self.programs):
            parts.append(("" if i == 0 else ", ") + self.program_json(program))
        parts.append('], "Default Program": 0}')
        return parts


# ---------------------------------------------------------------------------
# The artist's bank "Corvane".

NEUTRAL_AMP = (0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5)


def artist_bank():
    P = Program
    full_01 = [
        0.5, 1.0, 0.0, 0.333203, 1.0, 0.0, 0.5, 0.5, 1.0, 0.5, 0.5, 1.0, 0.0, 0.5, 0.0, 1.0, 1.0, 1.0, 0.0,
        1.0, 0.0, 0.0, 0.195187, 0.5,
        0.501628, 0.699329, 0.503609, 0.496047, 0.500688, 0.498423, 0.304844,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        1.0, 0.083333, 0.0, 0.749047,
    ]
    full_08 = [
        0.5, 1.0, 0.0, 0.333203, 1.0, 1.0, 0.241172, 0.5, 1.0, 0.405578, 0.314047, 1.0, 0.0, 0.5, 0.0, 1.0,
        1.0, 0.0, 0.0, 1.0, 0.5, 0.0, 0.5, 0.5,
        1.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.304844,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        1.0, 0.638516, 0.601906, 0.303375, 0.796813, 0.800406, 1.0,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        1.0, 0.416667, 0.5, 0.349516,
    ]
    full_13 = [
        0.5, 1.0, 0.0, 0.460094, 1.0, 0.0, 0.5, 0.5, 1.0, 0.5, 0.5, 1.0, 0.0, 0.5, 0.0, 1.0, 1.0, 1.0, 0.0,
        1.0, 0.0, 0.0, 1.0, 0.503672,
        0.498779, 0.599390, 0.388375, 0.602859, 0.754078, 0.490907, 0.202235,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        1.0, 0.416667, 0.0, 0.705094,
    ]
    full_21 = [
        0.5, 1.0, 0.0, 0.333203, 1.0, 1.0, 0.180090, 0.5, 0.0, 0.242562, 0.100156, 1.0, 1.0, 0.121844, 0.0,
        0.234766, 1.0, 0.0, 0.0, 1.0, 0.7, 0.0, 0.5, 0.5,
        0.453288, 0.202188, 0.850672, 0.228828, 0.881469, 0.575484, 0.211485,
        1.0, 0.784312, 0.475938, 0.297641, 0.754031, 0.762406, 0.231234,
        1.0, 0.859334, 0.389359, 0.205859, 0.722438, 1.0, 0.127563,
        0.0, 0.897844, 0.570219, 1.0, 0.211328, 0.508328, 0.5,
        0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
        1.0, 0.75, 0.0, 0.384562,
    ]
    programs = [
        P("01 XQ Amp 1", 0, True, True, False, False, 1, 0.0, 0.749047, locked=True, full=full_01),
        P("02 XQ Amp 2", 2, False, False, False, False, 2, 0.0, 0.498688, locked=True, voicing="crunch"),
        P("03 XQ Amp 3", 3, False, False, False, False, 3, 0.0, 0.349516, locked=True, voicing="lead"),
        P("04 XQ Amp 4", 4, True, False, False, True, 4, 0.5, 0.848828, locked=True, voicing="clean",
          reverb_kind="room"),
        P("05 XQ Amp 5", 5, True, False, False, True, 5, 0.5, 0.734203, locked=True, voicing="clean",
          reverb_kind="room"),
        P("06 Warm Clean", 5, True, False, True, True, 5, 0.5, 0.734203, locked=True, voicing="warm",
          delay_kind="clean", reverb_kind="hall"),
        P("07 Dreamy Clean", 4, True, False, True, True, 4, 0.5, 0.599828, locked=True, voicing="bright",
          sync=False, delay_kind="ambient", reverb_kind="lush"),
        P("08 Tobrey - Rock Lead", 3, True, False, True, False, 3, 0.5, 0.349516, locked=True, full=full_08),
        P("09 Tobrey - Screaming Verb", 3, True, False, True, True, 3, 0.5, 0.349516, locked=True,
          threshold=0.219672, voicing="lead", sync=False, reverb_before=True, delay_kind="lead",
          reverb_kind="screaming"),
        P("10 Tobrey - Crunch Rhythm", 2, False, False, False, False, 2, 0.0, 0.498688, locked=True,
          voicing="crunch"),
        P("11 Tobrey - Heavy Rhythm 1", 1, True, True, False, False, 3, 0.166667, 0.500765, locked=False,
          voicing="rhythm"),
        P("12 Tobrey - Heavy Rhythm 2", 0, True, True, False, False, 5, 0.0, 0.750125, locked=False,
          voicing="heavy"),
        P("13 Tobrey - Tight Rhythm", 0, True, True, False, False, 3, 0.0, 0.705094, locked=False,
          threshold=0.460094, full=full_13),
        P("14 Artist Tone - Velvet Lead", 3, False, False, False, False, 3, 0.0, 0.349110, locked=True,
          voicing="lead"),
        P("15 Artist Tone - Harbor Rhythm", 3, False, False, False, False, 3, 0.0, 0.401500, locked=False,
          voicing="rhythm"),
        P("16 Artist Tone - Coral Rhythm", 1, False, True, False, False, 1, 0.0, 0.749125, locked=True,
          voicing="heavy"),
        P("17 Artist Tone - Coral Clean", 5, True, True, False, True, 5, 0.0, 0.749125, locked=True,
          voicing="edge", reverb_kind="room"),
        P("18 Artist Tone - Granite Rhythm", 2, False, False, False, False, 2, 0.0, 0.498688, locked=True,
          voicing="rhythm"),
        P("19 Artist Tone - Ember Rhythm", 1, False, False, False, False, 1, 0.0, 1.0, locked=True,
          voicing="loud"),
        P("20 Artist Tone - Marble Rhythm", 2, False, False, False, False, 2, 0.0, 0.359782, locked=False,
          voicing="lead"),
        P("21 Artist Tone - Lantern Clean", 4, True, False, True, True, 5, 0.0, 0.384562, locked=False,
          full=full_21),
        P("22 Artist Tone - Compass Rhythm", 3, False, False, False, False, 3, 0.0, 0.502031, locked=False,
          voicing="crunch"),
        P("23 Artist Tone - Static Rhythm", 1, False, False, False, False, 3, 0.0, 0.329125, locked=False,
          voicing="lead"),
        P("24 Artist Tone - Iron Rhtyhm", 2, False, False, False, False, 2, 0.0, 0.706219, locked=False,
          voicing="crunch"),
        P("25 Artist Tone - Summit Rhythm", 2, True, False, False, False, 1, 0.0, 0.690328, locked=False,
          voicing="rhythm"),
    ]
    shared = {"Input Level": 0.5, "Tuner Status": ON, "Noise Gate Status": OFF, "Delay Position": ON,
              "Reverb Pre Delay": OFF, "OD Model": OFF, "Amp Status": ON, "Cab Status": ON}
    return Bank("Corvane", "kArtistBankJson", "0.8.3", ["Bank", "Read Only"], ["AmpCabinetLocked", "IRPath"],
                programs, shared_values=shared, fixed_values={},
                resting={a: NEUTRAL_AMP for a in range(1, 6)}, locked_default=True)


# ---------------------------------------------------------------------------
# The maker's bank "Vardeck" and the two guest artists' banks.

COMMON_GUEST = {"Tuner Status": ON, "Noise Gate Threshold": 0.333203, "Delay BPM Sync": ON, "Amp Status": ON,
                "Cab Status": ON, "Delay Position": ON, "Reverb Position": ON, "OD Model": OFF}


def amp_knobs(values, a):
    return tuple(values[f"Amp{a} {k}"] for k in AMP_KNOBS)


def listing(column):
    """A full program given as a list of 63 values."""
    assert len(column) == 63
    return column


VARDECK_1 = listing([
    0.500219, 1.0, 0.0, 0.333203, 1.0, 0.0, 0.215958, 0.5, 1.0, 0.504656, 0.504125, 1.0, 0.0, 0.506047, 0.0,
    0.501687, 1.0, 1.0, 0.0, 1.0, 0.1, 0.0, 0.501, 0.499,
    0.507609, 0.801169, 0.503328, 0.497656, 0.495797, 0.501532, 0.203531,
    1.0, 0.596797, 0.369234, 0.503766, 0.499031, 0.500484, 0.122766,
    1.0, 0.538187, 0.480594, 0.501797, 0.483172, 0.496375, 0.202625,
    1.0, 0.612766, 0.751453, 1.0, 0.500141, 0.677281, 0.391187,
    0.0, 0.400984, 0.204422, 0.707203, 0.664766, 0.655641, 0.546328,
    1.0, 0.916667, 0.166667, 1.0,
])
DERROWIN_1 = listing([
    0.5, 1.0, 0.0, 0.333203, 0.0, 0.0, 0.5, 0.5, 1.0, 0.5, 0.5, 1.0, 0.0, 0.5, 0.0, 1.0, 1.0, 0.0, 0.0,
    1.0, 0.3, 0.0, 0.5, 0.5,
    1.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.304844,
    1.0, 0.581906, 0.675266, 0.234953, 0.761031, 0.506750, 0.219907,
    1.0, 0.859334, 0.389359, 0.205859, 0.722438, 1.0, 0.127563,
    0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
    0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
    1.0, 0.416667, 0.0, 0.498688,
])
VESSMARK_1 = listing([
    0.500219, 1.0, 1.0, 0.333203, 1.0, 0.0, 0.215958, 0.5, 1.0, 0.509578, 0.499437, 1.0, 0.0, 0.505328, 0.0,
    0.501797, 1.0, 1.0, 0.0, 1.0, 0.1, 0.172621, 0.520593, 1.0,
    0.0, 0.661219, 0.339891, 1.0, 1.0, 1.0, 0.477157,
    1.0, 0.504984, 0.495375, 0.503766, 0.501359, 0.502984, 0.170297,
    1.0, 0.734125, 0.498719, 0.498578, 0.506344, 0.506469, 0.263031,
    1.0, 0.612766, 0.751453, 1.0, 0.500141, 0.677281, 0.391187,
    0.0, 0.400984, 0.204422, 0.707203, 0.664766, 0.655641, 0.546328,
    1.0, 0.250000, 0.166667, 0.374609,
])


def maker_bank():
    P = Program
    first = dict(zip(PARAMETERS, VARDECK_1))
    programs = [
        P("1 Vardeck - High Gain 1", 1, True, True, False, False, "file", 0.166667, 1.0, ir=1, full=VARDECK_1),
        P("2 Vardeck - High Gain 2", 1, True, True, False, False, "file", 0.166667, 0.652172, ir=2,
          voicing="heavy"),
        P("3 Vardeck - High Gain 3", 1, True, True, False, False, "file", 0.166667, 0.798704, ir=3,
          voicing="tight"),
        P("4 Vardeck - High Gain 4", 1, True, True, False, False, "file", 0.166667, 0.798922, ir=4,
          voicing="rhythm"),
        P("5 Vardeck - High Gain 5", 1, True, True, False, False, "file", 0.166667, 0.602016, ir=5,
          voicing="lead"),
        P("6 Vardeck - High Gain 6", 1, True, True, False, False, "file", 0.166667, 0.747265, ir=6,
          voicing="rhythm"),
        P("7 Vardeck - Rock 1", 2, False, True, False, False, "file", 0.166667, 0.432001, ir=7,
          voicing="rhythm"),
        P("8 Vardeck - Rock 2", 3, True, False, False, False, "file", 0.166667, 0.476734, ir=8, drive=0.100484,
          voicing="crunch"),
        P("9 Vardeck - Rock 3", 2, True, False, False, False, "file", 0.166667, 0.501797, ir=9, drive=0.100484,
          voicing="crunch"),
        P("10 Vardeck - Rock 4", 3, False, False, False, False, "file", 0.166667, 0.452391, ir=10,
          drive=0.100484, voicing="rhythm"),
        P("11 Vardeck - Clean 1", 4, True, False, False, True, "file", 0.5, 0.950203, ir=11, voicing="clean",
          reverb_kind="room"),
        P("12 Vardeck - Clean 2", 5, True, False, False, True, "file", 0.5, 1.0, ir=11, voicing="warm",
          reverb_kind="room"),
        P("13 Vardeck - Sky Dreams", 4, True, False, True, True, "file", 0.5, 1.0, ir=12, voicing="bright",
          delay_kind="ambient", reverb_kind="lush"),
    ]
    shared = dict(COMMON_GUEST)
    shared.update({"Input Level": 0.500219, "Noise Gate Status": OFF, "Reverb Pre Delay": OFF})
    fixed = {"Delay Delay Time": 0.215958, "Amp2 Mode": ON, "Amp3 Mode": ON, "Amp4 Mode": ON}
    # The playing amplifiers 2 to 4 use their second mode in this bank.
    return Bank("Vardeck", "kMakerBankJson", "0.8.3", ["Bank", "Read Only"], ["AmpCabinetLocked", "IRPath"],
                programs, shared_values=shared, fixed_values=fixed,
                resting={a: amp_knobs(first, a) for a in range(1, 6)}, locked_default=False)


def guest_bank_one():
    P = Program
    first = dict(zip(PARAMETERS, DERROWIN_1))
    programs = [
        P("01 Storm Path", 2, False, False, False, False, 3, 0.0, 0.498688, full=DERROWIN_1),
        P("02 Gravel Cruiser", 1, False, False, False, False, 2, 0.0, 0.498688, voicing="rhythm"),
        P("03 Silky Edge", 1, False, True, False, False, 1, 0.0, 0.498688, voicing="lead"),
        P("04 Kellan Kellan", 3, False, True, True, False, 3, 0.0, 0.498688, voicing="crunch", delay_kind="slap"),
        P("05 10 Mile Bridge", 5, True, True, False, True, 3, 0.0, 0.498688, voicing="edge", reverb_kind="room"),
        P("06 Big Shooter", 2, True, True, False, False, 2, 0.0, 0.385344, voicing="lead"),
        P("07 Night Walk", 2, True, True, True, False, 4, 0.0, 0.396594, drive=0.24, voicing="lead",
          delay_kind="lead"),
    ]
    shared = dict(COMMON_GUEST)
    shared.update({"Input Level": 0.5, "Noise Gate Status": OFF, "Reverb Pre Delay": OFF})
    fixed = {"Delay Delay Time": 0.5, "OD1 Tone": 0.5, "Amp2 Mode": ON, "Amp3 Mode": ON, "Amp4 Mode": OFF,
             "Amp5 Mode": OFF, "Routing": 0.0}
    fixed.update({f"Amp4 {k}": 0.5 for k in AMP_KNOBS[1:]})
    return Bank("Derrowin", "kGuestBankOneJson", "0.9.4", ["Read Only", "Bank"], ["AmpCabinetLocked", "IRPath"],
                programs, shared_values=shared, fixed_values=fixed,
                resting={a: amp_knobs(first, a) for a in range(1, 6)}, locked_default=False)


def guest_bank_two():
    P = Program
    first = dict(zip(PARAMETERS, VESSMARK_1))
    programs = [
        P("Major Riffage", 1, True, True, False, False, 2, 0.166667, 0.374609, ir=12, drive=0.172621,
          full=VESSMARK_1),
        P("Swedish Death Metal", 1, True, True, False, False, "file", 0.166667, 0.398171, ir=8, drive=1.0,
          voicing="tight"),
        P("Cock Rock", 3, True, True, False, False, 2, 0.166667, 0.443515, ir=1, voicing="crunch"),
        P("Screaming Lead", 3, True, True, True, False, "file", 0.0, 0.471673, ir=9, drive=0.458,
          voicing="rhythm", delay_kind="lead"),
        P("Dirty Clean", 4, True, True, True, False, "file", 0.0, 0.397329, ir=9, drive=0.320625,
          voicing="edge", delay_kind="slap"),
        P("Cleany Beany", 5, True, False, True, True, 2, 0.0, 0.397329, ir=10, voicing="clean",
          delay_kind="clean", reverb_kind="room"),
        P("Rhythmness", 3, True, True, False, False, 3, 0.166667, 0.374609, ir=5, drive=0.172621,
          voicing="crunch"),
    ]
    shared = dict(COMMON_GUEST)
    shared.update({"Input Level": 0.500219, "Noise Gate Status": ON, "Reverb Pre Delay": OFF})
    fixed = {"Stomps Status": ON}
    return Bank("Vessmark", "kGuestBankTwoJson", "1.0.2", ["Read Only", "Bank"], ["IRPath", "AmpCabinetLocked"],
                programs, shared_values=shared, fixed_values=fixed,
                resting={a: amp_knobs(first, a) for a in range(1, 6)}, locked_default=False)


def banks():
    return [artist_bank(), maker_bank(), guest_bank_one(), guest_bank_two()]


def cpp_literal(piece):
    return '"' + piece.replace("\\", "\\\\").replace('"', '\\"') + '"'


def generated_source():
    out = [
        "// Generated by tools/factory_banks/generate_factory_banks.py; do not edit.",
        "// Each text is one line of ASCII JSON; the literals below are its pieces.",
        "",
        '#include "app/presets/FactoryBankTexts.h"',
        "",
    ]
    for bank in banks():
        parts = bank.text_parts()
        joined = "".join(parts)
        if not joined.isascii() or "\n" in joined or "\r" in joined:
            raise ValueError(f"{bank.name}: the text is not one line of ASCII")
        out.append(f"// \"{bank.name}\": {len(bank.programs)} programs, {len(joined)} bytes.")
        out.append(f"const char* const {bank.const} =")
        for piece in parts:
            out.append("    " + cpp_literal(piece))
        out[-1] += ";"
        out.append("")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the committed file instead of writing")
    parser.add_argument("--root", default=str(ROOT), help="project root (default: this checkout)")
    args = parser.parse_args()
    target = Path(args.root) / OUTPUT
    source = generated_source()
    if args.check:
        if not target.is_file() or target.read_bytes() != source.encode("ascii"):
            print(f"{OUTPUT} is stale: run tools/factory_banks/generate_factory_banks.py", file=sys.stderr)
            return 1
        return 0
    target.parent.mkdir(parents=True, exist_ok=True)
    if not target.is_file() or target.read_bytes() != source.encode("ascii"):
        target.write_bytes(source.encode("ascii"))
        print(f"wrote {OUTPUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
