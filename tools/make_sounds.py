#!/usr/bin/env python3
"""Synthesise the game's sound clips and write the voice table.

Every clip is a short 16-bit mono PCM WAV file at 22050 Hz under assets/sounds/, made from damped resonances,
filtered noise and simple tones: wooden and ceramic knocks, breaking plates, swing whooshes, a rising focus
tone, a fail thud, coin and diamond pickups, an interface click, two level jingles, the city's building wave and
a quiet music loop that repeats without a seam. The same run writes
assets/sounds/voices.json: the game manager's sound table (groups, item names and clip paths) and, for each
plate kind, the knock and break entries with their volumes and pitches.

The output is deterministic: each clip draws its noise from a generator seeded with a checksum of its name, so
running the tool again gives the same bytes. The game never runs this tool; its output is committed.

Usage: tools/make_sounds.py [--out DIR] [--check]
    --out DIR   write there instead of assets/sounds
    --check     write nothing; exit 1 if the committed files differ from what the tool makes
"""

import argparse
import io
import json
import math
import random
import sys
import wave
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
RATE = 22050
# The whole folder must stay small enough to ship with the game.
BUDGET_BYTES = 1_500_000
# Clips are normalised to this peak, a little under full scale so that the 16-bit rounding never clips.
PEAK = 0.89

# ---- Signal building blocks -------------------------------------------------------------------------------


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(target, source, at=0.0, gain=1.0):
    """Adds `source` into `target` starting `at` seconds in, growing `target` as needed."""
    start = int(at * RATE)
    end = start + len(source)
    if end > len(target):
        target.extend([0.0] * (end - len(target)))
    for i, value in enumerate(source):
        target[start + i] += value * gain
    return target


def damped_partials(seconds, partials, rng):
    """A struck resonant body: (frequency, amplitude, decay time constant) modes with random phases."""
    count = int(seconds * RATE)
    out = [0.0] * count
    for frequency, amplitude, decay in partials:
        if frequency >= RATE / 2:
            continue
        phase = rng.uniform(0, 2 * math.pi)
        step = 2 * math.pi * frequency / RATE
        fall = math.exp(-1.0 / (decay * RATE))
        level = amplitude
        for i in range(count):
            out[i] += level * math.sin(phase + step * i)
            level *= fall
    return out


