"""Deployment settings in the game's INI file, and the server as a process."""

import os
import struct
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tableserver_peer import Peer  # noqa: E402
from tablesrv import settings  # noqa: E402

SERVER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tableserver.py")
PROCESS_TIMEOUT_S = 10


def write(path, text, encoding="gbk"):
    path.write_bytes(text.replace("\n", "\r\n").encode(encoding))
    return str(path)


def test_keys_are_read_as_the_profile_functions_read_them(tmp_path):
    key = os.urandom(128)
    hall = os.urandom(128)
    ini = write(tmp_path / "Mrlk.ini",
                "[GAMESET]\nfangyan=1\n名字=张三\n"
                "[deploy]\n; test values\nchannelkey = %s \nChannelKey=%s\n"
                "HallKey=\"%s\"\nSiteRoot=http://127.0.0.1/\n" % (key.hex().upper(), "00" * 128, hall.hex()))
    sections = settings.read_ini(ini)
    assert settings.load_channel_key(ini) == key             # first of two wins
    assert settings.key_table(sections, settings.HALL_KEY) == hall
    assert sections["deploy"]["siteroot"] == "http://127.0.0.1/"
    assert sections["gameset"]["名字"] == "张三"


@pytest.mark.parametrize("value", ["", "00" * 127, "00" * 128 + "0", "zz" * 128, "00" * 128,
                                   "00" * 16 + "5A" * 112, "00" * 16 + "01" + "00" * 111])
def test_a_bad_key_is_refused_without_showing_it(tmp_path, value):
    ini = write(tmp_path / "Mrlk.ini", "[DEPLOY]\nChannelKey=%s\n" % value)
    with pytest.raises(settings.SettingsError) as e:
        settings.load_channel_key(ini)
    assert "256 hex digits" in str(e.value)
    assert not value or value not in str(e.value)


@pytest.mark.parametrize("first", ["01" + "00" * 15, "00" * 15 + "01"])
def test_a_key_with_one_byte_set_where_the_cipher_reads_is_taken(tmp_path, first):
    value = first + "00" * 112
    ini = write(tmp_path / "Mrlk.ini", "[DEPLOY]\nHallKey=%s\n" % value)
    assert settings.key_table(settings.read_ini(ini), settings.HALL_KEY) == bytes.fromhex(value)


def test_a_missing_key_is_refused(tmp_path):
    ini = write(tmp_path / "Mrlk.ini", "[OTHER]\nChannelKey=%s\n" % ("00" * 128))
    with pytest.raises(settings.SettingsError, match="missing"):
        settings.load_channel_key(ini)


def test_test_deployment_replaces_only_its_section(tmp_path):
    path = tmp_path / "Mrlk.ini"
    write(path, "[GAMESET]\nfangyan=1\n[DEPLOY]\nChannelKey=old\n[SOUND]\nOn=1\n")
    settings.write_test_deploy(str(path))
    s = settings.read_ini(str(path))
    assert s["gameset"] == {"fangyan": "1"} and s["sound"] == {"on": "1"}
    tables = [settings.key_table(s, k) for k in (settings.CHANNEL_KEY, settings.HALL_KEY, settings.ADVERT_KEY)]
    assert len({t for t in tables}) == 3 and all(len(t) == 128 for t in tables)
    assert b"\r\n" in path.read_bytes()


def test_server_process_start_session_and_stop(tmp_path):
    path = tmp_path / "Mrlk.ini"
    subprocess.run([sys.executable, SERVER, "--write-test-ini", str(path)], check=True,
                   timeout=PROCESS_TIMEOUT_S)
    key = settings.load_channel_key(str(path))
    log = tmp_path / "server.log"
    scenario = tmp_path / "scenario.json"
    scenario.write_text('{"version": [6, 1], "rules": [{"id": 201130, "steps": [{"reply": 210030}]}]}')
    proc = subprocess.Popen([sys.executable, SERVER, "--ini", str(path), "--port", "0", "--log", str(log),
                             "--scenario", str(scenario)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        first = proc.stdout.readline().split()
        assert first[:2] == ["LISTEN", "host=127.0.0.1"]
        port = int(first[2].split("=")[1])
        p = Peer(port, key)
        p.greet()
        p.send(201001)
        kind, msg, code, body = p.read_message()
        assert (kind, msg, code) == (2, 1, 10) and struct.unpack("<2i", body[:8]) == (6, 1)
        p.send(201130, bytes(32))
        assert p.read_message() == (2, 2, 210030, b"")
        p.close()
    finally:
        proc.terminate()
        out, err = proc.communicate(timeout=PROCESS_TIMEOUT_S)
    assert proc.returncode == 0, err
    lines = log.read_text().splitlines()
    assert "RECV conn=1 msg=1 reply=1 id=201001 len=0 body=" in lines
    assert key.hex() not in log.read_text().lower() + out.lower()


def test_server_process_refuses_a_bad_setting(tmp_path):
    ini = write(tmp_path / "Mrlk.ini", "[DEPLOY]\nChannelKey=1234\n")
    r = subprocess.run([sys.executable, SERVER, "--ini", ini, "--port", "0"],
                       capture_output=True, text=True, timeout=PROCESS_TIMEOUT_S)
    assert r.returncode == 2 and "ChannelKey" in r.stderr and "1234" not in r.stderr
