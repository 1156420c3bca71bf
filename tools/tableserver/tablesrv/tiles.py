"""The server's own reading of the tiles and rules of this three-player
variant (it shares no code with the client, so that the two check each
other).  Rules chosen where the client leaves them to the server are
written down in the README ("Rules of the dealing game").

Tile ids: 0..107 the suits (suit = id // 36, rank = id % 9 + 1, four copies
one after another), 108..135 winds and dragons (rank = (id - 108) % 7 + 1).
A face (key) is suit * 10 + rank for the suits (1-9 万, 11-19 条, 21-29 洞),
31-34 the winds 东南西北, 35-37 the dragons 中发白.  一条 (key 11) is the
flower: a player never keeps it."""

import random

SUIT_TILES = 108
TILE_COUNT = 136          # suits, winds and dragons
WALL_SIZE = 102
HAND_SIZE = 17            # the dealer's hand; the others are dealt 16
PLAYERS = 3
FLOWER_KEY = 11
WIND_KEYS = (31, 32, 33, 34)
DRAGON_KEYS = (35, 36, 37)
HONOUR_KEYS = WIND_KEYS + DRAGON_KEYS

# 摊 kind flags (request and notification +156)
TAN_WINDS = 0x1000
TAN_DRAGONS = 0x2000
TAN_SEVEN = 0x4000
TAN_SINGLE = 0x8000
TAN_KEYS = {TAN_WINDS: WIND_KEYS, TAN_DRAGONS: DRAGON_KEYS, TAN_SEVEN: HONOUR_KEYS}
# Hand tiles a 摊 takes out for good: the replacement makes up for one tile
# of a four-tile set (winds, all seven) and for the single tile.
TAN_REPLACED = {TAN_WINDS: True, TAN_DRAGONS: False, TAN_SEVEN: True, TAN_SINGLE: True}

_FACE_NAMES = {0: "万", 1: "条", 2: "洞"}
_HONOUR_NAMES = "东南西北中发白"


