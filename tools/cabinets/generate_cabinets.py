#!/usr/bin/env python3
"""Generates the cabinet simulator's built-in data from a small physical model.

Two sets are made, both at 44100 Hz:

- the 64 built-in cabinet responses (resources/cabinets/builtin/CabNN.wav,
  mono 32-bit float): each a loudspeaker in a cabinet picked up by one
  microphone, of the category, length and order of the built-in list;
- the microphone-position pack (resources/cabinets/CabinetPack.zip): a zip
  with "Config.json" and 117 mono 24-bit WAV files "P_Z<d>_X<side><c>_W<r>.wav"
  of 4096 frames, one guitar cabinet taken at 3 distances (Z), 13 positions
  across the cone (X: centre, 6 radii on the left and on the right side) and
  3 angles (W).

The model, per response, as a magnitude response on a fine frequency grid
turned into a minimum-phase impulse response:
- speaker: a second-order high-pass at the speaker's resonance (a closed box
  raises the resonance and its Q; an open back adds a first-order dipole
  roll-off below the baffle frequency), a box or baffle bump in the low mids,
  cone break-up peaks and dips in the upper mids, a steep high-frequency
  roll-off (guitar speakers from about 5 kHz, bass cabinets lower and darker);
- microphone: across the cone the dust cap at the centre is brightest and the
  edge darker (a low-pass whose corner falls with the radius, break-up peaks
  fading towards the edge), off-axis darker (a high shelf and low-pass falling
  with the angle), distance with less low end (the proximity boost fades) and
  a small delay; the left and right sides differ slightly (break-up
  frequencies and levels);
- a floor 60 dB below the peak keeps every bin of a response away from zero.

Every random choice comes from generators with fixed seeds: the output is the
same on every run. Usage:

  generate_cabinets.py --out DIR       write resources into DIR
  generate_cabinets.py --check DIR     compare DIR with freshly generated data
  generate_cabinets.py --plot DIR      also draw octave-smoothed responses
"""

import argparse
import io
import json
import os
import struct
import sys
import zipfile

import numpy as np
import scipy.signal  # noqa: F401  (keeps the dependency explicit: install-deps provides it)

FS = 44100
DESIGN_FFT = 16384
PACK_FRAMES = 4096
PACK_USED = 2048
PACK_PEAK = 0.5
FLOOR_DB = -60.0

# Grid of the pack.
RADII = 7          # "nc": centre plus six radii
SIDES = 2          # "na": right, left
DISTANCES = 3      # "nd"
ANGLES = 3         # "nr"
ZMAX = 0.04        # metres covered by the distance axis

