"""Whole rounds over the loopback: the tests' own small client plays a seat
against the server's bots; the same seed gives the same moves."""

import os
import struct
import subprocess
import sys
import threading
import time

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from tableserver_peer import random_key  # noqa: E402
from tableserver_player import Player, i32, ints  # noqa: E402
from tablesrv import settings  # noqa: E402
from tablesrv.server import TableServer  # noqa: E402

FAST = {"bot_delay_ms": 5, "deal_ms": 0, "start_delay_ms": 5, "claim_seconds": 3,
        "discard_seconds": 5, "rounds": 1}
HERE = os.path.dirname(os.path.abspath(__file__))


@pytest.fixture
def serve(tmp_path):
    servers = []

    def start(key, scenario=None, **game):
        cfg = dict(FAST)
        cfg.update(game)
        srv = TableServer(key, scenario, str(tmp_path / ("server%d.log" % len(servers))), game=cfg)
        srv.start()
        servers.append(srv)
        return srv
    yield start
    for s in servers:
        s.stop()


def play_one_round(serve, seed, chair=0, **game):
    key = random_key()
    srv = serve(key, seed=seed, seats=["client" if c == chair else "bot" for c in range(3)], **game)
    p = Player(srv.port, key, chair)
    assert p.enter() == b""                 # no round yet: entered without a game state
    p.ready()
    result = p.play_round()
    assert srv.log.wait_for("RESULT")
    time.sleep(0.05)
    p.close()
    return srv, p, result


def check_result_agrees(srv, result):
    line = srv.log.find("RESULT")[-1]
    assert len(result) == 1520 + 3 * 176
    assert i32(result, 680) == line["winner"]
    assert i32(result, 676) == line["discarder"]
    assert ints(result, 288, 3) == [int(x) for x in line["points"].split(",")]
    assert sum(ints(result, 288, 3)) == 0
    assert (i32(result, 0) == 2) == (line["drawn"] == 1)


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_a_whole_round_and_the_same_seed_gives_the_same_moves(serve, seed):
    srv, p, result = play_one_round(serve, seed)
    assert not srv.log.find("ILLEGAL"), srv.log.find("ILLEGAL")
    check_result_agrees(srv, result)
    ids = [w for w, _ in p.seen]
    assert ids[0] == 211011 and 211040 in ids and ids[-1] == 211080
    assert ids.count(211040) == 1 and 229500 in ids
    assert any(a[0] == "discard" for a in p.actions)
    moves = list(srv.table.moves)
    srv2, p2, result2 = play_one_round(serve, seed)
    assert srv2.table.moves == moves
    assert result2 == result and p2.actions == p.actions


def test_another_seed_gives_other_moves(serve):
    a, _, _ = play_one_round(serve, 11)
    b, _, _ = play_one_round(serve, 12)
    assert a.table.moves != b.table.moves


@pytest.mark.parametrize("chair,dealer", [(1, 0), (2, 2)])
def test_other_chairs_and_dealers(serve, chair, dealer):
    srv, p, result = play_one_round(serve, 4, chair=chair, dealer=dealer)
    assert i32(p.round_start, 44) == dealer
    assert not srv.log.find("ILLEGAL")
    check_result_agrees(srv, result)


def test_two_clients_and_a_looker_on(serve):
    key = random_key()
    srv = serve(key, seed=6, seats=["client", "client", "bot"], start_delay_ms=200)
    players = [Player(srv.port, key, c) for c in (0, 1)]
    looker = Player(srv.port, key, 2, user=5555, looker=True)
    for p in players:
        p.enter()
    looker.enter()
    results = {}

    def run(p):
        p.ready()
        results[p.chair] = p.play_round()
    threads = [threading.Thread(target=run, args=(p,)) for p in players]
    for t in threads:
        t.start()
    watched = looker.play_round()
    for t in threads:
        t.join(60)
    assert results[0] == results[1] == watched
    assert not srv.log.find("ILLEGAL")
    # the looker-on's round start carries no tiles of its own
    assert ints(looker.round_start, 208, 32) == [-1] * 32
    for p in players + [looker]:
        p.close()


def test_looker_on_joins_a_running_round(serve):
    key = random_key()
    srv = serve(key, seed=7, seats=["bot", "bot", "bot"], bot_delay_ms=10)
    srv.log.wait_for("MOVE", count=5)
    looker = Player(srv.port, key, 0, user=5555, looker=True)
    snap = looker.enter()
    assert len(snap) == 7180 and i32(snap, 56) & 0x1 and i32(snap, 32) == 1
    assert ints(snap, 4864, 32) == [-1] * 32
    assert looker.play_round()
    looker.close()


