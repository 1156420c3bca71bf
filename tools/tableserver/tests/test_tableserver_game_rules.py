"""The dealing game's rules, driven without sockets: the round start, the
摊风 phase, flower and kong replacements, claims in priority, wins and
scores, offline seats, a looker-on, time-outs, and the requests refused
(each with an ILLEGAL line)."""

import os
import struct
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game_harness import (FakeConn, Game, claim_body, discard_body, discard_for_body,  # noqa: E402
                          draw_body, enter_body, flower_body, header, hu_body, i32, pad,
                          ints, tan_body, tiles_of)
from tablesrv import layouts as L, tiles as T  # noqa: E402


@pytest.fixture
def game():
    games = []

    def make(*args, **kw):
        g = Game(*args, **kw)
        games.append(g)
        return g
    yield make
    for g in games:
        g.stop()


def face(k, copy=0):
    return T.face_tiles(k)[copy]


# Tiles that make no run, no triplet and no 胡: the honours and the
# terminals, two copies each (the filler of the hands below).
_FILLER_KEYS = (31, 32, 33, 34, 35, 36, 37, 1, 9, 19, 29)
FILLER = [T.face_tiles(k)[c] for c in (2, 3) for k in _FILLER_KEYS]


def filler(n, avoid=()):
    out = [t for t in FILLER if T.key(t) not in avoid]
    assert len(out) >= n
    return out[:n]


def wall_with(head_tiles=(), tail_tiles=(), start=0):
    """A wall whose head (from start) and tail hold the given tiles first."""
    rest = [t for t in range(136) if t not in head_tiles and t not in tail_tiles]
    places = [None] * 102
    for i, t in enumerate(head_tiles):
        places[(start + i) % 102] = t
    for i, t in enumerate(tail_tiles):
        places[T.tail_position(start, i)] = t
    it = iter(rest)
    return [p if p is not None else next(it) for p in places]


# --- the round start -------------------------------------------------------

def test_round_start_bodies(game):
    g = game(seed=5)
    r = g.start(dealer=1)
    for chair, conn in g.conns.items():
        (body,) = [b for w, b in conn.notes(L.N_ROUND_START)]
        assert len(body) == 928
        assert i32(body, 32) == 1 and i32(body, 44) == 1 and i32(body, 52) == 1
        assert i32(body, 56) == L.STATE_RUNNING | L.STATE_TANFENG | L.STATE_DISCARD
        assert i32(body, 92, 4) == r.dice and r.dice[2:] == [0, 0]
        assert i32(body, 128) == (T.wall_section_start(1) + 2 * sum(r.dice)) % 102
        assert i32(body, 148) == r.wall.tail_count
        assert i32(body, 152) == (i32(body, 128) + 49) % 102
        assert i32(body, 196, 3) == [16, 17, 16]
        n = i32(body, 196 + 4 * chair)
        own = i32(body, 208, 32)
        assert sorted(own[:n]) == sorted(r.hands[chair].tiles) and own[n:] == [-1] * (32 - n)
        assert not any(T.is_flower(t) for t in own[:n])
        for c in range(3):
            shown = ints(body, 336 + 144 * c, i32(body, 912 + 4 * c))
            assert shown == r.hands[c].shown_start and all(T.is_flower(t) for t in shown)
    # every tile once: hands, flowers and the wall's untaken places
    used = [t for h in r.hands for t in h.tiles + h.shown_start]
    assert len(used) == len(set(used)) == 49 + r.wall.tail_count


def test_dealt_flowers_are_replaced_from_the_tail(game):
    g = game(seed=1)
    for seed in range(1, 40):
        g.table.cfg["seed"] = seed
        r = g.start(dealer=0)
        flowers = sum(len(h.shown_start) for h in r.hands)
        if flowers:
            break
    assert flowers > 0
    assert r.wall.tail_taken == flowers
    places = [T.tail_position(r.wall.start, n) for n in range(flowers)]
    assert all(p in r.wall.taken for p in places)
    moves = [m for m in g.table.moves if m[3] == "dealt_flower"]
    assert len(moves) == flowers


def test_the_same_seed_deals_the_same(game):
    a, b = game(seed=9), game(seed=9)
    ra, rb = a.start(), b.start()
    assert [h.tiles for h in ra.hands] == [h.tiles for h in rb.hands] and ra.dice == rb.dice
    c = game(seed=10)
    assert [h.tiles for h in c.start().hands] != [h.tiles for h in ra.hands]


# --- the 摊风 phase ------------------------------------------------------------

def test_tanfeng_turns_and_the_end_of_the_phase(game):
    g = game()
    r = g.start(dealer=0)
    g.drain()
    assert g.call(2, L.TAN_PASS, header(2)) == (L.CODE_REFUSED, b"")     # not its turn
    assert g.log("ILLEGAL")[-1]["id"] == L.TAN_PASS
    assert g.call(0, L.TAN_PASS, header(0)) == (10, b"")
    for conn in g.conns.values():
        (b,) = [b for w, b in conn.notes(L.N_SYSTEM)]
        assert i32(b, 12, 2) == [2, L.SYS_TAN_TURN]
    assert g.call(2, L.TAN_PASS, header(2)) == (10, b"")
    assert g.call(1, L.TAN_PASS, header(1)) == (10, b"")
    notes = g.conns[0].notes(L.N_SYSTEM)
    assert [i32(b, 12, 2) for w, b in notes] == [[1, L.SYS_TAN_TURN], [0, L.SYS_TAN_END]]
    assert r.phase == "play" and r.turn == 0 and r.step == "discard"
    assert [m[3] for m in g.table.moves[-3:]] == ["tan_pass"] * 3


