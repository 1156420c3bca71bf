"""The server's own tile rules: faces, the wall, win detection, the claim
tests and the declarations, as tables of cases."""

import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from game_harness import tiles_of  # noqa: E402
from tablesrv import bot, tiles as T  # noqa: E402


@pytest.mark.parametrize("tile,key", [
    (0, 1), (8, 9), (9, 1), (35, 9), (36, 11), (45, 11), (63, 11), (72, 21), (107, 29),
    (108, 31), (111, 34), (112, 35), (114, 37), (115, 31), (135, 37), (-1, -10), (136, -10), (200, -10),
])
def test_faces(tile, key):
    assert T.key(tile) == key


def test_face_tiles_and_flowers():
    assert T.face_tiles(12) == [37, 46, 55, 64]            # 二条, as the client's GetFaceTileIds
    assert T.face_tiles(31) == [108, 115, 122, 129]
    assert [t for t in range(136) if T.is_flower(t)] == [36, 45, 54, 63]
    assert T.next_turn(0) == 2 and T.next_turn(2) == 1 and T.next_turn(1) == 0


@pytest.mark.parametrize("start,expected", [
    (1, [101, 0, 99, 100]),                 # wraps below place 0
    (68, [66, 67, 64, 65]),
    (0, [100, 101, 98, 99]),
])
def test_tail_positions(start, expected):
    assert [T.tail_position(start, n) for n in range(4)] == expected


def test_wall_draws_from_both_ends_and_skips_taken_places():
    w = T.Wall(list(range(102)), 100)
    assert w.draw_head() == (100, 100)
    assert w.draw_head() == (101, 101)
    assert w.draw_head() == (0, 0)
    assert w.draw_tail() == (98, 98)       # 100 - 2
    assert w.draw_tail() == (99, 99)
    seen = {100, 101, 0, 98, 99}
    while w.left():
        tile, place = w.draw_head() if w.left() % 2 else w.draw_tail()
        assert place not in seen
        seen.add(place)
    assert len(seen) == 102 and w.draw_head() is None and w.draw_tail() is None


def test_wall_from_a_seed_is_reproducible():
    a = T.make_wall(T.round_rng(7, 1))
    assert a == T.make_wall(T.round_rng(7, 1))
    assert a != T.make_wall(T.round_rng(7, 2))
    assert len(a) == 102 and len(set(a)) == 102 and all(0 <= t < 136 for t in a)


@pytest.mark.parametrize("keys,wins", [
    # five groups and a pair
    ([1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 25, 25, 25, 31, 31], True),
    ([1, 1, 1, 2, 3, 4, 22, 23, 24, 27, 28, 29, 35, 35, 35, 37, 37], True),
    # a run that would cross from 九万 into 一条... never (and 一条 is a flower)
    ([8, 9, 11, 22, 23, 24, 27, 28, 29, 35, 35, 35, 37, 37, 2, 3, 4], False),
    # winds never run
    ([31, 32, 33, 1, 2, 3, 4, 5, 6, 7, 8, 9, 22, 23, 24, 26, 26], False),
    # after laid sets: two groups and a pair, one group and a pair, a pair
    ([12, 13, 14, 16, 16, 16, 19, 19], True),
    ([23, 24, 25, 36, 36], True),
    ([21, 21], True),
    ([21, 22], False),
    # sizes that leave no pair
    ([1, 2, 3], False),
    ([1, 1, 1, 2, 2, 2], False),
    # a flower in the hand never wins
    ([11, 12, 13, 21, 21], False),
    # the pair hidden in a triplet: 111 234 33
    ([1, 1, 1, 2, 3, 3, 3, 4], True),
    ([1, 1, 1, 2, 3, 3, 3, 4, 4, 4, 5], False),
])
def test_win_detection(keys, wins):
    assert T.is_winning(tiles_of(*keys)) is wins


def test_win_detection_odd_cases():
    # 1112345678999 + 5: the nine-gates shape wins with a pair found anywhere
    hand = tiles_of(1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 5)
    assert len(hand) == 14 and T.is_winning(hand)
    assert not T.is_winning(tiles_of(1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9))      # 13 tiles
    assert T.wins_with(tiles_of(21, 21, 23, 24), T.face_tiles(25)[0])
    assert not T.wins_with(tiles_of(21, 21, 23, 24), T.face_tiles(26)[0])