def test_offline_seat_is_played_after_its_wait(serve):
    key = random_key()
    srv = serve(key, seed=8, seats=["client", "bot", "offline"], offline_wait_ms=50)
    p = Player(srv.port, key, 0)
    p.enter()
    p.ready()
    result = p.play_round()
    notes = [b for w, b in p.seen if w == 229500 and i32(b, 16) == 2]
    assert [i32(b, 12) for b in notes] == [2]
    offline = [m for m in srv.log.find("MOVE") if m["chair"] == 2 and m.get("by") == "offline"]
    assert offline
    assert not srv.log.find("ILLEGAL")
    check_result_agrees(srv, result)
    p.close()


def test_withheld_reply_then_recovery_through_the_game_state(serve):
    key = random_key()
    faults = {"faults": [{"request": 229000, "chair": 0, "nth": 2, "withhold": True}]}
    srv = serve(key, faults, seed=3, claim_seconds=30, discard_seconds=30)
    p = Player(srv.port, key, 0)
    p.request_timeout = 1.5
    p.enter()
    p.ready()
    result = p.play_round()
    assert ("draw", "timeout") in p.actions and len(p.recovered) == 1
    snap = p.recovered[0]
    assert i32(snap, 52) == 0 and i32(snap, 56) == 0x1        # still chair 0's draw
    assert srv.log.find("INJECT")
    assert not srv.log.find("ILLEGAL")
    check_result_agrees(srv, result)
    p.close()


def test_dropped_connection_and_coming_back(serve):
    key = random_key()
    srv = serve(key, seed=5, offline_wait_ms=300, claim_seconds=30, discard_seconds=30)
    p = Player(srv.port, key, 0)
    p.enter()
    p.ready()
    # play until the own first discard, then drop the connection
    while not any(a[0] == "discard" for a in p.actions):
        p.on_note(*p.next_note(10))
    p.close()
    assert srv.log.wait_for("SEAT", state="gone")
    assert srv.log.wait_for("MOVE", chair=0, by="offline", timeout=10)
    back = Player(srv.port, key, 0)
    snap = back.enter()
    assert len(snap) == 7180 and i32(snap, 56) & 0x1
    back.post(229500, back.header() + struct.pack("<i", 1) + bytes(12))
    back.resume(snap)
    result = back.play_round()
    assert not srv.log.find("ILLEGAL")
    check_result_agrees(srv, result)
    back.close()


def test_bad_body_length_is_illegal(serve):
    key = random_key()
    srv = serve(key, seed=1)
    p = Player(srv.port, key, 0)
    p.enter()
    assert p.call(229000, bytes(95)) == (1010, b"")
    assert srv.log.wait_for("ILLEGAL", id=229000)
    p.close()


def test_command_line_deals(tmp_path):
    ini = tmp_path / "Mrlk.ini"
    settings.write_test_deploy(str(ini))
    key = settings.load_channel_key(str(ini))
    log = tmp_path / "server.log"
    proc = subprocess.Popen(
        [sys.executable, os.path.join(os.path.dirname(HERE), "tableserver.py"), "--ini", str(ini),
         "--port", "0", "--log", str(log), "--game", "--seed", "3", "--rounds", "1",
         "--bot-delay-ms", "5", "--deal-ms", "0", "--start-delay-ms", "5", "--claim-seconds", "3"],
        stdout=subprocess.PIPE, text=True)
    try:
        first = proc.stdout.readline()
        assert first.startswith("LISTEN host=127.0.0.1 port=")
        port = int(first.split("port=")[1])
        p = Player(port, key, 0)
        p.enter()
        p.ready()
        assert p.play_round()
        p.close()
    finally:
        proc.terminate()
        proc.wait(10)
    text = log.read_text()
    assert "RESULT round=1" in text and "ILLEGAL" not in text


def test_two_rounds_one_after_the_other(serve):
    key = random_key()
    srv = serve(key, seed=2, rounds=2)
    p = Player(srv.port, key, 0)
    p.enter()
    for number in (1, 2):
        p.ready()
        result = p.play_round()
        assert i32(p.round_start, 32) == number
        check_result_agrees(srv, result)
    assert len(srv.table.results) == 2 and srv.table.finished
    p.ready()                                        # the table's rounds are over
    assert srv.log.wait_for("LATE", id=201160)
    assert not srv.log.find("ILLEGAL")
    p.close()