# The built-in list: key number, display name, category, length.
BUILT_IN = [
    (1, "Matching Amp 1", "", 2200), (2, "Matching Amp 2", "", 2207),
    (3, "Matching Amp 3", "", 920), (4, "Matching Amp 4", "", 1058),
    (5, "Matching Amp 5", "", 1286), (6, "Matching Amp 6", "", 272),
    (7, "Velvet Hour", "Custom Bass", 272), (8, "Quartz", "Custom Bass", 272),
    (9, "Salt Marsh", "Custom Bass", 272), (10, "Kestrel", "Custom Bass", 272),
    (11, "Tundra", "Custom Bass", 272), (12, "Pewter", "Custom Bass", 272),
    (13, "Cobalt", "Custom Bass", 272), (14, "Juniper", "Custom Bass", 272),
    (15, "Low Tide", "Custom Bass", 272), (16, "Red Kite", "Custom Bass", 272),
    (17, "Meadow", "Custom Bass", 272), (18, "Slate Hill", "Custom Bass", 272),
    (19, "High Gain 1", "Custom Guitar", 2756), (20, "High Gain 2", "Custom Guitar", 2756),
    (21, "High Gain 3", "Custom Guitar", 2756), (22, "High Gain 4", "Custom Guitar", 2756),
    (23, "High Gain 5", "Custom Guitar", 2756), (24, "High Gain 6", "Custom Guitar", 2756),
    (25, "Rock 1", "Custom Guitar", 2756), (26, "Rock 2", "Custom Guitar", 1700),
    (27, "Rock 3", "Custom Guitar", 2756), (28, "Rock 4", "Custom Guitar", 2756),
    (29, "Clean 1", "Custom Guitar", 2802), (30, "Clean 2", "Custom Guitar", 2803),
    (31, "Granite Riff", "VKO Guitar", 1838), (32, "Granite Rhyt", "VKO Guitar", 1487),
    (33, "Granite Verse", "VKO Guitar", 1838), (34, "Iron Gate", "VKO Guitar", 1838),
    (35, "Willow Rhyt 1", "VKO Guitar", 1838), (36, "Willow Power", "VKO Guitar", 1838),
    (37, "Willow Rhyt 2", "VKO Guitar", 1838), (38, "Willow Lead", "VKO Guitar", 1838),
    (39, "Basalt Rhyt", "VKO Guitar", 919), (40, "Basalt Lead", "VKO Guitar", 1838),
    (41, "Basalt Octv", "VKO Guitar", 1838), (42, "Cinder Rhyt", "VKO Guitar", 1838),
    (43, "Cinder Chorus", "VKO Guitar", 1838), (44, "Cinder Lead", "VKO Guitar", 1838),
    (45, "Canyon Rhyt", "VKO Guitar", 919), (46, "Canyon Lead", "VKO Guitar", 1838),
    (47, "Canyon Verse", "VKO Guitar", 1838), (48, "Orchid Rhyt", "VKO Guitar", 1838),
    (49, "Orchid Power", "VKO Guitar", 1838), (50, "Orchid Verse", "VKO Guitar", 1838),
    (51, "Saffron", "VKO Bass", 736), (52, "Sorrel Clean", "VKO Bass", 736),
    (53, "Sorrel Dirty", "VKO Bass", 736), (54, "Zephyr", "VKO Bass", 736),
    (55, "Glacier Clean", "VKO Bass", 736), (56, "Glacier Dirty", "VKO Bass", 736),
    (57, "Harbor Clean", "VKO Bass", 736), (58, "Harbor Dirty", "VKO Bass", 736),
    (59, "Granite", "VKO Bass", 736), (60, "Walnut Clean", "VKO Bass", 736),
    (61, "Walnut Dirty", "VKO Bass", 736), (62, "Marble", "VKO Bass", 736),
    (63, "Lantern Clean", "VKO Bass", 736), (64, "Lantern Dirty", "VKO Bass", 736),
]

FREQS = np.fft.rfftfreq(DESIGN_FFT, 1.0 / FS)
OMEGA = 2.0 * np.pi * FREQS


# ---------------------------------------------------------------- filter shapes

def _s(f0):
    """jw / w0 on the design grid."""
    return 1j * OMEGA / (2.0 * np.pi * f0)


def highpass2(f0, q):
    s = _s(f0)
    return s * s / (s * s + s / q + 1.0)


def highpass1(f0):
    s = _s(f0)
    return s / (s + 1.0)


def lowpass1(f0):
    return 1.0 / (_s(f0) + 1.0)


def lowpass2(f0, q):
    s = _s(f0)
    return 1.0 / (s * s + s / q + 1.0)


def peak(f0, gain_db, q):
    a = 10.0 ** (gain_db / 40.0)
    s = _s(f0)
    return (s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0)


def low_shelf(f0, gain_db):
    """First-order shelf: gain_db below f0, 0 dB above."""
    g = 10.0 ** (gain_db / 20.0)
    s = _s(f0)
    return (s + g) / (s + 1.0)


def high_shelf(f0, gain_db):
    """First-order shelf: 0 dB below f0, gain_db above."""
    g = 10.0 ** (gain_db / 20.0)
    s = _s(f0)
    return (g * s + 1.0) / (s + 1.0)


def butterworth_lowpass_mag(fc, order):
    return 1.0 / np.sqrt(1.0 + (FREQS / fc) ** (2 * order))


# ---------------------------------------------------------------- the model

