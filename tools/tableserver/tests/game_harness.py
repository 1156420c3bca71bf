"""Drives the dealing game without sockets: fake connections collect what
the table sends; requests are built as the client builds them."""

import heapq
import itertools
import os
import queue
import struct
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from tablesrv import layouts as L, tiles as T  # noqa: E402
from tablesrv.game import Hand, Meld, Table, game_config  # noqa: E402
from tablesrv.scheduler import Timer  # noqa: E402
from tablesrv.server import EventLog, Request  # noqa: E402

ROOM, TABLENO = 7, 3
# Timers far away: the tests decide every move themselves.
QUIET = {"bot_delay_ms": 600000, "deal_ms": 600000, "start_delay_ms": 600000,
         "claim_seconds": 600, "discard_seconds": 600, "offline_wait_ms": 600000}


class ManualClock:
    """The table's timers and clock, moved on by the test alone."""

    def __init__(self):
        self.t = 1000.0
        self._heap = []
        self._seq = itertools.count()

    def now(self):
        return self.t

    def call_later(self, delay_s, fn, *args):
        timer = Timer(self.t + max(0.0, delay_s), fn, args)
        heapq.heappush(self._heap, (timer.when, next(self._seq), timer))
        return timer

    def advance(self, ms):
        """Runs every timer due within ms, in time order, at its own time."""
        target = self.t + ms / 1000.0
        while self._heap and self._heap[0][0] <= target:
            when, _, timer = heapq.heappop(self._heap)
            self.t = max(self.t, when)
            if not timer.cancelled:
                timer.fn(*timer.args)
        self.t = target

    def stop(self):
        pass


class FakeServer:
    def __init__(self):
        self.log = EventLog()


class FakeConn:
    _numbers = iter(range(1, 100000))

    def __init__(self):
        self.number = next(FakeConn._numbers)
        self.jobs = queue.Queue()
        self.closed = threading.Event()
        self.msg = 0
        self.buffer = []     # (kind, word or code, body, id of the request answered)

    def pump(self):
        while True:
            try:
                steps, request = self.jobs.get_nowait()
            except queue.Empty:
                return
            for s in steps:
                if s.action in ("reply", "notify"):
                    self.buffer.append((s.action, s.word, s.body, request.word if request else None))
                elif s.action == "close":
                    self.buffer.append(("close", None, b"", None))

    def take(self, word=None, kind="notify"):
        """The messages of a kind (and id) sent so far, taken out of the buffer."""
        self.pump()
        out = [m for m in self.buffer if m[0] == kind and word in (None, m[1])]
        self.buffer = [m for m in self.buffer if m not in out]
        return out

    def notes(self, word=None):
        return [(w, b) for _, w, b, _ in self.take(word)]

    def clear(self):
        self.pump()
        self.buffer = []


class Game:
    """A table with a fake connection in every client chair."""

    def __init__(self, seats=("client", "client", "client"), **cfg):
        spec = dict(QUIET, seats=list(seats))
        spec.update(cfg)
        faults = spec.pop("faults", [])
        self.server = FakeServer()
        self.clock = ManualClock()
        self.table = Table(game_config(spec), faults, self.server, self.clock)
        self.conns = {}
        for chair, role in enumerate(seats):
            if role == "client":
                self.conns[chair] = c = FakeConn()
                self.request(c, L.ENTER, enter_body(self.user(chair), chair), reply=True)
        self.drain()

    def stop(self):
        self.table.stop()

    @staticmethod
    def user(chair):
        return 1000 + chair

    def request(self, conn, word, body, reply=True):
        conn.msg += 1
        self.table.on_request(conn, Request(conn.msg, word, bytes(body), 1 if reply else 0))

    def call(self, chair, word, body, reply=True, conn=None):
        """A request of chair's client; (reply code, reply body), or None when
        nothing answered it (yet)."""
        conn = conn or self.conns[chair]
        self.request(conn, word, body, reply)
        conn.pump()
        for m in conn.buffer:
            if m[0] == "reply" and m[3] == word:
                conn.buffer.remove(m)
                return m[1], m[2]
        return None

    def drain(self):
        for c in self.conns.values():
            c.clear()

    def start(self, dealer=0):
        with self.table.lock:
            self.table.dealer = dealer
            self.table._start_round()
        return self.table.round

    def setup(self, hands, turn, step="discard", phase="play", wall=None, dealer=0):
        """A round in a chosen position: hands by chair, the seat to move."""
        r = self.start(dealer)
        with self.table.lock:
            for c, tiles in enumerate(hands):
                r.hands[c] = Hand()
                r.hands[c].tiles = list(tiles)
            if wall is not None:            # the wall's start (head and tail) at place 0
                r.wall = T.Wall(wall, 0)
            r.phase = phase
            self.table._cancel_timers()
            if step == "discard":
                self.table._begin_discard_turn(turn)
            elif step == "draw":
                self.table._begin_draw_turn(turn)
            elif step == "tan_turn":
                self.table._begin_tan_turn(turn, first=True)
        self.drain()
        return r

    def meld(self, chair, kind, tiles, source=None):
        r = self.table.round
        r.hands[chair].melds.append(Meld(kind, tiles, chair if source is None else source))

    def log(self, tag):
        return self.server.log.find(tag)


def enter_body(user, chair, looker=False):
    body = bytearray(108)
    struct.pack_into("<6i", body, 0, user, user, 1, ROOM, TABLENO, chair)
    struct.pack_into("<i", body, 56, 1 if looker else 0)
    return bytes(body)


def header(chair, acting=None):
    return struct.pack("<4i", 1000 + chair, ROOM, TABLENO, chair if acting is None else acting)


def pad(body, size):
    return body + bytes(size - len(body))


def discard_body(chair, tile):
    b = bytearray(108)
    struct.pack_into("<8i", b, 0, 1000 + chair, ROOM, TABLENO, chair, 0, TABLENO, chair, 1000 + chair)
    struct.pack_into("<i", b, 80, 1)
    struct.pack_into("<ii", b, 100, 1, tile)
    return bytes(b)


def discard_for_body(requester, chair):
    b = bytearray(104)
    struct.pack_into("<8i", b, 0, 1000 + chair, ROOM, TABLENO, chair, 1, TABLENO, requester,
                     1000 + requester)
    return bytes(b)


def draw_body(requester, chair=None):
    chair = requester if chair is None else chair
    return pad(struct.pack("<8i", 1000 + chair, ROOM, TABLENO, chair, 0, TABLENO, requester,
                           1000 + requester), 96)


def claim_body(chair, owner, tile, *tiles, size=64):
    return pad(header(chair) + struct.pack("<%di" % (2 + len(tiles)), owner, tile, *tiles), size)


def hu_body(chair, owner, tile, kind, kong_type=0):
    return pad(header(chair) + struct.pack("<4i", owner, tile, kind, kong_type), 48)


def flower_body(chair, tile):
    return pad(header(chair) + struct.pack("<i", tile), 44)


def tan_body(chair, tile, kind):
    b = bytearray(pad(header(chair) + struct.pack("<2i", chair, tile), 196))
    struct.pack_into("<i", b, 156, kind)
    return bytes(b)


def i32(body, off, n=1):
    v = struct.unpack_from("<%di" % n, body, off)
    return v[0] if n == 1 else list(v)


def tiles_of(*keys):
    """One tile id per face key, the lowest copy not used yet."""
    used = {}
    out = []
    for k in keys:
        n = used.get(k, 0)
        out.append(T.face_tiles(k)[n])
        used[k] = n + 1
    return out


def ints(body, off, n):
    return list(struct.unpack_from("<%di" % n, body, off))
