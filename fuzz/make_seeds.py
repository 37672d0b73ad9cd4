#!/usr/bin/env python3
"""Writes the seed corpus: short host sessions spelled in the harness's own
encoding (see fuzz_input.cpp and the step decoders), one file per session.
The first byte picks the edition: 0 the VST2 one, 1 the LV2 one, 2 the VST3
one, 3 the CLAP one.
Run by hand after changing the encoding: fuzz/make_seeds.py fuzz/corpus"""
import struct
import sys
from pathlib import Path

AWKWARD = {"0": 0, "-0": 1, "1": 2, "-1": 3, "0.5": 4, "0.25": 5, "1e6": 6, "2.5": 8, "1e30": 10, "1e300": 14,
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


def connect(port, buffer, key=False):
    """Port to audio buffer or control cell `buffer`; ports above 10 take the stray buffer, but
    for Lumpet Key's key (key=True) ports 11 and 12 are audio too; buffer None connects null."""
    if buffer is None:
        return bytes([0, port, 0])
    audio = port < 4 or (key and port in (11, 12))
    target = 4 + buffer if audio else 7 + buffer if port < 11 else 1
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
    "lv2-other-index": lv2(index=2),
    # Lumpet Key: the key on the inputs, one key port left null, the key on the outputs, a port
    # past the key.
    "lv2-key": lv2(index=1) + ACTIVATE + connect(11, 0, key=True) + connect(12, 1, key=True) +
    run(512) + connect(11, None) + run(300) + connect(11, 2, key=True) + connect(12, 3, key=True) +
    run(256, inputs=4) + connect(13, 0) + run(64, inputs=4),
}
for name, rate in (("zero", 0.0), ("negative", -1.0), ("nan", "nan"), ("inf", "inf")):
    LV2_SEEDS[f"lv2-{name}-rate-long-run"] = lv2(rate) + ACTIVATE + control(2, 0.0) + control(3, 0.0) + \
        run(2048, repeats=7) + run(2048)
SEEDS.update(LV2_SEEDS)


def any_double(value):
    """A double as FuzzInput::anyDouble reads it: an awkward value, else one in -1..1."""
    if value in AWKWARD:
        return bytes([0, AWKWARD[value]])
    return bytes([2]) + struct.pack("<H", round((value + 1) * 32767.5))


def noise(amplitude="1"):
    return bytes([1]) + any_double(amplitude) + struct.pack("<I", 12345)


def frame_count(frames):
    """pickBlockFrames: 0, 1, or 1 + a u16."""
    return bytes([frames]) if frames < 2 else bytes([3]) + struct.pack("<H", frames - 1)


