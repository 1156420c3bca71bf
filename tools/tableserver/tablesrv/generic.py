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
}


def is_known(request_id):
    return request_id in BODY_LENGTHS


def body_length_ok(request_id, length):
    return length in BODY_LENGTHS.get(request_id, (length,))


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
