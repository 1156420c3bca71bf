"""The dealing game: one table of three seats, the client's seat(s) played
by connected clients, the others by the server's bots.  It deals rounds
from a seeded wall, runs the 摊风 phase, the turns, the claims resolved in
priority, the kongs, flowers and 摊 with their replacements, and the round
result; it checks every request of a client against its rules.

All state lives behind one lock; requests come from the connections'
sender threads, timers from the scheduler thread.  What the table sends
goes into the connections' job queues, so replies and notifications leave
in the order the table made them."""

import os
import threading
import traceback

from . import bot, layouts as L, tiles as T
from .scenario import ScenarioError, Step
from .scheduler import Scheduler

SEAT_ROLES = ("client", "bot", "offline")

DEFAULTS = {
    "seed": 1,
    "seats": ["client", "bot", "bot"],
    "rounds": 0,              # rounds to deal; 0: no limit
    "dealer": 0,
    "discard_seconds": 15,    # header +72: the turn clock after a draw or claim
    "claim_seconds": 8,       # header +156: the turn clock after a discard
    "quick_pass": 1,          # header +108
    "base_score": 1,          # points (分) per 垒
    "base_silver": 10,        # silver (两) per 垒
    "bot_delay_ms": 300,      # a bot acts this long after its turn begins
    "deal_ms": 5000,          # the client's dice, deal and flower round before the 摊风 phase
    "start_delay_ms": 500,    # from the last ready to the round start
    "grace_ms": 2000,         # after a client's own clock ran out: 229165
    "hurry_ms": 4000,         # after the 229165: the server plays the seat
    "offline_wait_ms": 12000, # an offline seat nobody played for: the server plays it
    "auto_next_ms": -1,       # >= 0: the next round starts after this, without ready
    "hurry_draw": True,       # 229165 to a client that waits out the claim time to draw
}

_SEND_ACTIONS = ("drop", "delay_ms", "code", "body", "truncate", "corrupt", "close")
_REQUEST_ACTIONS = ("reply", "withhold", "delay_ms")
_FILTERS = ("round", "nth", "chair", "to_chair", "kind")


class Illegal(Exception):
    """A request against the rules (ILLEGAL), or one that came too late for
    a state that has moved on (LATE)."""

    def __init__(self, reason, code=L.CODE_REFUSED, late=False):
        Exception.__init__(self, reason)
        self.code = code
        self.late = late


def game_config(spec):
    spec = dict(spec or {})
    unknown = set(spec) - set(DEFAULTS)
    if unknown:
        raise ScenarioError("unknown game keys %s" % sorted(unknown))
    cfg = dict(DEFAULTS)
    cfg.update(spec)
    seats = cfg["seats"]
    if isinstance(seats, str):
        seats = [s.strip() for s in seats.split(",")]
    if len(seats) != T.PLAYERS or any(s not in SEAT_ROLES for s in seats):
        raise ScenarioError("seats: three of %s" % (SEAT_ROLES,))
    cfg["seats"] = list(seats)
    for k, v in DEFAULTS.items():
        if isinstance(v, bool):
            cfg[k] = bool(cfg[k])
        elif isinstance(v, int):
            cfg[k] = int(cfg[k])
    if not 0 <= cfg["dealer"] < T.PLAYERS:
        raise ScenarioError("dealer is a chair 0..2")
    return cfg


class Fault:
    """An injected change at one step of the game.  Request faults (key
    "request") act before the table sees the request; send faults (key
    "send") act on a reply or notification the table sends."""

    def __init__(self, spec):
        if not isinstance(spec, dict):
            raise ScenarioError("a fault is an object")
        self.request = spec.get("request")
        self.send = spec.get("send")
        if (self.request is None) == (self.send is None):
            raise ScenarioError("a fault has one of request, send: %r" % (spec,))
        actions = _REQUEST_ACTIONS if self.request is not None else _SEND_ACTIONS
        unknown = set(spec) - set(actions) - set(_FILTERS) - {"request", "send"}
        if unknown:
            raise ScenarioError("unknown fault keys %s" % sorted(unknown))
        self.spec = spec
        self.word = int(self.request if self.request is not None else self.send)
        self.round = spec.get("round")
        self.nth = spec.get("nth")
        self.chair = spec.get("chair", spec.get("to_chair"))
        self.kind = spec.get("kind")
        if self.kind not in (None, "reply", "notify"):
            raise ScenarioError("fault kind is reply or notify")
        if spec.get("corrupt") is not None:
            Step({"reply": 0, "corrupt": spec["corrupt"]})       # checks the name
        self.seen = 0

    def matches(self, word, round_number, chair, kind=None):
        if word != self.word:
            return False
        if self.round is not None and int(self.round) != round_number:
            return False
        if self.chair is not None and int(self.chair) != chair:
            return False
        if self.kind is not None and kind is not None and self.kind != kind:
            return False
        self.seen += 1
        return self.nth is None or int(self.nth) == self.seen


class Seat:
    def __init__(self, chair, role):
        self.chair = chair
        self.role = role
        self.conn = None
        self.user = 90001 + chair
        self.name = "机器人%d" % (chair + 1)
        self.ready = False

    def played_by_client(self):
        return self.role == "client" and self.conn is not None and not self.conn.closed.is_set()

    def is_offline(self):
        return self.role == "offline" or (self.role == "client" and not self.played_by_client())


class Meld:
    """A laid set: tiles[0] is the claimed or completing tile."""

    def __init__(self, kind, tiles, source):
        self.kind = kind          # peng, chi, shao, kong_exposed, kong_shao, kong_added
        self.tiles = list(tiles)
        self.source = source

    def key(self):
        return T.key(self.tiles[0])


class Hand:
    """A seat's tiles in one round."""

    def __init__(self):
        self.tiles = []           # concealed, the held (drawn) tile included
        self.melds = []
        self.discards = []
        self.shown_start = []     # flowers set aside at the deal
        self.shown_play = []      # flowers and 摊 tiles laid since, in order
        self.tan_keys = set()
        self.tan_groups = 0
        self.flowers = 0
        self.opening_done = False
        self.shao_this_turn = set()

    def holding(self):
        return len(self.tiles) % 3 == 2

    def shao_of(self, k):
        for m in self.melds:
            if m.kind == "shao" and m.key() == k:
                return m
        return None

    def peng_of(self, k):
        for m in self.melds:
            if m.kind == "peng" and m.key() == k:
                return m
        return None

    def has_flower(self):
        return any(T.is_flower(t) for t in self.tiles)


class Window:
    """A claim window after a discard (or a robbing window after an added kong)."""

    def __init__(self, kind, chair, tile, options, now):
        self.kind = kind          # "discard" or "rob"
        self.chair = chair        # discarder, or the maker of the added kong
        self.tile = tile
        self.options = options    # chair -> option word
        self.decided = {c: None for c, w in options.items() if w}
        self.requests = {}        # chair -> (conn, request, replied pending)
        self.opened = now
        self.draw_request = None  # (conn, request) of the next seat's early draw
        self.meld = None          # the added kong waiting (rob windows)


PRIORITY = {"hu": 3, "kong": 2, "peng": 2, "chi": 1}
# After a claim window closed, a client that is to draw and would wait out
# its claim time is told 229165 this long later (unless it drew meanwhile).
HURRY_DRAW_S = 0.7


class Round:
    def __init__(self, number, dealer, seed):
        self.number = number
        self.dealer = dealer
        rng = T.round_rng(seed, number)
        self.dice = [rng.randint(1, 6), rng.randint(1, 6), 0, 0]
        head = (T.wall_section_start(dealer) + 2 * (self.dice[0] + self.dice[1])) % T.WALL_SIZE
        self.wall = T.Wall(T.make_wall(rng), head)
        self.hands = [Hand() for _ in range(T.PLAYERS)]
        self.phase = "tanfeng"    # tanfeng, play, over
        self.step = "tan_turn"    # tan_turn, discard, claims, draw, rob
        self.turn = dealer
        self.turn_began = 0.0
        self.tan_passed = set()
        self.window = None
        self.kong_announced = None  # (chair, tile, robbing options) of an added kong announced
        self.timed_out = set()      # chairs the server played when their time ran out
        self.last_claimed = None    # (discarder, tile) of the last discard claimed
        self.closed_windows = set() # (chair, tile) of every claim window closed
        self.seq = 0


