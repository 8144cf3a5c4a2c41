#!/usr/bin/env python3
"""Writes content/sounds/music.json: three pieces of a minute each, composed here from a few
rules (a chord progression per section, a bass on the roots, a pad, a tune walking a
pentatonic scale from a fixed seed, soft hats), and the ball's contact click.

Each piece runs its minute through sections that differ (tune seeds, registers, which parts
play), so nothing repeats before the piece ends; the music player then moves to the next one.
"""
import json
import os
import random
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "sounds")
LENGTH = 60.0


def hz(midi):
    return round(440.0 * 2 ** ((midi - 69) / 12.0), 2)


MAJOR = [0, 2, 4, 5, 7, 9, 11]
PENTA = [0, 2, 4, 7, 9]
# Chords as scale degrees (0 = I).
PROGRESSIONS = {
    "A": [0, 5, 3, 4],   # I vi IV V
    "B": [3, 4, 0, 5],   # IV V I vi
    "C": [5, 3, 0, 4],   # vi IV I V
    "D": [0, 3, 5, 4],   # I IV vi V
}


def triad(root_midi, degree):
    notes = []
    for k in (0, 2, 4):
        step = degree + k
        notes.append(root_midi + MAJOR[step % 7] + 12 * (step // 7))
    return notes


def piece(key, bpm, sections, seed, lead_wave, pad_wave, hats=True, lowpass=1400):
    rng = random.Random(seed)
    beat = 60.0 / bpm
    bar = 4 * beat
    parts = []
    t = 0.0
    for si, (prog, lead_oct, busy) in enumerate(sections):
        chords = PROGRESSIONS[prog]
        for ci, degree in enumerate(chords):
            if t + bar > LENGTH + 1e-6:
                break
            notes = triad(key, degree)
            # Pad: the chord held across the bar.
            parts.append({"type": "chord", "freqs": [hz(n) for n in notes], "wave": pad_wave, "start": round(t, 4),
                          "duration": round(bar, 4), "gain": 0.16,
                          "envelope": {"attack": 0.15, "decay": 0.4, "sustain": 0.7, "release": 0.4},
                          "filter": {"lowpass": lowpass}})
            # Bass: root on the beats 1 and 3, the fifth between on busy sections.
            for b in range(4):
                if b % 2 and not busy:
                    continue
                n = notes[0] - 12 if b % 2 == 0 else notes[0] - 5
                parts.append({"type": "tone", "freq": hz(n), "wave": "sine", "start": round(t + b * beat, 4),
                              "duration": round(beat * 0.9, 4), "gain": 0.3,
                              "envelope": {"attack": 0.01, "decay": 0.2, "sustain": 0.5, "release": 0.1}})
            # Tune: eighth notes or quarters walking the pentatonic scale near the chord.
            step = beat / 2 if busy else beat
            pos = rng.randrange(len(PENTA))
            k = 0.0
            while k < bar - 1e-6:
                if rng.random() < (0.78 if busy else 0.65):
                    pos = max(0, min(9, pos + rng.choice([-2, -1, -1, 0, 1, 1, 2])))
                    n = key + lead_oct * 12 + PENTA[pos % 5] + 12 * (pos // 5)
                    length = step * (2 if rng.random() < 0.2 else 1)
                    length = min(length, bar - k)
                    parts.append({"type": "tone", "freq": hz(n), "wave": lead_wave, "start": round(t + k, 4),
                                  "duration": round(length * 0.92, 4), "gain": 0.17,
                                  "envelope": {"attack": 0.01, "decay": 0.12, "sustain": 0.55, "release": 0.08},
                                  "filter": {"lowpass": 3200}})
                    k += length
                else:
                    k += step
            if hats and busy:
                for h in range(8):
                    parts.append({"type": "noise", "start": round(t + h * beat / 2, 4), "duration": 0.05,
                                  "gain": 0.06 if h % 2 else 0.1, "filter": {"lowpass": 7000},
                                  "envelope": {"attack": 0.001, "release": 0.04}})
            t += bar
    return {"length": LENGTH, "volume": 0.7, "parts": parts}


def main():
    music = {
        # Bright and easy, C major at 120 bpm: 30 bars.
        "music_meadow": piece(60, 120, [("A", 1, False), ("A", 1, True), ("B", 1, True), ("C", 2, False),
                                        ("A", 1, True), ("D", 2, True), ("B", 1, False), ("A", 1, True)] * 2,
                              seed=11, lead_wave="triangle", pad_wave="triangle"),
        # A bouncier workshop tune in F at 132 bpm.
        "music_workshop": piece(65, 132, [("D", 1, True), ("B", 1, True), ("A", 2, False), ("C", 1, True),
                                          ("D", 2, True), ("A", 1, False), ("B", 1, True), ("C", 2, True)] * 2,
                                seed=23, lead_wave="square", pad_wave="sine", lowpass=1200),
        # Slow and dreamy for the night boards, G at 100 bpm.
        "music_starlight": piece(55, 100, [("C", 2, False), ("A", 2, False), ("D", 1, True), ("B", 2, False),
                                           ("C", 1, True), ("A", 2, False), ("D", 2, True)] * 2,
                                 seed=37, lead_wave="sine", pad_wave="triangle", hats=False, lowpass=1000),
    }
    with open(os.path.join(OUT, "music.json"), "w") as f:
        f.write("{\n")
        items = list(music.items())
        for i, (name, rec) in enumerate(items):
            f.write(' "%s": {"length": %s, "volume": %s, "parts": [\n' % (name, rec["length"], rec["volume"]))
            f.write(",\n".join("  " + json.dumps(p, separators=(", ", ": ")) for p in rec["parts"]))
            f.write("\n ]}" + ("," if i + 1 < len(items) else "") + "\n")
        f.write("}\n")
    for name, rec in music.items():
        print(name, len(rec["parts"]), "parts")


if __name__ == "__main__":
    main()
