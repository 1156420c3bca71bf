import array
import io
import math
import os
import subprocess
import sys
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import soundrec  # noqa: E402

RATE = soundrec.RATE
# The recording's first sample, a local time on the log's day.
BEGIN = time.mktime((2026, 5, 4, 10, 0, 0, 0, 0, -1))


def tone(seconds, amplitude=8000, freq=440):
    return [int(amplitude * math.sin(2 * math.pi * freq * i / RATE)) for i in range(int(seconds * RATE))]


def write_recording(folder, samples, end=None):
    with wave.open(os.path.join(folder, "sound.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(array.array("h", samples).tobytes())
    with open(os.path.join(folder, "times"), "w") as f:
        f.write("%.3f\n%.3f\n" % (BEGIN, end if end is not None else BEGIN + len(samples) / RATE))


def write_log(folder, lines):
    path = os.path.join(folder, "Game20260504.log")
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("gbk"))
    return path


def test_a_logged_sound_is_heard_only_where_the_recording_holds_sound(tmp_path):
    # 1 s silence, 0.4 s tone, 1.6 s silence, 0.3 s tone, silence
    samples = [0] * RATE + tone(0.4) + [0] * int(1.6 * RATE) + tone(0.3) + [0] * RATE
    write_recording(str(tmp_path), samples)
    log = write_log(str(tmp_path), [
        "2026/05/04  09:59:59  sound at=09:59:59.900 played=1 id=29010",  # before the recording
        "2026/05/04  10:00:01  sound at=10:00:01.000 played=1 id=29010",  # the first tone
        "2026/05/04  10:00:01  sound at=10:00:01.600 played=1 id=29103",  # in the silence
        "26/05/04     10:00:03      sound at=10:00:02.980 played=1 file=C:\\p\\sound\\00\\5.wav",  # tone 2
        "26/05/04     10:00:03      sound at=10:00:03.100 played=0 file=C:\\p\\sound\\00\\6.wav",  # not played
        "2026/05/04  10:00:03  sound at=10:00:03.350 played=1 id=29107",  # as the second tone ends
        "2026/05/04  10:00:04  sound at=10:00:04.300 played=1 id=29106",  # after the last tone
    ])
    out = io.StringIO()
    assert soundrec.check(str(tmp_path), [log], out) == (3, 5)
    lines = out.getvalue().splitlines()
    assert [line.split()[0] + " " + line.split()[2] for line in lines[:5]] == [
        "heard id=29010", "missed id=29103", "heard file=C:\\p\\sound\\00\\5.wav", "heard id=29107",
        "missed id=29106"]
    # The tones, each to the 10 ms frame it ends in.
    assert lines[5].startswith("spans: 2, 0.7") and lines[5].endswith(" s of sound in 4.30 s")
    assert lines[6] == "unexplained spans: 0"
    assert lines[7] == "sounds heard: 3 of 5"


def test_sound_that_no_logged_sound_started_is_unexplained():
    runs = [(1.0, 1.3), (1.35, 1.6), (2.0, 2.2), (5.0, 5.5), (9.0, 9.1)]
    # 1.0-1.6 with its stall follows 0.9, 2.0 follows 0.9 late, 5.0 only an early one, 9.0 follows 9.02
    # within the output's lead
    assert soundrec.unexplained(runs, [0.9, 5.2, 9.02]) == [(5.0, 5.5)]


def test_a_logged_sound_that_starts_late_explains_its_first_span_only():
    runs = [(1.0, 1.2), (4.0, 4.5), (6.0, 6.2)]
    # 4.0 is 2.0's sound, started late on a loaded machine; 6.0 follows it unlogged
    assert soundrec.unexplained(runs, [0.95, 2.0]) == [(6.0, 6.2)]


def test_quiet_frames_below_the_threshold_are_silence():
    below = [soundrec.THRESHOLD - 1, -(soundrec.THRESHOLD - 1)] * (soundrec.FRAME // 2)
    at = [0] * (soundrec.FRAME - 1) + [-soundrec.THRESHOLD]
    assert soundrec.sound_frames(below + at + below) == [False, True, False]
    assert soundrec.spans([False, True, True, False, True]) == [(0.01, 0.03), (0.04, 0.05)]


def test_the_recorder_takes_what_is_played_into_its_server_in_real_time(tmp_path):
    folder = str(tmp_path / "rec")
    soundrec.start(folder)
    try:
        with open(os.path.join(folder, "socket")) as f:
            socket = f.read().strip()
        env = dict(os.environ, PULSE_SERVER="unix:" + socket)
        played = array.array("h", [0] * (RATE // 2) + tone(0.5) + [0] * (RATE // 2)).tobytes()
        subprocess.run(["pacat", "--playback", "--raw", "--rate=%d" % RATE, "--channels=1", "--format=s16le"],
                       input=played, env=env, check=True, timeout=30)
    finally:
        soundrec.stop(folder)
    with wave.open(os.path.join(folder, "sound.wav")) as w:
        samples = array.array("h", w.readframes(w.getnframes()))
    runs = soundrec.spans(soundrec.sound_frames(samples))
    assert len(runs) == 1
    assert abs((runs[0][1] - runs[0][0]) - 0.5) <= 0.03
    for name in ("server.pid", "recorder.pid"):
        with open(os.path.join(folder, name)) as f:
            assert not soundrec._alive(int(f.read()))
    assert not os.path.exists(socket)