def test_opening_tan_and_shao_in_the_phase(game):
    g = game()
    hand = tiles_of(31, 32, 33, 34, 5, 5, 5) + filler(10, avoid=(5,))
    wall = wall_with(tail_tiles=[face(9, 3)])
    r = g.setup([hand, filler(16), filler(16)], turn=0, step="tan_turn", phase="tanfeng", wall=wall)
    assert g.call(0, L.TAN_OFFER, tan_body(0, face(31), T.TAN_WINDS)) == (10, b"")
    assert not g.conns[1].notes(L.N_TAN)                      # an offer is never put on show
    assert g.call(0, L.TAN, tan_body(0, face(32), T.TAN_WINDS)) == (10, b"")
    for chair in (0, 1, 2):                                    # the declarer lays it from the notification
        (b,) = [b for w, b in g.conns[chair].notes(L.N_TAN)]
        assert i32(b, 12) == 0 and i32(b, 24) == 4 and i32(b, 156) == T.TAN_WINDS
        assert sorted(T.key(t) for t in i32(b, 28, 4)) == [31, 32, 33, 34]
        assert face(32) in i32(b, 28, 4)
        assert i32(b, 160, 2) == [face(9, 3), T.tail_position(r.wall.start, 0)]
    assert len(r.hands[0].tiles) == 17 - 4 + 1 and r.hands[0].tan_groups == 1
    # one opening 摊 a round; no single 摊 in the phase
    assert g.call(0, L.TAN, tan_body(0, face(35), T.TAN_DRAGONS))[0] == L.CODE_REFUSED
    assert g.call(0, L.TAN, tan_body(0, face(31, 1), T.TAN_SINGLE))[0] == L.CODE_REFUSED
    shao = [t for t in hand if T.key(t) == 5]
    assert g.call(0, L.SHAO, pad(header(0) + struct.pack("<5i", 0, *shao, 0), 64)) == (10, b"")
    assert not g.conns[0].notes(L.N_SHAO)                     # laid by the declarer itself
    (b,) = [b for w, b in g.conns[2].notes(L.N_SHAO)]
    assert i32(b, 12) == 0 and i32(b, 20, 3) == shao
    assert len(g.log("ILLEGAL")) == 2


# --- flowers -------------------------------------------------------------------

@pytest.mark.parametrize("head,tail,expected", [
    # a drawn 一条 replaced by a plain tile
    ([face(11, 0)], [face(9, 0)], [(face(11, 0), face(9, 0))]),
    # a replacement 一条 replaced again
    ([face(11, 0)], [face(11, 1), face(19, 0)], [(face(11, 0), face(11, 1)), (face(11, 1), face(19, 0))]),
])
def test_flower_replacement(game, head, tail, expected):
    g = game()
    r = g.setup([filler(16), filler(16), filler(16)], turn=0, step="draw",
                wall=wall_with(head, tail, start=0))
    code, reply = g.call(0, L.DRAW, draw_body(0))
    assert code == 10 and i32(reply, 4, 2) == [head[0], 0]
    assert g.call(0, L.DISCARD, discard_body(0, head[0]))[0] == L.CODE_DISCARD_REFUSED
    assert g.call(0, L.DISCARD, discard_body(0, FILLER[0]))[0] == L.CODE_DISCARD_REFUSED
    for n, (flower, rep) in enumerate(expected):
        code, reply = g.call(0, L.FLOWER, flower_body(0, flower))
        place = T.tail_position(0, n)
        assert code == 10 and i32(reply, 4, 2) == [rep, place]
        (b,) = [b for w, b in g.conns[1].notes(L.N_FLOWER)]
        assert i32(b, 12, 4) == [0, flower, rep, place]
        assert not g.conns[0].notes(L.N_FLOWER)
    assert r.hands[0].shown_play == [f for f, _ in expected]
    assert g.call(0, L.DISCARD, discard_body(0, expected[-1][1])) == (10, b"")
    assert [l["code"] for l in g.log("ILLEGAL")] == [L.CODE_DISCARD_REFUSED] * 2


def test_flower_without_a_replacement_ends_the_round_drawn(game):
    g = game()
    r = g.setup([filler(16), filler(16), filler(16) + [face(11)]], turn=2)
    r.wall.taken = set(range(102))
    code, reply = g.call(2, L.FLOWER, flower_body(2, face(11)))
    assert code == 10 and i32(reply, 4) == -1
    (b,) = [b for w, b in g.conns[0].notes(L.N_ROUND_RESULT)]
    assert i32(b, 0) == 2 and i32(b, 680) == -1


# --- kongs and their replacements ------------------------------------------------

def test_bu_on_a_shao_takes_a_replacement_from_the_tail(game):
    g = game()
    k = 24
    hand = [face(k, 3)] + filler(13, avoid=(k,))
    r = g.setup([hand, filler(16), filler(16)], turn=0, wall=wall_with(tail_tiles=[face(3, 2)]))
    g.meld(0, "shao", T.face_tiles(k)[:3])
    body = claim_body(0, 0, face(k, 3), *T.face_tiles(k)[:3])
    code, reply = g.call(0, L.KONG_CONCEALED, body)
    place = T.tail_position(r.wall.start, 0)
    assert code == 10 and i32(reply, 4, 2) == [face(3, 2), place]
    assert not g.conns[0].notes(L.N_KONG_CONCEALED)
    (b,) = [b for w, b in g.conns[2].notes(L.N_KONG_CONCEALED)]
    assert i32(b, 12) == 0 and i32(b, 20, 4) == [face(k, 3)] + T.face_tiles(k)[:3]
    assert i32(b, 40, 2) == [face(3, 2), place]
    assert r.hands[0].melds[0].kind == "kong_shao" and face(3, 2) in r.hands[0].tiles