class Table:
    def __init__(self, cfg, faults, server, scheduler=None):
        """scheduler: the timers and the clock (a Scheduler by default)."""
        self.cfg = cfg
        self.faults = [Fault(f) for f in faults or []]
        self.server = server
        self.log = server.log
        self.lock = threading.RLock()
        self.sched = scheduler or Scheduler(on_error=self._timer_error)
        self.seats = [Seat(c, r) for c, r in enumerate(cfg["seats"])]
        self.lookers = {}         # conn -> (user, watched chair)
        self.conns = []           # every entered connection, in order of entry
        self.round = None
        self.round_number = 0
        self.dealer = cfg["dealer"]
        self.finished = False
        self.moves = []           # (round, seq, chair, act, tile) for tests
        self.results = []
        self._timers = []
        self._start_timer = None
        self.room = 0
        self.tableno = 0
        if not any(s.role == "client" for s in self.seats):
            self._start_timer = self.sched.call_later(self.cfg["start_delay_ms"] / 1000.0,
                                                      self._timer_start)

    def stop(self):
        self.sched.stop()

    def _timer_error(self, e):
        where = traceback.extract_tb(e.__traceback__)[-1]
        self.log.write("GAMEERROR", reason="%s: %s at %s:%d" % (type(e).__name__, e,
                                                                os.path.basename(where.filename),
                                                                where.lineno))

    # --- logging ---------------------------------------------------------

    def _move(self, chair, act, tile=-1, **fields):
        r = self.round
        r.seq += 1
        fields = {k: v for k, v in fields.items() if v is not None}
        self.moves.append((r.number, r.seq, chair, act, tile))
        self.log.write("MOVE", round=r.number, seq=r.seq, chair=chair, act=act, tile=tile, **fields)

    def _claim_line(self, chair, decision, by):
        """A seat's decision in a claim window.  Not a move: decisions of
        several seats arrive in any order; the claim that wins is a move."""
        r = self.round
        w = r.window
        self.log.write("CLAIM", round=r.number, chair=chair, decision=decision, tile=w.tile,
                       by=by, window=w.kind)

    def _illegal(self, conn, request, err):
        who = self._role(conn)
        r = self.round
        if who and who[0] == "player" and r is not None and who[1] in r.timed_out:
            err.late = True          # the server played this seat's move when its time ran out
        tag = "LATE" if err.late else "ILLEGAL"
        self.log.write(tag, conn=conn.number, chair=who[1] if who else -1, id=request.word,
                       code=err.code, reason=str(err))
        if request.reply_wanted:
            self._reply(conn, request, err.code)

    # --- sending -----------------------------------------------------------

    def _role(self, conn):
        for s in self.seats:
            if s.conn is conn:
                return ("player", s.chair)
        if conn in self.lookers:
            return ("looker", self.lookers[conn][1])
        return None

    def _chair_of_conn(self, conn):
        role = self._role(conn)
        return role[1] if role else -1

    def _emit(self, conn, word, body, request=None):
        if conn is None or conn.closed.is_set():
            return
        kind = "reply" if request is not None else "notify"
        code = word
        steps = []
        delay = 0
        rn = self.round.number if self.round else 0
        for f in self.faults:
            match_word = word if kind == "notify" else request.word
            if f.send is None or not f.matches(match_word, rn, self._chair_of_conn(conn), kind):
                continue
            s = f.spec
            self.log.write("INJECT", conn=conn.number, id=match_word, kind=kind,
                           fault=",".join(k for k in s if k in _SEND_ACTIONS))
            if s.get("drop"):
                if s.get("close"):
                    conn.jobs.put(([Step({"close": True, "delay_ms": int(s.get("delay_ms", 0))})], None))
                return
            delay += int(s.get("delay_ms", 0))
            if "code" in s and kind == "reply":
                code = int(s["code"])
            if "body" in s:
                body = bytes.fromhex(s["body"])
            if "truncate" in s:
                body = body[:int(s["truncate"])]
            spec = {"reply" if kind == "reply" else "notify": code, "delay_ms": delay}
            if s.get("corrupt"):
                spec["corrupt"] = s["corrupt"]
            step = Step(spec)
            step.body = bytes(body)
            steps = [step]
            if s.get("close"):
                steps.append(Step({"close": True}))
        if not steps:
            step = Step.reply(code, body) if kind == "reply" else Step.notify(word, body)
            steps = [step]
        conn.jobs.put((steps, request))

    def _reply(self, conn, request, code, body=b""):
        if request is not None and request.reply_wanted:
            self._emit(conn, code, body, request)

    def _notify(self, word, body, exclude=None, only=None):
        """To every entered connection (players and lookers) but exclude;
        body may be a function of the receiving connection."""
        for conn in list(self.conns):
            if conn is exclude or conn.closed.is_set():
                continue
            if only is not None and conn is not only:
                continue
            b = body(conn) if callable(body) else body
            self._emit(conn, word, b)

    # --- timers ------------------------------------------------------------

    def _later(self, ms, fn, *args):
        r = self.round

        def run():
            with self.lock:
                if self.round is r and not self.finished_round(r):
                    fn(*args)
        t = self.sched.call_later(ms / 1000.0, run)
        self._timers.append(t)
        return t

    def finished_round(self, r):
        return r is None or r.phase == "over"

    def _cancel_timers(self):
        for t in self._timers:
            t.cancel()
        self._timers = []

    # --- requests ----------------------------------------------------------

    def handles(self, word):
        return word in _HANDLERS

    def on_request(self, conn, request):
        with self.lock:
            role = self._role(conn)
            chair = role[1] if role else -1
            rn = self.round.number if self.round else 0
            for f in self.faults:
                if f.request is not None and f.matches(request.word, rn, chair):
                    s = f.spec
                    self.log.write("INJECT", conn=conn.number, id=request.word, kind="request",
                                   fault=",".join(k for k in s if k in _REQUEST_ACTIONS))
                    if s.get("withhold"):
                        return
                    if "reply" in s:
                        self._reply(conn, request, int(s["reply"]))
                        return
                    if s.get("delay_ms"):
                        self.sched.call_later(int(s["delay_ms"]) / 1000.0, self._handle, conn, request)
                        return
            self._handle(conn, request)

    def _handle(self, conn, request):
        with self.lock:
            if conn.closed.is_set():
                return
            handler = _HANDLERS[request.word]
            try:
                out = handler(self, conn, request)
            except Illegal as e:
                self._illegal(conn, request, e)
                return
            except Exception as e:          # a fault of the server: said, and refused
                self.log.write("GAMEERROR", conn=conn.number, id=request.word,
                               reason="%s: %s" % (type(e).__name__, e))
                self._reply(conn, request, L.CODE_FAILED)
                return
            role = self._role(conn)
            if role and role[0] == "player" and self.round is not None:
                self.round.timed_out.discard(role[1])     # its own moves again
            if out is DEFER:
                return
            code, body = out if out is not None else (L.CODE_OK, b"")
            self._reply(conn, request, code, body)

    def on_close(self, conn):
        with self.lock:
            if conn in self.conns:
                self.conns.remove(conn)
            self.lookers.pop(conn, None)
            for s in self.seats:
                if s.conn is conn:
                    self.log.write("SEAT", chair=s.chair, conn=conn.number, state="gone")
                    running = self.round is not None and self.round.phase != "over"
                    if running:
                        self._notify(L.N_SYSTEM, L.system_note(s.chair, L.SYS_OFFLINE))
                        self._seat_went_offline(s.chair)
                    else:
                        s.ready = False

    # --- who acts ------------------------------------------------------------

    def _player_chair(self, conn, request, chair_offset=12):
        """The requester's own chair; its header must name it."""
        role = self._role(conn)
        if role is None:
            raise Illegal("request before entering")
        if role[0] != "player":
            raise Illegal("a looker-on plays no tiles")
        user, _room, _table, chair = L.header(request.data)
        if user != self.seats[role[1]].user:
            raise Illegal("user id %d is not the seat's %d" % (user, self.seats[role[1]].user))
        if L.get(request.data, chair_offset) != role[1]:
            raise Illegal("chair %d is not the requester's %d" % (L.get(request.data, chair_offset), role[1]))
        return role[1]

    def _need_round(self, phase=None):
        r = self.round
        if r is None or r.phase == "over":
            raise Illegal("no round is running", late=self.round is not None)
        if phase is not None and r.phase != phase:
            raise Illegal("not in the %s phase" % phase)
        return r

    def _need_turn(self, chair, step):
        r = self._need_round()
        if r.turn != chair or r.step != step:
            raise Illegal("not chair %d's %s (turn %d, step %s)" % (chair, step, r.turn, r.step))
        return r

    # --- entering, ready and leaving ----------------------------------------

    def req_enter(self, conn, request):
        user, room, tableno, chair, looker = L.enter_fields(request.data)
        self.room, self.tableno = room, tableno
        if not 0 <= chair < T.PLAYERS:
            raise Illegal("chair %d" % chair, code=210060)
        running = self.round is not None and self.round.phase != "over"
        if conn not in self.conns:
            self.conns.append(conn)
        if looker:
            self.lookers[conn] = (user, chair)
            self.log.write("SEAT", chair=chair, conn=conn.number, state="looker", user=user)
            self._reply(conn, request, L.CODE_ENTERED, self._snapshot(chair, own=False) if running else b"")
            for s in self.seats:
                self._emit(conn, L.N_SEATED, L.seated_note(s.user, self.tableno, s.chair, s.name))
            return DEFER
        seat = self.seats[chair]
        if seat.played_by_client() and seat.conn is not conn:
            self.log.write("SEAT", chair=chair, conn=seat.conn.number, state="replaced")
        seat.conn = conn
        seat.user = user
        seat.name = "玩家%d" % user
        seat.role = "client"              # a client takes the chair over, bot or offline
        if not running:
            seat.ready = False
        self.log.write("SEAT", chair=chair, conn=conn.number, state="player", user=user)
        reply = self._snapshot(chair, own=True) if running else b""
        if running and self.round.turn == chair and self.round.step not in ("claims", "rob"):
            self._restart_turn()         # its own clock again, no offline play
        # the other players' records, and this one to the others
        self._reply(conn, request, L.CODE_ENTERED, reply)
        for s in self.seats:
            if s.chair != chair:
                self._emit(conn, L.N_SEATED, L.seated_note(s.user, self.tableno, s.chair, s.name))
        self._notify(L.N_SEATED, L.seated_note(seat.user, self.tableno, chair, seat.name), exclude=conn)
        return DEFER

    def req_ready(self, conn, request):
        chair = self._player_chair(conn, request)
        if self.round is not None and self.round.phase != "over":
            raise Illegal("ready while a round runs", late=True)
        if self.finished:
            raise Illegal("the table's rounds are over", late=True)
        seat = self.seats[chair]
        seat.ready = True
        user, room, tableno, _ = L.header(request.data)
        self._notify(L.N_READY, L.ready_note(user, room, tableno, chair))
        self._maybe_start()
        return None

    def req_game_state(self, conn, request):
        role = self._role(conn)
        if role is None:
            raise Illegal("game state before entering")
        running = self.round is not None
        if not running:
            return L.CODE_OK, bytes(L.SNAPSHOT_BYTES)
        return L.CODE_OK, self._snapshot(role[1], own=role[0] == "player")

    def req_is_running(self, conn, request):
        running = self.round is not None and self.round.phase != "over"
        return (L.CODE_RUNNING if running else L.CODE_OK), b""

    def req_leave(self, conn, request):
        role = self._role(conn)
        if role and role[0] == "player":
            seat = self.seats[role[1]]
            running = self.round is not None and self.round.phase != "over"
            self.log.write("SEAT", chair=seat.chair, conn=conn.number, state="left")
            seat.conn = None
            if running:
                self._notify(L.N_SYSTEM, L.system_note(seat.chair, L.SYS_OFFLINE), exclude=conn)
                self._seat_went_offline(seat.chair)
            else:
                seat.role = "bot"
                seat.ready = False
        if conn in self.conns:
            self.conns.remove(conn)
        self.lookers.pop(conn, None)
        return None

    def req_ask_leave(self, conn, request):
        return None

    def req_chat(self, conn, request):
        if self._role(conn) is None:
            raise Illegal("chat before entering")
        # 201210 comes back to the speaker too; 201211 (typed lines) only to the others
        self._notify(L.CHAT, request.data, exclude=conn if request.word == L.CHAT_NO_ECHO else None)
        return None

    def req_system(self, conn, request):
        chair = self._player_chair(conn, request)
        kind = L.get(request.data, 16)
        if kind == L.SYS_BACK:
            self._notify(L.N_SYSTEM, L.system_note(chair, L.SYS_BACK), exclude=conn)
        return None

    def req_noop(self, conn, request):
        if self._role(conn) is None:
            raise Illegal("request before entering")
        return None

    def req_quit(self, conn, request):
        self._player_chair(conn, request)
        self._notify(request.word, request.data, exclude=conn)
        return None

    def req_look_ask(self, conn, request):
        role = self._role(conn)
        if role is None or role[0] != "looker":
            raise Illegal("only a looker-on asks to see a hand")
        user, watched = self.lookers[conn]
        seat = self.seats[watched]
        if seat.played_by_client():
            self._emit(seat.conn, L.N_LOOK_ASK, L.look_ask_note(user))
        else:       # a bot says no
            self._emit(conn, L.N_SEE_HAND, L.see_hand_note(seat.user, watched, user, 0))
        return None

    def req_look_answer(self, conn, request):
        chair = self._player_chair(conn, request)
        looker, answer = L.get(request.data, 16, 2)
        for c, (user, watched) in list(self.lookers.items()):
            if user == looker and watched == chair:
                self._emit(c, L.N_SEE_HAND, L.see_hand_note(self.seats[chair].user, chair, looker, answer))
                if answer and self.round is not None:
                    self._emit(c, L.N_HAND, L.hand_note(chair, self.round.hands[chair].tiles))
        return None

    def _seat_went_offline(self, chair):
        """An offline seat claims nothing; at its turn the server's offline wait runs."""
        r = self.round
        w = r.window
        if w is not None and chair in w.decided and w.decided[chair] is None:
            w.decided[chair] = ("pass",)
            self._claim_line(chair, "pass", "offline")
            self._try_resolve()
        elif r.turn == chair and r.step not in ("claims", "rob"):
            self._restart_turn()

    def _maybe_start(self):
        if self.finished or (self.round is not None and self.round.phase != "over"):
            return
        if self._start_timer is not None:
            return
        clients = [s for s in self.seats if s.role == "client"]
        if any(not (s.played_by_client() and s.ready) for s in clients):
            return
        for s in self.seats:
            if s.role != "client":
                self._notify(L.N_READY, L.ready_note(s.user, self.room, self.tableno, s.chair))
        self._start_timer = self.sched.call_later(self.cfg["start_delay_ms"] / 1000.0, self._timer_start)

    def _timer_start(self):
        with self.lock:
            self._start_timer = None
            if not self.finished and (self.round is None or self.round.phase == "over"):
                self._start_round()

    # --- the round start and the 摊风 phase ------------------------------------

    def _header(self, r, chair, own):
        h = r.hands[r.turn]
        state = L.STATE_RUNNING
        if r.phase == "tanfeng":
            state |= L.STATE_TANFENG
        if r.phase != "over" and h.holding() and r.step in ("tan_turn", "discard"):
            state |= L.STATE_DISCARD
        if r.phase == "over":
            state = 0
        first = 0
        if own and chair == r.turn and r.phase == "play" and r.step == "discard" \
                and T.is_winning(r.hands[chair].tiles):
            first = L.OPT_HU
        current = r.turn
        if r.step in ("claims", "draw") and r.window is not None and r.window.kind == "discard":
            current = T.next_turn(r.window.chair)
        return {"round": r.number, "base_silver": self.cfg["base_silver"],
                "base_score": self.cfg["base_score"], "dealer": r.dealer, "current": current,
                "state": state, "first_options": first,
                "discard_seconds": self.cfg["discard_seconds"],
                "claim_seconds": self.cfg["claim_seconds"], "dice": r.dice,
                "quick_pass": self.cfg["quick_pass"], "wall_head": r.wall.start,
                "tail_taken": r.wall.tail_count, "draw_pos": r.wall.head_position()}

    def _snapshot(self, chair, own):
        r = self.round
        seats = []
        for h in r.hands:
            seats.append({
                "peng": [(m.tiles, m.source) for m in h.melds if m.kind == "peng"],
                "chi": [(m.tiles, m.source) for m in h.melds if m.kind == "chi"],
                "kong_exposed": [(m.tiles, m.source) for m in h.melds
                                 if m.kind in ("kong_exposed", "kong_added")],
                "kong_concealed": [(m.tiles, m.source) for m in h.melds if m.kind == "kong_shao"],
                "shao": [m.tiles for m in h.melds if m.kind == "shao"],
                "groups": h.tan_groups, "discards": h.discards, "shown_start": h.shown_start,
                "shown_play": h.shown_play, "hand": h.tiles})
        return L.snapshot(self._header(r, chair, own), seats, chair if own else None)

    def _start_round(self):
        self._cancel_timers()
        self.round_number += 1
        r = self.round = Round(self.round_number, self.dealer, self.cfg["seed"])
        for s in self.seats:
            s.ready = False
        order = [r.dealer, T.next_turn(r.dealer), T.next_turn(T.next_turn(r.dealer))]
        for i in range(16 * T.PLAYERS):
            r.hands[order[i % 3]].tiles.append(r.wall.draw_head()[0])
        r.hands[r.dealer].tiles.append(r.wall.draw_head()[0])
        self.log.write("GAME", round=r.number, event="start", seed=self.cfg["seed"], dealer=r.dealer,
                       dice="%d,%d" % tuple(r.dice[:2]), head=r.wall.start)
        for c in order:
            h = r.hands[c]
            self.log.write("DEAL", round=r.number, chair=c,
                           tiles=",".join(str(t) for t in sorted(h.tiles)))
        for c in order:                        # the dealt flowers, replaced from the tail
            h = r.hands[c]
            while h.has_flower():
                f = min(t for t in h.tiles if T.is_flower(t))
                h.tiles.remove(f)
                h.shown_start.append(f)
                h.flowers += 1
                tile, place = r.wall.draw_tail()
                h.tiles.append(tile)
                self._move(c, "dealt_flower", f, replacement=tile, wall=place)
        r.turn = r.dealer
        r.step = "tan_turn"
        r.turn_began = self.sched.now()

        def body_for(conn):
            role = self._role(conn)
            own = role is not None and role[0] == "player"
            chair = role[1] if role else r.dealer
            h = self._header(r, chair, own)
            h["first_options"] = 0
            return L.round_start(h, [len(x.tiles) for x in r.hands],
                                 sorted(r.hands[chair].tiles) if own else [],
                                 [x.shown_start for x in r.hands])
        self._notify(L.N_ROUND_START, body_for)
        for s in self.seats:
            if s.is_offline():
                self._notify(L.N_SYSTEM, L.system_note(s.chair, L.SYS_OFFLINE))
        self._begin_tan_turn(r.dealer, first=True)

    def _begin_tan_turn(self, chair, first=False):
        r = self.round
        self._cancel_timers()
        r.turn, r.step, r.turn_began = chair, "tan_turn", self.sched.now()
        if not first:
            self._notify(L.N_SYSTEM, L.system_note(chair, L.SYS_TAN_TURN))
        extra = self.cfg["deal_ms"] if first else 0
        self._schedule_turn(extra)

    def _tan_pass(self, chair):
        r = self.round
        r.tan_passed.add(chair)
        self._move(chair, "tan_pass")
        if len(r.tan_passed) == T.PLAYERS:
            r.phase = "play"
            h = r.hands[r.dealer]
            opts = L.OPT_HU if T.is_winning(h.tiles) else 0
            self.log.write("GAME", round=r.number, event="play")
            self._notify(L.N_SYSTEM, L.system_note(r.dealer, L.SYS_TAN_END, opts))
            self._begin_discard_turn(r.dealer)
        else:
            self._begin_tan_turn(T.next_turn(chair))

    # --- turns ---------------------------------------------------------------

    def _begin_discard_turn(self, chair):
        r = self.round
        self._cancel_timers()
        r.turn, r.step, r.turn_began = chair, "discard", self.sched.now()
        r.window = None
        self._schedule_turn()

    def _begin_draw_turn(self, chair, hurry=False):
        r = self.round
        self._cancel_timers()
        r.turn, r.step, r.turn_began = chair, "draw", self.sched.now()
        if r.window is not None:
            r.turn_began = r.window.opened     # the seat's clock began with the discard
        if not r.wall.left():
            self._end_round(None, -1, None)
            return
        w = r.window
        if w is not None and w.draw_request is not None:
            conn, request = w.draw_request
            w.draw_request = None
            self._draw(chair, conn, request)
            return
        seat = self.seats[chair]
        if hurry and seat.played_by_client() and self.cfg["hurry_draw"] and w is not None:
            left = self.cfg["claim_seconds"] - (self.sched.now() - w.opened)
            if left > 2.0 + HURRY_DRAW_S:
                self._later(HURRY_DRAW_S * 1000, self._time_over, chair)
        self._schedule_turn()

    def _time_over(self, chair):
        seat = self.seats[chair]
        if seat.played_by_client():
            self._emit(seat.conn, L.N_TIME_OVER, L.time_over_note(seat.user, self.room, self.tableno, chair))
            self.log.write("TIMEOVER", round=self.round.number, chair=chair, step=self.round.step)

    def _schedule_turn(self, extra_ms=0):
        """Timers of the seat whose move is awaited: a bot acts after its
        delay; a client gets 229165 after its clock and the grace time, and
        is played by the server after the hurry time; an offline seat is
        played by the server when no client played it."""
        r = self.round
        if r is None or r.phase == "over" or r.step in ("claims", "rob"):
            return
        chair = r.turn
        seat = self.seats[chair]
        if seat.played_by_client():
            seconds = self.cfg["claim_seconds"] if r.step == "draw" else self.cfg["discard_seconds"]
            wait = extra_ms + seconds * 1000 + self.cfg["grace_ms"]
            self._later(wait, self._time_over, chair)
            self._later(wait + self.cfg["hurry_ms"], self._server_plays, chair, "timeout")
        elif seat.is_offline():
            self._later(extra_ms + self.cfg["offline_wait_ms"], self._server_plays, chair, "offline")
        else:
            self._later(extra_ms + self.cfg["bot_delay_ms"], self._server_plays, chair, "bot")

    def _server_plays(self, chair, why):
        """One move of a seat that the server plays (a bot, an offline seat
        nobody played, a client whose time ran out)."""
        r = self.round
        if r.turn != chair or r.step in ("claims", "rob"):
            return
        h = r.hands[chair]
        if why == "timeout":
            r.timed_out.add(chair)
        if r.step == "draw":
            self._draw(chair, None, None, why=why)
            return
        if h.has_flower():
            self._flower(chair, min(t for t in h.tiles if T.is_flower(t)), None, None, why=why)
            return
        if r.step == "tan_turn":
            if why == "bot":
                kind = T.opening_set(h.tiles) if not h.opening_done else 0
                if kind:
                    self._tan(chair, kind, T.tan_tiles(h.tiles, kind), None, None)
                    return
                keys = T.shao_keys(h.tiles)
                if keys:
                    self._shao(chair, [t for t in sorted(h.tiles) if T.key(t) == keys[0]][:3], None, None)
                    return
            self._tan_pass(chair)
            return
        # discard turn
        if why == "bot":
            if T.is_winning(h.tiles):
                self._end_round(chair, -1, h.tiles[-1], why=why)
                return
            for t in sorted(h.tiles):
                m = h.shao_of(T.key(t))
                if m is not None and T.key(t) not in h.shao_this_turn:
                    self._kong_shao(chair, t, None, None)
                    return
            for t in sorted(h.tiles):
                if h.peng_of(T.key(t)) is not None:
                    self._added_kong_announce(chair, t)
                    self._added_kong(chair, t, None, None)
                    return
            for t in sorted(h.tiles):
                if T.key(t) in h.tan_keys:
                    self._tan(chair, T.TAN_SINGLE, [t], None, None)
                    return
        self._discard(chair, bot.discard_choice(h.tiles, h.tan_keys), None, None, why=why)

    # --- moves ---------------------------------------------------------------

    def _hu_option(self, chair):
        return L.OPT_HU if T.is_winning(self.round.hands[chair].tiles) else 0

    def _draw(self, chair, conn, request, why="client"):
        r = self.round
        got = r.wall.draw_head()
        if got is None:
            if conn is not None:
                self._reply(conn, request, L.CODE_REFUSED)
            self._end_round(None, -1, None)
            return
        tile, place = got
        h = r.hands[chair]
        h.tiles.append(tile)
        h.shao_this_turn = set()
        self._move(chair, "draw", tile, wall=place, by=why)
        own = conn is not None and self.seats[chair].conn is conn
        if own:
            self._reply(conn, request, L.CODE_OK, L.reply32(chair, tile, place, self._hu_option(chair)))
        elif conn is not None:
            self._reply(conn, request, L.CODE_OK)
        self._notify(L.N_DRAW, L.draw_note(chair, tile, place), exclude=conn if own else None)
        self._begin_discard_turn(chair)

    def _flower(self, chair, flower, conn, request, why="client"):
        r = self.round
        h = r.hands[chair]
        h.tiles.remove(flower)
        h.shown_play.append(flower)
        h.flowers += 1
        got = r.wall.draw_tail()
        tile, place = got if got else (-1, -1)
        if got:
            h.tiles.append(tile)
        self._move(chair, "flower", flower, replacement=tile, wall=place, by=why)
        own = conn is not None
        if own:
            self._reply(conn, request, L.CODE_OK,
                        L.reply32(chair, tile, place, self._hu_option(chair) if got else 0))
        self._notify(L.N_FLOWER, L.flower_note(chair, flower, tile, place), exclude=conn)
        if not got:
            self._end_round(None, -1, None)
            return
        self._restart_turn()

    def _restart_turn(self):
        """The seat keeps the turn after a laid set or a swap: its timers start again."""
        r = self.round
        self._cancel_timers()
        r.turn_began = self.sched.now()
        self._schedule_turn()

    def _discard(self, chair, tile, conn, request, why="client"):
        r = self.round
        h = r.hands[chair]
        h.tiles.remove(tile)
        h.discards.append(tile)
        h.shao_this_turn = set()
        h.opening_done = True
        self._move(chair, "discard", tile, by=why)
        options = {}
        for c in range(T.PLAYERS):
            if c == chair:
                continue
            options[c] = self._claim_options(c, chair, tile)
        own = conn is not None and self.seats[chair].conn is conn
        if conn is not None:
            self._reply(conn, request, L.CODE_OK)
        words = [options.get(c, 0) for c in range(4)]
        self._notify(L.N_DISCARD, L.discard_note(self.seats[chair].user, chair, tile, words),
                     exclude=conn if own else None)
        self._cancel_timers()
        r.window = Window("discard", chair, tile, options, self.sched.now())
        r.step = "claims"
        r.turn = T.next_turn(chair)
        r.turn_began = r.window.opened
        self._open_window()

    def _claim_options(self, c, discarder, tile):
        seat = self.seats[c]
        if seat.is_offline():
            return 0
        h = self.round.hands[c]
        k = T.key(tile)
        w = 0
        if T.wins_with(h.tiles, tile):
            w |= L.OPT_HU
        if T.peng_tiles(h.tiles, tile):
            w |= L.OPT_PENG
        if h.shao_of(k) is not None:
            w |= L.OPT_KONG
        if c == T.next_turn(discarder) and T.chi_pairs(h.tiles, tile):
            w |= L.OPT_CHI
        if w:
            w |= L.OPT_PASS
        return w

    def _open_window(self):
        r = self.round
        w = r.window
        if not w.decided:
            self._close_window(None)
            return
        for c in w.decided:
            seat = self.seats[c]
            if seat.played_by_client():
                self._later(self.cfg["claim_seconds"] * 1000 + self.cfg["grace_ms"], self._window_timeout)
            else:
                self._later(self.cfg["bot_delay_ms"], self._bot_claim, c)

    def _window_timeout(self):
        w = self.round.window
        if w is None:
            return
        for c in w.decided:
            if w.decided[c] is None and self.seats[c].played_by_client():
                w.decided[c] = ("pass",)
                self._claim_line(c, "pass", "timeout")
        self._try_resolve()

    def _bot_claim(self, c):
        r = self.round
        w = r.window
        if w is None or w.decided.get(c, 1) is not None:
            return
        h = r.hands[c]
        opts = w.options[c]
        if w.kind == "rob":
            choice = "hu" if opts & L.OPT_HU else "pass"
        else:
            choice = bot.claim_choice(opts, True, T.peng_tiles(h.tiles, w.tile),
                                      h.shao_of(T.key(w.tile)))
        if choice == "hu":
            w.decided[c] = ("hu",)
        elif choice == "kong":
            w.decided[c] = ("kong", h.shao_of(T.key(w.tile)))
        elif choice == "peng":
            w.decided[c] = ("peng", T.peng_tiles(h.tiles, w.tile))
        else:
            w.decided[c] = ("pass",)
        self._claim_line(c, choice, "bot")
        self._try_resolve()

    def _distance(self, chair, from_chair):
        d, c = 0, from_chair
        while c != chair:
            c = T.next_turn(c)
            d += 1
        return d

    def _best_claim(self, w):
        best = None
        for c, d in w.decided.items():
            if d is None or d[0] == "pass":
                continue
            rank = (PRIORITY[d[0]], -self._distance(c, w.chair))
            if best is None or rank > best[0]:
                best = (rank, c)
        return best

    def _could_beat(self, w, c, best):
        opts = w.options[c]
        top = 3 if opts & L.OPT_HU else 2 if opts & (L.OPT_PENG | L.OPT_KONG) else \
            1 if opts & L.OPT_CHI else 0
        if best is None:
            return top > 0
        return (top, -self._distance(c, w.chair)) > best[0]

    def _try_resolve(self, arriving=None):
        """Resolves the window when no undecided seat can beat the best claim;
        returns whether it did."""
        r = self.round
        w = r.window
        best = self._best_claim(w)
        undecided = [c for c, d in w.decided.items() if d is None]
        if any(self._could_beat(w, c, best) for c in undecided):
            return False
        self._close_window(best[1] if best else None)
        return True

    def _close_window(self, winner):
        r = self.round
        w = r.window
        self._cancel_timers()
        r.closed_windows.add((w.chair, w.tile))
        # the claims that lost
        for c, (conn, request, pending) in list(w.requests.items()):
            if c != winner and not pending:
                self._reply(conn, request, L.CODE_REFUSED)
        if w.kind == "rob":
            r.window = None
            if winner is not None:
                conn, request, pending = w.requests.get(winner, (None, None, True))
                if not pending:
                    self._reply(conn, request, L.CODE_OK)
                r.hands[w.chair].tiles.remove(w.tile)     # the robbed tile
                self._end_round(winner, w.chair, w.tile, how="rob")
            else:
                self._perform_added_kong(w.chair, w.meld, w.tile, w.requests.get("maker"))
            return
        if winner is None:
            self._begin_draw_turn(T.next_turn(w.chair), hurry=any(w.options.values()))
            return
        if w.draw_request is not None:
            conn, request = w.draw_request
            w.draw_request = None
            self.log.write("LATE", conn=conn.number, chair=T.next_turn(w.chair), id=request.word,
                           code=L.CODE_REFUSED, reason="the discard was claimed")
            self._reply(conn, request, L.CODE_REFUSED)
        d = w.decided[winner]
        req = w.requests.get(winner)
        conn, request, pending = req if req else (None, None, False)
        if d[0] == "hu":
            if conn is not None and not pending:
                self._reply(conn, request, L.CODE_OK)
            self._end_round(winner, w.chair, w.tile)
            return
        discarder = r.hands[w.chair]
        r.last_claimed = (w.chair, w.tile)
        if discarder.discards and discarder.discards[-1] == w.tile:
            discarder.discards.pop()
        h = r.hands[winner]
        exclude = conn if (conn is not None and not pending) else None
        if d[0] in ("peng", "chi"):
            a, b = d[1]
            h.tiles.remove(a)
            h.tiles.remove(b)
            h.melds.append(Meld(d[0], [w.tile, a, b], w.chair))
            self._move(winner, d[0], w.tile, with_tiles="%d,%d" % (a, b))
            if conn is not None and not pending:
                self._reply(conn, request, L.CODE_OK)
            note = L.N_PENG_DONE if d[0] == "peng" else L.N_CHI_DONE
            self._notify(note, L.meld_note(winner, w.chair, [w.tile, a, b]), exclude=exclude)
            r.window = None
            self._begin_discard_turn(winner)
            return
        # a kong of the discard on a 韶
        r.window = None
        if self._kong(winner, d[1], "kong_exposed", "kong_discard", w.tile, False, w.chair,
                      L.N_KONG_DISCARD, conn, request, pending):
            self._begin_discard_turn(winner)

    def _tan(self, chair, kind, laid, conn, request):
        r = self.round
        h = r.hands[chair]
        for t in laid:
            h.tiles.remove(t)
            h.shown_play.append(t)
            h.tan_keys.add(T.key(t))
        if kind != T.TAN_SINGLE:
            h.opening_done = True
            h.tan_groups += 2 if kind == T.TAN_SEVEN else 1
        tile, place = -1, -1
        if T.TAN_REPLACED[kind]:
            got = r.wall.draw_tail()
            if got is None:
                self._end_round(None, -1, None)
                return
            tile, place = got
            h.tiles.append(tile)
        self._move(chair, "tan", laid[0], kind=hex(kind), tiles=",".join(map(str, laid)),
                   replacement=tile, wall=place)
        if conn is not None:
            self._reply(conn, request, L.CODE_OK)
        self._notify(L.N_TAN, L.tan_note(chair, kind, laid, tile, place))
        self._restart_turn()

    def _shao(self, chair, laid, conn, request):
        r = self.round
        h = r.hands[chair]
        for t in laid:
            h.tiles.remove(t)
        h.melds.append(Meld("shao", laid, chair))
        if r.phase == "play":
            h.shao_this_turn.add(T.key(laid[0]))
        self._move(chair, "shao", laid[0], tiles=",".join(map(str, laid)))
        if conn is not None:
            self._reply(conn, request, L.CODE_OK)
        self._notify(L.N_SHAO, L.shao_note(chair, laid), exclude=conn)
        self._restart_turn()

    def _kong(self, chair, m, kind, act, tile, from_hand, source, note, conn, request, pending):
        """A laid set made a kong by tile; the replacement from the tail, the
        reply (unless the request waits as pending) and the notification.
        False when the wall gave no replacement (the round is then over)."""
        r = self.round
        h = r.hands[chair]
        if from_hand:
            h.tiles.remove(tile)
        m.kind = kind
        m.tiles = [tile] + m.tiles
        m.source = source
        got = r.wall.draw_tail()
        rep, place = got if got else (-1, -1)
        if got:
            h.tiles.append(rep)
        self._move(chair, act, tile, replacement=rep, wall=place)
        if conn is not None and not pending:
            self._reply(conn, request, L.CODE_OK,
                        L.reply32(chair, rep, place, self._hu_option(chair) if got else 0))
        self._notify(note, L.meld_note(chair, source, m.tiles, rep, place),
                     exclude=conn if not pending else None)
        if not got:
            self._end_round(None, -1, None)
        return bool(got)

    def _kong_shao(self, chair, tile, conn, request):
        m = self.round.hands[chair].shao_of(T.key(tile))
        if self._kong(chair, m, "kong_shao", "kong_shao", tile, True, chair, L.N_KONG_CONCEALED,
                      conn, request, False):
            self._restart_turn()

    def _added_kong_announce(self, chair, tile):
        r = self.round
        opts = {}
        for c in range(T.PLAYERS):
            if c != chair and not self.seats[c].is_offline() and T.wins_with(r.hands[c].tiles, tile):
                opts[c] = L.OPT_HU | L.OPT_PASS
        r.kong_announced = (chair, tile, opts)
        words = [opts.get(c, 0) for c in range(4)]
        return words

    def _added_kong(self, chair, tile, conn, request):
        r = self.round
        h = r.hands[chair]
        m = h.peng_of(T.key(tile))
        ann = r.kong_announced
        opts = ann[2] if ann and ann[0] == chair and ann[1] == tile else {}
        r.kong_announced = None
        self._notify(L.N_KONG_ANNOUNCED,
                     L.kong_announce_note(chair, chair, tile, 2, [opts.get(c, 0) for c in range(4)]),
                     exclude=conn)
        if opts:
            self._cancel_timers()
            w = r.window = Window("rob", chair, tile, opts, self.sched.now())
            w.meld = m
            if conn is not None:
                w.requests["maker"] = (conn, request, True)
                self._reply(conn, request, L.CODE_PENDING)
            r.step = "rob"
            self._move(chair, "kong_added_wait", tile)
            self._open_window()
            return
        self._perform_added_kong(chair, m, tile, (conn, request, False) if conn else None)

    def _perform_added_kong(self, chair, m, tile, maker):
        conn, request, pending = maker if maker else (None, None, False)
        self.round.window = None
        if self._kong(chair, m, "kong_added", "kong_added", tile, True, m.source, L.N_KONG_ADDED,
                      conn, request, pending):
            self._begin_discard_turn(chair)

    # --- the round result ------------------------------------------------------

    def _end_round(self, winner, discarder, tile, why="", how=""):
        r = self.round
        self._cancel_timers()
        r.phase = "over"
        r.window = None
        n = T.PLAYERS
        items = [[0] * 7 for _ in range(n)]
        points = [0] * n
        hands = [sorted(h.tiles) for h in r.hands]
        if winner is not None:
            h = r.hands[winner]
            if discarder < 0 and tile in hands[winner]:
                hands[winner].remove(tile)       # the winning tile is shown apart
            items[winner] = [
                1,
                1 if discarder < 0 else 0,
                h.flowers,
                sum(1 for t in h.shown_play if not T.is_flower(t)),
                sum(1 for m in h.melds if m.kind in ("shao", "kong_shao", "kong_exposed")),
                sum(1 for m in h.melds if m.kind.startswith("kong")),
                1 if winner == r.dealer else 0,
            ]
            total = sum(items[winner])
            payers = [discarder] if discarder >= 0 else [c for c in range(n) if c != winner]
            for c in payers:
                points[c] -= total * self.cfg["base_score"]
                points[winner] += total * self.cfg["base_score"]
        silver = [0] * n
        if winner is not None:
            for c in range(n):
                if points[c] < 0:
                    silver[c] -= total * self.cfg["base_silver"]
                    silver[winner] += total * self.cfg["base_silver"]
        body = L.round_result(winner is None, points, silver, -1 if winner is None else winner,
                              discarder if winner is not None else -1,
                              tile if winner is not None else -1, hands, items)
        act = "drawn" if winner is None else ("hu_self" if discarder < 0 else "hu")
        self._move(-1 if winner is None else winner, act, -1 if tile is None else tile,
                   discarder=discarder, how=how or None)
        self.log.write("RESULT", round=r.number, drawn=int(winner is None),
                       winner=-1 if winner is None else winner, discarder=discarder,
                       tile=-1 if tile is None else tile, points=",".join(map(str, points)))
        self.results.append({"round": r.number, "winner": winner, "discarder": discarder,
                             "tile": tile, "points": points, "items": items})
        self._notify(L.N_ROUND_RESULT, body)
        if winner is not None and winner != r.dealer:
            self.dealer = T.next_turn(r.dealer)
        if self.cfg["rounds"] and r.number >= self.cfg["rounds"]:
            self.finished = True
            self.log.write("GAME", round=r.number, event="finished")
            return
        if self.cfg["auto_next_ms"] >= 0:
            self._start_timer = self.sched.call_later(self.cfg["auto_next_ms"] / 1000.0,
                                                      self._timer_start)
        elif not any(s.role == "client" for s in self.seats):
            self._start_timer = self.sched.call_later(self.cfg["start_delay_ms"] / 1000.0,
                                                      self._timer_start)

    # --- the requests of a round ----------------------------------------------

    def _acting_for(self, conn, request):
        """229000 and 221080: the acting chair (+12) and whether the requester
        plays it for another seat; +24 and +28 name the requester."""
        role = self._role(conn)
        if role is None or role[0] != "player":
            raise Illegal("only a seated player draws or discards")
        own = role[1]
        if L.get(request.data, 24) != own or L.get(request.data, 28) != self.seats[own].user:
            raise Illegal("the requester fields +24/+28 are not the requester")
        chair = L.get(request.data, 12)
        if not 0 <= chair < T.PLAYERS:
            raise Illegal("chair %d" % chair)
        if chair != own and request.reply_wanted:
            raise Illegal("a draw or discard for another seat waits for no reply")
        return chair, chair != own

    def _may_play_for(self, chair):
        """A client may play another seat that is offline, or whose turn has
        lasted longer than its clock (a slow player, or a bot)."""
        r = self.round
        if self.seats[chair].is_offline():
            return True
        if r.turn != chair:
            return True          # nothing to play: the request is late, not illegal
        seconds = self.cfg["claim_seconds"] if r.step in ("draw", "claims") else \
            self.cfg["discard_seconds"]
        return self.sched.now() - r.turn_began >= seconds - 1

    def req_draw(self, conn, request):
        chair, for_other = self._acting_for(conn, request)
        if for_other:
            # the client's seat timers fire on their own: a draw for a seat that
            # is not to draw is late; one for a seat with time left is illegal
            r = self._need_round()
            if r.phase == "play" and not self._may_play_for(chair):
                raise Illegal("chair %d is not offline and still has time" % chair)
            if r.phase != "play" or r.turn != chair or r.step != "draw":
                raise Illegal("chair %d is not to draw (turn %d, step %s)" % (chair, r.turn, r.step),
                              late=True)
            self._draw(chair, conn, request, why="for_seat")
            return DEFER
        r = self._need_round("play")
        if r.step == "claims" and r.window.kind == "discard" and T.next_turn(r.window.chair) == chair:
            w = r.window
            if chair in w.decided and w.decided[chair] is None:
                w.decided[chair] = ("pass",)
                self._claim_line(chair, "pass", "draw")
            w.draw_request = (conn, request)
            self._try_resolve()
            return DEFER
        if r.turn != chair or r.step != "draw":
            claimed = r.last_claimed is not None and T.next_turn(r.last_claimed[0]) == chair
            late = claimed or chair in r.timed_out or (r.step == "discard" and r.turn == chair)
            raise Illegal("chair %d may not draw now (turn %d, step %s)" % (chair, r.turn, r.step),
                          late=late)
        self._draw(chair, conn, request)
        return DEFER

    def req_discard(self, conn, request):
        chair, for_other = self._acting_for(conn, request)
        r = self._need_round()
        tiles = L.discard_tiles(request.data)
        for_offline = L.get(request.data, 16) == 1
        if for_other != for_offline:
            raise Illegal("+16 is %d for %s" % (L.get(request.data, 16),
                                                "another seat" if for_other else "the own seat"),
                          code=L.CODE_DISCARD_REFUSED)
        if for_other:
            if tiles:
                raise Illegal("a discard for another seat names no tile", code=L.CODE_DISCARD_REFUSED)
            if r.phase == "play" and not self._may_play_for(chair):
                raise Illegal("chair %d is not offline and still has time" % chair,
                              code=L.CODE_DISCARD_REFUSED)
        if r.phase != "play" or r.turn != chair or r.step != "discard":
            raise Illegal("chair %d may not discard now (turn %d, step %s)" % (chair, r.turn, r.step),
                          code=L.CODE_DISCARD_REFUSED, late=for_other or chair in r.timed_out)
        h = r.hands[chair]
        if for_other:
            if h.has_flower():
                self._flower(chair, min(t for t in h.tiles if T.is_flower(t)), None, None,
                             why="for_seat")
                return None
            self._discard(chair, bot.discard_choice(h.tiles, h.tan_keys), conn, request, why="for_seat")
            return DEFER
        if L.get(request.data, 0) != self.seats[chair].user:
            raise Illegal("user id %d at +0 is not the seat's" % L.get(request.data, 0),
                          code=L.CODE_DISCARD_REFUSED)
        if len(tiles) != 1 or L.get(request.data, 80) != 1:
            raise Illegal("an own discard names one tile and +80 = 1", code=L.CODE_DISCARD_REFUSED)
        tile = tiles[0]
        if tile not in h.tiles:
            raise Illegal("tile %d is not in the hand" % tile, code=L.CODE_DISCARD_REFUSED)
        if T.is_flower(tile):
            raise Illegal("一条 is set aside (229060), never discarded", code=L.CODE_DISCARD_REFUSED)
        if h.has_flower():
            raise Illegal("the hand holds 一条: it is set aside first", code=L.CODE_DISCARD_REFUSED)
        self._discard(chair, tile, conn, request)
        return DEFER

    def req_flower(self, conn, request):
        chair = self._player_chair(conn, request)
        r = self._need_round()
        tile = L.get(request.data, 16)
        if r.turn != chair or r.step not in ("discard", "tan_turn"):
            raise Illegal("chair %d may not set a flower aside now" % chair)
        h = r.hands[chair]
        if tile not in h.tiles or not T.is_flower(tile):
            raise Illegal("tile %d is no 一条 of the hand" % tile)
        self._flower(chair, tile, conn, request)
        return DEFER

    def req_tan_pass(self, conn, request):
        role = self._role(conn)
        if role is None or role[0] != "player":
            raise Illegal("only a seated player passes in the 摊风 phase")
        user, _room, _table, chair = L.header(request.data)
        own = role[1]
        if user != self.seats[own].user:
            raise Illegal("user id %d is not the requester" % user)
        r = self._need_round()
        if r.phase != "tanfeng":
            raise Illegal("the 摊风 phase is over", late=chair != own)
        if r.turn != chair or r.step != "tan_turn":
            raise Illegal("chair %d has no 摊风 turn (turn %d)" % (chair, r.turn), late=chair != own)
        if chair != own and not self._may_play_for(chair):
            raise Illegal("chair %d still has time" % chair)
        self._reply(conn, request, L.CODE_OK)
        if r.hands[chair].has_flower():
            self._flower(chair, min(t for t in r.hands[chair].tiles if T.is_flower(t)), None, None,
                         why="for_seat")
        self._tan_pass(chair)
        return DEFER

    def _own_declare_turn(self, chair):
        r = self._need_round()
        if r.turn != chair or r.step not in ("tan_turn", "discard"):
            raise Illegal("chair %d has no turn to lay a set" % chair)
        if r.phase == "play" and not r.hands[chair].holding():
            raise Illegal("chair %d lays sets only while it holds its drawn tile" % chair)
        if r.hands[chair].has_flower():
            raise Illegal("the hand holds 一条: it is set aside first")
        return r

    def req_shao(self, conn, request):
        chair = self._player_chair(conn, request)
        r = self._own_declare_turn(chair)
        if L.get(request.data, 16) != chair:
            raise Illegal("+16 is not the own chair")
        laid = L.get(request.data, 20, 3)
        h = r.hands[chair]
        if len(set(laid)) != 3 or any(t not in h.tiles for t in laid) \
                or len(set(T.key(t) for t in laid)) != 1:
            raise Illegal("tiles %s are not three copies of one face in the hand" % (laid,))
        self._shao(chair, laid, conn, request)
        return DEFER

    def _tan_request(self, conn, request):
        chair = self._player_chair(conn, request)
        r = self._own_declare_turn(chair)
        if L.get(request.data, 16) != chair:
            raise Illegal("+16 is not the own chair")
        tile, kind = L.get(request.data, 20), L.get(request.data, 156)
        h = r.hands[chair]
        if kind == T.TAN_SINGLE:
            if r.phase != "play":
                raise Illegal("a single 摊 is laid after the 摊风 phase")
            if tile not in h.tiles or T.key(tile) not in h.tan_keys:
                raise Illegal("tile %d: its face is not in the own 摊 row" % tile)
            return chair, kind, [tile]
        if kind not in T.TAN_KEYS:
            raise Illegal("kind flags 0x%x" % kind)
        if r.phase != "tanfeng":
            raise Illegal("an opening 摊 is laid in the 摊风 phase only")
        if h.opening_done:
            raise Illegal("chair %d laid its opening 摊 already" % chair)
        if T.opening_set(h.tiles) == 0 or any(not any(T.key(t) == k for t in h.tiles)
                                              for k in T.TAN_KEYS[kind]):
            raise Illegal("the hand does not hold the set 0x%x" % kind)
        if tile not in h.tiles or T.key(tile) not in T.TAN_KEYS[kind]:
            raise Illegal("tile %d is not a tile of the set" % tile)
        laid = [tile if T.key(tile) == k else min(t for t in h.tiles if T.key(t) == k)
                for k in T.TAN_KEYS[kind]]
        return chair, kind, laid

    def req_tan_offer(self, conn, request):
        self._tan_request(conn, request)
        return None         # legal; never put on show: the client confirms with 229570

    def req_tan(self, conn, request):
        chair, kind, laid = self._tan_request(conn, request)
        self._tan(chair, kind, laid, conn, request)
        return DEFER

    def req_hu(self, conn, request):
        chair = self._player_chair(conn, request)
        r = self._need_round("play")
        owner, tile, kind, _ktype = L.get(request.data, 16, 4)
        h = r.hands[chair]
        if kind == L.HU_SELF:
            if r.turn != chair or r.step != "discard":
                raise Illegal("a self-drawn 胡 on another seat's turn")
            if owner != chair or tile not in h.tiles or not T.is_winning(h.tiles):
                raise Illegal("the hand does not win")
            self._reply(conn, request, L.CODE_OK)
            self._end_round(chair, -1, tile)
            return DEFER
        w = r.window
        want = "discard" if kind == L.HU_DISCARD else "rob" if kind == L.HU_ROB else None
        if want is None:
            raise Illegal("胡 kind %d" % kind)
        if w is None or w.kind != want or w.tile != tile or w.chair != owner:
            raise Illegal("no %s of tile %d by chair %d to 胡 on" % (want, tile, owner),
                          late=self._was_last_discard(owner, tile))
        if not w.options.get(chair, 0) & L.OPT_HU or w.decided.get(chair) is not None:
            raise Illegal("chair %d has no 胡 option now" % chair)
        if not T.wins_with(h.tiles, tile):
            raise Illegal("the hand does not win with tile %d" % tile)
        return self._decide(conn, request, chair, ("hu",))

    def _was_last_discard(self, chair, tile):
        """A claim on this tile came after its window closed (late, not illegal)."""
        r = self.round
        return (chair, tile) in r.closed_windows or (
            0 <= chair < T.PLAYERS and tile in r.hands[chair].discards[-1:])

    def _window_for(self, chair, request, option):
        r = self._need_round("play")
        owner, tile = L.get(request.data, 16, 2)
        w = r.window
        if w is None or w.kind != "discard" or w.tile != tile or w.chair != owner:
            raise Illegal("no claim window for tile %d of chair %d" % (tile, owner),
                          late=self._was_last_discard(owner, tile))
        if not w.options.get(chair, 0) & option:
            raise Illegal("chair %d was not offered option 0x%x" % (chair, option))
        if w.decided.get(chair) is not None:
            raise Illegal("chair %d decided already" % chair, late=True)
        return r, w

    def _decide(self, conn, request, chair, decision):
        r = self.round
        w = r.window
        w.decided[chair] = decision
        self._claim_line(chair, decision[0], "client")
        w.requests[chair] = (conn, request, False)
        if self._try_resolve():
            return DEFER
        w.requests[chair] = (conn, request, True)
        return L.CODE_PENDING, b""

    def req_pass(self, conn, request):
        chair = self._player_chair(conn, request)
        r = self._need_round("play")
        owner, tile = L.get(request.data, 16, 2)
        w = r.window
        if w is None or w.tile != tile or w.chair != owner:
            raise Illegal("no claim on tile %d of chair %d to pass" % (tile, owner),
                          late=self._was_last_discard(owner, tile))
        if not w.options.get(chair, 0):
            raise Illegal("chair %d had no option to pass" % chair)
        if w.decided.get(chair) is not None:
            raise Illegal("chair %d decided already" % chair, late=True)
        w.decided[chair] = ("pass",)
        self._claim_line(chair, "pass", "client")
        self._try_resolve()
        return None

    def req_peng_announce(self, conn, request):
        chair = self._player_chair(conn, request)
        self._window_for(chair, request, L.OPT_PENG)
        self._notify(L.N_PENG_ANNOUNCED, L.announce_note(chair), exclude=conn)
        return None

    def req_chi_announce(self, conn, request):
        chair = self._player_chair(conn, request)
        self._window_for(chair, request, L.OPT_CHI)
        self._notify(L.N_CHI_ANNOUNCED, L.announce_note(chair), exclude=conn)
        return None

    def req_peng(self, conn, request):
        chair = self._player_chair(conn, request)
        r, w = self._window_for(chair, request, L.OPT_PENG)
        a, b = L.get(request.data, 24, 2)
        h = r.hands[chair]
        if a == b or a not in h.tiles or b not in h.tiles or T.key(a) != T.key(w.tile) \
                or T.key(b) != T.key(w.tile):
            raise Illegal("tiles %d, %d do not make a 碰 of %d" % (a, b, w.tile))
        return self._decide(conn, request, chair, ("peng", (a, b)))

    def req_chi(self, conn, request):
        chair = self._player_chair(conn, request)
        r, w = self._window_for(chair, request, L.OPT_CHI)
        a, b = L.get(request.data, 24, 2)
        h = r.hands[chair]
        if a == b or a not in h.tiles or b not in h.tiles or not T.is_run([a, b, w.tile]):
            raise Illegal("tiles %d, %d do not make a run with %d" % (a, b, w.tile))
        return self._decide(conn, request, chair, ("chi", (a, b)))

    def req_kong_announce(self, conn, request):
        chair = self._player_chair(conn, request)
        owner, tile, t1, t2, t3, kind = L.get(request.data, 16, 6)
        r = self._need_round("play")
        reply = bytes(request.data[:L.KONG_ANNOUNCE_REPLY_BYTES])
        if kind == 1:
            r, w = self._window_for(chair, request, L.OPT_KONG)
            m = r.hands[chair].shao_of(T.key(tile))
            if sorted((t1, t2, t3)) != sorted(m.tiles):
                raise Illegal("tiles %s are not the 韶 of the face" % ([t1, t2, t3],))
            self._notify(L.N_KONG_ANNOUNCED,
                         L.kong_announce_note(chair, chair, tile, 1, [0, 0, 0, 0]), exclude=conn)
            return L.CODE_OK, reply
        if kind == 2:
            self._check_added_kong(chair, tile)
            self._added_kong_announce(chair, tile)
            return L.CODE_OK, reply
        raise Illegal("kong kind %d" % kind)

    def _check_added_kong(self, chair, tile):
        r = self._need_turn(chair, "discard")
        if r.phase != "play":
            raise Illegal("no kong in the 摊风 phase")
        h = r.hands[chair]
        if tile not in h.tiles or h.peng_of(T.key(tile)) is None:
            raise Illegal("tile %d does not complete a 碰 of the seat" % tile)
        if h.has_flower():
            raise Illegal("the hand holds 一条: it is set aside first")
        return r, h

    def req_kong_discard(self, conn, request):
        chair = self._player_chair(conn, request)
        r, w = self._window_for(chair, request, L.OPT_KONG)
        three = L.get(request.data, 24, 3)
        m = r.hands[chair].shao_of(T.key(w.tile))
        if sorted(three) != sorted(m.tiles):
            raise Illegal("tiles %s are not the 韶 of the face" % (three,))
        return self._decide(conn, request, chair, ("kong", m))

    def req_kong_concealed(self, conn, request):
        chair = self._player_chair(conn, request)
        r = self._need_turn(chair, "discard")
        if r.phase != "play":
            raise Illegal("可摊可韶不可补: no 补 in the 摊风 phase")
        tile = L.get(request.data, 20)
        h = r.hands[chair]
        if L.get(request.data, 16) != chair or tile not in h.tiles:
            raise Illegal("tile %d is not in the hand" % tile)
        k = T.key(tile)
        m = h.shao_of(k)
        if m is None:
            raise Illegal("no 韶 of the face of tile %d" % tile)
        if k in h.shao_this_turn:
            raise Illegal("the 韶 was laid in this turn")
        if h.has_flower():
            raise Illegal("the hand holds 一条: it is set aside first")
        others = sorted(L.get(request.data, 24, 3))
        if others != sorted(t for t in T.face_tiles(k) if t != tile):
            raise Illegal("+24..+32 are not the other copies of the face")
        self._kong_shao(chair, tile, conn, request)
        return DEFER

    def req_kong_added(self, conn, request):
        chair = self._player_chair(conn, request)
        tile = L.get(request.data, 20)
        r, h = self._check_added_kong(chair, tile)
        if L.get(request.data, 16) != chair:
            raise Illegal("+16 is not the own chair")
        ann = r.kong_announced
        if ann is None or ann[0] != chair or ann[1] != tile:
            self._added_kong_announce(chair, tile)
        self._added_kong(chair, tile, conn, request)
        return DEFER