def noise(seconds, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


class Biquad:
    """The usual second-order filter sections (band pass with 0 dB peak, low pass, high pass)."""

    def __init__(self):
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.b0 = self.b1 = self.b2 = self.a1 = self.a2 = 0.0

    def set(self, kind, frequency, q):
        frequency = min(max(frequency, 20.0), RATE * 0.45)
        w = 2 * math.pi * frequency / RATE
        alpha = math.sin(w) / (2 * q)
        cos_w = math.cos(w)
        a0 = 1 + alpha
        if kind == "band":
            b0, b1, b2 = alpha, 0.0, -alpha
        elif kind == "low":
            b0 = b2 = (1 - cos_w) / 2
            b1 = 1 - cos_w
        else:
            b0 = b2 = (1 + cos_w) / 2
            b1 = -(1 + cos_w)
        self.b0, self.b1, self.b2 = b0 / a0, b1 / a0, b2 / a0
        self.a1, self.a2 = -2 * cos_w / a0, (1 - alpha) / a0
        return self

    def tick(self, x):
        y = self.b0 * x + self.b1 * self.x1 + self.b2 * self.x2 - self.a1 * self.y1 - self.a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def filtered(signal, kind, frequency, q=0.707):
    section = Biquad().set(kind, frequency, q)
    return [section.tick(x) for x in signal]


def swept_band(signal, start_hz, end_hz, q):
    """Band pass whose centre glides exponentially from start_hz to end_hz over the signal."""
    section = Biquad()
    count = max(1, len(signal))
    out = []
    for i, x in enumerate(signal):
        if i % 16 == 0:
            section.set("band", start_hz * (end_hz / start_hz) ** (i / count), q)
        out.append(section.tick(x))
    return out


def envelope(signal, attack, decay=None, hold=0.0):
    """Linear attack, optional hold, then an exponential fall with time constant `decay`."""
    out = []
    for i, x in enumerate(signal):
        t = i / RATE
        if t < attack:
            gain = t / attack
        elif decay is None or t < attack + hold:
            gain = 1.0
        else:
            gain = math.exp(-(t - attack - hold) / decay)
        out.append(x * gain)
    return out


def swell(signal, peak_at):
    """Rises to full at `peak_at` (share of the length) and falls back to 0, smoothly at both ends."""
    count = max(1, len(signal))
    out = []
    for i, x in enumerate(signal):
        p = i / count
        shape = math.sin(0.5 * math.pi * p / peak_at) if p < peak_at else math.cos(
            0.5 * math.pi * (p - peak_at) / (1 - peak_at))
        out.append(x * shape * shape)
    return out


def fade_edges(signal, fade_in=0.001, fade_out=0.01):
    """Removes clicks at the very start and end."""
    out = list(signal)
    n_in = min(len(out), int(fade_in * RATE))
    n_out = min(len(out), int(fade_out * RATE))
    for i in range(n_in):
        out[i] *= i / n_in
    for i in range(n_out):
        out[len(out) - 1 - i] *= i / n_out
    return out


def tone(frequency, seconds, harmonics=((1, 1.0),), vibrato=0.0, vibrato_hz=5.5, glide_to=None):
    """A periodic tone built from (harmonic number, amplitude) pairs, optionally gliding and with vibrato."""
    count = int(seconds * RATE)
    out = [0.0] * count
    phase = 0.0
    for i in range(count):
        t = i / RATE
        f = frequency if glide_to is None else frequency * (glide_to / frequency) ** (i / max(1, count))
        f *= 1 + vibrato * math.sin(2 * math.pi * vibrato_hz * t)
        phase += 2 * math.pi * f / RATE
        out[i] = sum(a * math.sin(n * phase) for n, a in harmonics if n * f < RATE / 2)
    return out


def room(signal, taps=((0.031, 0.32), (0.053, 0.22), (0.079, 0.15), (0.113, 0.09))):
    """A few early reflections, enough to take the dryness off a jingle."""
    out = list(signal) + silence(max(delay for delay, _ in taps) + 0.01)
    for delay, gain in taps:
        mix_into(out, signal, delay, gain)
    return out


def note(name):
    """Equal-tempered frequency of a note such as "C5" or "F#4"."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semitone = steps[name[0]] + (1 if "#" in name else 0)
    octave = int(name[-1])
    return 440.0 * 2 ** ((semitone + 12 * (octave - 4)) / 12)


SOFT_SQUARE = ((1, 1.0), (3, 0.28), (5, 0.12), (7, 0.05))
TRIANGLE = ((1, 1.0), (3, 0.11), (5, 0.04))

# ---- The clips --------------------------------------------------------------------------------------------


def knock(partials, seconds, click_hz, click=0.25):
    """A strike on a plate: the body's modes plus a short filtered click of the contact."""

    def make(rng):
        body = damped_partials(seconds, partials, rng)
        contact = envelope(filtered(noise(0.012, rng), "band", click_hz, 1.2), 0.0005, 0.0025)
        return fade_edges(mix_into(body, contact, 0, click * 4), 0.0008, seconds * 0.2)

    return make


def breaking(body_partials, resonances, grains, seconds, grain_range, grain_decay, noise_decay, crack=1.0):
    """A plate giving way: a hard knock, a burst of noise through the material's resonances, then debris
    (short damped pings at random moments, most of them early)."""

    def make(rng):
        out = damped_partials(min(seconds, 0.4), body_partials, rng)
        burst = noise(seconds * 0.7, rng)
        rings = [0.0] * len(burst)
        for frequency, q, gain in resonances:
            mix_into(rings, filtered(burst, "band", frequency, q), 0, gain)
        mix_into(out, envelope(rings, 0.002, noise_decay), 0, crack)
        low, high = grain_range
        for _ in range(grains):
            at = min(seconds - 0.06, 0.01 + rng.expovariate(1 / (seconds * 0.22)))
            ping = damped_partials(0.06, [(rng.uniform(low, high), rng.uniform(0.15, 0.45), grain_decay)], rng)
            mix_into(out, fade_edges(ping, 0.0015, 0.01), at)
        return fade_edges(filtered(out, "low", 9000), 0.0008, seconds * 0.2)

    return make


def whoosh(seconds, start_hz, end_hz, q, peak_at, rumble=0.0):
    """Air pushed aside by a swing: noise through a gliding band pass, swelling and fading."""

    def make(rng):
        # Two band passes in a row and a gentle low pass keep the air soft rather than hissing.
        band = swept_band(swept_band(noise(seconds, rng), start_hz, end_hz, q), start_hz, end_hz, q)
        air = swell(filtered(band, "low", end_hz * 2.5), peak_at)
        if rumble:
            body = swell(tone(70, seconds, ((1, 1.0), (2, 0.3)), glide_to=45), peak_at + 0.1)
            mix_into(air, body, 0, rumble)
        return fade_edges(air, 0.005, 0.03)

    return make


def focus(start, end, seconds, shimmer_hz):
    """Energy gathering: a warm tone rising in pitch, a growing tremolo and a quiet octave shimmer."""

    def make(rng):
        count = int(seconds * RATE)
        base = tone(start, seconds, ((1, 1.0), (2, 0.35), (3, 0.15)), glide_to=end)
        sparkle = tone(start * 2, seconds, ((1, 1.0),), vibrato=0.004, vibrato_hz=shimmer_hz, glide_to=end * 2)
        out = []
        for i in range(count):
            t = i / count
            tremolo = 1 - 0.35 * t * (0.5 + 0.5 * math.sin(2 * math.pi * (6 + 10 * t) * i / RATE))
            level = min(1.0, t / 0.25) * (1 if t < 0.85 else (1 - t) / 0.15)
            out.append(level * tremolo * (base[i] + 0.25 * t * sparkle[i]))
        return fade_edges(out, 0.01, 0.03)

    return make


def fail_thud(rng):
    """A body landing flat: a falling low sine and a dull puff of air."""
    body = envelope(tone(110, 0.45, ((1, 1.0), (2, 0.2)), glide_to=42), 0.003, 0.12)
    puff = envelope(filtered(filtered(noise(0.2, rng), "low", 380), "low", 380), 0.002, 0.05)
    return fade_edges(mix_into(body, puff, 0, 0.8), 0.001, 0.04)


def fail_slide(rng):
    """A deflated "wah": a soft buzzy tone sliding down through a closing filter."""
    del rng
    voice = tone(330, 0.55, SOFT_SQUARE, vibrato=0.012, glide_to=150)
    section = Biquad()
    out = []
    for i, x in enumerate(voice):
        if i % 16 == 0:
            section.set("low", 2600 * (500 / 2600) ** (i / len(voice)), 1.4)
        out.append(section.tick(x))
    return fade_edges(envelope(out, 0.02, 0.2, hold=0.15), 0.005, 0.08)


def fail_bwomp(rng):
    """Two falling notes, the classic "not quite"."""
    del rng
    out = []
    mix_into(out, fade_edges(envelope(tone(note("D4"), 0.22, TRIANGLE), 0.008, 0.09), 0.001, 0.05), 0.0)
    mix_into(out, fade_edges(envelope(tone(note("A3"), 0.4, TRIANGLE, vibrato=0.01), 0.008, 0.16), 0.001, 0.1), 0.2)
    return fade_edges(filtered(out, "low", 3000), 0.002, 0.05)


def coin(rng):
    """Two quick bright notes a fourth apart."""
    del rng
    out = []
    mix_into(out, fade_edges(tone(note("B5"), 0.08, SOFT_SQUARE), 0.002, 0.01), 0.0, 0.7)
    mix_into(out, envelope(tone(note("E6"), 0.3, SOFT_SQUARE), 0.002, 0.09), 0.075, 0.7)
    return fade_edges(filtered(out, "low", 7000), 0.001, 0.04)


def bell(frequency, seconds, decay):
    """A small bell: a fundamental with the inharmonic partials that make it ring."""

    def make(rng):
        return damped_partials(seconds, [(frequency, 1.0, decay), (frequency * 2.76, 0.4, decay * 0.6),
                                         (frequency * 5.4, 0.18, decay * 0.35)], rng)

    return make


def diamond(rng):
    """A sparkling rising arpeggio of bells with a short tail."""
    out = []
    for i, name in enumerate(("E6", "G#6", "B6", "E7")):
        mix_into(out, bell(note(name), 0.45, 0.14)(rng), i * 0.045, 0.8 - 0.1 * i)
    return fade_edges(room(out), 0.001, 0.05)


def click(rng):
    """A light tick of a button."""
    tick = damped_partials(0.045, [(2100, 1.0, 0.006), (4300, 0.4, 0.003)], rng)
    contact = envelope(filtered(noise(0.006, rng), "high", 3000), 0.0003, 0.0012)
    return fade_edges(mix_into(tick, contact, 0, 0.6), 0.0005, 0.008)


def jingle(melody, chord, step, hold, harmonics, vibrato=0.0):
    """Notes one after another, then a chord that rings out."""

    def make(rng):
        out = []
        for i, name in enumerate(melody):
            played = envelope(tone(note(name), step * 1.6, harmonics, vibrato), 0.012, step * 0.7)
            mix_into(out, fade_edges(played, 0.001, step * 0.5), i * step)
        chord_at = len(melody) * step
        for name in chord:
            played = envelope(tone(note(name), hold, harmonics, vibrato * 1.5), 0.01, hold * 0.35)
            mix_into(out, fade_edges(played, 0.001, hold * 0.3), chord_at, 0.55)
        mix_into(out, fade_edges(bell(note(chord[-1]) * 2, hold, hold * 0.3)(rng), 0.004, 0.05), chord_at, 0.25)
        return fade_edges(room(filtered(out, "low", 6000)), 0.002, 0.08)

    return make


def building(rng):
    """The city's new scene growing in its wave: soft wooden pops, rising as the wave spreads, under a warm
    swell, ending on a bright chord as the last buildings come up."""
    out = silence(1.85)
    swell_tone = envelope(tone(note("C4"), 1.8, TRIANGLE, glide_to=note("G4")), 0.6, 0.4, hold=0.5)
    mix_into(out, fade_edges(swell_tone, 0.01, 0.3), 0.0, 0.25)
    pops = 16
    for i in range(pops):
        at = 0.05 + 1.35 * (i / pops) ** 0.8 + rng.uniform(-0.02, 0.02)
        frequency = 240 * (2.2 ** (i / pops)) * rng.uniform(0.95, 1.05)
        pop = damped_partials(0.12, [(frequency, 1.0, 0.025), (frequency * 2.3, 0.35, 0.012)], rng)
        mix_into(out, fade_edges(pop, 0.002, 0.02), at, 0.5 + 0.3 * i / pops)
    for name in ("C5", "E5", "G5", "C6"):
        chord = envelope(tone(note(name), 0.4, TRIANGLE), 0.008, 0.14)
        mix_into(out, fade_edges(chord, 0.001, 0.1), 1.45, 0.3)
    return fade_edges(room(filtered(out, "low", 6000)), 0.002, 0.08)


# The music loop: four bars of 2 s (a calm 120 beats a minute), one chord a bar.
LOOP_BAR = 2.0
LOOP_CHORDS = (("C3", ("C4", "E4", "G4")), ("A2", ("A3", "C4", "E4")), ("F2", ("F3", "A3", "C4")),
               ("G2", ("G3", "B3", "D4")))


def mix_around(target, source, at, gain=1.0):
    """Adds `source` into the loop `target` from `at` seconds, wrapping past its end to its start, so that a
    note ringing over the loop's end goes on at its beginning."""
    start = int(at * RATE)
    for i, value in enumerate(source):
        target[(start + i) % len(target)] += value * gain


def music(rng):
    """A quiet loop under the game: a soft pad, a plucked arpeggio in eighths and a low root on every half
    bar. Every note is mixed around the loop, so its last sample leads into its first without a seam; nothing
    fades or filters the loop as a whole."""
    loop = [0.0] * int(LOOP_BAR * len(LOOP_CHORDS) * RATE)
    for bar, (root, chord) in enumerate(LOOP_CHORDS):
        at = bar * LOOP_BAR
        for name in chord:
            pad = envelope(tone(note(name), LOOP_BAR + 0.6, TRIANGLE, vibrato=0.002, vibrato_hz=4.0), 0.35, 0.3,
                           hold=LOOP_BAR - 0.4)
            mix_around(loop, fade_edges(pad, 0.01, 0.2), at, 0.16)
        for half in range(2):
            bass = envelope(tone(note(root), 0.9, ((1, 1.0), (2, 0.25))), 0.01, 0.3)
            mix_around(loop, fade_edges(bass, 0.002, 0.1), at + half * LOOP_BAR / 2, 0.35)
        pattern = (0, 1, 2, 1, 0, 1, 2, 1)
        for step, index in enumerate(pattern):
            octave_up = note(chord[index]) * 2
            pluck = damped_partials(0.6, [(octave_up, 1.0, 0.16), (octave_up * 2, 0.25, 0.07)], rng)
            mix_around(loop, fade_edges(filtered(pluck, "low", 3500), 0.003, 0.05), at + step * LOOP_BAR / 8, 0.22)
    return loop


# Name → (group of the voice table, maker). Group "knock" and "broken" names are what the plates' sound
# entries ask for; "wood_Common_Knock" and "wood_Thin_Broken" are the plates' defaults.
CLIPS = {
    # Knocks: (frequency, amplitude, decay) modes of each material.
    "wood_Common_Knock": ("knock", knock([(410, 1.0, 0.045), (1130, 0.55, 0.022), (2350, 0.25, 0.01)], 0.22, 1800)),
    "tile_Knock": ("knock", knock([(1380, 1.0, 0.05), (2950, 0.5, 0.03), (4420, 0.25, 0.018)], 0.25, 3500, 0.2)),
    "wood_Knock": ("knock", knock([(310, 1.0, 0.05), (820, 0.6, 0.025), (1710, 0.3, 0.012)], 0.22, 1400)),
    "brick_Knock": ("knock", knock([(175, 1.0, 0.04), (460, 0.5, 0.02), (980, 0.2, 0.008)], 0.2, 700, 0.4)),
    "stone_Knock": ("knock", knock([(118, 1.0, 0.07), (305, 0.6, 0.04), (690, 0.3, 0.02)], 0.28, 900, 0.35)),
    "glass_Knock": ("knock", knock([(2230, 1.0, 0.11), (5120, 0.45, 0.06), (7310, 0.2, 0.035)], 0.38, 5000, 0.12)),
    "marble_Knock": ("knock", knock([(1820, 1.0, 0.03), (3690, 0.5, 0.018), (5600, 0.2, 0.01)], 0.18, 4200, 0.3)),
    "ice_Knock": ("knock", knock([(2610, 1.0, 0.05), (4790, 0.5, 0.03), (6900, 0.2, 0.015)], 0.24, 6000, 0.3)),
    "crystal_Knock": ("knock", knock([(1568, 1.0, 0.16), (3136, 0.4, 0.11), (4704, 0.22, 0.07)], 0.6, 4000, 0.1)),
    "steel_Knock": ("knock", knock([(520, 1.0, 0.16), (1370, 0.6, 0.12), (2630, 0.4, 0.08), (3910, 0.2, 0.05)],
                                   0.48, 2500, 0.2)),
    "meteor_Knock": ("knock", knock([(88, 1.0, 0.09), (231, 0.6, 0.05), (530, 0.25, 0.02)], 0.32, 600, 0.45)),
    # Breaks: body modes, (frequency, q, gain) resonances of the burst, grains, length, grain pitch range,
    # grain decay and burst decay.
    "wood_Thin_Broken": ("broken", breaking([(380, 1.0, 0.04), (1050, 0.5, 0.02)], [(900, 2.0, 1.0), (2200, 3.0, 0.6)],
                                            14, 0.5, (900, 2600), 0.008, 0.06)),
    "tile_Broken": ("broken", breaking([(1400, 1.0, 0.04), (2900, 0.4, 0.02)], [(2400, 3.0, 1.0), (4100, 4.0, 0.6)],
                                       22, 0.55, (2500, 5200), 0.015, 0.05)),
    "wood_Broken": ("broken", breaking([(300, 1.0, 0.05), (800, 0.5, 0.025)], [(700, 2.0, 1.0), (1800, 3.0, 0.5)],
                                       18, 0.6, (700, 2200), 0.01, 0.08)),
    "brick_Broken": ("broken", breaking([(170, 1.0, 0.05), (450, 0.5, 0.02)], [(350, 1.5, 1.0), (900, 2.0, 0.5)],
                                        16, 0.6, (400, 1300), 0.01, 0.1)),
    "stone_Broken": ("broken", breaking([(115, 1.0, 0.08), (300, 0.5, 0.04)], [(250, 1.2, 1.0), (700, 2.0, 0.45)],
                                        20, 0.7, (300, 1100), 0.012, 0.14)),
    "glass_Broken": ("broken", breaking([(2200, 0.8, 0.06), (5100, 0.4, 0.04)], [(3800, 4.0, 1.0), (6500, 5.0, 0.7)],
                                        40, 0.8, (3000, 8500), 0.04, 0.05, 0.8)),
    "marble_Broken": ("broken", breaking([(1800, 1.0, 0.03), (3700, 0.4, 0.02)], [(1500, 2.5, 1.0), (3300, 3.0, 0.5)],
                                         18, 0.6, (1500, 4000), 0.012, 0.07)),
    "ice_Broken": ("broken", breaking([(2600, 0.9, 0.04), (4800, 0.4, 0.02)], [(3200, 3.5, 1.0), (5600, 4.0, 0.6)],
                                      30, 0.65, (2800, 7000), 0.02, 0.05)),
    "crystal_Broken": ("broken", breaking([(1568, 1.0, 0.15), (3136, 0.4, 0.1)], [(2350, 6.0, 1.0), (4700, 6.0, 0.6)],
                                          28, 0.9, (2000, 6300), 0.08, 0.06, 0.6)),
    "steel_Broken": ("broken", breaking([(520, 1.0, 0.14), (1370, 0.6, 0.1), (2630, 0.3, 0.06)],
                                        [(1100, 5.0, 1.0), (2600, 6.0, 0.6)], 10, 0.8, (900, 3000), 0.06, 0.12)),
    "meteor_Broken": ("broken", breaking([(85, 1.0, 0.12), (230, 0.5, 0.06)], [(160, 1.0, 1.0), (520, 1.5, 0.5)],
                                         24, 0.9, (250, 900), 0.015, 0.22)),
    # Swings: length, band start and end, q, where the swell peaks, low rumble.
    "swing_0": ("commonAttack", whoosh(0.32, 350, 1900, 1.6, 0.55)),
    "swing_1": ("commonAttack", whoosh(0.28, 500, 2600, 2.0, 0.5)),
    "swing_2": ("commonAttack", whoosh(0.36, 280, 1500, 1.4, 0.6)),
    "full_Attack": ("fullAttack", whoosh(0.6, 180, 1400, 1.2, 0.62, 0.5)),
    "focus_0": ("focus", focus(220, 660, 0.95, 7.0)),
    "focus_1": ("focus", focus(262, 786, 0.95, 9.0)),
    "fail_Thud": ("failAttack", fail_thud),
    "fail_Slide": ("failAttack", fail_slide),
    "fail_Bwomp": ("failAttack", fail_bwomp),
    "ui_Click": ("interface", click),
    "coin_Pickup": ("interface", coin),
    "diamond_Pickup": ("interface", diamond),
    "level_Win": ("interface", jingle(("C5", "E5", "G5"), ("C5", "E5", "G5", "C6"), 0.11, 0.9, TRIANGLE)),
    "level_Lose": ("interface", jingle(("G4", "F#4", "F4"), ("E4", "G4", "B4"), 0.24, 0.8, TRIANGLE, 0.008)),
    "city_Build": ("interface", building),
    "tap_Perfect": ("interface", diamond),
    "tap_Good": ("interface", coin),
    "tap_Miss": ("interface", fail_thud),
    # Not in the voice table: the main scene's music source names its file.
    "music_Loop": (None, music),
}

# Group order of the voice table; "fullAttack" holds its one clip under the empty item name.
GROUPS = ("commonAttack", "failAttack", "focus", "fullAttack", "knock", "broken", "interface")
EMPTY_NAMED = {"fullAttack"}

# Knock and break entries of each plate kind: (clip, volume, pitch). Two pitches of one clip give variety.
PLATE_VOICES = {
    "Box": (["wood_Common_Knock", 1.0, 1.0], ["wood_Common_Knock", 0.9, 1.1]),
    "Tile": (["tile_Knock", 0.9, 1.0], ["tile_Knock", 0.8, 1.12]),
    "Wood": (["wood_Knock", 1.0, 1.0], ["wood_Knock", 0.9, 1.15]),
    "Brick": (["brick_Knock", 1.0, 1.0], ["brick_Knock", 1.0, 0.9]),
    "Stone": (["stone_Knock", 1.0, 1.0], ["stone_Knock", 1.0, 0.88]),
    "Glass": (["glass_Knock", 0.7, 1.0], ["glass_Knock", 0.6, 1.1]),
    "Marble": (["marble_Knock", 0.9, 1.0], ["marble_Knock", 0.9, 0.92]),
    "Ice": (["ice_Knock", 0.8, 1.0], ["ice_Knock", 0.7, 1.12]),
    "Crystal": (["crystal_Knock", 0.6, 1.0], ["crystal_Knock", 0.6, 1.26]),
    "Steel": (["steel_Knock", 0.8, 1.0], ["steel_Knock", 0.8, 0.9]),
    "Meteor": (["meteor_Knock", 1.0, 1.0], ["meteor_Knock", 1.0, 0.85]),
}
PLATE_BREAKS = {
    "Box": (["wood_Thin_Broken", 0.6, 1.0],),
    "Tile": (["tile_Broken", 0.7, 1.0], ["tile_Broken", 0.6, 1.1]),
    "Wood": (["wood_Broken", 0.8, 1.0], ["wood_Thin_Broken", 0.6, 0.9]),
    "Brick": (["brick_Broken", 0.9, 1.0], ["brick_Broken", 0.8, 0.9]),
    "Stone": (["stone_Broken", 1.0, 1.0], ["stone_Broken", 0.9, 0.9]),
    "Glass": (["glass_Broken", 0.6, 1.0], ["glass_Broken", 0.55, 1.08]),
    "Marble": (["marble_Broken", 0.8, 1.0], ["marble_Broken", 0.8, 0.92]),
    "Ice": (["ice_Broken", 0.7, 1.0], ["ice_Broken", 0.6, 1.1]),
    "Crystal": (["crystal_Broken", 0.6, 1.0], ["crystal_Broken", 0.55, 1.12]),
    "Steel": (["steel_Broken", 0.8, 1.0], ["steel_Broken", 0.7, 0.9]),
    "Meteor": (["meteor_Broken", 1.0, 1.0], ["meteor_Broken", 0.9, 0.85]),
}

# ---- Output -----------------------------------------------------------------------------------------------


def wav_bytes(samples):
    peak = max((abs(x) for x in samples), default=0.0)
    scale = PEAK / peak if peak > 0 else 0.0
    frames = bytearray()
    for x in samples:
        value = max(-32767, min(32767, int(round(x * scale * 32767))))
        frames += value.to_bytes(2, "little", signed=True)
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))
    return buffer.getvalue()


