"""The table's sounds: the "sound" resources compiled into the
program, the seat voices and the music of each style.

Voices are spoken by espeak-ng (Debian's libespeak-ng1, through its C
library: one process, all texts, in milliseconds) in Mandarin for the voice
sets 00 and 10 and in Cantonese, the dialect, for 01 and 11; voice type 0 is a
male voice, 1 a female one. Without the library every voice is a short tone
pattern instead. The effects are synthesised here. The music is encoded as
MPEG audio by libmp3lame (Debian's libmp3lame0) when it is there; without it
the music file holds a RIFF wave under the same name.

All output is 16-bit mono PCM at 22050 Hz and deterministic (seeded noise,
no clock).
"""

import array
import ctypes
import ctypes.util
import itertools
import math
import operator
import random
import struct

RATE = 22050
VOICE_SETS = {  # folder: (espeak voice, what)
    "00": ("cmn", "Mandarin, male"),
    "01": ("yue", "Cantonese (the dialect), male"),
    "10": ("cmn+f3", "Mandarin, female"),
    "11": ("yue+f3", "Cantonese (the dialect), female"),
}


def wav_bytes(samples, rate=RATE):
    """A RIFF WAVE of 16-bit mono samples (an array('h') or a list of ints)."""
    a = array.array("h", samples)
    if a.itemsize != 2:
        raise ValueError("16-bit samples")
    data = a.tobytes() if struct.pack("=h", 1) == struct.pack("<h", 1) else _swap(a)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    if len(data) % 2:
        body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def _swap(a):
    b = array.array("h", a)
    b.byteswap()
    return b.tobytes()


