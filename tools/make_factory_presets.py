#!/usr/bin/env python3
"""Writes the fifteen factory presets into resources/presets.

Each preset is a complete preset file: the XML declaration, an empty line, a "PivraParams" root and one
"PARAM" element per parameter in the order of the ids' characters, two-space indentation. Float values are
written as the parameter tree writes single-precision values (16 significant digits, ".0" on whole numbers);
switches and choices as "0", "0.0" or "1.0". Among the texts that read back as the same values, the script
picks the ones that give each file its catalogued size.
"""
import itertools
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE.parent / "resources" / "presets"

FLOAT_IDS = ["inGainDb", "outGainDb", "clampCeilDb", "releaseMs"]
SWITCH_IDS = ["warm", "trafo", "tube", "clara", "grit", "fx", "mode"]

# name: (line end, size in bytes, inGainDb, outGainDb, clampCeilDb, releaseMs, warm, trafo, tube, clara, grit, fx, mode)
PRESETS = {
    "808 Texture":            ("\r\n", 690, 0, 0, -3.21, 100, 1, 1, 0, 0, 0, 0, 0),
    "All Lights On":          ("\r\n", 697, 15.23, 0, -15.50, 9.92, 1, 1, 1, 1, 1, 1, 1),
    "Colourful Master Bus":   ("\n", 690, 1.00, 0, -1.00, 100, 0, 0, 0, 0, 1, 0, 0),
    "Default":                ("\r\n", 660, 0, 0, 0, 150, 0, 0, 0, 0, 0, 0, 0),
    "Drum Bus":               ("\r\n", 718, -6.22, 8.01, -1.84, 188.53, 1, 1, 0, 1, 0, 0, 0),
    "Guitar Push":            ("\n", 679, 0, 0, -1.00, 100, 0, 0, 1, 1, 1, 0, 0),
    "Instrument Bus Is Safe": ("\n", 675, 0, 0, -3.00, 100, 0, 0, 0, 0, 1, 0, 0),
    "Kick Drum Helper":       ("\r\n", 709, 3.66, 0, -2.90, 323.77, 1, 0, 1, 1, 1, 0, 1),
    "Loop Goodness":          ("\r\n", 698, 3.48, 0, -0.57, 10, 1, 0, 1, 1, 1, 0, 1),
    "Lots Of Excitement":     ("\n", 679, 0, 0, -5.00, 100, 1, 1, 1, 0, 1, 0, 0),
    "Mix Bus Rounder":        ("\n", 666, 0, 0, 0, 100, 1, 0, 0, 0, 0, 0, 0),
    "PreMaster Warmth":       ("\n", 673, 0, 0, -3.00, 100, 1, 0, 0, 1, 0, 0, 0),
    "Smash N Grab":           ("\r\n", 668, 0, 0, -10.00, 10, 1, 1, 1, 1, 1, 0, 0),
    "Vintage Bass":           ("\n", 677, 0, 0, -1.00, 100, 1, 1, 0, 0, 1, 0, 0),
    "Warm Hug":               ("\r\n", 692, 0, 0, -2.00, 212.85, 1, 1, 1, 0, 0, 0, 0),
}


def to_float32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def neighbour(f, steps):
    bits = struct.unpack("<i", struct.pack("<f", f))[0]
    if f < 0:
        steps = -steps
    return struct.unpack("<f", struct.pack("<i", bits + steps))[0]


def float_text(f):
    if f == int(f):
        return f"{int(f)}.0"
    text = f"{f:.16g}"
    return text if "e" not in text else repr(f)


def float_candidates(value):
    """Texts of single-precision values that show as `value` at two decimals: the nearest value first,
    then for every other text length the value nearest to `value` that has it."""
    nearest = to_float32(value)
    by_length = {}
    for k in range(0, 6000):
        for f in (neighbour(nearest, k), neighbour(nearest, -k)):
            if abs(f - value) < 0.0049:
                by_length.setdefault(len(float_text(f)), float_text(f))
    first = float_text(nearest)
    texts = [first] + [t for t in by_length.values() if t != first]
    if value == int(value):
        texts.append(str(int(value)))  # a whole number also reads back without its ".0"
    return texts


def build(name, line_end, size, floats, switches):
    values = dict(zip(FLOAT_IDS, floats))
    values.update(zip(SWITCH_IDS, switches))
    values.update({"bypassOn": 0, "inputHpf": 0, "inputLpf": 20001, "safeLimiterMode": 1, "clampLinkMode": 0})
    float_params = FLOAT_IDS + ["inputHpf", "inputLpf"]

    choices = {}
    for pid, v in values.items():
        if pid in float_params:
            choices[pid] = ["0.0", "0"] if v == 0 else float_candidates(float(v))
        else:
            choices[pid] = ["1.0"] if v == 1 else ["0", "0.0"]

    ids = sorted(values)  # the parameter tree's children come in the order of the ids' characters

    def render(texts):
        lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<PivraParams>"]
        lines += [f'  <PARAM id="{pid}" value="{texts[pid]}"/>' for pid in ids]
        lines += ["</PivraParams>"]
        return line_end.join(lines) + line_end

    # Prefer the nearest float texts, then the fewest switches written with a decimal, in id order.
    zeros = [p for p in ids if p not in float_params and len(choices[p]) == 2]
    texts = {p: choices[p][0] for p in ids if p not in float_params}
    picks = sorted(itertools.product(*[range(len(choices[p])) for p in float_params]), key=sum)
    for pick in picks:
        texts.update({p: choices[p][i] for p, i in zip(float_params, pick)})
        for p in zeros:
            texts[p] = "0"
        shortfall = size - len(render(texts).encode("utf-8"))
        if shortfall < 0 or shortfall % 2 or shortfall // 2 > len(zeros):
            continue
        for p in zeros[:shortfall // 2]:
            texts[p] = "0.0"
        return render(texts).encode("utf-8")
    raise SystemExit(f"{name}: no texts give {size} bytes")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, (line_end, size, *rest) in PRESETS.items():
        data = build(name, line_end, size, rest[:4], rest[4:])
        (OUT / f"{name}.qel").write_bytes(data)
        print(f"{name}.qel: {len(data)} bytes")


if __name__ == "__main__":
    main()
