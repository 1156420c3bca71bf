"""Loopback sessions against the server: greeting, requests, replies
matched by message id, pieces, scripted behaviour and malformed input."""

import os
import struct
import sys
import zlib

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tableserver_peer import Peer, random_key  # noqa: E402
from tablesrv import codec, wire  # noqa: E402
from tablesrv.scenario import Scenario, ScenarioError  # noqa: E402
from tablesrv.server import TableServer  # noqa: E402

SHORT_S = 0.3
HEADER = struct.pack("<4i", 1234, 7, 3, 2)          # user, room, table, chair


@pytest.fixture
def key():
    return random_key()


@pytest.fixture
def serve(key, tmp_path):
    servers = []

    def start(scenario=None):
        srv = TableServer(key, scenario, str(tmp_path / "server.log"))
        srv.start()
        servers.append(srv)
        return srv
    yield start
    for s in servers:
        s.stop()


def connect(srv, key, greet=True):
    p = Peer(srv.port, key)
    if greet:
        p.greet()
    return p


def test_greeting_then_requests_answered_by_message_id(serve, key):
    srv = serve()
    p = connect(srv, key)
    first = p.send(201001)
    second = p.send(201140, HEADER + bytes(16))
    assert (first, second) == (1, 2)
    kind, msg, code, body = p.read_message()
    assert (kind, msg, code) == (2, 1, 10)
    assert struct.unpack("<7i", body) == (5, 0, 0, 0, 0, 0, 0)
    kind, msg, code, body = p.read_message()
    assert (kind, msg, code, body) == (2, 2, 10, bytes(7180))
    # the game state needs two segments
    assert [f.seg_index for f in p.frames if f.msg_id == 2] == [1, 2]
    assert all(f.crc_flag for f in p.frames)
    greeting = srv.log.wait_for("GREETING")
    assert greeting["len"] == 21 and greeting["ok"] == 1 and greeting["body"] == b"Hello! Game Channel.\0"
    rec = srv.log.wait_for("RECV", id=201140)
    assert (rec["msg"], rec["reply"], rec["len"], rec["body"]) == (2, 1, 32, HEADER + bytes(16))
    p.close()


def test_frames_compared_with_the_servers_own_encoding(serve, key):
    srv = serve()
    p = connect(srv, key)
    p.send(201130, HEADER + bytes(16))
    p.send(200110, os.urandom(108), max_payload=50)
    # a frame that decodes alike but differs in the unciphered block after
    # 64 enciphered bytes (16 data bytes: 28 + 16 + 20 = 64)
    msg, frames = p.request_frames(201140, HEADER)
    odd = bytearray(frames[0])
    odd[-1] ^= 0xFF
    p.write(_recrc(odd))
    assert srv.log.wait_for("RECV", msg=3)["body"] == HEADER
    srv.log.wait_for("FRAMES", count=3)
    same = {r["msg"]: (r["count"], r["same"]) for r in srv.log.find("FRAMES")}
    assert same == {1: (1, 1), 2: (4, 1), 3: (1, 0)}
    p.close()


def _recrc(frame):
    struct.pack_into("<II", frame, 12, 0, 0)
    struct.pack_into("<II", frame, 12, 1, zlib.crc32(bytes(frame)))
    return bytes(frame)


def test_log_file_lines(serve, key, tmp_path):
    srv = serve()
    p = connect(srv, key)
    p.send(201020, struct.pack("<i", 1234) + bytes(12), reply_wanted=0)
    assert srv.log.wait_for("RECV", id=201020)
    lines = (tmp_path / "server.log").read_text().splitlines()
    recv = [l for l in lines if l.startswith("RECV ")]
    assert recv == ["RECV conn=1 msg=1 reply=0 id=201020 len=16 body=d2040000" + "00" * 12]
    p.close()


@pytest.mark.parametrize("length", [108, 244])
def test_enter_is_answered_entered_with_the_game_state(serve, key, length):
    state = bytes(range(256)) * 4
    srv = serve({"game_state": state.hex()})
    p = connect(srv, key)
    p.send(200110, os.urandom(length))
    assert p.read_message() == (2, 1, 200500, state)
    p.close()


