#!/usr/bin/env python3
"""Synthesizes the game's sound clips into assets/sounds/ as 16-bit mono 22050 Hz WAV files.

Standard library only, with a fixed random seed per clip: running it again writes the same bytes.
Usage: scripts/make-sounds.py [OUTPUT_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2 * math.pi


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def add(buf, start, samples, gain=1.0, wrap=False):
    """Mixes `samples` into `buf` from sample `start`; with `wrap` the tail continues at the start
    of the buffer, which keeps loops seamless."""
    n = len(buf)
    for i, s in enumerate(samples):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += s * gain


def envelope(n, attack, release, sustain=1.0):
    """Linear attack, hold at `sustain`, linear release; lengths in samples."""
    out = []
    for i in range(n):
        if i < attack:
            e = i / max(1, attack)
        elif i >= n - release:
            e = sustain * (n - i) / max(1, release)
        else:
            e = sustain
        out.append(e)
    return out


def tone(freq, seconds, shape="sine", attack=0.005, release=0.05, vibrato=0.0):
    n = int(round(seconds * RATE))
    env = envelope(n, int(attack * RATE), int(release * RATE))
    out = []
    phase = 0.0
    for i in range(n):
        f = freq * (1 + vibrato * math.sin(TAU * 5.5 * i / RATE))
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(TAU * p)
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "triangle":
            v = 4 * abs(p - 0.5) - 1
        else:  # saw
            v = 2 * p - 1
        out.append(v * env[i])
    return out


def sweep(f0, f1, seconds, shape="sine", attack=0.002, release=0.05):
    """A tone whose frequency glides exponentially from f0 to f1."""
    n = int(round(seconds * RATE))
    env = envelope(n, int(attack * RATE), int(release * RATE))
    out = []
    phase = 0.0
    for i in range(n):
        f = f0 * (f1 / f0) ** (i / max(1, n - 1))
        phase += f / RATE
        p = phase % 1.0
        v = math.sin(TAU * p) if shape == "sine" else (1.0 if p < 0.5 else -1.0)
        out.append(v * env[i])
    return out


def noise(rng, seconds, decay=None, lowpass=1.0):
    """White noise, optionally with an exponential decay (time constant in seconds) and a one-pole
    low-pass (1.0 = none, smaller = darker)."""
    n = int(round(seconds * RATE))
    out = []
    y = 0.0
    for i in range(n):
        x = rng.uniform(-1, 1)
        y += lowpass * (x - y)
        e = math.exp(-i / (decay * RATE)) if decay else 1.0
        out.append(y * e)
    return out


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def normalize(buf, peak=0.8):
    m = max(1e-9, max(abs(s) for s in buf))
    return [s * peak / m for s in buf]


def write(path, buf):
    frames = bytearray()
    for s in buf:
        v = int(round(max(-1.0, min(1.0, s)) * 32767))
        frames += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


# --- interface and event sounds -------------------------------------------------------------


def click(rng):
    buf = silence(0.06)
    add(buf, 0, tone(1800, 0.03, "square", attack=0.001, release=0.025), 0.5)
    add(buf, 0, noise(rng, 0.02, decay=0.004), 0.4)
    return normalize(buf, 0.7)


def popup(rng):
    buf = silence(0.22)
    add(buf, 0, sweep(420, 1260, 0.18, "sine", release=0.08), 0.8)
    add(buf, int(0.05 * RATE), tone(1680, 0.12, "triangle", release=0.1), 0.25)
    return normalize(buf, 0.7)


def coin(rng):
    buf = silence(0.35)
    add(buf, 0, tone(midi(83), 0.07, "square", release=0.02), 0.35)  # B5
    add(buf, int(0.07 * RATE), tone(midi(88), 0.26, "square", release=0.22), 0.35)  # E6
    return normalize(buf, 0.7)


def star(rng):
    buf = silence(0.6)
    for k, note in enumerate((76, 79, 84, 88)):  # E5 G5 C6 E6 arpeggio with sparkle
        add(buf, int(k * 0.07 * RATE), tone(midi(note), 0.3, "triangle", release=0.25), 0.4)
    add(buf, int(0.28 * RATE), noise(rng, 0.3, decay=0.08, lowpass=0.9), 0.08)
    return normalize(buf, 0.75)


def success(rng):
    buf = silence(1.6)
    # C major fanfare: C5 E5 G5 then a held C6 chord.
    for k, note in enumerate((72, 76, 79)):
        add(buf, int(k * 0.14 * RATE), tone(midi(note), 0.16, "square", release=0.05), 0.3)
    start = int(0.42 * RATE)
    for note in (72, 76, 79, 84):
        add(buf, start, tone(midi(note), 1.1, "triangle", release=0.7, vibrato=0.004), 0.3)
    return normalize(buf, 0.8)


def fail(rng):
    buf = silence(1.5)
    # Falling "wah wah wah waaah": G4 F#4 F4, then a long E4 with vibrato.
    for k, note in enumerate((67, 66, 65)):
        add(buf, int(k * 0.28 * RATE), tone(midi(note), 0.26, "saw", release=0.08), 0.3)
    add(buf, int(0.84 * RATE), tone(midi(64), 0.62, "saw", release=0.3, vibrato=0.012), 0.3)
    return normalize(buf, 0.75)


def crash(rng):
    buf = silence(1.2)
    add(buf, 0, noise(rng, 1.2, decay=0.25, lowpass=0.35), 1.0)  # body
    add(buf, 0, noise(rng, 0.4, decay=0.05, lowpass=1.0), 0.6)  # impact
    add(buf, 0, sweep(120, 40, 0.35, "sine", release=0.2), 0.9)  # thump
    for k in range(6):  # debris clinks
        t = int(rng.uniform(0.1, 0.9) * RATE)
        add(buf, t, tone(rng.uniform(2000, 4200), 0.06, "triangle", release=0.05), 0.15)
    return normalize(buf, 0.85)


# --- loops ----------------------------------------------------------------------------------


def engine(rng):
    """A one-second idle rumble. Every partial is a whole number of cycles per second and the
    noise is filtered circularly, so the clip loops without a click."""
    n = RATE
    buf = [0.0] * n
    for f, g in ((45, 0.5), (90, 0.35), (135, 0.2), (180, 0.12), (270, 0.06)):
        for i in range(n):
            # A 9 Hz firing pulse modulates the tone.
            am = 0.75 + 0.25 * math.sin(TAU * 9 * i / n)
            buf[i] += g * am * math.sin(TAU * f * i / n)
    raw = [rng.uniform(-1, 1) for _ in range(n)]
    y = 0.0
    for rounds in range(2):  # the second pass starts from the end state: the filter wraps around
        for i in range(n):
            y += 0.05 * (raw[i] - y)
            if rounds == 1:
                buf[i] += 0.6 * y
    return normalize(buf, 0.7)


def siren(rng):
    """A two-second wail: up and down once, whole cycles of the sweep, so it loops."""
    n = 2 * RATE
    buf = [0.0] * n
    phase = 0.0
    for i in range(n):
        f = 950 + 350 * math.sin(TAU * i / n - math.pi / 2)
        phase += f / RATE
        p = phase % 1.0
        buf[i] = 0.6 * math.sin(TAU * p) + 0.25 * (4 * abs(p - 0.5) - 1)
    # Nudge the frequency so the total phase is a whole number of cycles: no step at the seam.
    cycles = phase
    target = round(cycles)
    scale = target / cycles
    phase = 0.0
    for i in range(n):
        f = (950 + 350 * math.sin(TAU * i / n - math.pi / 2)) * scale
        phase += f / RATE
        p = phase % 1.0
        buf[i] = 0.6 * math.sin(TAU * p) + 0.25 * (4 * abs(p - 0.5) - 1)
    return normalize(buf, 0.7)


def water(rng):
    """Two seconds of hose spray: filtered noise with a slow swell, filtered circularly."""
    n = 2 * RATE
    raw = [rng.uniform(-1, 1) for _ in range(n)]
    buf = [0.0] * n
    lo = hi = 0.0
    for rounds in range(2):
        for i in range(n):
            lo += 0.25 * (raw[i] - lo)
            hi += 0.02 * (raw[i] - hi)
            if rounds == 1:
                swell = 0.8 + 0.2 * math.sin(TAU * 2 * i / n)
                buf[i] = swell * (0.7 * (lo - hi) + 0.3 * hi)
    return normalize(buf, 0.6)


# --- music ----------------------------------------------------------------------------------


def kick():
    return [s * max(0.0, 1 - i / 2700) for i, s in enumerate(sweep(140, 45, 0.12, "sine", release=0.06))]


def hat(rng):
    return noise(rng, 0.04, decay=0.008, lowpass=1.0)


def snare(rng):
    buf = noise(rng, 0.16, decay=0.04, lowpass=0.7)
    add(buf, 0, tone(190, 0.08, "triangle", release=0.06), 0.5)
    return buf


def song(rng, bpm, chords, melody, lead="square", bass_shape="triangle", swing=0.0):
    """A loop of len(chords) bars in 4/4. `chords` holds a root note per bar (with a minor flag),
    `melody` a list of (beat, midi note, beats long). Tails wrap to the start, so the loop is
    seamless."""
    beat = 60.0 / bpm
    bars = len(chords)
    n = int(round(bars * 4 * beat * RATE))
    buf = [0.0] * n

    def at(b):
        return int(round(b * beat * RATE))

    for bar, (root, minor) in enumerate(chords):
        third = 3 if minor else 4
        b0 = bar * 4
        # Bass: root on 1 and 3, fifth on 2 and 4, an octave below the chord.
        for k, step in enumerate((0, 7, 0, 7)):
            add(buf, at(b0 + k), tone(midi(root - 12 + step), beat * 0.9, bass_shape,
                                      release=0.05), 0.28, wrap=True)
        # Pad: the triad held softly over the bar.
        for step in (0, third, 7):
            add(buf, at(b0), tone(midi(root + step), beat * 4, "triangle", attack=0.05,
                                  release=0.3), 0.06, wrap=True)
        # Drums.
        for k in range(4):
            add(buf, at(b0 + k), kick() if k % 2 == 0 else snare(rng), 0.35, wrap=True)
            add(buf, at(b0 + k + 0.5 + swing), hat(rng), 0.12, wrap=True)
    for b, note, length in melody:
        add(buf, at(b), tone(midi(note), length * beat * 0.95, lead, attack=0.004, release=0.06,
                             vibrato=0.003), 0.16, wrap=True)
    return normalize(buf, 0.8)


def menu_music(rng):
    # 120 bpm, 5 bars = 10 s: C G Am F C, a bright lead.
    chords = [(60, False), (55, False), (57, True), (53, False), (60, False)]
    mel = []
    phrase = [(0, 76, 1), (1, 79, 1), (2, 81, 0.5), (2.5, 79, 0.5), (3, 76, 1),
              (4, 74, 1), (5, 71, 1), (6, 74, 1), (7, 79, 1),
              (8, 72, 1), (9, 76, 1), (10, 81, 1.5), (11.5, 79, 0.5),
              (12, 77, 1), (13, 76, 1), (14, 74, 2),
              (16, 72, 1), (17, 76, 1), (18, 79, 1), (19, 72, 1)]
    mel.extend(phrase)
    return song(rng, 120, chords, mel, lead="square")


def mission_music_0(rng):
    # 140 bpm, 6 bars ~ 10.3 s: driving minor groove, Am F G Em Am G.
    chords = [(57, True), (53, False), (55, False), (52, True), (57, True), (55, False)]
    mel = []
    riff = [(0, 69, 0.5), (0.5, 72, 0.5), (1, 76, 1), (2, 74, 0.5), (2.5, 72, 0.5), (3, 71, 1)]
    for bar in range(6):
        shift = (0, -4, -2, -5, 0, -2)[bar]
        for b, note, length in riff:
            mel.append((bar * 4 + b, note + shift, length))
    return song(rng, 140, chords, mel, lead="saw", swing=0.0)


def mission_music_1(rng):
    # 100 bpm, 4 bars = 9.6 s: a slower, tense line over Dm Bb C A.
    chords = [(62, True), (58, False), (60, False), (57, False)]
    mel = [(0, 74, 1.5), (1.5, 77, 0.5), (2, 76, 1), (3, 74, 1),
           (4, 70, 2), (6, 72, 1), (7, 74, 1),
           (8, 76, 1.5), (9.5, 72, 0.5), (10, 74, 1), (11, 76, 1),
           (12, 73, 3), (15, 69, 1)]
    return song(rng, 100, chords, mel, lead="triangle", bass_shape="square", swing=0.08)


CLIPS = [
    ("click", click),
    ("popup", popup),
    ("coin", coin),
    ("star", star),
    ("success", success),
    ("fail", fail),
    ("siren", siren),
    ("engine", engine),
    ("menu_music", menu_music),
    ("mission_music_0", mission_music_0),
    ("mission_music_1", mission_music_1),
    ("crash", crash),
    ("water", water),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(out, exist_ok=True)
    total = 0
    for seed, (name, make) in enumerate(CLIPS):
        buf = make(random.Random(1000 + seed))
        path = os.path.join(out, name + ".wav")
        write(path, buf)
        size = os.path.getsize(path)
        total += size
        print(f"{name:16s} {len(buf) / RATE:6.2f} s {size:8d} bytes")
    print(f"{'total':16s} {'':8s} {total:8d} bytes")


if __name__ == "__main__":
    main()