@pytest.mark.parametrize("why,setup", [
    ("no 韶", lambda g: None),
    ("laid this turn", lambda g: (g.meld(0, "shao", T.face_tiles(24)[:3]),
                                  g.table.round.hands[0].shao_this_turn.add(24))),
    ("in the phase", lambda g: (g.meld(0, "shao", T.face_tiles(24)[:3]),
                                setattr(g.table.round, "phase", "tanfeng"))),
])
def test_bu_refused(game, why, setup):
    g = game()
    g.setup([[face(24, 3)] + filler(13, avoid=(24,)), filler(16), filler(16)], turn=0)
    setup(g)
    body = claim_body(0, 0, face(24, 3), *T.face_tiles(24)[:3])
    assert g.call(0, L.KONG_CONCEALED, body) == (L.CODE_REFUSED, b"")
    assert len(g.log("ILLEGAL")) == 1


def test_kong_of_a_discard_on_a_shao(game):
    g = game()
    k = 26
    r = g.setup([[face(k, 3)] + filler(16, avoid=(k,)), filler(13, avoid=(k,)), filler(16, avoid=(k,))],
                turn=0, wall=wall_with(tail_tiles=[face(2, 1)]))
    g.meld(1, "shao", T.face_tiles(k)[:3])
    assert g.call(0, L.DISCARD, discard_body(0, face(k, 3))) == (10, b"")
    (b,) = [b for w, b in g.conns[1].notes(L.N_DISCARD)]
    assert i32(b, 24 + 4) == L.OPT_KONG | L.OPT_PASS and i32(b, 84) == face(k, 3)
    body = claim_body(1, 0, face(k, 3), *T.face_tiles(k)[:3], 1)
    code, reply = g.call(1, L.KONG_ANNOUNCE, body)
    assert code == 10 and len(reply) == 48
    (b,) = [b for w, b in g.conns[2].notes(L.N_KONG_ANNOUNCED)]
    assert i32(b, 0, 4) == [1, 1, face(k, 3), 1]
    code, reply = g.call(1, L.KONG_DISCARD, claim_body(1, 0, face(k, 3), *T.face_tiles(k)[:3]))
    place = T.tail_position(r.wall.start, 0)
    assert code == 10 and i32(reply, 4, 2) == [face(2, 1), place]
    (b,) = [b for w, b in g.conns[0].notes(L.N_KONG_DISCARD)]
    assert i32(b, 12, 2) == [1, 0] and i32(b, 20) == face(k, 3) and i32(b, 40, 2) == [face(2, 1), place]
    assert not g.conns[1].notes(L.N_KONG_DISCARD)
    assert r.turn == 1 and r.step == "discard" and r.hands[0].discards == []


def test_added_kong_and_robbing_it(game):
    g = game()
    k = 15
    robber = tiles_of(13, 14, 21, 21)              # wins with 五条
    g.setup([[face(k, 3)] + filler(10, avoid=(k,)), filler(16), robber], turn=0)
    g.meld(0, "peng", T.face_tiles(k)[:3], source=1)
    body = claim_body(0, 0, face(k, 3), *T.face_tiles(k)[:3], 2)
    assert g.call(0, L.KONG_ANNOUNCE, body)[0] == 10
    assert g.call(0, L.KONG_ADDED, claim_body(0, 0, face(k, 3), *T.face_tiles(k)[:3])) == (L.CODE_PENDING, b"")
    (b,) = [b for w, b in g.conns[2].notes(L.N_KONG_ANNOUNCED)]
    assert i32(b, 0, 4) == [0, 0, face(k, 3), 2] and i32(b, 16 + 8) & L.OPT_HU
    assert i32(b, 16 + 4) == 0
    assert g.call(2, L.HU, hu_body(2, 0, face(k, 3), L.HU_ROB, 2)) == (10, b"")
    (b,) = [b for w, b in g.conns[1].notes(L.N_ROUND_RESULT)]
    assert i32(b, 680) == 2 and i32(b, 676) == 0 and i32(b, 684) == face(k, 3)


def test_added_kong_nobody_can_rob(game):
    g = game()
    k = 15
    r = g.setup([[face(k, 3)] + filler(10, avoid=(k,)), filler(16), filler(16)], turn=0,
                wall=wall_with(tail_tiles=[face(6, 2)]))
    g.meld(0, "peng", T.face_tiles(k)[:3], source=1)
    assert g.call(0, L.KONG_ANNOUNCE, claim_body(0, 0, face(k, 3), *T.face_tiles(k)[:3], 2))[0] == 10
    code, reply = g.call(0, L.KONG_ADDED, claim_body(0, 0, face(k, 3), *T.face_tiles(k)[:3]))
    assert code == 10 and i32(reply, 4) == face(6, 2)
    assert [i32(b, 12) for w, b in g.conns[1].notes(L.N_KONG_ANNOUNCED)] == [2]
    (b,) = [b for w, b in g.conns[1].notes(L.N_KONG_ADDED)]
    assert i32(b, 20) == face(k, 3) and i32(b, 40) == face(6, 2)
    assert r.hands[0].melds[0].kind == "kong_added"