@pytest.mark.parametrize("word,body,code", [
    (201130, HEADER + bytes(16), 10),
    (201125, bytes(96), 10),
    (200110, bytes(100), 1010),            # wrong length: refused
    (299999, b"", 10000),                  # unknown: refused
])
def test_generic_codes(serve, key, word, body, code):
    srv = serve()
    p = connect(srv, key)
    p.send(word, body)
    kind, msg, got, reply = p.read_message()
    assert (kind, msg, got, reply) == (2, 1, code, b"")
    p.close()


def test_requests_without_reply_get_none_and_ready_is_relayed(serve, key):
    srv = serve()
    p = connect(srv, key)
    p.send(201120, bytes(96), reply_wanted=0)
    p.send(299998, b"?", reply_wanted=0)
    p.send(201160, HEADER + bytes(16), reply_wanted=0)
    assert p.read_message() == (1, 1, 201160, HEADER + bytes(16))
    assert srv.log.wait_for("UNKNOWN", id=299998)
    assert p.nothing_within(SHORT_S)
    p.close()


def test_a_typed_chat_line_comes_back_as_a_chat_notification(serve, key):
    srv = serve()
    p = connect(srv, key)
    body = HEADER + bytes(32) + "你好".encode("gbk") + bytes(128 - 48 - 4)
    p.send(201211, body, reply_wanted=0)
    assert p.read_message() == (1, 1, 201210, body)
    # an echoed line (a face) is printed by its sender: nothing comes back
    p.send(201210, body, reply_wanted=0)
    assert srv.log.wait_for("RECV", id=201210)["body"] == body
    assert p.nothing_within(SHORT_S)
    # a chat of another length is no chat
    p.send(201211, body[:100], reply_wanted=0)
    assert p.nothing_within(SHORT_S)
    p.close()


def test_frames_in_pieces_both_ways(serve, key):
    srv = serve({"write_size": 1})
    p = connect(srv, key, greet=False)
    p.greet(piece=1)
    p.send(201001, piece=1)
    kind, msg, code, body = p.read_message()
    assert (kind, msg, code, len(body)) == (2, 1, 10, 28)
    p.close()


def test_request_of_several_segments(serve, key):
    srv = serve()
    p = connect(srv, key)
    body = os.urandom(200)
    p.send(200110, body[:108], max_payload=50)
    assert p.read_message()[:3] == (2, 1, 200500)
    assert srv.log.wait_for("RECV", id=200110)["body"] == body[:108]
    p.close()


@pytest.mark.parametrize("offset", [16, 40, 60])
def test_malformed_frame_is_rejected_and_the_connection_closed(serve, key, offset):
    srv = serve()
    p = connect(srv, key)
    _, frames = p.request_frames(201001)
    bad = bytearray(frames[0])
    bad[offset] ^= 0x40
    p.write(bytes(bad))
    assert p.closed_by_server()
    assert "crc" in srv.log.wait_for("BADFRAME")["reason"]
    assert not srv.log.find("RECV")


def test_out_of_range_length_is_rejected_at_once(serve, key):
    srv = serve()
    p = connect(srv, key)
    p.write(struct.pack("<I", 0x7FFFFFF0))
    assert p.closed_by_server()
    assert "body length" in srv.log.wait_for("BADFRAME")["reason"]


def test_wrong_greeting_closes(serve, key):
    srv = serve()
    p = connect(srv, key, greet=False)
    p.write(struct.pack("<I", 5) + b"Hello")
    assert p.closed_by_server()
    assert srv.log.wait_for("GREETING")["ok"] == 0


def test_undecodable_message_is_dropped_and_the_session_goes_on(serve, key):
    srv = serve()
    p = connect(srv, key)
    p.msg_counter += 1
    junk = wire.message_frames(1, p.msg_counter, os.urandom(40), p._serial, 1)
    p.write(b"".join(junk))
    assert srv.log.wait_for("BADMSG", msg=1)
    p.send(201001)
    assert p.read_message()[:3] == (2, 2, 10)
    p.close()