def voice_table():
    groups = []
    for group in GROUPS:
        names = [name for name, (owner, _) in CLIPS.items() if owner == group]
        packs = [{"Name": "" if group in EMPTY_NAMED else name, "voice": f"sounds/{name}.wav"} for name in names]
        groups.append({"Name": group, "voicePacks": packs})

    def entries(rows):
        return {"voiceDataPacks": [{"name": n, "volume": v, "pitch": p} for n, v, p in rows]}

    plates = {kind: {"knockVoiceDatas": entries(PLATE_VOICES[kind]), "brokenVoiceDatas": entries(PLATE_BREAKS[kind])}
              for kind in PLATE_VOICES}
    table = {"voiceTeam": {"Name": "sounds", "voicePacks": groups}, "plateVoiceDatas": plates}
    return (to_json(table) + "\n").encode()


def to_json(value, depth=0):
    """Indented JSON that keeps each small record (a pack, an entry) on one line."""
    inner = "  " * (depth + 1)
    if isinstance(value, dict) and any(isinstance(v, (dict, list)) for v in value.values()):
        items = [f"{inner}{json.dumps(k)}: {to_json(v, depth + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + "  " * depth + "}"
    if isinstance(value, list) and value:
        return "[\n" + ",\n".join(inner + to_json(v, depth + 1) for v in value) + "\n" + "  " * depth + "]"
    return json.dumps(value, ensure_ascii=False)