def key(tile):
    """Face of a tile id; -10 for anything that is not a tile."""
    if 0 <= tile < SUIT_TILES:
        return (tile // 36) * 10 + tile % 9 + 1
    if SUIT_TILES <= tile < TILE_COUNT:
        return 30 + (tile - SUIT_TILES) % 7 + 1
    return -10


def is_tile(tile):
    return 0 <= tile < TILE_COUNT


def is_flower(tile):
    return key(tile) == FLOWER_KEY


def is_honour_key(k):
    return 31 <= k <= 37


def is_suit_key(k):
    return 1 <= k <= 29 and k % 10 != 0


def face_tiles(k):
    """The four tile ids of a face, in id order."""
    if is_suit_key(k):
        base = (k // 10) * 36 + k % 10 - 1
        return [base, base + 9, base + 18, base + 27]
    if is_honour_key(k):
        base = SUIT_TILES + k - 31
        return [base, base + 7, base + 14, base + 21]
    return []


def name(tile):
    k = key(tile)
    if is_suit_key(k):
        return "%d%s" % (k % 10, _FACE_NAMES[k // 10])
    if is_honour_key(k):
        return _HONOUR_NAMES[k - 31]
    return "?"


def keys_of(tiles):
    counts = {}
    for t in tiles:
        k = key(t)
        counts[k] = counts.get(k, 0) + 1
    return counts


def next_turn(chair):
    """The seat that plays after chair: turns go to the previous chair
    (the client's view 3 -> 2 -> 0)."""
    return (chair + PLAYERS - 1) % PLAYERS


# --- the wall ---------------------------------------------------------------

def wall_section_start(chair):
    """First wall place of a chair's section (chair 1: 0, chair 2: 34, chair 0: 68)."""
    return {1: 0, 2: 34, 0: 68}[chair]


def tail_position(start, n):
    """Wall place of the n-th tile (0-based) taken from the tail: start - 2,
    start - 1, start - 4, start - 3, ... (the upper tile of a stack first)."""
    pos = start + (n % 2) - 2 * (n // 2) - 2
    return pos % WALL_SIZE


def make_wall(rng):
    """102 tile ids at wall places 0..101: the 136 tiles shuffled, the first
    102 of them; the other 34 stay out of play."""
    tiles = list(range(TILE_COUNT))
    rng.shuffle(tiles)
    return tiles[:WALL_SIZE]


class Wall:
    """Tiles at wall places; draws from the head (p, p+1, ...) and from the
    tail (tail_position); a place taken once is skipped by both ends."""

    def __init__(self, tiles, head):
        if len(tiles) != WALL_SIZE:
            raise ValueError("a wall holds %d tiles" % WALL_SIZE)
        self.tiles = list(tiles)
        self.start = head
        self.head = head              # next head place to look at
        self.tail_count = 0           # tail steps made (skips included)
        self.tail_taken = 0
        self.head_taken = 0
        self.taken = set()

    def left(self):
        return WALL_SIZE - len(self.taken)

    def draw_head(self):
        """(tile, place) or None when the wall is empty."""
        if not self.left():
            return None
        while self.head % WALL_SIZE in self.taken:
            self.head += 1
        place = self.head % WALL_SIZE
        self.head += 1
        self.head_taken += 1
        self.taken.add(place)
        return self.tiles[place], place

    def draw_tail(self):
        if not self.left():
            return None
        while True:
            place = tail_position(self.start, self.tail_count)
            self.tail_count += 1
            if place not in self.taken:
                break
        self.tail_taken += 1
        self.taken.add(place)
        return self.tiles[place], place

    def head_position(self):
        return self.head % WALL_SIZE


def round_rng(seed, round_number):
    return random.Random("mrlk-table:%d:%d" % (seed, round_number))


# --- hand tests -------------------------------------------------------------

def _decompose(counts, groups):
    """True when the key counts split into exactly `groups` groups (triplets,
    runs within one suit) and one pair."""
    def groups_only(c, left):
        ks = [k for k in sorted(c) if c[k] > 0]
        if not ks:
            return left == 0
        if left == 0:
            return False
        k = ks[0]
        if c[k] >= 3:
            c[k] -= 3
            ok = groups_only(c, left - 1)
            c[k] += 3
            if ok:
                return True
        if is_suit_key(k) and k % 10 <= 7 and c.get(k + 1, 0) > 0 and c.get(k + 2, 0) > 0:
            for d in (0, 1, 2):
                c[k + d] -= 1
            ok = groups_only(c, left - 1)
            for d in (0, 1, 2):
                c[k + d] += 1
            if ok:
                return True
        return False

    for k in sorted(counts):
        if counts[k] >= 2:
            counts[k] -= 2
            ok = groups_only(counts, groups)
            counts[k] += 2
            if ok:
                return True
    return False


def is_winning(tiles):
    """The concealed tiles (the winning tile among them) form groups and a
    pair; laid sets are already groups.  A flower never counts."""
    if len(tiles) % 3 != 2 or any(is_flower(t) or not is_tile(t) for t in tiles):
        return False
    return _decompose(keys_of(tiles), (len(tiles) - 2) // 3)


def wins_with(hand, tile):
    return is_winning(list(hand) + [tile])


def peng_tiles(hand, tile):
    """The two hand tiles that make a 碰 of tile (lowest ids), or None."""
    same = sorted(t for t in hand if key(t) == key(tile) and t != tile)
    return same[:2] if len(same) >= 2 else None


def is_run(tiles):
    ks = sorted(key(t) for t in tiles)
    return (len(ks) == 3 and all(is_suit_key(k) for k in ks)
            and ks[1] == ks[0] + 1 and ks[2] == ks[1] + 1 and ks[0] // 10 == ks[2] // 10)


def chi_pairs(hand, tile):
    """Pairs of hand tiles (by face, lowest ids) that complete a run with tile."""
    k = key(tile)
    if not is_suit_key(k) or k == FLOWER_KEY:
        return []
    by_key = {}
    for t in sorted(hand):
        by_key.setdefault(key(t), t)
    out = []
    for a, b in ((k - 2, k - 1), (k - 1, k + 1), (k + 1, k + 2)):
        if a in by_key and b in by_key and is_run([by_key[a], by_key[b], tile]):
            out.append((by_key[a], by_key[b]))
    return out


def opening_set(hand):
    """The opening 摊 a hand can lay: TAN_SEVEN, TAN_WINDS, TAN_DRAGONS or 0."""
    held = set(key(t) for t in hand)
    if all(k in held for k in HONOUR_KEYS):
        return TAN_SEVEN
    if all(k in held for k in WIND_KEYS):
        return TAN_WINDS
    if all(k in held for k in DRAGON_KEYS):
        return TAN_DRAGONS
    return 0


def tan_tiles(hand, kind):
    """One hand tile (the lowest id) of each face of an opening set."""
    out = []
    for k in TAN_KEYS[kind]:
        out.append(min(t for t in hand if key(t) == k))
    return out


def shao_keys(hand):
    """Faces held three times or more (a 韶 can be laid of each)."""
    return sorted(k for k, n in keys_of(hand).items() if n >= 3 and k != FLOWER_KEY)