# --- claims in priority -----------------------------------------------------------

# chair 0 discards; chair 2 plays next (吃 only there), chair 1 is the other seat.
HANDS = {
    "chi": tiles_of(3, 4),                  # 吃 of 五万
    "peng": tiles_of(5, 5),                 # 碰 of 五万
    # 胡 on 五万: 567, a pair of 一洞 and four runs
    "hu": tiles_of(6, 7, 21, 21, 12, 13, 14, 15, 16, 17, 22, 23, 24, 27, 28, 29),
    "chi_peng": tiles_of(3, 4, 5, 5),
    # 胡 (555, a pair and four runs) or 碰
    "hu_peng": tiles_of(5, 5, 21, 21, 12, 13, 14, 15, 16, 17, 22, 23, 24, 27, 28, 29),
    "none": [],
}
TILE = face(5, 3)


def claim(g, chair, what):
    h = g.table.round.hands[chair].tiles
    if what == "pass":
        return g.call(chair, L.PASS, claim_body(chair, 0, TILE, size=40), reply=False)
    if what == "hu":
        return g.call(chair, L.HU, hu_body(chair, 0, TILE, L.HU_DISCARD))
    if what == "peng":
        pair = [t for t in h if T.key(t) == 5][:2]
        return g.call(chair, L.PENG, claim_body(chair, 0, TILE, *pair, -1))
    if what == "chi":
        pair = [t for t in h if T.key(t) in (3, 4)][:2]
        return g.call(chair, L.CHI, claim_body(chair, 0, TILE, *pair, -1))
    if what == "draw":
        return g.call(chair, L.DRAW, draw_body(chair))
    raise ValueError(what)


@pytest.mark.parametrize("h1,h2,moves,winner", [
    # 碰 beats 吃, whoever is first
    ("peng", "chi", [(2, "chi", L.CODE_PENDING), (1, "peng", 10)], (1, "peng")),
    ("peng", "chi", [(1, "peng", 10), (2, "chi", L.CODE_REFUSED)], (1, "peng")),
    # 胡 beats 碰
    ("hu", "chi_peng", [(2, "peng", L.CODE_PENDING), (1, "hu", 10)], (1, "hu")),
    ("hu", "peng", [(1, "hu", 10)], (1, "hu")),
    # two 胡: the seat nearer in turn order (chair 2) wins
    ("hu", "hu", [(1, "hu", L.CODE_PENDING), (2, "pass", None)], (1, "hu")),
    ("hu", "hu", [(1, "hu", L.CODE_PENDING), (2, "hu", 10)], (2, "hu")),
    ("hu", "hu", [(2, "hu", 10)], (2, "hu")),
    # a claim that lost while pending
    ("hu_peng", "chi", [(2, "chi", L.CODE_PENDING), (1, "pass", None)], (2, "chi")),
    # everybody passes: chair 2 draws
    ("peng", "chi", [(1, "pass", None), (2, "pass", None)], None),
    # the next seat's draw passes its own option and waits for the window
    ("peng", "chi", [(2, "draw", None), (1, "pass", None)], None),
    ("peng", "chi", [(2, "draw", None), (1, "peng", 10)], (1, "peng")),
])
def test_claims_priority(game, h1, h2, moves, winner):
    g = game()
    hands = [[TILE] + filler(16), HANDS[h1] + filler(16 - len(HANDS[h1])),
             HANDS[h2] + filler(16 - len(HANDS[h2]))]
    r = g.setup(hands, turn=0, wall=wall_with([face(8, 3)], start=0))
    assert g.call(0, L.DISCARD, discard_body(0, TILE)) == (10, b"")
    for chair, what, code in moves:
        got = claim(g, chair, what)
        assert (got[0] if got else None) == code, (chair, what, got)
    if winner is None:
        if "draw" not in [m[1] for m in moves]:
            assert r.step == "draw" and r.turn == 2
            assert claim(g, 2, "draw")[0] == 10
        else:
            (reply,) = g.conns[2].take(L.CODE_OK, kind="reply")
            assert i32(reply[2], 4) == face(8, 3)
        assert r.step == "discard" and r.turn == 2 and face(8, 3) in r.hands[2].tiles
        return
    chair, what = winner
    if what == "hu":
        (b,) = [b for w, b in g.conns[0].notes(L.N_ROUND_RESULT)]
        assert i32(b, 680) == chair and i32(b, 676) == 0 and i32(b, 684) == TILE
        return
    note = L.N_PENG_DONE if what == "peng" else L.N_CHI_DONE
    (b,) = [b for w, b in g.conns[0].notes(note)]
    assert i32(b, 12, 3) == [chair, 0, TILE]
    assert r.turn == chair and r.step == "discard" and r.hands[0].discards == []
    if ("draw" in [m[1] for m in moves]):
        assert g.log("LATE")[-1]["reason"] == "the discard was claimed"


def test_option_words_of_a_discard(game):
    g = game()
    hands = [[TILE] + filler(16), HANDS["chi_peng"] + filler(12), HANDS["chi_peng"][:2] + filler(14)]
    g.setup(hands, turn=0)
    g.call(0, L.DISCARD, discard_body(0, TILE))
    (b,) = [b for w, b in g.conns[2].notes(L.N_DISCARD)]
    assert i32(b, 4) == 0 and i32(b, 84) == TILE
    # chair 1 may 碰 but not 吃 (it does not play next); chair 2 may 吃
    assert i32(b, 24, 4) == [0, L.OPT_PENG | L.OPT_PASS, L.OPT_CHI | L.OPT_PASS, 0]
    assert not g.conns[0].notes(L.N_DISCARD)      # the discarder showed its own discard