class Speaker:
    """A loudspeaker in its cabinet."""

    def __init__(self, resonance, q, closed, baffle, bump_f, bump_db,
                 breakup, hf_cut, hf_order, presence_f, presence_db):
        self.resonance = resonance      # Hz
        self.q = q
        self.closed = closed            # closed back (True) or open back
        self.baffle = baffle            # Hz, dipole roll-off of an open back
        self.bump_f = bump_f            # box / baffle bump
        self.bump_db = bump_db
        self.breakup = breakup          # [(f, dB, Q)] cone break-up
        self.hf_cut = hf_cut            # Hz
        self.hf_order = hf_order
        self.presence_f = presence_f
        self.presence_db = presence_db

    def response(self, radius=0.0, side_shift=0.0, side_db=0.0):
        """Complex response (magnitude matters) at a radius across the cone."""
        h = highpass2(self.resonance, self.q)
        if not self.closed:
            h = h * highpass1(self.baffle)
        h = h * peak(self.bump_f, self.bump_db, 1.2)
        h = h * peak(self.presence_f, self.presence_db, 1.4)
        for i, (f, db, q) in enumerate(self.breakup):
            # Break-up modes shift a little from side to side and fade
            # towards the edge of the cone, where the surround damps them.
            shift = 1.0 + side_shift * (1.0 if i % 2 == 0 else -0.7)
            h = h * peak(f * shift, (db + side_db * (1 if i % 2 else -1)) * (1.0 - 0.55 * radius), q)
        return h * butterworth_lowpass_mag(self.hf_cut, self.hf_order)


class Mic:
    """Microphone placement: radius across the cone (0 centre, 1 edge),
    angle (0 on axis, 1 fully off axis), distance (0 on the grille, 1 at the
    far end of the distance axis)."""

    def __init__(self, radius, angle, distance):
        self.radius = radius
        self.angle = angle
        self.distance = distance

    def response(self):
        # Centre (dust cap) brightest, edge darker.
        h = lowpass2(11000.0 * 0.26 ** self.radius, 0.6)
        h = h * high_shelf(2500.0, -4.0 * self.radius)
        # Off axis darker.
        h = h * high_shelf(3000.0, -7.0 * self.angle)
        h = h * lowpass1(22000.0 * 0.3 ** self.angle)
        # Proximity: close placement carries more low end; it fades with
        # distance, with a little level loss.
        h = h * low_shelf(180.0, 6.0 * (1.0 - self.distance))
        h = h * 10.0 ** (-2.0 * self.distance / 20.0)
        return h

    def delay_samples(self):
        """Time of flight over the distance axis, plus a fixed onset."""
        return 2.0 + self.distance * ZMAX / 343.1 * FS