def check_names():
    """The plate entries may only name clips of their group."""
    problems = []
    for kind, rows in PLATE_VOICES.items():
        problems += [f"{kind}: knock {n} is not in group knock" for n, _, _ in rows if CLIPS[n][0] != "knock"]
    for kind, rows in PLATE_BREAKS.items():
        problems += [f"{kind}: break {n} is not in group broken" for n, _, _ in rows if CLIPS[n][0] != "broken"]
    return problems


def build():
    files = {}
    for name, (_, make) in CLIPS.items():
        rng = random.Random(zlib.crc32(name.encode()))
        files[f"{name}.wav"] = wav_bytes(make(rng))
    files["voices.json"] = voice_table()
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", type=Path, default=ROOT / "assets" / "sounds")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    problems = check_names()
    files = build()
    total = sum(len(data) for data in files.values())
    if total > BUDGET_BYTES:
        problems.append(f"the sounds take {total} bytes, more than the budget of {BUDGET_BYTES}")
    if args.check:
        for name, data in files.items():
            path = args.out / name
            if not path.is_file() or path.read_bytes() != data:
                problems.append(f"{path} differs from what tools/make_sounds.py makes")
    if problems:
        print("\n".join(problems))
        return 1
    if not args.check:
        args.out.mkdir(parents=True, exist_ok=True)
        for name, data in files.items():
            (args.out / name).write_bytes(data)
    seconds = sum((len(d) - 44) / 2 / RATE for n, d in files.items() if n.endswith(".wav"))
    print(f"{len(files) - 1} clips, {seconds:.1f} s, {total} bytes in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
