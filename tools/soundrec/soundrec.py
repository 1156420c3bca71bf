#!/usr/bin/env python3
"""Records what a program under Wine plays, and checks the recording against
the sounds the client's log says it played.

  soundrec.py start DIR [SOCKET]
                          a private PulseAudio server whose only sink is a null
                          sink; its monitor is recorded, in real time, silence
                          included, into DIR/sound.raw. Prints
                          "PULSE_SERVER=unix:<socket>": Wine plays into it with
                          the registry's audio driver "pulse" and that variable
                          in the Linux environment Wine was started with (the
                          programs Wine starts inherit that one, not their
                          Windows environment). Without SOCKET the socket lies
                          in a short folder of its own: a socket's path has at
                          most 107 bytes.
  soundrec.py stop DIR    ends the recording and the server; DIR/sound.wav.
  soundrec.py check DIR LOG...
                          one line per sound the logs say was played
                          ("sound at=hh:mm:ss.mmm played=1 ..."), heard or
                          missed; the spans of sound that no logged sound
                          explains; then "sounds heard: N of M".

The recording is 16-bit mono at 22050 Hz. DIR/times holds the local time
(seconds since the epoch) of its first sample and, after stop, of its end.
"""

import array
import bisect
import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import wave

RATE = 22050
FRAME = RATE // 100  # 10 ms, the unit spans are measured in
# A frame is sound when a sample reaches this (about -54 dBFS); the null sink
# gives exact zeros between sounds.
THRESHOLD = 64
# A sound logged at t is heard when sound starts or goes on in the recording
# between t + EARLY and t + LATE: the log's time is taken just before the
# call, the output (Wine's buffer, the server's) adds a few tens of
# milliseconds. A sound that starts while another still plays stops it.
EARLY = -0.05
LATE = 0.5
# Every span of sound must follow a logged sound by at most this much (the
# first sound of a process waits for its device to open), unless it is the
# first span to start after a logged sound: a loaded machine may start that
# sound's stream later still. Gaps up to STALL are a stall of the stream,
# inside a span.
EXPLAIN = 1.5
STALL = 0.1
READY_SECONDS = 10
SERVER_CONFIG = """load-module module-null-sink sink_name=rec rate=%d channels=1
load-module module-native-protocol-unix auth-anonymous=1 socket=%s
set-default-sink rec
"""
SOUND_LINE = re.compile(r"sound at=(\d\d):(\d\d):(\d\d)\.(\d\d\d) played=1 (\S.*)$")
LOG_DATE = re.compile(r"(\d{4})(\d\d)(\d\d)\.log$")


def _paths(folder):
    return {name: os.path.join(folder, name) for name in
            ("socket", "server.pa", "server.log", "server.pid", "recorder.pid", "sound.raw", "sound.wav",
             "times")}


def _wait(predicate, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.02)
    return predicate()


def _alive(pid):
    try:
        os.kill(pid, 0)
    except OSError:
        return False
    try:  # a zombie of ours counts as gone
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[-1][:1] != "Z"
    except OSError:
        return False