# --- wins and scores --------------------------------------------------------------

def test_self_drawn_win_and_its_score(game):
    g = game()
    hand = tiles_of(1, 2, 3, 12, 13, 14, 22, 23, 24, 26, 27, 28, 35)
    r = g.setup([hand, filler(16), filler(16)], turn=0, dealer=0,
                wall=wall_with([face(35, 2)], start=0))
    r.hands[0].flowers = 2
    g.meld(0, "shao", T.face_tiles(29)[:3])
    r.step = "draw"
    code, reply = g.call(0, L.DRAW, draw_body(0))
    assert code == 10 and i32(reply, 12) & L.OPT_HU
    assert g.call(0, L.HU, hu_body(0, 0, face(35, 2), L.HU_SELF)) == (10, b"")
    (b,) = [b for w, b in g.conns[1].notes(L.N_ROUND_RESULT)]
    assert len(b) == 1520 + 3 * 176
    assert i32(b, 0) == 0 and i32(b, 660, 4) == [1, 0, 0, 0]
    assert i32(b, 676, 3) == [-1, 0, face(35, 2)] and i32(b, 724) == 3
    # 底垒 1, 自摸 1, 花 2, 摊 0, 韶 1, 杠 0, 庄 1: 6 垒 from each of the others
    assert i32(b, 1520 + 12, 7) == [1, 1, 2, 0, 1, 0, 1]
    assert i32(b, 1520 + 176 + 12, 7) == [0] * 7
    assert i32(b, 288, 3) == [12, -6, -6] and i32(b, 320, 3) == [120, -60, -60]
    names = b[1228:1228 + 292].split(b"\0")[0].decode("gbk").split("|")
    assert names == ["底垒", "自摸", "花", "摊", "韶", "杠", "庄"]
    hand0 = i32(b, 844, 32)
    assert sorted(t for t in hand0 if t >= 0) == sorted(hand) and face(35, 2) not in hand0
    assert g.table.results[-1]["points"] == [12, -6, -6]


def test_win_on_a_discard_the_discarder_pays(game):
    g = game()
    g.setup([[TILE] + filler(16), HANDS["hu"], filler(16)], turn=0, dealer=0)
    g.call(0, L.DISCARD, discard_body(0, TILE))
    assert g.call(1, L.HU, hu_body(1, 0, TILE, L.HU_DISCARD)) == (10, b"")
    (b,) = [b for w, b in g.conns[2].notes(L.N_ROUND_RESULT)]
    assert i32(b, 660, 3) == [0, 1, 0] and i32(b, 676, 2) == [0, 1]
    assert i32(b, 288, 3) == [-1, 1, 0]
    assert TILE not in i32(b, 844 + 128, 32)
    assert g.table.dealer == 2          # the deal passes on in turn order


def test_drawn_game_when_the_wall_is_empty(game):
    g = game()
    r = g.setup([filler(16), filler(16), filler(16)], turn=0, step="draw")
    r.wall.taken = set(range(102))
    assert g.call(0, L.DRAW, draw_body(0)) == (L.CODE_REFUSED, b"")
    (b,) = [b for w, b in g.conns[1].notes(L.N_ROUND_RESULT)]
    assert i32(b, 0) == 2 and i32(b, 676, 2) == [-1, -1] and i32(b, 288, 3) == [0, 0, 0]
    assert g.table.dealer == 0


# --- requests refused --------------------------------------------------------------

@pytest.mark.parametrize("chair,word,body,code", [
    (0, L.DISCARD, discard_body(0, 135), L.CODE_DISCARD_REFUSED),          # not in the hand
    (1, L.DISCARD, discard_body(1, FILLER[0]), L.CODE_DISCARD_REFUSED),    # not its turn
    (1, L.DRAW, draw_body(1), L.CODE_REFUSED),                            # not its turn
    (0, L.HU, hu_body(0, 0, FILLER[0], L.HU_SELF), L.CODE_REFUSED),       # no winning hand
    (2, L.PENG, claim_body(2, 0, FILLER[0], FILLER[1], FILLER[2], -1), L.CODE_REFUSED),  # no discard
    (0, L.DISCARD, header(0, 1) + discard_body(0, FILLER[0])[16:], L.CODE_REFUSED),     # chair
    (0, L.FLOWER, flower_body(0, FILLER[0]), L.CODE_REFUSED),             # not 一条
    (0, L.SHAO, pad(header(0) + struct.pack("<4i", 0, *FILLER[:3]), 64), L.CODE_REFUSED),
    (0, L.TAN, tan_body(0, FILLER[0], T.TAN_WINDS), L.CODE_REFUSED),      # after the phase
])
def test_illegal_requests_are_refused_and_logged(game, chair, word, body, code):
    g = game()
    g.setup([FILLER[:14], FILLER[:13], FILLER[:13]], turn=0)
    assert g.call(chair, word, body) == (code, b"")
    (line,) = g.log("ILLEGAL")
    assert line["id"] == word and line["code"] == code and line["reason"]


def test_a_wrong_user_id_is_illegal(game):
    g = game()
    g.setup([FILLER[:14], FILLER[:13], FILLER[:13]], turn=0)
    body = struct.pack("<i", 4242) + discard_body(0, FILLER[0])[4:]
    assert g.call(0, L.DISCARD, body)[0] == L.CODE_DISCARD_REFUSED
    assert "user id" in g.log("ILLEGAL")[0]["reason"]