@pytest.mark.parametrize("hand,tile,pairs", [
    ([12, 14, 15, 16], 13, [(12, 14), (14, 15)]),
    ([1, 2, 4, 5], 3, [(1, 2), (2, 4), (4, 5)]),
    ([8, 9], 7, [(8, 9)]),
    ([8], 9, []),
    ([12, 13], 11, []),                    # 一条 is never claimed
    ([32, 33], 31, []),                    # winds never run
    ([21, 22], 9, []),                     # no run across suits
    ([22, 22, 23, 24], 21, [(22, 23)]),    # one pair per shape
])
def test_chi_pairs(hand, tile, pairs):
    h = tiles_of(*hand)
    got = T.chi_pairs(h, T.face_tiles(tile)[3])
    assert [(T.key(a), T.key(b)) for a, b in got] == pairs


@pytest.mark.parametrize("hand,tile,peng", [
    ([5, 5], 5, True), ([5], 5, False), ([5, 5, 5], 5, True), ([35, 35], 35, True), ([5, 6], 5, False),
])
def test_peng_tiles(hand, tile, peng):
    got = T.peng_tiles(tiles_of(*hand), T.face_tiles(tile)[3])
    assert (got is not None) is peng
    if got:
        assert len(got) == 2 and all(T.key(t) == tile for t in got)


@pytest.mark.parametrize("keys,kind", [
    ([31, 32, 33, 34, 35, 36, 37], T.TAN_SEVEN),
    ([31, 32, 33, 34, 35, 36], T.TAN_WINDS),   # the winds and two dragons: the winds only
    ([35, 36, 37, 1], T.TAN_DRAGONS),
    ([31, 32, 33, 35, 36], 0),
    ([], 0),
])
def test_opening_sets(keys, kind):
    assert T.opening_set(tiles_of(*keys)) == kind


def test_shao_keys_and_tan_tiles():
    hand = tiles_of(5, 5, 5, 35, 35, 35, 35, 31, 32, 33, 34)
    assert T.shao_keys(hand) == [5, 35]
    assert [T.key(t) for t in T.tan_tiles(hand, T.TAN_WINDS)] == [31, 32, 33, 34]


@pytest.mark.parametrize("keys,discard", [
    ([1, 2, 3, 31], 31),             # the lone wind goes first
    ([1, 2, 3, 9], 9),               # then the lone terminal
    ([5, 5, 7, 21], 21),
    ([11, 2, 3], 3),                 # a flower is never discarded
])
def test_bot_discard_choice(keys, discard):
    assert T.key(bot.discard_choice(tiles_of(*keys))) == discard


def _oracle(keys):
    """A second, slower reading of a winning hand: the lowest face goes
    into a triplet, a run or the pair, tried in turn."""
    counts = {}
    for k in keys:
        counts[k] = counts.get(k, 0) + 1

    def rec(need_pair):
        ks = sorted(k for k in counts if counts[k])
        if not ks:
            return not need_pair
        k = ks[0]
        shapes = [[k, k, k]]
        if k < 30 and k % 10 <= 7:
            shapes.append([k, k + 1, k + 2])
        if need_pair:
            shapes.append([k, k])
        for shape in shapes:
            if all(counts.get(x, 0) >= shape.count(x) for x in shape):
                for x in shape:
                    counts[x] -= 1
                ok = rec(need_pair and len(shape) == 3)
                for x in shape:
                    counts[x] += 1
                if ok:
                    return True
        return False
    return len(keys) % 3 == 2 and T.FLOWER_KEY not in keys and rec(True)


def test_win_detection_agrees_with_a_second_reading():
    import random
    rng = random.Random(25)
    faces = [k for k in range(1, 38) if T.is_suit_key(k) or T.is_honour_key(k)]
    low = [k for k in faces if k < 10 or k > 30]
    wins = 0
    for i in range(4000):
        pool = [k for k in (low if i % 2 else faces) for _ in range(4)]
        rng.shuffle(pool)
        keys = pool[:rng.choice([2, 5, 8, 11, 14, 17])]
        got = T.is_winning(tiles_of(*keys))
        assert got == _oracle(keys), keys
        wins += got
    assert wins > 20
