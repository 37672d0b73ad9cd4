#!/usr/bin/env python3
"""Writes the seed corpus: short host sessions spelled in the harness's own
encoding (see fuzz_input.cpp and the step decoders), one file per session.
The first byte picks the edition: 0 the VST2 one, 1 the LV2 one.
Run by hand after changing the encoding: fuzz/make_seeds.py fuzz/corpus"""
import struct
import sys
from pathlib import Path

AWKWARD = {"0": 0, "-0": 1, "1": 2, "-1": 3, "1e6": 6, "2.5": 8, "1e30": 10, "1e300": 14,
           "nan": 26, "inf": 28, "-inf": 29}
RATES = {0.0: 0, -1.0: 1, -44100.0: 2, 1.0: 3, 768000.0: 4, 44100.0: 5, 48000.0: 6,
         "nan": 7, "inf": 8, "-0": 9}


def dispatch(opcode, index=0, value=0, rate=None, data=None):
    out = bytes([0, 1, opcode + 10, index + 2]) + struct.pack("<q", value)
    if opcode == 10:
        out += bytes([RATES[rate]])
    else:
        out += bytes([2]) + struct.pack("<H", 0)  # opt: a value in 0..1
    if data is not None:  # opcodes that read their pointer
        out += bytes([1]) + struct.pack("<H", len(data)) + data + bytes([0])
    else:
        out += bytes([1])  # a buffer, not null
    return out


def set_parameter(index, value):
    return bytes([1, index + 2, 0, 1]) + struct.pack("<f", value)


def block(double, frames, amplitude="1", repeats=0, layout=0):
    noise = bytes([1, 0, AWKWARD[amplitude]]) + struct.pack("<I", 12345)
    return (bytes([2, 3 if double else 1, 3]) + struct.pack("<H", frames - 1) + noise + noise +
            bytes([layout, repeats if repeats else 200]))


def scattered_block(double, frames, value):
    hits = bytes([8]) + b"".join(struct.pack("<H", 17 * k) + bytes([0, AWKWARD[value]])
                                 for k in range(8))
    return (bytes([2, 3 if double else 1, 3]) + struct.pack("<H", frames - 1) + bytes([3]) + hits +
            bytes([3]) + hits + bytes([0, 200]))


VERSION = bytes([0, 0])  # the VST2 edition, a host of version 2400
SEEDS = {
    "texts": VERSION + b"".join(dispatch(op, index=i) for op in (5, 6, 7, 8, 45, 47, 48)
                                for i in (0, 6, 7)),
    "program-name-and-cando": VERSION + dispatch(4, data=b"A" * 40) + dispatch(5) +
    dispatch(51, data=b"x2in2out") + dispatch(51, data=b"plugAs"),
    "chunks": VERSION + dispatch(23) + dispatch(24, value=28, data=bytes(range(28))) +
    dispatch(24, value=-4294967268, data=b"\x7f") + dispatch(23),
    "blocks-both-paths": VERSION + dispatch(12, value=1) + block(False, 256) + block(True, 17) +
    dispatch(12, value=0) + dispatch(12, value=1) + block(True, 1, layout=2) + block(False, 2048),
    "awkward-samples": VERSION + scattered_block(True, 512, "nan") + scattered_block(True, 512, "inf") +
    scattered_block(True, 512, "1e300") + block(False, 512) + block(True, 512),
    "parameters": VERSION + set_parameter(6, 2.5) + set_parameter(4, 1.0) + set_parameter(0, 0.0) +
    set_parameter(1, 1.0) + block(False, 300) + set_parameter(6, 1.0) + block(True, 300),
    "sample-rates": VERSION + b"".join(dispatch(10, rate=r) + block(r != 1.0, 128)
                                       for r in (0.0, 1.0, 768000.0, "inf", 44100.0)),
    # A negative rate with the envelope pulling the cutoff down, long enough
    # for the slowest hold to come round.
    "negative-rate-long-run": VERSION + dispatch(10, rate=-1.0) + set_parameter(2, 0.0) +
    set_parameter(3, 0.0) + block(True, 2048, repeats=7) + block(True, 2048),
    "negative-zero-rate-long-run": VERSION + dispatch(10, rate="-0") + set_parameter(2, 0.0) +
    set_parameter(3, 0.0) + block(True, 2048, repeats=7) + block(True, 2048),
    "nan-rate-long-run": VERSION + dispatch(10, rate="nan") + set_parameter(3, 0.0) +
    block(True, 2048, amplitude="1e6", repeats=7) + block(False, 2048),
}