# --- offline seats, a looker-on, the game state ---------------------------------------

def test_offline_seat_played_by_a_client(game):
    g = game(seats=("client", "client", "offline"))
    r = g.start(dealer=0)
    for conn in g.conns.values():
        assert [i32(b, 12, 2) for w, b in conn.notes(L.N_SYSTEM)] == [[2, L.SYS_OFFLINE]]
    # the clients' seat timers also run in the 摊风 phase: late, not illegal
    assert g.call(0, L.DRAW, draw_body(0, 2), reply=False) is None
    assert g.call(0, L.DISCARD, discard_for_body(0, 2), reply=False) is None
    assert len(g.log("LATE")) == 2 and not g.log("ILLEGAL")
    r = g.setup([[TILE] + filler(16), filler(16), filler(16)], turn=0)
    g.call(0, L.DISCARD, discard_body(0, TILE))
    g.drain()
    # nobody may claim (chair 2 is offline): chair 2 is to draw; chair 0 plays it
    assert r.step == "draw" and r.turn == 2
    assert g.call(0, L.DRAW, draw_body(0, 2), reply=False) is None
    for conn in g.conns.values():
        (b,) = [b for w, b in conn.notes(L.N_DRAW)]
        assert i32(b, 0) == 2
    assert g.call(1, L.DRAW, draw_body(1, 2), reply=False) is None     # too late: ignored
    assert len(g.log("LATE")) == 3
    assert g.call(1, L.DISCARD, discard_for_body(1, 2), reply=False) is None
    (b,) = [b for w, b in g.conns[1].notes(L.N_DISCARD)]
    assert i32(b, 4) == 2 and r.turn == 1 and r.step in ("draw", "claims")
    assert not g.log("ILLEGAL")


def test_a_client_may_not_play_an_online_seat_with_time_left(game):
    g = game()
    g.setup([filler(16), filler(16), filler(17)], turn=2)
    assert g.call(0, L.DISCARD, discard_for_body(0, 2), reply=False) is None
    assert "still has time" in g.log("ILLEGAL")[0]["reason"]


def test_looker_on(game):
    g = game()
    r = g.setup([filler(16), filler(16), filler(17)], turn=2)
    looker = FakeConn()
    got = g.call(None, L.ENTER, enter_body(5555, 1, looker=True), conn=looker)
    assert got[0] == L.CODE_ENTERED and len(got[1]) == L.SNAPSHOT_BYTES
    assert i32(got[1], L.SNAP_TILES, 32) == [-1] * 32
    assert i32(got[1], L.SNAP_COUNTS, 3) == [16, 16, 17]
    g.call(2, L.DISCARD, discard_body(2, filler(17)[-1]))
    assert looker.notes(L.N_DISCARD)
    assert g.call(None, L.DRAW, draw_body(1), conn=looker)[0] == L.CODE_REFUSED
    assert "only a seated player" in g.log("ILLEGAL")[0]["reason"]
    # a bot or a client asked to show its hand
    g.call(None, L.LOOK_ASK, header(1) + bytes(16), reply=False, conn=looker)
    (b,) = [b for w, b in g.conns[1].notes(L.N_LOOK_ASK)]
    assert i32(b, 0) == 5555
    g.call(1, L.LOOK_ANSWER, pad(header(1) + struct.pack("<2i", 5555, 1), 40), reply=False)
    (b,) = [b for w, b in looker.notes(L.N_SEE_HAND)]
    assert i32(b, 12, 3) == [1, 5555, 1]
    (b,) = [b for w, b in looker.notes(L.N_HAND)]
    assert i32(b, 4, 2) == [1, 16] and sorted(i32(b, 12, 16)) == sorted(r.hands[1].tiles)


def test_game_state_snapshot(game):
    g = game()
    k = 26
    r = g.setup([filler(13, avoid=(k,)) + [face(k, 3)], filler(13), filler(16)], turn=0)
    g.meld(0, "shao", T.face_tiles(k)[:3])
    g.meld(1, "peng", [face(5, 3), face(5, 0), face(5, 1)], source=2)
    r.hands[2].discards = [face(8, 0), face(8, 1)]
    r.hands[0].shown_play = [face(11, 0)]
    code, snap = g.call(0, L.GAME_STATE, header(0) + bytes(16))
    assert code == 10 and len(snap) == 7180
    assert i32(snap, 52) == 0 and i32(snap, 56) == L.STATE_RUNNING | L.STATE_DISCARD
    assert i32(snap, L.SNAP_COUNTS, 3) == [14, 13, 16]
    assert sorted(i32(snap, L.SNAP_TILES, 14)) == sorted(r.hands[0].tiles)
    assert i32(snap, L.SNAP_TILES + 56) == -1
    assert i32(snap, L.SNAP_SHAO_COUNT) == 1 and i32(snap, L.SNAP_SHAO, 3) == T.face_tiles(k)[:3]
    assert i32(snap, L.SNAP_PENG_COUNT + 4) == 1
    assert i32(snap, L.SNAP_PENG + 168, 5) == [face(5, 0), face(5, 1), face(5, 3), 0, 2]
    assert i32(snap, L.SNAP_DISCARD_COUNT + 8) == 2 and i32(snap, L.SNAP_DISCARDS + 288, 2) == [face(8, 0), face(8, 1)]
    assert i32(snap, L.SNAP_SHOWN2_COUNT) == 1 and i32(snap, L.SNAP_SHOWN2) == face(11, 0)
    # another seat sees its own tiles only
    code, snap = g.call(1, L.GAME_STATE, header(1) + bytes(16))
    assert sorted(i32(snap, L.SNAP_TILES, 13)) == sorted(r.hands[1].tiles)