def repeat(times):
    """pickRepeats: 1 + 16 * k for a byte k below 8, else once."""
    return bytes([(times - 1) // 16 if times > 1 else 200])


CHUNK = struct.pack("<7f", 0.4, 0.6, 0.55, 0.8, 0.35, 0.7, 1.0)
ODD_CHUNK = struct.pack("<7f", 2.5, -1.0, float("inf"), 0.5, float("nan"), 1e30, -0.0)


def plan(data=None, per_call=None, fail_at=None):
    """pickStreamPlan: the bytes of a load (28, fewer, or more), then how the stream behaves."""
    out = b""
    if data is not None and len(data) == 28:
        out += bytes([0]) + data
    elif data is not None and len(data) < 28:
        out += bytes([192 + (len(data) - 24) % 28]) + data
    elif data is not None:
        out += bytes([224]) + struct.pack("<H", len(data)) + data
    if per_call is not None:
        return out + bytes([1, per_call])
    if fail_at is not None:
        return out + bytes([2, fail_at])
    return out + bytes([0])


# The VST3 edition: an instance of the factory's class made as IComponent,
# then steps (the first byte of each picks its kind, see playVst3).
VST3 = bytes([2, 1, 1])


def v3_setup(size=0, rate=44100.0):
    return bytes([1, 3, 0, size]) + struct.pack("<I", 8192) + bytes([LV2_RATES[rate]])


def v3_active(on):
    return bytes([1, 2, 0, 1 if on else 0])


def v3_init(component, start):
    return bytes([1, 0, 0 if component else 1, 0 if start else 1]) + (bytes([0]) if start else b"")


def v3_arrangement(ins, outs):
    """Up to three arrangements a side (0 stereo, 1 mono, 2 none, 3 three channels)."""
    pad = lambda a: (a + [0, 0, 0])[:3]
    pairs = b"".join(bytes([i, o]) for i, o in zip(pad(ins), pad(outs)))
    return bytes([1, 5]) + pairs + bytes([len(ins) + 1, len(outs) + 1, 1])


def v3_queue(param, first, values, count=None, step=0):
    count = len(values) if count is None else count
    many = bytes([count]) if count < 5 else bytes([200]) + struct.pack("<H", count)
    return (bytes([0, param]) + many + bytes([1, 0]) + struct.pack("<H", first) + bytes([step + 8]) +
            b"".join(any_double(v) for v in (values * 4)[:4]))


def key(source=0, channels=2, no_array=False, amplitude="1"):
    """Lumpet Key's key (StereoBlock::prepareKey, then the bus or port): its own noise, and the channels
    handed over: 0 its own, 1 the input's, 2 the output's, 3 the output's crossed; 2 or 1 channel."""
    return (noise(amplitude) + noise(amplitude) + bytes([source, 0 if channels == 2 else 200 + channels % 4, 0]) +
            bytes([0 if no_array else 1]))


def v3_block(frames, wide=False, queues=(), amplitude="1", repeats=1, layout=0, keyed=None, inputs=None):
    """`keyed`: the key (see key()) of a Lumpet Key instance; `inputs`: another count of input buses."""
    buses = bytes([1]) if inputs is None else bytes([0, inputs + 1])
    return (bytes([6, 220 if wide else 200, 0]) + frame_count(frames) + noise(amplitude) + noise(amplitude) +
            bytes([layout, 0, 0, 1, 0, 0, 1]) + (keyed or b"") + buses + bytes([1, len(queues), 1]) +
            b"".join(queues) + bytes([1, 0, 1, 1]) + repeat(repeats))


def v3_state(call, **stream):
    return bytes([3, call]) + plan(**stream) + bytes([1])


def v3_controller(call, param=0, value=0.5, extra=b""):
    return bytes([4, 0, param]) + any_double(value) + bytes([call]) + extra


VST3_PREPARED = VST3 + v3_setup() + v3_active(True)
VST3_SEEDS = {
    "vst3-blocks": VST3_PREPARED + v3_block(512, queues=[v3_queue(2, 188, [0.25]), v3_queue(5, 0, [1])]) +
    v3_block(32) + v3_setup(size=1) + v3_block(256, wide=True, queues=[v3_queue(0, 100, [0, 1], step=50)]) +
    v3_block(0, queues=[v3_queue(6, 0, [0.5])]) + v3_block(1, wide=True, layout=2) + v3_block(2048, layout=1),
    "vst3-many-points": VST3_PREPARED + v3_block(512, queues=[v3_queue(3, 0, [0, 1, "nan", 0.5], count=5000, step=1),
                                                              v3_queue(1, 2000, [-1, "inf"], count=3)]),
    "vst3-state": VST3_PREPARED + v3_state(0, data=CHUNK) + v3_state(1) + v3_state(0, data=ODD_CHUNK, per_call=1) +
    v3_state(5) + v3_state(0, data=CHUNK[:20]) + v3_state(1, fail_at=9) + v3_state(2, data=CHUNK + bytes(8)) +
    v3_state(4, data=CHUNK) + v3_state(3) + v3_block(256),
    "vst3-life-cycle": VST3 + v3_init(True, True) + v3_init(False, True) + v3_arrangement([1], [1]) +
    v3_arrangement([0, 0], [0]) + v3_arrangement([0], [0]) + v3_active(False) + v3_active(True) + v3_active(True) +
    v3_block(128) + v3_init(False, False) + v3_init(True, False) + v3_init(True, True) + v3_block(128) +
    v3_controller(4, extra=bytes([1])) + v3_controller(1, 2, 0.7) + v3_controller(5, extra=bytes([0])) +
    bytes([0, 0, 3, 1, 0, 0, 9, 1, 0, 2, 0, 2]),  # asked for the processor and for nothing, let go
}
for name, rate in (("zero", 0.0), ("nan", "nan")):
    VST3_SEEDS[f"vst3-{name}-rate-long-run"] = VST3 + v3_setup(size=1, rate=rate) + v3_active(True) + \
        v3_block(2048, wide=True, queues=[v3_queue(2, 0, [0]), v3_queue(3, 0, [0])], repeats=113) + v3_block(2048)
# Lumpet Key, the factory's class 1 (a class byte of 17), its aux holding each kind of key.
VST3_KEY = bytes([2, 17, 1]) + v3_setup() + v3_active(True)
VST3_SEEDS["vst3-key-blocks"] = (
    VST3_KEY + v3_block(512, keyed=key(0)) + v3_block(256, keyed=key(1), layout=1) +
    v3_block(300, keyed=key(2), layout=2) + v3_block(128, keyed=key(3, channels=1)) +
    v3_block(64, keyed=key(0, no_array=True)) + v3_block(200, keyed=key(0), inputs=1) +
    v3_setup(size=1) + v3_block(1024, wide=True, keyed=key(2, amplitude="1e300")) +
    bytes([2, 1, 1, 0, 2, 2, 0]) +  # activateBus(audio, input, 1, off): the aux switched off
    v3_block(512, wide=True, keyed=key(0)))
SEEDS.update(VST3_SEEDS)


# The CLAP edition: an instance by Lumpet's ID, initialised, then steps (the
# first byte of each picks its kind, see playClap).
CLAP = bytes([3, 0])


def c_activate(rate=44100.0):
    return bytes([0, 0, LV2_RATES[rate], 0])


START, DEACTIVATE, STOP, RESET = bytes([0, 2]), bytes([0, 0]), bytes([0, 0]), bytes([0, 1])


def c_event(param, value, delta=0, kind=0, size_pick=0, at=None):
    """A parameter event `delta` frames after the one before (or `at` any frame); `kind` 200 and
    up makes another type, 224 and up another space; `size_pick` 200..227 a short one, 228 and up a long one."""
    time = bytes([0]) + struct.pack("<H", delta) if at is None else bytes([240]) + struct.pack("<I", at)
    space = struct.pack("<H", 7) if kind >= 224 else b""
    return bytes([kind, size_pick]) + time + space + bytes([0, 0, param, 0]) + any_double(value)


def c_events(events):
    count = bytes([len(events)]) if len(events) < 6 else bytes([224]) + struct.pack("<H", len(events))
    return count + b"".join(events) + bytes([0])


def c_block(frames, wide=False, events=(), amplitude="1", repeats=1, layout=0, keyed=None, inputs=None):
    """`keyed`: the key (see key()) of a Lumpet Key instance; `inputs`: another count of input ports."""
    ports = bytes([1]) if inputs is None else bytes([0, inputs])
    return (bytes([5, 1 if wide else 0]) + frame_count(frames) + noise(amplitude) + noise(amplitude) +
            bytes([layout, 0, 0, 1, 0, 0, 1]) + (keyed or b"") + ports + bytes([1]) + c_events(events) +
            bytes([1, 0]) + repeat(repeats))


def c_flush(events):
    return bytes([2, 0, 0]) + any_double(0.5) + bytes([4]) + c_events(events)


CLAP_RUNNING = CLAP + c_activate() + START
CLAP_SEEDS = {
    "clap-blocks": CLAP_RUNNING + c_block(512, events=[c_event(2, 0.25, 100), c_event(5, 1, 88)]) + c_block(32) +
    c_block(256, wide=True, events=[c_event(0, 0, 0), c_event(0, 1, 50)]) + c_block(0, events=[c_event(6, 0.5)]) +
    c_block(1, wide=True, layout=2) + c_block(2048, layout=1) + STOP + c_flush([c_event(1, 0.75)]) + START +
    c_block(300),
    "clap-odd-events": CLAP_RUNNING + c_block(512, events=[
        c_event(2, 0.5, size_pick=210), c_event(3, "nan", 10), c_event(4, "1e300", 10, size_pick=240),
        c_event(1, 0.25, kind=230), c_event(0, 0.5, kind=205), c_event(6, "-inf", at=4000), c_event(5, 0.5, at=3),
        c_event(200, 0.5, 1)]) + c_block(64, wide=True, events=[c_event(2, "inf"), c_event(2, "-1", 63)]),
    "clap-state": CLAP + bytes([3, 0]) + plan(data=CHUNK, per_call=1) + bytes([3, 1]) + plan(fail_at=13) +
    bytes([3, 0]) + plan(data=CHUNK + bytes(8)) + bytes([3, 0]) + plan(data=ODD_CHUNK) + c_activate() + START +
    c_block(256) + bytes([3, 1]) + plan(per_call=3),
    "clap-life-cycle": CLAP + bytes([4, 0, 0, 1]) + c_activate("nan") + bytes([0, 1, LV2_RATES[48000.0]]) + START +
    c_block(128) + RESET + c_block(128) + STOP + DEACTIVATE + c_activate(768000.0) + START + c_block(64) +
    STOP + bytes([4, 3]),
    "clap-destroy-without-init": bytes([3, 230]),
    "clap-other-ids": bytes([3, 241, 3, 0, 0, 0, 1]),
}
for name, rate in (("zero", 0.0), ("negative", -1.0), ("inf", "inf")):
    CLAP_SEEDS[f"clap-{name}-rate-long-run"] = CLAP + c_activate(rate) + START + \
        c_block(2048, wide=True, events=[c_event(2, 0), c_event(3, 0)], repeats=113) + c_block(2048)
# Lumpet Key (a creation byte of 1), its key port holding each kind of key.
CLAP_SEEDS["clap-key-blocks"] = (
    bytes([3, 1]) + c_activate() + START + c_block(512, keyed=key(0), events=[c_event(2, 0.25, 100)]) +
    c_block(256, keyed=key(1), layout=1) + c_block(300, wide=True, keyed=key(2), layout=2) +
    c_block(128, keyed=key(3, channels=1)) + c_block(64, wide=True, keyed=key(0, no_array=True)) +
    c_block(200, keyed=key(0), inputs=1) + c_block(1024, keyed=key(2, amplitude="1e300")))
SEEDS.update(CLAP_SEEDS)

if __name__ == "__main__":
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus")
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (folder / name).write_bytes(data)