def test_scripted_codes_withheld_and_delayed_replies(serve, key):
    srv = serve({"version": [6, 1], "rules": [
        {"id": 201130, "nth": 1, "steps": []},
        {"id": 201130, "nth": 2, "steps": [{"reply": 210030, "body": "01000000", "delay_ms": 100}]},
        {"id": 201125, "steps": [{"reply": 210085, "body": "2a000000"},
                                 {"notify": 211200, "body": "abcd"}]},
    ]})
    p = connect(srv, key)
    p.send(201130, HEADER + bytes(16))
    assert p.nothing_within(SHORT_S)                    # withheld
    p.send(201130, HEADER + bytes(16))
    assert p.read_message() == (2, 2, 210030, b"\x01\x00\x00\x00")
    p.send(201125, bytes(96))
    assert p.read_message() == (2, 3, 210085, struct.pack("<i", 42))
    assert p.read_message() == (1, 1, 211200, b"\xab\xcd")
    p.send(201001)
    assert struct.unpack("<2i", p.read_message()[3][:8]) == (6, 1)
    p.close()


def test_notification_pushed_by_the_test(serve, key):
    srv = serve()
    p = connect(srv, key)
    p.send(201001)
    p.read_message()
    assert srv.push([{"notify": 211011, "body": "11" * 136}])
    assert p.read_message() == (1, 1, 211011, b"\x11" * 136)
    p.close()


def test_scripted_notifications_on_connect_and_close(serve, key):
    srv = serve({"on_connect": [{"notify": 211400, "body": "00" * 32, "compress": True},
                                {"notify": 211138, "body": "41", "cipher": False},
                                {"close": True, "delay_ms": 50}]})
    p = connect(srv, key)
    assert p.read_message() == (1, 1, 211400, bytes(32))
    assert p.read_message() == (1, 2, 211138, b"A")
    assert p.closed_by_server()
    assert srv.log.wait_for("CLOSED")["by"] == "script"


def test_raw_bytes_in_single_byte_writes(serve, key):
    srv = serve({"on_connect": [{"raw": "00000000", "write_size": 1}]})
    p = connect(srv, key)
    assert p.read_raw(4) == bytes(4)
    p.close()


def test_segments_out_of_order_and_repeated(serve, key):
    body = os.urandom(150)
    srv = serve({"rules": [{"id": 201140, "steps": [
        {"reply": 10, "body": body.hex(), "max_payload": 64, "frames": [1, 2, 2, 3]}]}]})
    p = connect(srv, key)
    p.send(201140, HEADER + bytes(16))
    # 28 + 150 plain bytes, 198 after the compression stage header, 208 enciphered,
    # 228 encoded: chunks of 64, 64, 64 and 36, of which the 4th is never sent
    frames = p.read_frames(4)
    assert [(f.seg_index, f.last, len(f.chunk)) for f in frames] == [
        (1, 0, 64), (2, 0, 64), (2, 0, 64), (3, 0, 64)]
    assert frames[1].serial == frames[2].serial
    assert p.nothing_within(SHORT_S)
    p.close()


@pytest.mark.parametrize("how,reason", [
    ("bad_crc", "crc"), ("bad_kind", "kind"), ("zero_msg", "message id"),
    ("bad_chunk_length", "chunk length"), ("bad_length", "body length"), ("huge_length", "body length")])
def test_scripted_malformed_frames(serve, key, how, reason):
    srv = serve({"rules": [{"id": 201001, "steps": [{"reply": 10, "body": "00" * 8, "corrupt": how}]}]})
    p = connect(srv, key)
    p.send(201001)
    raw = p.read_raw(144, timeout=2.0)
    assert len(raw) == 144
    with pytest.raises(wire.FrameError, match=reason):
        wire.FrameCutter().feed(raw)
    p.close()


@pytest.mark.parametrize("how", ["truncated_stage", "bad_stage_length", "bad_data_length"])
def test_scripted_undecodable_messages(serve, key, how):
    srv = serve({"rules": [{"id": 201001, "steps": [{"reply": 10, "body": "00" * 8, "corrupt": how}]}]})
    p = connect(srv, key)
    p.send(201001)
    (f,) = p.read_frames(1)
    assert (f.kind, f.msg_id, f.last) == (2, 1, 1)
    assert p.undecodable == [1] and not p.messages
    with pytest.raises(codec.CodecError):
        wire.decode_message(f.chunk, key)
    p.close()


def test_scenario_typos_are_refused():
    for spec in ({"rule": []}, {"rules": [{"id": 1, "steps": [{"replly": 10}]}]},
                 {"rules": [{"id": 1, "steps": [{"reply": 10, "corrupt": "nope"}]}]},
                 {"rules": [{"id": 1, "steps": [{"close": True, "body": ""}]}]}):
        with pytest.raises(ScenarioError):
            Scenario(spec)