# --- time-outs and faults --------------------------------------------------------

def test_time_out_tells_229165_then_the_server_plays(game):
    g = game(discard_seconds=5, grace_ms=1000, hurry_ms=2000)
    r = g.setup([filler(16), filler(16), filler(17)], turn=2)
    g.clock.advance(5999)
    assert not g.conns[2].notes(L.N_TIME_OVER)
    g.clock.advance(1)
    (b,) = [b for w, b in g.conns[2].notes(L.N_TIME_OVER)]
    assert i32(b, 12) == 2
    g.clock.advance(1999)
    assert r.turn == 2 and r.step == "discard"
    g.clock.advance(1)
    (move,) = [m for m in g.log("MOVE") if m.get("by") == "timeout"]
    assert move["act"] == "discard" and move["chair"] == 2
    (b,) = [b for w, b in g.conns[2].notes(L.N_DISCARD)]      # the seat learns its discard
    assert i32(b, 4) == 2
    # the client's own discard, arriving now, comes too late
    assert g.call(2, L.DISCARD, discard_body(2, r.hands[2].tiles[0]))[0] == L.CODE_DISCARD_REFUSED
    assert not g.log("ILLEGAL") and g.log("LATE")


def test_a_slow_seat_may_be_played_once_its_time_ran_out(game):
    g = game(discard_seconds=5)
    r = g.setup([filler(16), filler(16), filler(17)], turn=2)
    g.clock.advance(3000)
    assert g.call(0, L.DISCARD, discard_for_body(0, 2), reply=False) is None
    assert "still has time" in g.log("ILLEGAL")[0]["reason"]
    g.clock.advance(1000)                # within a second of its clock: the client may be ahead
    assert g.call(0, L.DISCARD, discard_for_body(0, 2), reply=False) is None
    assert len(r.hands[2].discards) == 1 and len(g.log("ILLEGAL")) == 1


def test_bots_play_a_whole_round_by_the_clock(game):
    g = game(seats=("bot", "bot", "bot"), seed=4, rounds=1, bot_delay_ms=100, deal_ms=0,
             start_delay_ms=10)
    g.clock.advance(10)
    assert g.table.round is not None
    for _ in range(400):
        g.clock.advance(100)
        if g.table.results:
            break
    assert g.table.results and g.table.finished
    assert not g.log("ILLEGAL") and not g.log("GAMEERROR")


def test_faults_on_requests_and_sent_messages(game):
    faults = [
        {"request": L.DRAW, "chair": 2, "nth": 1, "reply": L.CODE_REFUSED},
        {"send": L.N_DRAW, "chair": 1, "drop": True},
        {"send": L.DISCARD, "kind": "reply", "code": L.CODE_DISCARD_REFUSED},
        {"send": L.N_DISCARD, "chair": 0, "truncate": 8, "delay_ms": 20},
    ]
    g = game(faults=faults)
    r = g.setup([filler(16), filler(16), filler(16)], turn=2, step="draw")
    assert g.call(2, L.DRAW, draw_body(2)) == (L.CODE_REFUSED, b"")   # injected: the game never saw it
    assert r.step == "draw"
    assert g.call(2, L.DRAW, draw_body(2))[0] == 10
    assert not g.conns[1].notes(L.N_DRAW) and g.conns[0].notes(L.N_DRAW)
    tile = r.hands[2].tiles[-1]
    assert g.call(2, L.DISCARD, discard_body(2, tile)) == (L.CODE_DISCARD_REFUSED, b"")
    assert tile in r.hands[2].discards            # the game discarded it all the same
    g.conns[0].pump()
    (step_body,) = [m[2] for m in g.conns[0].buffer if m[1] == L.N_DISCARD]
    assert len(step_body) == 8
    assert len(g.log("INJECT")) == 4


# Four runs and a single 中 (123万 234条 234洞 678洞 中): wins with a second 中.
WIN13 = tiles_of(1, 2, 3, 12, 13, 14, 22, 23, 24, 26, 27, 28, 35)
WIN_TILE = face(35, 2)


@pytest.mark.parametrize("dealer,winner,self_drawn,extras,items,points", [
    # 底垒 only: the discarder pays 1
    (0, 1, False, {}, [1, 0, 0, 0, 0, 0, 0], [-1, 1, 0]),
    # dealer's self-drawn win: 1 + 自摸 + 庄 from each
    (1, 1, True, {}, [1, 1, 0, 0, 0, 0, 1], [-3, 6, -3]),
    # flowers, 摊 tiles, a 韶 and a kong made of a 韶
    (0, 2, False, {"flowers": 3, "tan": 4, "shao": 1, "kong_shao": 1},
     [1, 0, 3, 4, 2, 1, 0], [-11, 0, 11]),
])
def test_scores(game, dealer, winner, self_drawn, extras, items, points):
    g = game(base_score=1, base_silver=10)
    hands = [filler(16), filler(16), filler(16)]
    hands[winner] = list(WIN13)
    discarder = 0 if winner != 0 else 1
    if self_drawn:
        hands[winner].append(WIN_TILE)
        r = g.setup(hands, turn=winner, dealer=dealer)
    else:
        hands[discarder] = [WIN_TILE] + filler(16)
        r = g.setup(hands, turn=discarder, dealer=dealer)
    h = r.hands[winner]
    h.flowers = extras.get("flowers", 0)
    h.shown_play = tiles_of(*[31, 32, 33, 34][:extras.get("tan", 0)])
    for k in (5, 9)[:extras.get("shao", 0)]:
        g.meld(winner, "shao", T.face_tiles(k)[:3])
    if extras.get("kong_shao"):
        g.meld(winner, "kong_shao", T.face_tiles(19))
    if self_drawn:
        assert g.call(winner, L.HU, hu_body(winner, winner, WIN_TILE, L.HU_SELF)) == (10, b"")
    else:
        g.call(discarder, L.DISCARD, discard_body(discarder, WIN_TILE))
        assert g.call(winner, L.HU, hu_body(winner, discarder, WIN_TILE, L.HU_DISCARD)) == (10, b"")
    other = (winner + 1) % 3
    (b,) = [b for w, b in g.conns[other].notes(L.N_ROUND_RESULT)]
    assert ints(b, 1520 + 176 * winner + 12, 7) == items
    assert ints(b, 288, 3) == points and ints(b, 320, 3) == [10 * p for p in points]
    assert i32(b, 676) == (-1 if self_drawn else discarder)


