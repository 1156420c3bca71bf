"""A minimal player for the dealing game's loopback tests: it enters a
seat, gets ready and plays whole rounds from the server's messages alone.
It trusts the option words (胡 when offered, otherwise 过) and discards the
tile it drew; it keeps its own hand to name the tiles.  It does not know
the server's rule code: it only reads bodies and writes requests."""

import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tableserver_peer import Peer  # noqa: E402

ROOM, TABLE = 7, 3


def i32(body, off):
    if len(body) < off + 4:
        return 0
    return struct.unpack_from("<i", body, off)[0]


def ints(body, off, n):
    return [i32(body, off + 4 * k) for k in range(n)]


class Player:
    def __init__(self, port, key, chair, user=None, looker=False):
        self.peer = Peer(port, key)
        self.chair = chair
        self.user = user or 1000 + chair
        self.looker = looker
        self.hand = []
        self.pending = []          # notifications that came while a reply was awaited
        self.seen = []             # (id, body) of every notification, in order
        self.replies = []          # (request id, code, body)
        self.result = None
        self.round_start = None
        self.dealer = None
        self.phase = False
        self.holding = False
        self.last_discard = None   # (chair, tile) open for my draw
        self.actions = []          # what I did, for the tests
        self.recovered = []        # game snapshots asked for
        self.request_timeout = 15.0

    # --- wire -------------------------------------------------------------

    def header(self, chair=None):
        return struct.pack("<4i", self.user, ROOM, TABLE, self.chair if chair is None else chair)

    def call(self, word, body, timeout=15.0):
        msg = self.peer.send(word, body, reply_wanted=1)
        deadline = time.monotonic() + timeout
        while True:
            kind, mid, code, rbody = self.peer.read_message(max(0.1, deadline - time.monotonic()))
            if kind == 2 and mid == msg:
                self.replies.append((word, code, rbody))
                return code, rbody
            if kind == 1:
                self.pending.append((code, rbody))

    def post(self, word, body):
        self.peer.send(word, body, reply_wanted=0)

    def next_note(self, timeout):
        if self.pending:
            return self.pending.pop(0)
        kind, _mid, word, body = self.peer.read_message(timeout)
        if kind != 1:
            raise AssertionError("a reply nobody waited for: %d" % word)
        return word, body

    def close(self):
        self.peer.close()

    # --- entering ------------------------------------------------------------

    def enter(self):
        self.peer.greet()
        code, _ = self.call(201001, b"")
        assert code == 10
        body = bytearray(108)
        struct.pack_into("<6i", body, 0, self.user, self.user, 1, ROOM, TABLE, self.chair)
        struct.pack_into("<i", body, 56, 1 if self.looker else 0)
        code, state = self.call(200110, bytes(body))
        assert code == 200500, code
        return state

    def ready(self):
        self.post(201160, self.header() + bytes(16))

    # --- requests of a round ---------------------------------------------------

    def draw(self):
        body = bytearray(96)
        struct.pack_into("<8i", body, 0, self.user, ROOM, TABLE, self.chair, 0, TABLE,
                         self.chair, self.user)
        try:
            code, reply = self.call(229000, bytes(body), timeout=self.request_timeout)
        except TimeoutError:
            # as the client does when a game request fails: ask for the game state
            self.actions.append(("draw", "timeout"))
            self.recover()
            return False
        self.actions.append(("draw", code))
        if code != 10:
            return False
        tile, options = i32(reply, 4), i32(reply, 12)
        self.hand.append(tile)
        self.holding = True
        self.last_discard = None
        return self.after_tile(tile, options)

    def after_tile(self, tile, options):
        """Flowers set aside, a self-drawn win declared, else a discard."""
        while self.is_flower(tile):
            body = self.header() + struct.pack("<i", tile) + bytes(24)
            code, reply = self.call(229060, body)
            self.actions.append(("flower", tile, code))
            assert code == 10, code
            self.hand.remove(tile)
            tile, options = i32(reply, 4), i32(reply, 12)
            if tile < 0:
                return True
            self.hand.append(tile)
        if options & 0x8:
            body = self.header() + struct.pack("<4i", self.chair, tile, 2, 0) + bytes(16)
            code, _ = self.call(229080, body)
            self.actions.append(("hu_self", tile, code))
            return True
        self.discard(tile)
        return True

    def discard(self, tile):
        body = bytearray(108)
        struct.pack_into("<8i", body, 0, self.user, ROOM, TABLE, self.chair, 0, TABLE,
                         self.chair, self.user)
        struct.pack_into("<i", body, 80, 1)
        struct.pack_into("<ii", body, 100, 1, tile)
        code, _ = self.call(221080, bytes(body))
        self.actions.append(("discard", tile, code))
        assert code == 10, code
        self.hand.remove(tile)
        self.holding = False

    def game_state(self):
        code, snap = self.call(201140, self.header() + bytes(16))
        assert code == 10 and len(snap) == 7180, (code, len(snap))
        return snap

    def recover(self):
        """201140, then the hand and the turn from the snapshot."""
        self.resume(self.game_state())

    def resume(self, snap):
        self.recovered.append(snap)
        n = i32(snap, 4852 + 4 * self.chair)
        self.hand = ints(snap, 4864, 32)[:n]
        state, current = i32(snap, 56), i32(snap, 52)
        self.phase = bool(state & 0x2)
        self.holding = bool(state & 0x100) and current == self.chair
        self.dealer = i32(snap, 44)
        if not state & 0x1:
            return
        if self.phase:
            if current == self.chair:
                self.tan_pass()
        elif self.holding:
            self.discard(sorted(self.hand)[-1])
        elif current == self.chair:
            self.last_discard = (-1, -1)
            self.draw()

    def tan_pass(self):
        code, _ = self.call(221070, self.header())
        self.actions.append(("tan_pass", code))
        assert code == 10, code

    @staticmethod
    def is_flower(tile):
        return 0 <= tile < 108 and tile // 36 == 1 and tile % 9 == 0

    # --- reactions ---------------------------------------------------------------

    def on_note(self, word, body):
        self.seen.append((word, body))
        if word == 211040:
            self.round_start = body
            self.dealer = i32(body, 44)
            self.phase = True
            n = i32(body, 196 + 4 * self.chair)
            self.hand = [t for t in ints(body, 208, 32)[:n]] if not self.looker else []
            self.holding = len(self.hand) % 3 == 2
            if self.dealer == self.chair and not self.looker:
                self.tan_pass()
        elif word == 229500:
            chair, kind = i32(body, 12), i32(body, 16)
            if self.looker:
                return
            if kind == 8 and chair == self.chair:
                self.tan_pass()
            elif kind == 9:
                self.phase = False
                if chair == self.chair:
                    self.after_turn_begins(i32(body, 20))
        elif word == 221170:
            chair, tile = i32(body, 4), i32(body, 84)
            if self.looker or chair == self.chair:
                return
            word_ = i32(body, 24 + 4 * self.chair)
            if word_ & 0x8:
                b = self.header() + struct.pack("<4i", chair, tile, 1, 0) + bytes(16)
                code, _ = self.call(229080, b)
                self.actions.append(("hu", tile, code))
                return
            if word_:
                self.post(229005, self.header() + struct.pack("<2i", chair, tile) + bytes(16))
                self.actions.append(("pass", tile))
            if (chair + 2) % 3 == self.chair:
                self.last_discard = (chair, tile)
                self.draw()
        elif word == 229165 and not self.looker:
            # the time is over: play the drawn tile, or draw when a discard waits for it
            if self.holding:
                self.discard(self.hand[-1])
            elif self.last_discard is not None:
                self.draw()
        elif word == 211080:
            self.result = body

    def after_turn_begins(self, options):
        if options & 0x8:
            tile = self.hand[-1]
            body = self.header() + struct.pack("<4i", self.chair, tile, 2, 0) + bytes(16)
            code, _ = self.call(229080, body)
            self.actions.append(("hu_self", tile, code))
            return
        self.discard(sorted(self.hand)[-1])

    def play_round(self, timeout=150.0):
        """Plays until the round result; returns its body."""
        deadline = time.monotonic() + timeout
        self.result = None
        while self.result is None:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no round result")
            word, body = self.next_note(left)
            self.on_note(word, body)
        return self.result
