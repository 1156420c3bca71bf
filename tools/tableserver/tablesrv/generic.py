"""Answers of the generic requests of the game channel."""

import struct

from .scenario import Step

VERSION_CHECK = 201001
ENTER = 200110
KEEP_ALIVE = 201020
LEAVE = 201120
ASK_LEAVE = 201125
IS_RUNNING = 201130
GAME_STATE = 201140
READY = 201160
CHAT = 201210
CHAT_NO_ECHO = 201211

CODE_SUCCESS = 10
CODE_FAILED = 1010
CODE_UNSUPPORTED = 10000
CODE_ENTERED = 200500

VERSION_REPLY_WORDS = 7
REQUEST_HEADER_BYTES = 16

# Body lengths the client sends for each generic request.
BODY_LENGTHS = {
    VERSION_CHECK: (0,),
    ENTER: (108, 244),
    KEEP_ALIVE: (16,),
    LEAVE: (96,),
    ASK_LEAVE: (96,),
    IS_RUNNING: (32,),
    GAME_STATE: (32,),
    READY: (32,),
    CHAT: (128,),
    CHAT_NO_ECHO: (128,),
}


# The Mahjong game's and this variant's requests (bodies built by the table
# scene); answered with success and no body.
DISCARD = 221080
DISCARD_FIXED_BYTES = 104      # then 4 bytes per tile
DISCARD_MAX_TILES = 32
GAME_BODY_LENGTHS = {
    221050: (32,), 221052: (40,), 221070: (16,),
    229000: (96,), 229005: (40,), 229010: (64,), 229015: (64,), 229020: (64,),
    229025: (64,), 229030: (64,), 229045: (64,), 229047: (64,), 229049: (64,),
    229060: (44,), 229080: (48,), 229405: (32,), 229500: (32,), 229505: (32,),
    229565: (64,), 229570: (196,), 229571: (196,),
    400006: (80,), 400007: (40,),
}


def is_known(request_id):
    return request_id in BODY_LENGTHS or request_id in GAME_BODY_LENGTHS or request_id == DISCARD


def body_length_ok(request_id, length):
    if request_id == DISCARD:
        tiles, rest = divmod(length - DISCARD_FIXED_BYTES, 4)
        return length >= DISCARD_FIXED_BYTES and rest == 0 and tiles <= DISCARD_MAX_TILES
    lengths = BODY_LENGTHS.get(request_id) or GAME_BODY_LENGTHS.get(request_id, (length,))
    return length in lengths


def answer(request_id, data, reply_wanted, scenario):
    """Steps of the generic answer.  A reply goes only to a request that
    waits for one; a request of the wrong length is refused."""
    steps = []
    if not is_known(request_id):
        if reply_wanted:
            steps.append(Step.reply(CODE_UNSUPPORTED))
        return steps
    if not body_length_ok(request_id, len(data)):
        if reply_wanted:
            steps.append(Step.reply(CODE_FAILED))
        return steps
    if request_id == READY:
        # The table learns of the ready player, the sender included.
        steps.append(Step.notify(READY, data))
    if request_id == CHAT_NO_ECHO:
        # A typed line: the sender prints nothing itself, so the table (the
        # sender included) hears it as a chat notification, speaker at +0
        # (the request header's user id) and text at +48 as in the request.
        # A line of 201210 the sender has printed already: nothing comes back.
        steps.append(Step.notify(CHAT, data))
    if not reply_wanted:
        return steps
    if request_id == VERSION_CHECK:
        major, minor = scenario.version
        words = [major, minor] + [0] * (VERSION_REPLY_WORDS - 2)
        steps.append(Step.reply(CODE_SUCCESS, struct.pack("<%di" % VERSION_REPLY_WORDS, *words)))
    elif request_id == ENTER:
        steps.append(Step.reply(CODE_ENTERED, scenario.game_state))
    elif request_id == GAME_STATE:
        steps.append(Step.reply(CODE_SUCCESS, scenario.game_state))
    else:
        steps.append(Step.reply(CODE_SUCCESS))
    return steps