def start(folder, native=None):
    os.makedirs(folder, exist_ok=True)
    p = _paths(folder)
    if native:
        os.makedirs(os.path.dirname(native), exist_ok=True)
        if os.path.exists(native):
            os.remove(native)
    else:
        native = os.path.join(tempfile.mkdtemp(prefix="soundrec-"), "native")
    with open(p["socket"], "w") as f:
        f.write(native + "\n")
    with open(p["server.pa"], "w") as f:
        f.write(SERVER_CONFIG % (RATE, native))
    env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder)
    env.pop("PULSE_SERVER", None)
    with open(p["server.log"], "wb") as log:
        server = subprocess.Popen(
            ["pulseaudio", "-n", "-F", p["server.pa"], "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--disallow-module-loading", "--log-target=stderr"],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env, start_new_session=True)
    with open(p["server.pid"], "w") as f:
        f.write("%d\n" % server.pid)
    if not _wait(lambda: os.path.exists(native), READY_SECONDS):
        raise SystemExit("soundrec: the sound server did not start (%s)" % p["server.log"])
    env["PULSE_SERVER"] = "unix:" + native
    with open(p["sound.raw"], "wb") as raw:
        recorder = subprocess.Popen(
            ["pacat", "--record", "--raw", "--device=rec.monitor", "--rate=%d" % RATE, "--channels=1",
             "--format=s16le", "--latency-msec=20"],
            stdin=subprocess.DEVNULL, stdout=raw, stderr=subprocess.DEVNULL, env=env, start_new_session=True)
    with open(p["recorder.pid"], "w") as f:
        f.write("%d\n" % recorder.pid)
    if not _wait(lambda: os.path.getsize(p["sound.raw"]) >= RATE // 5 * 2, READY_SECONDS):
        raise SystemExit("soundrec: nothing is recorded")
    # The samples come in real time: the first was taken as long ago as they last.
    with open(p["times"], "w") as f:
        f.write("%.3f\n" % (time.time() - os.path.getsize(p["sound.raw"]) / 2 / RATE))
    print("PULSE_SERVER=" + env["PULSE_SERVER"])


def _stop_pid(path, sig):
    try:
        with open(path) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return
    try:
        os.kill(pid, sig)
    except OSError:
        return
    if not _wait(lambda: not _alive(pid), 5):
        os.kill(pid, signal.SIGKILL)


def stop(folder):
    p = _paths(folder)
    end = time.time()
    _stop_pid(p["recorder.pid"], signal.SIGINT)
    _stop_pid(p["server.pid"], signal.SIGTERM)
    try:  # the socket's folder, when it is soundrec's own
        with open(p["socket"]) as f:
            native = f.read().strip()
        if os.path.basename(os.path.dirname(native)).startswith("soundrec-"):
            shutil.rmtree(os.path.dirname(native), ignore_errors=True)
        elif os.path.exists(native):
            os.remove(native)
    except OSError:
        pass
    try:
        with open(p["sound.raw"], "rb") as f:
            data = f.read()
    except OSError:
        raise SystemExit("soundrec: nothing was recorded")
    data = data[:len(data) // 2 * 2]
    with wave.open(p["sound.wav"], "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)
    os.remove(p["sound.raw"])
    with open(p["times"], "a") as f:
        f.write("%.3f\n" % end)
    print("soundrec: %.1f s recorded in %s" % (len(data) / 2 / RATE, p["sound.wav"]))


def sound_frames(samples):
    """One flag per 10 ms frame of 16-bit samples: does the frame hold sound."""
    flags = []
    for at in range(0, len(samples) - FRAME + 1, FRAME):
        frame = samples[at:at + FRAME]
        flags.append(max(frame) >= THRESHOLD or -min(frame) >= THRESHOLD)
    return flags


def logged_sounds(log_paths, begin, end):
    """(epoch time, what) of each sound the logs say was played between begin and end."""
    sounds = []
    for path in log_paths:
        m = LOG_DATE.search(os.path.basename(path))
        day = datetime.date(int(m.group(1)), int(m.group(2)), int(m.group(3))) if m else \
            datetime.date.fromtimestamp(begin)
        with open(path, "rb") as f:
            lines = f.read().decode("gbk", "replace").splitlines()
        for line in lines:
            s = SOUND_LINE.search(line)
            if not s:
                continue
            h, mi, sec, ms = (int(g) for g in s.groups()[:4])
            at = datetime.datetime.combine(day, datetime.time(h, mi, sec, ms * 1000)).timestamp()
            if begin <= at <= end:
                sounds.append((at, s.group(5).strip()))
    return sorted(sounds)


def heard(flags, offset):
    """Whether the frames hold sound from offset + EARLY to offset + LATE (seconds into the recording)."""
    first = max(0, int((offset + EARLY) * 100))
    last = min(len(flags), int((offset + LATE) * 100) + 1)
    return any(flags[first:last])


def spans(flags):
    """(start, end) seconds of each run of sound frames."""
    out, begin = [], None
    for i, on in enumerate(flags + [False]):
        if on and begin is None:
            begin = i
        elif not on and begin is not None:
            out.append((begin / 100, i / 100))
            begin = None
    return out


def unexplained(runs, times):
    """The spans (with stalls closed) that start when no logged sound was just
    played, and that are no logged sound's first span, however late."""
    merged = []
    for a, b in runs:
        if merged and a - merged[-1][1] <= STALL:
            merged[-1] = (merged[-1][0], b)
        else:
            merged.append((a, b))
    starts = [a for a, _ in merged]
    first = set()
    for t in times:
        at = bisect.bisect_left(starts, t + EARLY)
        if at < len(starts):
            first.add(at)
    return [(a, b) for i, (a, b) in enumerate(merged)
            if i not in first and not any(t + EARLY <= a <= t + EXPLAIN for t in times)]


def check(folder, log_paths, out=sys.stdout):
    p = _paths(folder)
    with open(p["times"]) as f:
        times = [float(x) for x in f.read().split()]
    with wave.open(p["sound.wav"], "rb") as w:
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        samples.byteswap()
    begin = times[0]
    end = times[1] if len(times) > 1 else begin + len(samples) / RATE
    flags = sound_frames(samples)
    sounds = logged_sounds(log_paths, begin, end)
    found = 0
    for at, what in sounds:
        offset = at - begin
        ok = heard(flags, offset)
        found += ok
        print("%s %.2f %s" % ("heard" if ok else "missed", offset, what), file=out)
    runs = spans(flags)
    print("spans: %d, %.2f s of sound in %.2f s" % (len(runs), sum(b - a for a, b in runs), len(flags) / 100),
          file=out)
    stray = unexplained(runs, [at - begin for at, _ in sounds])
    print("unexplained spans: %d%s" % (len(stray), "".join(" %.2f-%.2f" % r for r in stray[:10])), file=out)
    print("sounds heard: %d of %d" % (found, len(sounds)), file=out)
    return found, len(sounds)


def main(argv):
    if len(argv) in (2, 3) and argv[0] == "start":
        start(os.path.abspath(argv[1]), argv[2] if len(argv) == 3 else None)
    elif len(argv) >= 2 and argv[0] == "stop":
        stop(os.path.abspath(argv[1]))
    elif len(argv) >= 3 and argv[0] == "check":
        check(os.path.abspath(argv[1]), argv[2:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
