"""Bodies of the game messages as the client reads and writes them.
Little-endian 32-bit ints at byte offsets; every body is zero-filled first."""

import struct

from . import generic as _generic

# the generic requests and codes, under the names the game uses
ENTER, KEEP_ALIVE, LEAVE, ASK_LEAVE = (_generic.ENTER, _generic.KEEP_ALIVE, _generic.LEAVE,
                                       _generic.ASK_LEAVE)
IS_RUNNING, GAME_STATE, READY = _generic.IS_RUNNING, _generic.GAME_STATE, _generic.READY
CHAT, CHAT_NO_ECHO = _generic.CHAT, _generic.CHAT_NO_ECHO
CODE_OK, CODE_FAILED = _generic.CODE_SUCCESS, _generic.CODE_FAILED

# --- request ids of a round ------------------------------------------------

LOOK_ASK = 221050
LOOK_ANSWER = 221052
TAN_PASS = 221070
DISCARD = 221080
DRAW = 229000
PASS = 229005
PENG_ANNOUNCE = 229010
KONG_ANNOUNCE = 229015
CHI_ANNOUNCE = 229020
PENG = 229025
CHI = 229030
KONG_DISCARD = 229045
KONG_CONCEALED = 229047
KONG_ADDED = 229049
FLOWER = 229060
HU = 229080
LINK_LOST = 229405
SYSTEM = 229500
SYSTEM_505 = 229505
SHAO = 229565
TAN = 229570
TAN_OFFER = 229571
QUIT_ASK = 400006
QUIT_ANSWER = 400007

# --- notification ids --------------------------------------------------------
N_SEATED = 211011
N_ROUND_START = 211040
N_ROUND_RESULT = 211080
N_READY = 201160
N_DISCARD = 221170
N_HAND = 221200
N_SEE_HAND = 221160
N_LOOK_ASK = 221050
N_DRAW = 229160
N_TIME_OVER = 229165
N_PENG_ANNOUNCED = 229170
N_CHI_ANNOUNCED = 229175
N_KONG_ANNOUNCED = 229180
N_PENG_DONE = 229185
N_CHI_DONE = 229190
N_KONG_DISCARD = 229195
N_KONG_CONCEALED = 229197
N_KONG_ADDED = 229199
N_FLOWER = 229210
N_SYSTEM = 229500
N_SHAO = 229565
N_TAN = 229570
N_QUIT_ASK = 400006
N_QUIT_ANSWER = 400007

# --- reply codes -------------------------------------------------------------
CODE_ENTERED = 200500
CODE_PENDING = 210050
CODE_RUNNING = 210030
CODE_REFUSED = 229101
CODE_DISCARD_REFUSED = 229450

# --- option words (221170 +24 + 4c; bit 0x8 also in 229180 and the 32-byte replies)
OPT_PENG = 0x1
OPT_KONG = 0x2
OPT_CHI = 0x4
OPT_HU = 0x8
OPT_PASS = 0x20

# --- system notice types (229500 +16)
SYS_BACK = 1
SYS_OFFLINE = 2
SYS_TAN_TURN = 8
SYS_TAN_END = 9

# --- state word (snapshot +56)
STATE_RUNNING = 0x1
STATE_TANFENG = 0x2
STATE_DISCARD = 0x100

# --- 胡 kinds (229080 +24)
HU_DISCARD = 1
HU_SELF = 2
HU_ROB = 4

ROUND_START_BYTES = 928
SNAPSHOT_BYTES = 7180
RESULT_BYTES = 1520
DETAIL_BYTES = 176
REPLY32_BYTES = 32
KONG_ANNOUNCE_REPLY_BYTES = 48
NET_PLAYER_BYTES = 136
ENTER_BYTES = (108, 244)
TILE_LIST = 32