def test_the_next_round_after_every_client_is_ready(game):
    g = game(rounds=2, start_delay_ms=100)
    r = g.setup([[TILE] + filler(16), HANDS["hu"], filler(16)], turn=0, dealer=0)
    g.call(0, L.DISCARD, discard_body(0, TILE))
    g.call(1, L.HU, hu_body(1, 0, TILE, L.HU_DISCARD))
    assert r.phase == "over"
    assert g.call(0, L.IS_RUNNING, header(0) + bytes(16)) == (10, b"")
    for chair in (0, 1):
        g.call(chair, L.READY, header(chair) + bytes(16), reply=False)
    g.clock.advance(1000)
    assert g.table.round is r                    # chair 2 is not ready yet
    g.call(2, L.READY, header(2) + bytes(16), reply=False)
    assert [i32(b, 12) for w, b in g.conns[0].notes(L.N_READY)] == [0, 1, 2]
    g.clock.advance(99)
    assert g.table.round is r
    g.clock.advance(1)
    r2 = g.table.round
    assert r2.number == 2 and r2.dealer == 2      # the winner was not the dealer: the deal moves on
    (b,) = [b for w, b in g.conns[1].notes(L.N_ROUND_START)]
    assert i32(b, 32) == 2 and i32(b, 44) == 2
    assert g.call(0, L.IS_RUNNING, header(0) + bytes(16)) == (L.CODE_RUNNING, b"")
    assert g.call(0, L.READY, header(0) + bytes(16), reply=False) is None
    assert g.log("LATE")[-1]["id"] == L.READY


def test_a_lost_connection_and_the_player_back(game):
    g = game()
    r = g.setup([filler(16), filler(16), filler(17)], turn=2)
    conn = g.conns[2]
    conn.closed.set()
    g.table.on_close(conn)
    for chair in (0, 1):
        assert [i32(b, 12, 2) for w, b in g.conns[chair].notes(L.N_SYSTEM)] == [[2, L.SYS_OFFLINE]]
    assert g.table.seats[2].is_offline()
    back = g.conns[2] = FakeConn()
    code, snap = g.call(2, L.ENTER, enter_body(1002, 2), conn=back)
    assert code == L.CODE_ENTERED and i32(snap, 52) == 2 and i32(snap, 56) & L.STATE_DISCARD
    assert sorted(i32(snap, L.SNAP_TILES, 17)) == sorted(r.hands[2].tiles)
    g.call(2, L.SYSTEM, pad(header(2) + struct.pack("<i", L.SYS_BACK), 32), reply=False)
    for chair in (0, 1):
        assert [i32(b, 12, 2) for w, b in g.conns[chair].notes(L.N_SYSTEM)] == [[2, L.SYS_BACK]]
    assert not g.table.seats[2].is_offline()
    assert g.call(2, L.DISCARD, discard_body(2, r.hands[2].tiles[0])) == (10, b"")


def test_claims_after_the_window_closed_are_late(game):
    g = game()
    g.setup([[TILE] + filler(16), HANDS["peng"] + filler(14), HANDS["chi_peng"][:2] + filler(14)],
            turn=0)
    g.call(0, L.DISCARD, discard_body(0, TILE))
    assert claim(g, 1, "peng")[0] == 10               # nobody can beat it: carried out at once
    claim(g, 2, "pass")
    assert claim(g, 2, "chi")[0] == L.CODE_REFUSED
    assert [l["id"] for l in g.log("LATE")] == [L.PASS, L.CHI] and not g.log("ILLEGAL")
    # a pass on a tile that was never discarded is illegal
    g.call(2, L.PASS, claim_body(2, 0, face(9, 0), size=40), reply=False)
    assert g.log("ILLEGAL")


@pytest.mark.parametrize("spec", [
    {"seats": ["client", "bot"]},
    {"seats": ["client", "robot", "bot"]},
    {"dealer": 3},
    {"seeds": 1},
    {"faults": [{"request": 229000, "drop": True}]},          # drop is for sent messages
    {"faults": [{"send": 229160, "request": 229000}]},
    {"faults": [{"send": 229160, "corrupt": "nope"}]},
    {"faults": [{"send": 229160, "kind": "both"}]},
])
def test_game_settings_and_faults_with_typos_are_refused(spec):
    from tablesrv.scenario import ScenarioError
    with pytest.raises(ScenarioError):
        Game(**spec)