def read_wav(data):
    """(rate, samples) of a 16-bit mono RIFF WAVE made by wav_bytes."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a RIFF WAVE")
    pos, rate, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        chunk = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt, ch, rate, _, _, bits = struct.unpack_from("<HHIIHH", chunk)
            if (fmt, ch, bits) != (1, 1, 16):
                raise ValueError("not 16-bit mono PCM")
        elif tag == b"data":
            samples = array.array("h")
            samples.frombytes(chunk[:len(chunk) // 2 * 2])
        pos += 8 + size + (size & 1)
    return rate, samples


# ---------------------------------------------------------------- synthesis

def silence(seconds):
    return [0.0] * int(RATE * seconds)


def tone(freq, seconds, volume=0.5, attack=0.005, decay=None, harmonics=((1, 1.0),), vibrato=0.0):
    """A tone with harmonics; decay: exponential decay time constant (None: a
    flat tone with a short release). Whole-number harmonics without vibrato
    are read from a one-cycle table."""
    n = int(RATE * seconds)
    total = sum(a for _, a in harmonics)
    if not vibrato and all(float(k).is_integer() for k, _ in harmonics):
        size = 2048
        table = _cycle(tuple(harmonics), size)
        step = freq * size / RATE
        wave = [table[int(i * step) & (size - 1)] for i in range(n)]
    else:
        two_pi = 2 * math.pi
        wave = [0.0] * n
        for i in range(n):
            t = i / RATE
            f = freq * (1 + vibrato * math.sin(two_pi * 5.5 * t)) if vibrato else freq
            wave[i] = sum(a * math.sin(two_pi * f * k * t) for k, a in harmonics) / total
    att = max(1, int(RATE * attack))
    rel = max(1, int(RATE * 0.02))
    env = [min(1.0, i / att) * volume for i in range(min(n, att))] + [volume] * max(0, n - att)
    if decay:
        env = list(map(operator.mul, env, itertools.accumulate(itertools.repeat(math.exp(-1 / (RATE * decay)), n),
                                                               operator.mul)))
    else:
        for i in range(max(0, n - rel), n):
            env[i] *= (n - i) / rel
    return list(map(operator.mul, wave, env))


_cycles = {}


def _cycle(harmonics, size):
    """One cycle of a sum of whole-number harmonics, peak-normalised by their weights."""
    key = (harmonics, size)
    if key not in _cycles:
        total = sum(a for _, a in harmonics)
        _cycles[key] = [sum(a * math.sin(2 * math.pi * k * j / size) for k, a in harmonics) / total
                        for j in range(size)]
    return _cycles[key]


def noise(seconds, volume=0.5, seed=1, decay=0.05, smooth=1):
    rnd = random.Random(seed)
    n = int(RATE * seconds)
    out = [0.0] * n
    prev = 0.0
    for i in range(n):
        v = rnd.uniform(-1, 1)
        if smooth > 1:
            prev += (v - prev) / smooth
            v = prev * math.sqrt(smooth)
        out[i] = v * volume * math.exp(-(i / RATE) / decay)
    return out


def mix(*parts):
    """Mixes (offset_seconds, samples) parts."""
    length = max(int(off * RATE) + len(s) for off, s in parts)
    out = [0.0] * length
    for off, s in parts:
        o = int(off * RATE)
        out[o:o + len(s)] = map(operator.add, out[o:o + len(s)], s)
    return out


def pcm(samples, gain=1.0):
    scaled = map(int, map(operator.mul, samples, itertools.repeat(32767 * gain)))
    return array.array("h", map(max, itertools.repeat(-32767), map(min, itertools.repeat(32767), scaled)))


BELL = ((1, 1.0), (2, 0.5), (3, 0.25), (4.2, 0.12))
PLUCK = ((1, 1.0), (2, 0.6), (3, 0.3), (4, 0.15), (5, 0.08))
SOFT = ((1, 1.0), (2, 0.25))
CHIME = ((1, 1.0), (2, 0.45), (3, 0.2), (5, 0.1))


def _notes(seq, gap, decay=0.25, harmonics=BELL, volume=0.4):
    parts = []
    for i, f in enumerate(seq):
        parts.append((i * gap, tone(f, gap + decay * 3, volume, decay=decay, harmonics=harmonics)))
    return mix(*parts)


def _knock(seed, low, seconds, vol):
    return mix((0, noise(seconds, vol, seed, decay=seconds / 5, smooth=2)),
               (0, tone(low, seconds, vol * 0.8, decay=seconds / 4, harmonics=((1, 1), (2.7, 0.4)))))


def effect(symbol):
    """The samples (floats) of one "sound" resource, by its symbol."""
    if symbol.startswith("IDSND_CLOCK_"):
        n = int(symbol[-1])
        if n == 0:
            return mix((0, tone(1318, 0.18, 0.45, harmonics=SOFT)), (0.24, tone(1318, 0.32, 0.45, harmonics=SOFT)))
        return tone(620 + (5 - n) * 60, 0.11, 0.4, harmonics=SOFT)
    if symbol.startswith("IDSND_CHIME_"):
        n = int(symbol[-1])
        base = [523, 587, 659, 698][n - 6]
        return _notes([base, base * 1.5], 0.12, decay=0.18)
    table = {
        "IDSND_START": lambda: _notes([523, 659, 784, 1046], 0.08, decay=0.15),
        "IDSND_BUTTON": lambda: tone(2200, 0.05, 0.25, decay=0.012, harmonics=SOFT),
        "IDSND_CALLED": lambda: mix(*[(k * 0.16, tone(1046 if k % 2 == 0 else 1318, 0.14, 0.35, harmonics=SOFT))
                                      for k in range(4)]),
        "IDSND_CALL": lambda: _notes([784, 1046], 0.14, decay=0.2),
        "IDSND_COUNTDOWN_BOX": lambda: tone(988, 0.7, 0.45, decay=0.22, harmonics=BELL),
        "IDSND_LOOK_CARD_ASK": lambda: _notes([1175, 880], 0.15, decay=0.2),
        "IDSND_TILE_HOVER": lambda: noise(0.02, 0.25, 7, decay=0.004, smooth=3),
        "IDSND_GDI_DRAW": lambda: _knock(11, 240, 0.1, 0.35),
        "IDSND_HAND_ARRIVES": lambda: mix(*[(k * 0.045, _knock(20 + k, 200 + 13 * k, 0.08, 0.3)) for k in range(9)]),
        "IDSND_DISCARD": lambda: _knock(3, 180, 0.16, 0.6),
        "IDSND_DRAW": lambda: _knock(5, 320, 0.09, 0.4),
        "IDSND_SPARE_105": lambda: tone(1568, 0.08, 0.3, decay=0.03, harmonics=SOFT),
        "IDSND_ROUND_RESULT": lambda: _notes([392, 523, 659, 784, 659, 784], 0.13, decay=0.25, harmonics=PLUCK),
        "IDSND_HU_BURST": lambda: mix((0, _notes([784, 988, 1175, 1568, 1976, 2349], 0.05, decay=0.2)),
                                      (0, noise(0.6, 0.12, 9, decay=0.25, smooth=1))),
        "IDSND_SORT_SWEEP": lambda: _sweep(),
    }
    return table[symbol]()


def _sweep():
    n = int(RATE * 0.38)
    rnd = random.Random(17)
    out = [0.0] * n
    prev = 0.0
    for i in range(n):
        t = i / n
        smooth = 1 + 12 * abs(0.5 - t)
        prev += (rnd.uniform(-1, 1) - prev) / smooth
        out[i] = prev * math.sin(math.pi * t) * 0.9
    return out


def dice_rattle():
    parts = []
    rnd = random.Random(42)
    t = 0.0
    for k in range(14):
        parts.append((t, _knock(100 + k, rnd.randint(300, 700), 0.05, 0.25 + 0.2 * rnd.random())))
        t += 0.025 + 0.05 * rnd.random()
    return mix(*parts)


# ---------------------------------------------------------------- voices

class Speaker:
    """espeak-ng through its C library; None when the library is absent."""

    def __init__(self):
        self.lib = None
        name = ctypes.util.find_library("espeak-ng") or "libespeak-ng.so.1"
        try:
            lib = ctypes.CDLL(name)
        except OSError:
            return
        if lib.espeak_Initialize(2, 0, None, 0) <= 0:   # AUDIO_OUTPUT_SYNCHRONOUS
            return
        self._chunks = []
        proto = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_short), ctypes.c_int, ctypes.c_void_p)

        def collect(wav, count, events):
            if count > 0:
                self._chunks.append(ctypes.string_at(wav, count * 2))
            return 0
        self._callback = proto(collect)
        lib.espeak_SetSynthCallback(self._callback)
        lib.espeak_Synth.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_void_p, ctypes.c_void_p]
        self.lib = lib
        self.voice = None

    def say(self, voice, text):
        """16-bit samples at RATE of the text, or None."""
        if not self.lib:
            return None
        if voice != self.voice:
            if self.lib.espeak_SetVoiceByName(voice.encode("ascii")) != 0:
                return None
            self.voice = voice
        self._chunks = []
        raw = text.encode("utf-8") + b"\0"
        if self.lib.espeak_Synth(raw, len(raw), 0, 1, 0, 1, None, None) != 0:   # POS_CHARACTER, CHARS_UTF8
            return None
        self.lib.espeak_Synchronize()
        a = array.array("h")
        a.frombytes(b"".join(self._chunks))
        return _trim(a)


def _trim(a, threshold=200, keep=int(RATE * 0.03)):
    """Cuts the silence before and after a spoken text."""
    first = next((i for i, v in enumerate(a) if abs(v) > threshold), 0)
    last = next((i for i in range(len(a) - 1, -1, -1) if abs(a[i]) > threshold), len(a) - 1)
    return a[max(0, first - keep):min(len(a), last + keep)]


def tone_voice(text, female):
    """The stand-in for a voice without espeak-ng: one short tone per
    character, the pitch taken from the character."""
    base = 330 if female else 220
    parts = []
    for i, ch in enumerate(text):
        f = base * (1 + (ord(ch) % 12) / 12.0)
        parts.append((i * 0.16, tone(f, 0.14, 0.35, harmonics=PLUCK, decay=0.08)))
    return pcm(mix(*parts) if parts else silence(0.1))


def voices(entries, speaker):
    """{folder: {file: wav bytes}} for the voice sets; entries are (file, text)."""
    out = {}
    rattle = wav_bytes(pcm(dice_rattle()))
    for folder, (voice, _) in sorted(VOICE_SETS.items()):
        files = {}
        for name, text in entries:
            if not text:
                files[name] = rattle
                continue
            samples = speaker.say(voice, text) if speaker else None
            if samples is None or len(samples) == 0:
                samples = tone_voice(text, folder.startswith("1"))
            files[name] = wav_bytes(samples)
        out[folder] = files
    return out


# ---------------------------------------------------------------- music

PENTATONIC = [0, 2, 4, 7, 9]


def _pitch(root, degree):
    octave, step = divmod(degree, 5)
    return root * 2 ** ((PENTATONIC[step] + 12 * octave) / 12.0)


MUSIC = {
    # style: (root Hz, beat seconds, melody degrees (None = rest), bass degrees per bar, timbre)
    "Classic": (293.66, 0.32, [0, 2, 3, 4, 3, 2, 1, 0, 2, 4, 5, 4, 3, 2, 3, None,
                               4, 5, 7, 5, 4, 3, 2, 3, 1, 2, 3, 2, 1, 0, 0, None], [0, -2, -1, 0], PLUCK),
    "Ocean": (261.63, 0.42, [4, None, 3, 2, 3, None, 5, 4, 2, None, 1, 0, 1, None, 2, None,
                             3, None, 4, 5, 7, None, 5, 4, 3, None, 2, 1, 0, None, None, None], [0, -3, -2, 0], SOFT),
    "Sunset": (329.63, 0.24, [0, 1, 2, 4, 2, 1, 0, 1, 2, 3, 4, 6, 5, 4, 3, 2,
                              5, 4, 3, 2, 3, 4, 5, 7, 6, 5, 4, 3, 2, 1, 0, None], [0, -1, -3, 0], CHIME),
}


def music(style):
    """The samples of a style's music: two passes of its tune."""
    root, beat, melody, bass, timbre = MUSIC.get(style, MUSIC["Classic"])
    note_cache = {}

    def note(freq, seconds, volume, harmonics, decay, vibrato=0.0):
        key = (round(freq, 3), seconds, volume, harmonics, decay, vibrato)
        if key not in note_cache:
            note_cache[key] = tone(freq, seconds, volume, decay=decay, harmonics=harmonics, vibrato=vibrato)
        return note_cache[key]
    parts = []
    bar = 8
    for rep in range(2):
        start = rep * len(melody) * beat
        for i, d in enumerate(melody):
            if d is None:
                continue
            parts.append((start + i * beat, note(_pitch(root, d), beat * 2.5, 0.32, timbre, beat * 1.1)))
        for b in range(len(melody) // bar):
            f = _pitch(root / 2, bass[b % len(bass)])
            parts.append((start + b * bar * beat, note(f, bar * beat, 0.22, SOFT, bar * beat * 0.6)))
    return pcm(mix(*parts), 0.9)


def _lame():
    name = ctypes.util.find_library("mp3lame") or "libmp3lame.so.0"
    try:
        lib = ctypes.CDLL(name)
    except OSError:
        return None
    lib.lame_init.restype = ctypes.c_void_p
    for f in ("lame_set_in_samplerate", "lame_set_out_samplerate", "lame_set_num_channels", "lame_set_brate",
              "lame_set_mode", "lame_set_quality", "lame_set_bWriteVbrTag", "lame_init_params", "lame_close"):
        getattr(lib, f).argtypes = [ctypes.c_void_p] + ([] if f in ("lame_init_params", "lame_close")
                                                         else [ctypes.c_int])
    lib.lame_encode_buffer.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int,
                                       ctypes.c_void_p, ctypes.c_int]
    lib.lame_encode_flush.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    return lib