class Body:
    def __init__(self, size):
        self.buf = bytearray(size)

    def put(self, offset, *values):
        struct.pack_into("<%di" % len(values), self.buf, offset, *values)
        return self

    def put_list(self, offset, values, length, fill=-1):
        values = list(values)[:length]
        self.put(offset, *(values + [fill] * (length - len(values))))
        return self

    def put_text(self, offset, text, size):
        raw = text.encode("gbk", errors="replace")[:size - 1]
        self.buf[offset:offset + len(raw)] = raw
        return self

    def bytes(self):
        return bytes(self.buf)


def get(body, offset, count=1):
    """Ints at an offset; missing bytes read as 0."""
    need = offset + 4 * count
    data = body if len(body) >= need else bytes(body) + bytes(need - len(body))
    values = struct.unpack_from("<%di" % count, data, offset)
    return values[0] if count == 1 else list(values)


def header(body):
    """RequestHeader: (user id, room, table, chair)."""
    return tuple(get(body, 0, 4))


# --- the round start and the game snapshot ---------------------------------

class HeaderFields:
    """The 196-byte round-start header."""
    ROUND = 32
    BASE_SILVER = 36
    BASE_SCORE = 40
    DEALER = 44
    CURRENT = 52
    STATE = 56
    FIRST_OPTIONS = 60
    DISCARD_SECONDS = 72
    SILVER_GAME = 84
    DICE = 92
    QUICK_PASS = 108
    FACE_MODE = 116
    KEEP_JOKER = 120
    KEEP_SUBSTITUTE = 124
    WALL_HEAD = 128
    JOKER1 = 136
    JOKER2 = 140
    INT144 = 144
    TAIL_TAKEN = 148
    DRAW_POS = 152
    CLAIM_SECONDS = 156


def put_header(b, h):
    """h: dict of the header values by HeaderFields name (lower case)."""
    F = HeaderFields
    b.put(F.ROUND, h["round"])
    b.put(F.BASE_SILVER, h["base_silver"])
    b.put(F.BASE_SCORE, h["base_score"])
    b.put(F.DEALER, h["dealer"])
    b.put(F.CURRENT, h["current"])
    b.put(F.STATE, h["state"])
    b.put(F.FIRST_OPTIONS, h.get("first_options", 0))
    b.put(F.DISCARD_SECONDS, h["discard_seconds"])
    b.put(F.SILVER_GAME, h.get("silver_game", 0))
    b.put_list(F.DICE, h["dice"], 4, fill=0)
    b.put(F.QUICK_PASS, h["quick_pass"])
    b.put(F.FACE_MODE, 0, 1, 1)          # face mode, keep joker place, keep substitute face
    b.put(F.WALL_HEAD, h["wall_head"])
    b.put(F.JOKER1, -1, -1, -1)           # no jokers; int 144 unused (-1)
    b.put(F.TAIL_TAKEN, h["tail_taken"], h["draw_pos"], h["claim_seconds"])


def round_start(h, counts, own_tiles, shown_start):
    """211040 (928 bytes): the header, the three tile counts by chair, the
    receiver's own tiles (32 entries, -1 after the last), the tiles shown at
    the round start (36 per chair for 4 chairs) and their counts."""
    b = Body(ROUND_START_BYTES)
    put_header(b, h)
    b.put_list(196, counts, 3, fill=0)
    b.put_list(208, own_tiles, TILE_LIST)
    for c in range(4):
        tiles = shown_start[c] if c < len(shown_start) else []
        b.put_list(336 + 144 * c, tiles, 36)
        b.put(912 + 4 * c, len(tiles[:36]))
    return b.bytes()