LV2_RATES = {0.0: 0, -1.0: 1, -44100.0: 2, 1.0: 3, 768000.0: 4, 44100.0: 5, 48000.0: 6,
             1e300: 7, "nan": 8, "inf": 9, "-inf": 10, "-0": 11}


def lv2(rate=44100.0, index=0):
    """The LV2 edition: the descriptor's index, the rate, no features."""
    pick = 0 if index == 0 else 240 + index
    return bytes([1, pick, LV2_RATES[rate], 0])


def connect(port, buffer):
    """Port to audio buffer or control cell `buffer`; ports above 10 take the stray buffer."""
    target = 4 + buffer if port < 4 else 7 + buffer if port < 11 else 1
    index = bytes([port]) if port < 13 else bytes([224]) + struct.pack("<I", port)
    return bytes([0]) + index + bytes([target])


def control(cell, value):
    if isinstance(value, str):  # an awkward value
        return bytes([1, cell, 0, AWKWARD[value]])
    return bytes([1, cell, 2]) + struct.pack("<H", round(value * 65535))


ACTIVATE, DEACTIVATE = bytes([2, 0]), bytes([2, 2])


def run(frames, inputs=2, amplitude="1", repeats=0):
    """A run with noise in each of the `inputs` buffers that feed an input port."""
    noise = bytes([1, 0, AWKWARD[amplitude]]) + struct.pack("<I", 12345)
    count = bytes([frames]) if frames < 2 else bytes([3]) + struct.pack("<H", frames - 1)
    return bytes([3]) + count + noise * inputs + bytes([repeats if repeats else 200])


LV2_SEEDS = {
    "lv2-runs": lv2() + ACTIVATE + control(2, 0.3) + control(3, 0.85) + run(512) + run(0) + run(1) +
    run(2048) + run(17),
    # Outputs on the inputs' buffers, then crosswise, then both outputs on one buffer.
    "lv2-in-place": lv2() + ACTIVATE + connect(2, 0) + connect(3, 1) + run(512) + connect(2, 1) +
    connect(3, 0) + run(300) + connect(3, 2) + connect(2, 2) + run(64),
    "lv2-controls": lv2() + ACTIVATE + b"".join(control(c, v) for c, v in enumerate(
        ("nan", "inf", "-inf", "2.5", "-1", "1e30", "-0"))) + run(512) + run(512),
    "lv2-stray-ports": lv2() + connect(11, 0) + connect(12, 0) + connect(0xFFFFFFFF, 0) + ACTIVATE +
    run(256),
    "lv2-activation-order": lv2() + DEACTIVATE + run(128) + ACTIVATE + ACTIVATE + run(128) +
    DEACTIVATE + DEACTIVATE + ACTIVATE + run(128, amplitude="1e300") + ACTIVATE + run(128),
    "lv2-other-index": lv2(index=1),
}
for name, rate in (("zero", 0.0), ("negative", -1.0), ("nan", "nan"), ("inf", "inf")):
    LV2_SEEDS[f"lv2-{name}-rate-long-run"] = lv2(rate) + ACTIVATE + control(2, 0.0) + control(3, 0.0) + \
        run(2048, repeats=7) + run(2048)
SEEDS.update(LV2_SEEDS)

if __name__ == "__main__":
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus")
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (folder / name).write_bytes(data)