def mp3_bytes(samples):
    """MPEG-1 layer III (64 kbit/s mono) of 16-bit samples at RATE, or None
    without libmp3lame."""
    lib = _lame()
    if not lib:
        return None
    g = lib.lame_init()
    if not g:
        return None
    try:
        lib.lame_set_in_samplerate(g, RATE)
        lib.lame_set_out_samplerate(g, RATE)
        lib.lame_set_num_channels(g, 1)
        lib.lame_set_mode(g, 3)            # MONO
        lib.lame_set_brate(g, 64)
        lib.lame_set_quality(g, 5)
        lib.lame_set_bWriteVbrTag(g, 0)    # plain CBR frames, no encoder tag
        if lib.lame_init_params(g) < 0:
            return None
        pcm_buf = (ctypes.c_short * len(samples))(*samples)
        size = int(1.25 * len(samples)) + 7200
        out = (ctypes.c_ubyte * size)()
        n = lib.lame_encode_buffer(g, pcm_buf, pcm_buf, len(samples), out, size)
        if n < 0:
            return None
        data = bytes(out[:n])
        n = lib.lame_encode_flush(g, out, size)
        if n < 0:
            return None
        return data + bytes(out[:n])
    finally:
        lib.lame_close(g)


def music_file(style):
    """(bytes, format) of a style's default.mp3: "mp3" or "wav" (without libmp3lame)."""
    samples = music(style)
    data = mp3_bytes(samples)
    if data:
        return data, "mp3"
    return wav_bytes(samples), "wav"


def parse_resource_ids(text):
    """{symbol: id} of the IDSND_ defines of resources/resource_ids.h."""
    ids = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "#define" and parts[1].startswith("IDSND_"):
            ids[parts[1]] = int(parts[2], 0)
    return ids


def resource_script(symbols_files):
    """The generated resource script: each symbol as a "sound" resource of its file."""
    lines = ["// Generated by tools/assetgen: the program's wave sounds of the type \"sound\".",
             "#include \"resource_ids.h\"", ""]
    for symbol, path in symbols_files:
        lines.append('%s SOUND "%s"' % (symbol, path.replace("\\", "/")))
    return "\n".join(lines) + "\n"


def rc_digest_line(blobs):
    import hashlib
    h = hashlib.sha256()
    for b in blobs:
        h.update(b)
    return "// content %s\n" % h.hexdigest()[:32]

