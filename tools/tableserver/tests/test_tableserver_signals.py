"""The server stops on SIGTERM even when it was started the way a program
under Wine starts it: with SIGTERM and SIGINT ignored and blocked."""

import os
import signal
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(os.path.dirname(HERE), "tableserver.py")
STOP_S = 20


def _as_under_wine():
    for number in (signal.SIGTERM, signal.SIGINT):
        signal.signal(number, signal.SIG_IGN)
    signal.pthread_sigmask(signal.SIG_BLOCK, (signal.SIGTERM, signal.SIGINT))


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGINT])
def test_a_stop_signal_ends_a_server_started_with_it_ignored_and_blocked(tmp_path, number):
    ini = tmp_path / "Mrlk.ini"
    subprocess.run([sys.executable, SERVER, "--write-test-ini", str(ini)], check=True)
    server = subprocess.Popen([sys.executable, SERVER, "--ini", str(ini), "--port", "0"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              preexec_fn=_as_under_wine)
    try:
        line = server.stdout.readline()
        assert line.startswith("LISTEN host=127.0.0.1 port="), line
        server.send_signal(number)
        assert server.wait(timeout=STOP_S) == 0
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()