# Snapshot sections (offsets from the snapshot's start).
SNAP_PENG, SNAP_PENG_COUNT = 196, 868
SNAP_CHI, SNAP_CHI_COUNT = 884, 1556
SNAP_KONG1, SNAP_KONG1_COUNT = 1572, 2244
SNAP_KONG2, SNAP_KONG2_COUNT = 2260, 2932
SNAP_KONG3, SNAP_KONG3_COUNT = 2948, 3620
SNAP_DISCARDS, SNAP_DISCARD_COUNT = 3636, 4212
SNAP_SHOWN, SNAP_SHOWN_COUNT = 4228, 4804
SNAP_COUNTS, SNAP_TILES = 4852, 4864
SNAP_SHAO_COUNT, SNAP_SHAO = 6240, 6252
SNAP_GROUPS = 6756
SNAP_SHOWN2, SNAP_SHOWN2_COUNT = 6768, 7152
MELD_ENTRY = 28
MELDS_PER_CHAIR = 6


def _meld_entries(b, base, count_base, chair, entries):
    entries = entries[:MELDS_PER_CHAIR]
    for i, e in enumerate(entries):
        b.put_list(base + 168 * chair + MELD_ENTRY * i, e, 7, fill=0)
    b.put(count_base + 4 * chair, len(entries))


def snapshot(h, seats, own_chair):
    """The 7180-byte game snapshot of the enter and game-state replies.
    seats: per chair a dict with peng, chi, kong_exposed, kong_concealed
    (lists of (tiles, source chair)), shao (lists of three tiles), groups
    (hand groups laid as 摊), discards, shown_start, shown_play and hand."""
    b = Body(SNAPSHOT_BYTES)
    put_header(b, h)
    for c, s in enumerate(seats):
        # 碰 and 吃: e0, e1 the claimer's tiles, e2 the claimed tile, e4 the source
        _meld_entries(b, SNAP_PENG, SNAP_PENG_COUNT, c,
                      [[t[1], t[2], t[0], 0, src] for t, src in s["peng"]])
        _meld_entries(b, SNAP_CHI, SNAP_CHI_COUNT, c,
                      [[t[1], t[2], t[0], 0, src] for t, src in s["chi"]])
        # kongs: e0..e2 three copies, e3 the completing tile
        _meld_entries(b, SNAP_KONG1, SNAP_KONG1_COUNT, c,
                      [[t[1], t[2], t[3], t[0], src] for t, src in s["kong_exposed"]])
        _meld_entries(b, SNAP_KONG2, SNAP_KONG2_COUNT, c,
                      [[t[1], t[2], t[3], t[0], src] for t, src in s["kong_concealed"]])
        _meld_entries(b, SNAP_KONG3, SNAP_KONG3_COUNT, c, [])
        _meld_entries(b, SNAP_SHAO, SNAP_SHAO_COUNT, c,
                      [[t[0], t[1], t[2], 0, c] for t in s["shao"]])
        b.put(SNAP_GROUPS + 4 * c, s["groups"])
        b.put_list(SNAP_DISCARDS + 144 * c, s["discards"], 36)
        b.put(SNAP_DISCARD_COUNT + 4 * c, len(s["discards"][:36]))
        b.put_list(SNAP_SHOWN + 144 * c, s["shown_start"], 36)
        b.put(SNAP_SHOWN_COUNT + 4 * c, len(s["shown_start"][:36]))
        b.put_list(SNAP_SHOWN2 + 128 * c, s["shown_play"], 32)
        b.put(SNAP_SHOWN2_COUNT + 4 * c, len(s["shown_play"][:32]))
        b.put(SNAP_COUNTS + 4 * c, len(s["hand"]))
    own = seats[own_chair]["hand"] if own_chair is not None else []
    b.put_list(SNAP_TILES, own, TILE_LIST)
    return b.bytes()


# --- the round result --------------------------------------------------------

RESULT_FLAG_DRAWN = 0x2
RESULT_ITEM_NAMES = "底垒|自摸|花|摊|韶|杠|庄"