def minimum_phase_ir(h, delay, length):
    """Impulse response of `length` samples with the magnitude of h, minimum
    phase, delayed by `delay` (fractional) samples, faded out at the end."""
    mag = np.abs(h)
    mag = np.maximum(mag, mag.max() * 10.0 ** (FLOOR_DB / 20.0))
    n = DESIGN_FFT
    log_mag = np.log(mag)
    cep = np.fft.irfft(log_mag, n)
    fold = np.zeros(n)
    fold[0] = cep[0]
    fold[1:n // 2] = 2.0 * cep[1:n // 2]
    fold[n // 2] = cep[n // 2]
    spec = np.exp(np.fft.rfft(fold))
    spec = spec * np.exp(-1j * OMEGA / FS * delay)
    ir = np.fft.irfft(spec, n)[:length].copy()
    fade = max(16, length // 4)
    ir[length - fade:] *= 0.5 * (1.0 + np.cos(np.linspace(0.0, np.pi, fade)))
    return ir


# ---------------------------------------------------------------- the pack

def pack_speaker():
    """The pack's cabinet: a closed 4x12 guitar cabinet."""
    return Speaker(resonance=85.0, q=1.1, closed=True, baffle=0.0, bump_f=140.0, bump_db=2.0,
                   breakup=[(1450.0, 2.5, 3.0), (2300.0, -3.5, 4.0), (3100.0, 4.0, 3.5),
                            (4100.0, -3.0, 5.0), (5200.0, 2.0, 4.0)],
                   hf_cut=5600.0, hf_order=4, presence_f=2600.0, presence_db=2.0)


def pack_responses():
    """{(z, side letter, x index, w): samples} of the 117 members."""
    speaker = pack_speaker()
    rng = np.random.default_rng(20240521)
    side_params = {"R": (0.0, 0.0), "L": (0.0, 0.0)}
    side_params["R"] = (rng.uniform(0.012, 0.02), rng.uniform(0.3, 0.5))
    side_params["L"] = (-rng.uniform(0.012, 0.02), -rng.uniform(0.3, 0.5))
    out = {}
    for z in range(DISTANCES):
        for side, c in [("C", 0)] + [("L", c) for c in range(1, RADII)] + [("R", c) for c in range(1, RADII)]:
            for w in range(ANGLES):
                radius = c / (RADII - 1)
                shift, sdb = side_params.get(side, (0.0, 0.0))
                # The side difference grows from the centre outwards.
                h = speaker.response(radius, shift * radius, sdb * radius)
                mic = Mic(radius, w / (ANGLES - 1), z / (DISTANCES - 1))
                h = h * mic.response()
                out[(z, side, c, w)] = minimum_phase_ir(h, mic.delay_samples(), PACK_FRAMES)
    peak_value = max(np.max(np.abs(v)) for v in out.values())
    return {k: v * (PACK_PEAK / peak_value) for k, v in out.items()}


def member_name(z, side, c, w):
    return "P_Z%02d_X%s%02d_W%02d.wav" % (z, side, c, w)


def pack_member_order():
    for z in range(DISTANCES):
        for side, c in [("C", 0)] + [("L", c) for c in range(1, RADII)] + [("R", c) for c in range(1, RADII)]:
            for w in range(ANGLES):
                yield (z, side, c, w)


def quantise24(x):
    return np.clip(np.round(x * 8388608.0), -8388608, 8388607).astype(np.int64)


def wav24(samples):
    """RIFF/WAVE, extensible, mono 24-bit PCM, with a "fact" chunk."""
    q = quantise24(samples)
    data = bytearray()
    for v in q:
        data += struct.pack("<i", int(v))[:3]
    pcm_guid = bytes.fromhex("0100000000001000800000aa00389b71")
    fmt = struct.pack("<HHIIHHHHI", 0xFFFE, 1, FS, FS * 3, 3, 24, 22, 24, 0) + pcm_guid
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    chunks += b"fact" + struct.pack("<II", 4, len(samples))
    chunks += b"data" + struct.pack("<I", len(data)) + bytes(data)
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def config_json():
    config = {
        "IRs": {"nc": RADII, "na": SIDES, "nd": DISTANCES, "nr": ANGLES, "ns": PACK_USED, "sr": FS},
        "Load": {"R0": 0.0, "R1": 0.25, "R2": 0.5, "R3": 0.75, "R4": 1.0, "RP": 0.5, "RX": 1.0,
                 "C1": 0.0, "L1": 0.0, "L2": 0.5, "L3": 1.0},
        "Render": {"sdd": True, "zmin": 0.0, "zmax": ZMAX, "rgl": 0.0, "zgl": 0.0, "wgl": 0.0},
    }
    return (json.dumps(config, indent=2) + "\n").encode("utf-8")


def pack_members():
    """[(name, bytes)] in archive order."""
    responses = pack_responses()
    members = [("Config.json", config_json())]
    for key in pack_member_order():
        members.append((member_name(*key), wav24(responses[key])))
    return members


def zip_bytes(members):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0
            z.writestr(info, data, compresslevel=9)
    return buffer.getvalue()


# ---------------------------------------------------------------- built-in cabinets

def built_in_speaker(number, category, rng):
    """A distinct speaker of the cabinet's category."""
    u = rng.uniform
    guitar_breakup = lambda: [(u(1200, 1700), u(1.5, 4.0), u(2.5, 4.0)),
                              (u(2000, 2600), u(-5.0, -1.5), u(3.0, 5.0)),
                              (u(2800, 3600), u(2.0, 5.5), u(2.5, 4.5)),
                              (u(3900, 4700), u(-4.5, -1.0), u(3.5, 6.0))]
    bass_breakup = lambda: [(u(700, 1100), u(1.0, 3.5), u(2.0, 3.5)),
                            (u(1300, 1900), u(-4.0, -1.0), u(2.5, 4.5)),
                            (u(2100, 2800), u(1.5, 4.0), u(2.5, 4.0))]
    matching = {
        # Six amplifier models' own cabinets, in the model order.
        1: dict(resonance=80.0, q=1.2, closed=True, hf_cut=6000.0, presence_db=3.5),    # closed 4x12, bright
        2: dict(resonance=90.0, q=1.1, closed=True, hf_cut=5400.0, presence_db=2.5),    # closed 4x12
        3: dict(resonance=75.0, q=0.9, closed=True, hf_cut=4800.0, presence_db=1.0),    # closed 4x12, darker
        4: dict(resonance=95.0, q=0.8, closed=False, hf_cut=5800.0, presence_db=2.0),   # open 4x10
        5: dict(resonance=85.0, q=0.8, closed=False, hf_cut=5200.0, presence_db=1.5),   # open 4x10, tweed
        6: dict(resonance=48.0, q=1.0, closed=True, hf_cut=3600.0, presence_db=1.0),    # closed 8x10 bass
    }
    bass = category in ("Custom Bass", "VKO Bass") or number == 6
    if number in matching:
        m = matching[number]
        resonance, q, closed, hf_cut, presence_db = (m["resonance"], m["q"], m["closed"],
                                                     m["hf_cut"], m["presence_db"])
    elif bass:
        resonance, q, closed = u(38.0, 70.0), u(0.7, 1.3), bool(rng.random() < 0.8)
        hf_cut, presence_db = u(2400.0, 4500.0), u(-1.0, 2.5)
    elif category == "Custom Guitar" and number <= 24:      # high gain: closed, tight
        resonance, q, closed = u(80.0, 100.0), u(1.0, 1.4), True
        hf_cut, presence_db = u(5200.0, 6500.0), u(2.0, 4.5)
    elif category == "Custom Guitar" and number >= 29:      # clean: open back
        resonance, q, closed = u(90.0, 120.0), u(0.7, 1.0), False
        hf_cut, presence_db = u(5500.0, 7000.0), u(1.0, 3.0)
    else:
        resonance, q, closed = u(75.0, 115.0), u(0.8, 1.3), bool(rng.random() < 0.7)
        hf_cut, presence_db = u(4600.0, 6500.0), u(0.5, 4.0)
    return Speaker(resonance=resonance, q=q, closed=closed, baffle=u(90.0, 160.0) if not closed else 0.0,
                   bump_f=u(110.0, 220.0) if not bass else u(70.0, 140.0), bump_db=u(0.5, 3.0),
                   breakup=bass_breakup() if bass else guitar_breakup(),
                   hf_cut=hf_cut, hf_order=4 if not bass else 3,
                   presence_f=u(2000.0, 3200.0) if not bass else u(1200.0, 2200.0),
                   presence_db=presence_db)


def built_in_response(number, name, category, length, attempt):
    rng = np.random.default_rng(1000 + number + 100 * attempt)
    speaker = built_in_speaker(number, category, rng)
    mic = Mic(rng.uniform(0.0, 0.9), rng.uniform(0.0, 0.8), rng.uniform(0.0, 0.8))
    if "Lead" in name:
        mic.radius *= 0.5
    if "Dirty" in name or "Power" in name:
        mic.angle *= 0.5
    h = speaker.response(mic.radius) * mic.response()
    ir = minimum_phase_ir(h, mic.delay_samples(), length)
    return ir * (0.5 / np.max(np.abs(ir)))


def spectral_distance_db(a, b):
    """Level-aligned rms difference of two responses' magnitudes between
    100 Hz and 8 kHz, in dB."""
    ma, mb = np.abs(np.fft.rfft(a, 4096))[10:744], np.abs(np.fft.rfft(b, 4096))[10:744]
    d = 20.0 * np.log10(ma / mb)
    return float(np.sqrt(np.mean((d - d.mean()) ** 2)))


MIN_DISTANCE_DB = 0.8


def built_in_responses():
    """[(number, samples)] of the 64 built-in cabinets, peak 0.5. A cabinet
    too close to an earlier one is drawn again (with the next fixed seed), so
    every cabinet sounds distinct."""
    out = []
    for number, name, category, length in BUILT_IN:
        for attempt in range(50):
            ir = built_in_response(number, name, category, length, attempt)
            if all(spectral_distance_db(ir, other) >= MIN_DISTANCE_DB for _, other in out):
                break
        else:
            raise SystemExit("no distinct response found for cabinet %d" % number)
        out.append((number, ir))
    return out


def wav_float(samples):
    """RIFF/WAVE, mono 32-bit IEEE float."""
    data = np.asarray(samples, dtype="<f4").tobytes()
    fmt = struct.pack("<HHIIHH", 3, 1, FS, FS * 4, 4, 32)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    chunks += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def built_in_name(number):
    return "Cab%02d.wav" % number


# ---------------------------------------------------------------- checks

def reference_blend(responses):
    """0.6 XL02 + 0.4 XL03 at Z00/W00: the grid at the default microphone
    position, as the 24-bit files hold it."""
    def used(key):
        return quantise24(responses[key])[:PACK_USED] / 8388608.0
    return 0.6 * used((0, "L", 2, 0)) + 0.4 * used((0, "L", 3, 0))


def check_reference(responses):
    bins = np.abs(np.fft.rfft(reference_blend(responses), PACK_USED))
    ratio = bins.min() / bins.max()
    if not ratio > 1e-4:
        raise SystemExit("reference blend has a bin %.3g below its peak" % ratio)


# ---------------------------------------------------------------- output

def generate():
    """{relative path: bytes} of every resource file."""
    responses = pack_responses()
    check_reference(responses)
    files = {"CabinetPack.zip": zip_bytes(pack_members())}
    for number, ir in built_in_responses():
        files["builtin/" + built_in_name(number)] = wav_float(ir)
    return files


def write_files(files, out_dir):
    for rel, data in files.items():
        path = os.path.join(out_dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)


def wav_samples(data):
    """Samples of a WAV written above (24-bit or float), as float64."""
    pos = 12
    bits, fmt_tag, samples = 0, 0, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt_tag, bits = struct.unpack("<H", body[:2])[0], struct.unpack("<H", body[14:16])[0]
        elif cid == b"data":
            if bits == 24:
                raw = np.frombuffer(body, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
                v = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)
                v = np.where(v >= 1 << 23, v - (1 << 24), v)
                samples = v / 8388608.0
            else:
                samples = np.frombuffer(body, dtype="<f4").astype(np.float64)
        pos += 8 + size + (size & 1)
    return samples


def same_wav(a, b, tolerance):
    """Equal headers and sample counts, samples within tolerance (the last
    bits of the transcendental functions may differ between machines)."""
    sa = wav_samples(a)
    sb = wav_samples(b)
    header_a = a[:a.find(b"data") + 8]
    header_b = b[:b.find(b"data") + 8]
    return header_a == header_b and sa is not None and sb is not None and len(sa) == len(sb) \
        and np.max(np.abs(sa - sb)) <= tolerance


def compare(files, out_dir):
    """List of differences between fresh data and the files in out_dir."""
    problems = []
    for rel, fresh in files.items():
        path = os.path.join(out_dir, rel)
        if not os.path.exists(path):
            problems.append(rel + ": missing")
            continue
        with open(path, "rb") as f:
            stored = f.read()
        if rel.endswith(".zip"):
            with zipfile.ZipFile(io.BytesIO(stored)) as zs, zipfile.ZipFile(io.BytesIO(fresh)) as zf:
                ns, nf = [i.filename for i in zs.infolist()], [i.filename for i in zf.infolist()]
                if ns != nf:
                    problems.append(rel + ": member names or order differ")
                    continue
                for info in zs.infolist():
                    if info.compress_type != zipfile.ZIP_DEFLATED or info.flag_bits != 0:
                        problems.append(rel + ": " + info.filename + " not deflated with flags 0")
                    a, b = zs.read(info.filename), zf.read(info.filename)
                    if info.filename.endswith(".wav"):
                        if not same_wav(a, b, 2.5 / 8388608.0):
                            problems.append(rel + ": " + info.filename + " differs")
                    elif a != b:
                        problems.append(rel + ": " + info.filename + " differs")
        elif not same_wav(stored, fresh, 1e-6):
            problems.append(rel + " differs")
    known = set(files)
    for root, _, names in os.walk(out_dir):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), out_dir).replace(os.sep, "/")
            if rel.endswith((".zip", ".wav")) and rel not in known:
                problems.append(rel + ": not generated")
    return problems


# ---------------------------------------------------------------- drawing

def octave_smoothed_db(ir, fraction=6):
    n = 65536
    f = np.fft.rfftfreq(n, 1.0 / FS)
    p = np.abs(np.fft.rfft(ir, n)) ** 2
    centres = np.geomspace(30.0, 20000.0, 300)
    out = []
    for fc in centres:
        lo, hi = fc * 2 ** (-0.5 / fraction), fc * 2 ** (0.5 / fraction)
        sel = (f >= lo) & (f <= hi)
        out.append(10 * np.log10(max(p[sel].mean(), 1e-20)))
    return centres, np.array(out)


def plot(files, plot_dir):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    os.makedirs(plot_dir, exist_ok=True)
    with zipfile.ZipFile(io.BytesIO(files["CabinetPack.zip"])) as z:
        pack = {n: wav_samples(z.read(n))[:PACK_USED] for n in z.namelist() if n.endswith(".wav")}
    fig, axes = plt.subplots(DISTANCES, ANGLES, figsize=(18, 13), sharex=True, sharey=True)
    for z in range(DISTANCES):
        for w in range(ANGLES):
            ax = axes[z][w]
            for side, c in [("C", 0)] + [(s, c) for c in range(1, RADII) for s in "LR"]:
                f, db = octave_smoothed_db(pack[member_name(z, side, c, w)])
                ax.semilogx(f, db, color=matplotlib.colormaps["viridis"](c / (RADII - 1)),
                            linestyle="-" if side != "R" else "--", linewidth=0.9,
                            label="X%s%02d" % (side, c) if z == 0 and w == 0 else None)
            ax.set_title("Z%02d W%02d" % (z, w))
            ax.grid(True, which="both", alpha=0.3)
    axes[0][0].legend(fontsize=6, ncol=2)
    fig.suptitle("Microphone-position pack, 1/6-octave smoothed (solid left, dashed right)")
    fig.savefig(os.path.join(plot_dir, "CabinetPack.png"), dpi=80)
    plt.close(fig)

    fig, axes = plt.subplots(4, 1, figsize=(14, 18), sharex=True)
    groups = [("Matching Amp", lambda n, c: c == ""), ("Custom Bass", lambda n, c: c == "Custom Bass"),
              ("Custom Guitar / VKO Guitar", lambda n, c: "Guitar" in c), ("VKO Bass", lambda n, c: c == "VKO Bass")]
    for ax, (title, pick) in zip(axes, groups):
        for number, name, category, _ in BUILT_IN:
            if pick(number, category):
                ir = wav_samples(files["builtin/" + built_in_name(number)])
                f, db = octave_smoothed_db(ir)
                ax.semilogx(f, db - db.max(), linewidth=0.8, label="%d %s" % (number, name))
        ax.set_title(title)
        ax.set_ylim(-50, 3)
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=5, ncol=4)
    fig.suptitle("Built-in cabinets, 1/6-octave smoothed, normalised")
    fig.savefig(os.path.join(plot_dir, "BuiltInCabinets.png"), dpi=80)
    plt.close(fig)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", help="write the resource files into this folder")
    parser.add_argument("--check", help="compare this folder with freshly generated data")
    parser.add_argument("--stamp", help="with --check: file touched when the data is current")
    parser.add_argument("--plot", help="draw the responses as PNG files into this folder")
    args = parser.parse_args()
    if not (args.out or args.check or args.plot):
        parser.error("nothing to do")

    files = generate()
    if args.out:
        write_files(files, args.out)
    if args.plot:
        plot(files, args.plot)
    if args.check:
        problems = compare(files, args.check)
        if problems:
            sys.stderr.write("cabinet resources in %s are not current; run %s --out %s\n"
                             % (args.check, os.path.relpath(__file__), args.check))
            for p in problems[:20]:
                sys.stderr.write("  " + p + "\n")
            return 1
        if args.stamp:
            with open(args.stamp, "w") as f:
                f.write("current\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
