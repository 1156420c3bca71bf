"""The test game server: listens on the loopback address only, reads the
greeting, cuts and checks frames, joins segments, decodes messages, logs
every message received and answers as its scenario says."""

import queue
import socket
import struct
import threading
import time

from . import codec, generic, wire
from .game import Table, game_config
from .scenario import Scenario, Step

LOOPBACK = "127.0.0.1"
RECV_BYTES = 4096
LISTEN_BACKLOG = 8
ACCEPT_POLL_S = 0.1
JOIN_TIMEOUT_S = 2.0
# Longest body written into one log line, in bytes.
LOG_BODY_MAX = 8192


class EventLog:
    """One line per event: a tag, then key=value fields without spaces, then
    body=HEX when the event carries a body, then reason=TEXT (to the end of
    the line) when it carries a reason.  Also kept in memory for tests."""

    def __init__(self, path=None, echo=None):
        self._file = open(path, "a", encoding="ascii", errors="replace") if path else None
        self._echo = echo
        self._cond = threading.Condition()
        self.records = []

    def write(self, tag, reason=None, body=None, **fields):
        parts = [tag] + ["%s=%s" % (k, v) for k, v in fields.items()]
        if body is not None:
            shown = body[:LOG_BODY_MAX].hex()
            parts.append("body=" + shown)
            if len(body) > LOG_BODY_MAX:
                parts.append("cut=1")
        if reason is not None:
            reason = " ".join(str(reason).split())
            parts.append("reason=" + reason)
        line = " ".join(parts)
        record = dict(fields, tag=tag, body=body, reason=reason)
        with self._cond:
            if self._file:
                self._file.write(line + "\n")
                self._file.flush()
            if self._echo:
                self._echo.write(line + "\n")
                self._echo.flush()
            self.records.append(record)
            self._cond.notify_all()

    def find(self, tag, **fields):
        with self._cond:
            return [r for r in self.records
                    if r["tag"] == tag and all(r.get(k) == v for k, v in fields.items())]

    def wait_for(self, tag, timeout=5.0, count=1, **fields):
        """The first count records with this tag and fields, or None on time-out."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                found = [r for r in self.records
                         if r["tag"] == tag and all(r.get(k) == v for k, v in fields.items())]
                if len(found) >= count:
                    return found[:count] if count > 1 else found[0]
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._cond.wait(left)

    def close(self):
        with self._cond:
            if self._file:
                self._file.close()
                self._file = None


class Request:
    __slots__ = ("msg_id", "word", "data", "reply_wanted")

    def __init__(self, msg_id, word, data, reply_wanted):
        self.msg_id, self.word, self.data, self.reply_wanted = msg_id, word, data, reply_wanted


def _recrc(frame):
    frame = bytearray(frame)
    struct.pack_into("<II", frame, wire.CRC_FLAG_OFFSET, 0, 0)
    struct.pack_into("<II", frame, wire.CRC_FLAG_OFFSET, 1, wire.crc32(frame))
    return bytes(frame)


def _corrupt_frame(frame, how):
    f = bytearray(frame)
    if how == "bad_crc":
        struct.pack_into("<I", f, wire.CRC_OFFSET, struct.unpack_from("<I", f, wire.CRC_OFFSET)[0] ^ 1)
        return bytes(f)
    if how in ("bad_length", "zero_length", "huge_length"):
        value = {"bad_length": wire.MIN_BODY - 1, "zero_length": 0, "huge_length": 0x7FFFFFF0}[how]
        struct.pack_into("<I", f, 0, value)
        return bytes(f)
    if how == "bad_chunk_length":
        struct.pack_into("<I", f, 56, struct.unpack_from("<I", f, 56)[0] + 1)
    elif how == "bad_kind":
        struct.pack_into("<I", f, 4, 3)
    elif how == "zero_msg":
        struct.pack_into("<i", f, 28, 0)
    return _recrc(f)


class Connection:
    def __init__(self, server, sock, number):
        self.server = server
        self.sock = sock
        self.number = number
        self.log = server.log
        self.scenario = server.scenario
        self.key = server.key_table
        self.jobs = queue.Queue()
        self.closed = threading.Event()
        self._close_lock = threading.Lock()
        self.msg_counter = 0
        self.seg_counter = 0
        self.counts = {}
        self.reader = threading.Thread(target=self._read_loop, daemon=True)
        self.sender = threading.Thread(target=self._send_loop, daemon=True)

    def start(self):
        self.reader.start()
        self.sender.start()

    def close(self, by):
        with self._close_lock:
            if self.closed.is_set():
                return
            self.closed.set()
        self.log.write("CLOSED", conn=self.number, by=by)
        if self.server.table is not None:
            self.server.table.on_close(self)
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        self.jobs.put(None)

    def join(self):
        for t in (self.reader, self.sender):
            if t is not threading.current_thread():
                t.join(JOIN_TIMEOUT_S)

    # --- receiving (reader thread) ---

    def _read_loop(self):
        greeting = wire.GreetingReader()
        cutter = None
        assembler = wire.MessageAssembler()
        while not self.closed.is_set():
            try:
                data = self.sock.recv(RECV_BYTES)
            except OSError:
                data = b""
            if not data:
                self.close("peer")
                return
            if cutter is None:
                try:
                    got = greeting.feed(data)
                except wire.FrameError as e:
                    self.log.write("BADGREETING", conn=self.number, reason=e)
                    self.close("server")
                    return
                if got is None:
                    continue
                text, data = got
                ok = text == wire.GREETING_TEXT
                self.log.write("GREETING", conn=self.number, len=len(text), ok=int(ok), body=text)
                if not ok:
                    self.close("server")
                    return
                cutter = wire.FrameCutter()
                if self.scenario.on_connect:
                    self.jobs.put((self.scenario.on_connect, None))
                if not data:
                    continue
            try:
                frames = cutter.feed(data)
                error = None
            except wire.FrameError as e:
                frames, error = cutter.frames_before_error, e
            for f in frames:
                self._on_frame(f, assembler)
            if error is not None:
                self.log.write("BADFRAME", conn=self.number, reason=error)
                self.close("server")
                return

    def _on_frame(self, f, assembler):
        if f.kind == wire.KIND_REPLY:
            self.log.write("DROP", conn=self.number, msg=f.msg_id, seg=f.seg_index,
                           reason="reply frame from the client")
            return
        status, value = assembler.add(f)
        if status == "dropped":
            self.log.write("DROP", conn=self.number, msg=f.msg_id, seg=f.seg_index, reason=value)
        elif status == "complete":
            self._on_message(*value, assembler.last_frames)

    def _on_message(self, msg_id, reply_wanted, joined, frames):
        try:
            plain, cipher_flags, compress_flags = codec.decode_stages(joined, self.key)
            word, data, extra = wire.parse_plain(plain)
        except (codec.CodecError, wire.FrameError) as e:
            self.log.write("BADMSG", conn=self.number, msg=msg_id, reason=e)
            return
        self.log.write("RECV", conn=self.number, msg=msg_id, reply=reply_wanted, id=word,
                       len=len(data), body=data)
        if extra:
            self.log.write("TRAILING", conn=self.number, msg=msg_id, count=extra)
        same = wire.same_as_own_encoding(frames, plain, self.key, cipher_flags, compress_flags)
        self.log.write("FRAMES", conn=self.number, msg=msg_id, count=len(frames),
                       cipher=hex(cipher_flags), compress=hex(compress_flags), same=int(same))
        n = self.counts[word] = self.counts.get(word, 0) + 1
        steps = self.scenario.steps_for(word, n)
        if steps is None:
            steps = [Step({"default": True})]
        self.jobs.put((steps, Request(msg_id, word, data, reply_wanted)))

    # --- sending (sender thread, the only writer) ---

    def _send_loop(self):
        while True:
            job = self.jobs.get()
            if job is None or self.closed.is_set():
                return
            steps, request = job
            for step in steps:
                if step.delay_ms and self.closed.wait(step.delay_ms / 1000.0):
                    return
                if self.closed.is_set():
                    return
                self._perform(step, request)

    def _perform(self, step, request):
        if step.action == "default":
            if request is None:
                return
            table = self.server.table
            if table is not None and table.handles(request.word):
                if not generic.body_length_ok(request.word, len(request.data)):
                    self.log.write("BADBODY", conn=self.number, id=request.word, len=len(request.data))
                    self.log.write("ILLEGAL", conn=self.number, id=request.word, code=generic.CODE_FAILED,
                                   reason="body of %d bytes" % len(request.data))
                    if request.reply_wanted:
                        self._perform(Step.reply(generic.CODE_FAILED), request)
                    return
                table.on_request(self, request)
                return
            if not generic.is_known(request.word):
                self.log.write("UNKNOWN", conn=self.number, id=request.word)
            elif not generic.body_length_ok(request.word, len(request.data)):
                self.log.write("BADBODY", conn=self.number, id=request.word, len=len(request.data))
            for s in generic.answer(request.word, request.data, request.reply_wanted, self.scenario):
                self._perform(s, request)
        elif step.action == "reply":
            if request is None:
                self.log.write("SCRIPTERROR", conn=self.number, reason="reply step with no request")
                return
            self._send_message(wire.KIND_REPLY, request.msg_id, step)
        elif step.action == "notify":
            self._send_message(wire.KIND_MESSAGE, None, step)
        elif step.action == "close":
            self.close("script")
        elif step.action == "raw":
            self.log.write("SENDRAW", conn=self.number, len=len(step.raw))
            self._write(step.raw, step.write_size)

    def _next_serial(self):
        self.seg_counter += 1
        return self.seg_counter

    def _send_message(self, kind, msg_id, step):
        if step.kind is not None:
            kind = int(step.kind)
        if step.msg is not None:
            msg_id = int(step.msg)
        elif msg_id is None:
            self.msg_counter += 1
            msg_id = self.msg_counter
        plain = bytearray(wire.plain_form(step.word, step.body))
        if step.corrupt == "bad_data_length":
            struct.pack_into("<I", plain, wire.APP_HEADER_BYTES, len(step.body) + 1)
        encoded = bytearray(codec.encode(bytes(plain), self.key,
                                         codec.CIPHER_FLAG if step.cipher else 0,
                                         codec.COMPRESS_FLAG if step.compress else 0))
        if step.corrupt == "truncated_stage":
            encoded = encoded[:codec.STAGE_HEADER_BYTES - 6]
        elif step.corrupt == "bad_stage_length":
            struct.pack_into("<I", encoded, codec.STAGE_HEADER_BYTES,
                             struct.unpack_from("<I", encoded, codec.STAGE_HEADER_BYTES)[0] + 1)
        frames = wire.message_frames(kind, msg_id, bytes(encoded), self._next_serial,
                                     step.reply_wanted, step.max_payload, step.crc)
        if step.corrupt in ("bad_crc", "bad_length", "zero_length", "huge_length",
                            "bad_chunk_length", "bad_kind", "zero_msg"):
            frames = [_corrupt_frame(f, step.corrupt) for f in frames]
        if step.frames is not None:
            frames = [frames[i - 1] for i in step.frames if 1 <= i <= len(frames)]
        self.log.write("SEND", conn=self.number, kind=kind, msg=msg_id, id=step.word,
                       len=len(step.body), frames=len(frames), body=step.body)
        self._write(b"".join(frames), step.write_size)

    def _write(self, data, write_size):
        size = write_size or self.scenario.write_size
        try:
            if size > 0:
                for i in range(0, len(data), size):
                    self.sock.sendall(data[i:i + size])
            else:
                self.sock.sendall(data)
        except OSError as e:
            self.log.write("WRITEFAIL", conn=self.number, reason=e)
            self.close("error")


class TableServer:
    def __init__(self, key_table, scenario=None, log_path=None, port=0, echo=None, game=None):
        """game: the dealing game's settings (tablesrv/game.py DEFAULTS); the
        scenario's "game" is used when it is not given; neither: no dealing."""
        if len(key_table) != codec.KEY_TABLE_BYTES:
            raise ValueError("the channel key is a %d-byte table" % codec.KEY_TABLE_BYTES)
        self.key_table = bytes(key_table)
        self.scenario = scenario if isinstance(scenario, Scenario) else Scenario(scenario)
        self.log = EventLog(log_path, echo)
        self.table = None
        if game is None:
            game = self.scenario.game
        if game is not None:
            self.table = Table(game_config(game), self.scenario.faults, self)
        self.requested_port = port
        self.port = None
        self.connections = []
        self._lock = threading.Lock()
        self._stopping = threading.Event()
        self._listener = None
        self._acceptor = None

    def start(self):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((LOOPBACK, self.requested_port))
        s.listen(LISTEN_BACKLOG)
        s.settimeout(ACCEPT_POLL_S)
        self._listener = s
        self.port = s.getsockname()[1]
        self.log.write("LISTEN", host=LOOPBACK, port=self.port)
        self._acceptor = threading.Thread(target=self._accept_loop, daemon=True)
        self._acceptor.start()
        return self.port

    def _accept_loop(self):
        number = 0
        while not self._stopping.is_set():
            try:
                sock, peer = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            sock.settimeout(None)
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            number += 1
            conn = Connection(self, sock, number)
            with self._lock:
                self.connections.append(conn)
            self.log.write("CONNECT", conn=number, peer="%s:%d" % peer)
            conn.start()

    def push(self, steps, conn=None):
        """Runs steps (Step objects or their dicts) on a connection, the
        latest one by default, as if a rule had fired; False when there is none."""
        steps = [s if isinstance(s, Step) else Step(s) for s in steps]
        with self._lock:
            conns = [c for c in self.connections if conn in (None, c.number)]
        if not conns or conns[-1].closed.is_set():
            return False
        conns[-1].jobs.put((steps, None))
        return True

    def stop(self):
        self._stopping.set()
        if self._acceptor:
            self._acceptor.join(JOIN_TIMEOUT_S)
        if self._listener:
            self._listener.close()
        with self._lock:
            conns = list(self.connections)
        for c in conns:
            c.close("server")
        for c in conns:
            c.join()
        if self.table is not None:
            self.table.stop()
        self.log.close()

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