def round_result(drawn, points, silver, winner, discarder, winning_tile, hands, items):
    """211080: 1520 bytes and one 176-byte detail record per chair."""
    b = Body(RESULT_BYTES + DETAIL_BYTES * len(hands))
    b.put(0, RESULT_FLAG_DRAWN if drawn else 0)
    b.put_list(288, points, 8, fill=0)
    b.put_list(320, silver, 8, fill=0)
    b.put_list(660, [1 if c == winner else 0 for c in range(4)], 4, fill=0)
    b.put(676, discarder, winner, winning_tile if winning_tile is not None else -1)
    b.put(700, 0)
    b.put(724, len(hands))
    for c in range(3):          # 844 + 128 x 3 = 1228: the names follow the third hand
        b.put_list(844 + 128 * c, hands[c] if c < len(hands) else [], TILE_LIST)
    b.put_text(1228, RESULT_ITEM_NAMES, 292)
    for c, values in enumerate(items):
        b.put_list(RESULT_BYTES + DETAIL_BYTES * c + 12, values, 7, fill=0)
    return b.bytes()


# --- notifications -----------------------------------------------------------

def discard_note(user, chair, tile, options):
    b = Body(96)
    b.put(0, user, chair)
    b.put_list(24, options, 4, fill=0)
    b.put(84, tile)
    return b.bytes()


def draw_note(chair, tile, place):
    return Body(32).put(0, chair, tile, place).bytes()


def time_over_note(user, room, table, chair):
    return Body(16).put(0, user, room, table, chair).bytes()


def announce_note(chair):
    """229170 (碰) and 229175 (吃) announced: +12 chair."""
    return Body(32).put(12, chair).bytes()


def kong_announce_note(chair, robbed_chair, tile, kind, options):
    b = Body(32)
    b.put(0, chair, robbed_chair, tile, kind)
    b.put_list(16, options, 4, fill=0)
    return b.bytes()


def meld_note(chair, source, tiles, replacement=-1, place=-1):
    """229185, 229190 (three tiles, +32 -1) and the kongs 229195, 229197,
    229199 (four tiles, +40 replacement, +44 its wall place)."""
    b = Body(64)
    b.put(12, chair, source)
    b.put_list(20, tiles, 4)
    if len(tiles) == 4:
        b.put(40, replacement, place)
    return b.bytes()


def flower_note(chair, flower, replacement, place):
    return Body(32).put(12, chair, flower, replacement, place).bytes()


def hand_note(chair, tiles):
    b = Body(12 + 4 * TILE_LIST)
    b.put(4, chair, len(tiles[:TILE_LIST]))
    b.put_list(12, tiles, TILE_LIST)
    return b.bytes()


def see_hand_note(answerer, chair, looker, answer):
    return Body(24).put(0, answerer).put(12, chair, looker, answer).bytes()


def look_ask_note(looker):
    return Body(32).put(0, looker).bytes()


def system_note(chair, kind, options=0):
    return Body(32).put(12, chair, kind, options).bytes()


def shao_note(chair, tiles):
    b = Body(64)
    b.put(12, chair, chair)
    b.put_list(20, tiles, 3)
    return b.bytes()


def tan_note(chair, kind, tiles, replacement, place):
    b = Body(196)
    b.put(12, chair, chair, tiles[0] if kind == 0x8000 else -1, len(tiles))
    b.put_list(28, tiles, 32)
    b.put(156, kind, replacement, place)
    return b.bytes()


def ready_note(user, room, table, chair):
    return Body(32).put(0, user, room, table, chair).bytes()


def seated_note(user, table, chair, name_text):
    b = Body(NET_PLAYER_BYTES)
    b.put(0, user, user, 0, table, chair)
    b.put_text(36, name_text, 32)
    return b.bytes()


def reply32(chair, tile, place, options):
    return Body(REPLY32_BYTES).put(0, chair, tile, place, options).bytes()


# --- requests: the fields the server reads -----------------------------------

def enter_fields(body):
    """(user id, room, table, chair, looker) of an enter request."""
    user, _second, _game, room, table, chair = get(body, 0, 6)
    return user, room, table, chair, get(body, 56) != 0


def discard_tiles(body):
    n = get(body, 100)
    return get(body, 104, n) if n > 1 else ([get(body, 104)] if n == 1 else [])