DEFER = object()

_HANDLERS = {
    L.ENTER: Table.req_enter,
    L.READY: Table.req_ready,
    L.GAME_STATE: Table.req_game_state,
    L.IS_RUNNING: Table.req_is_running,
    L.LEAVE: Table.req_leave,
    L.ASK_LEAVE: Table.req_ask_leave,
    L.CHAT: Table.req_chat,
    L.CHAT_NO_ECHO: Table.req_chat,
    L.LOOK_ASK: Table.req_look_ask,
    L.LOOK_ANSWER: Table.req_look_answer,
    L.TAN_PASS: Table.req_tan_pass,
    L.DISCARD: Table.req_discard,
    L.DRAW: Table.req_draw,
    L.PASS: Table.req_pass,
    L.PENG_ANNOUNCE: Table.req_peng_announce,
    L.KONG_ANNOUNCE: Table.req_kong_announce,
    L.CHI_ANNOUNCE: Table.req_chi_announce,
    L.PENG: Table.req_peng,
    L.CHI: Table.req_chi,
    L.KONG_DISCARD: Table.req_kong_discard,
    L.KONG_CONCEALED: Table.req_kong_concealed,
    L.KONG_ADDED: Table.req_kong_added,
    L.FLOWER: Table.req_flower,
    L.HU: Table.req_hu,
    L.LINK_LOST: Table.req_noop,
    L.SYSTEM: Table.req_system,
    L.SYSTEM_505: Table.req_noop,
    L.SHAO: Table.req_shao,
    L.TAN: Table.req_tan,
    L.TAN_OFFER: Table.req_tan_offer,
    L.QUIT_ASK: Table.req_quit,
    L.QUIT_ANSWER: Table.req_quit,
}
