"""Scripted behaviour of the test server.

A scenario is a dict (or the same as a JSON file):

  {
    "version": [5, 0],                  # answer of the version check
    "game_state": "HEX",                # body of the enter and game-state replies
    "write_size": 0,                    # > 0: every write cut into pieces this long
    "on_connect": [STEP, ...],          # run after the greeting arrived
    "rules": [                          # first match wins; no match: generic answer
      {"id": 201130, "nth": 2, "steps": [STEP, ...]}   # "nth" (1-based) is optional
    ],
    "game": {...},                      # present: the table deals (tablesrv/game.py DEFAULTS)
    "faults": [FAULT, ...]              # changes at steps of the dealing game (below)
  }

A rule takes its request away from the game: the game sees a request only
through a {"default": true} step (or when no rule matches).

A FAULT acts on the dealing game's traffic; filters "round" (1-based),
"chair" (the requester, or the receiver of a sent message), "nth" (the
nth message that passes the fault's filters; without it every one):
  {"request": ID, "reply": CODE}        answer CODE, the game never sees it
  {"request": ID, "withhold": true}     no answer, the game never sees it
  {"request": ID, "delay_ms": N}        the game sees it N ms later
  {"send": ID, "kind": "reply"|"notify", and any of
     "drop": true, "delay_ms": N, "code": CODE (a reply's code), "body": "HEX",
     "truncate": N (bytes kept), "corrupt": one of CORRUPTIONS, "close": true}
For a reply, ID is the id of the request it answers.

A STEP is one of
  {"reply": CODE, ...message options}   answer the request (kind 2, its message id)
  {"notify": ID, ...message options}    a message of the server (kind 1)
  {"default": true}                     the generic answer to the request
  {"close": true}                       close the connection
  {"raw": "HEX"}                        write these bytes as they are ("write_size" allowed)
  {}                                    nothing (with "delay_ms": a pause)
and may carry "delay_ms" (waited before the step).  A rule without a reply
step withholds the reply.  Message options:
  "body": "HEX", "cipher": true, "compress": false, "crc": true,
  "max_payload": 4000, "write_size": N, "frames": [1-based frame order],
  "msg": message id, "kind": 1 or 2, "reply_wanted": 0 or 1,
  "corrupt": one of CORRUPTIONS.
"""

import json

from . import wire

CORRUPTIONS = (
    "bad_crc",            # CRC field off by one bit, flag still set
    "bad_length",         # body length 56, below the least frame
    "zero_length",        # body length 0
    "huge_length",        # body length 0x7FFFFFF0
    "bad_chunk_length",   # chunk length not body length - 56 (CRC recomputed)
    "bad_kind",           # kind 3 (CRC recomputed)
    "zero_msg",           # message id 0 (CRC recomputed)
    "truncated_stage",    # encoded message cut inside its cipher stage header
    "bad_stage_length",   # cipher stage length one more than the data
    "bad_data_length",    # plain data length beyond the data
)

GAME_STATE_BYTES = 7180
DEFAULT_VERSION = (5, 0)
MAX_DELAY_MS = 600000

_ACTIONS = ("reply", "notify", "default", "close", "raw")
_MESSAGE_OPTIONS = ("body", "cipher", "compress", "crc", "max_payload", "write_size",
                    "frames", "msg", "kind", "reply_wanted", "corrupt")


class ScenarioError(Exception):
    pass


class Step:
    def __init__(self, spec):
        if not isinstance(spec, dict):
            raise ScenarioError("a step is an object: %r" % (spec,))
        actions = [a for a in _ACTIONS if a in spec]
        if len(actions) > 1:
            raise ScenarioError("one action per step: %r" % (spec,))
        self.action = actions[0] if actions else None
        unknown = set(spec) - set(_ACTIONS) - set(_MESSAGE_OPTIONS) - {"delay_ms"}
        if unknown:
            raise ScenarioError("unknown step keys %s" % sorted(unknown))
        allowed = set(_MESSAGE_OPTIONS) if self.action in ("reply", "notify") else \
            {"write_size"} if self.action == "raw" else set()
        if (set(spec) & set(_MESSAGE_OPTIONS)) - allowed:
            raise ScenarioError("message options on a %s step" % self.action)
        self.delay_ms = int(spec.get("delay_ms", 0))
        if not 0 <= self.delay_ms <= MAX_DELAY_MS:
            raise ScenarioError("delay_ms out of range")
        self.word = int(spec[self.action]) if self.action in ("reply", "notify") else None
        self.raw = bytes.fromhex(spec["raw"]) if self.action == "raw" else b""
        self.body = bytes.fromhex(spec.get("body", ""))
        self.cipher = bool(spec.get("cipher", True))
        self.compress = bool(spec.get("compress", False))
        self.crc = bool(spec.get("crc", True))
        self.max_payload = int(spec.get("max_payload", wire.MAX_PAYLOAD))
        if not 1 <= self.max_payload <= wire.MAX_PAYLOAD:
            raise ScenarioError("max_payload out of range")
        self.write_size = int(spec.get("write_size", 0))
        self.frames = spec.get("frames")
        if self.frames is not None:
            self.frames = [int(i) for i in self.frames]
        self.msg = spec.get("msg")
        self.kind = spec.get("kind")
        self.reply_wanted = int(spec.get("reply_wanted", 0))
        self.corrupt = spec.get("corrupt")
        if self.corrupt is not None and self.corrupt not in CORRUPTIONS:
            raise ScenarioError("unknown corruption %r" % self.corrupt)

    @classmethod
    def reply(cls, code, body=b"", **options):
        step = cls(dict(options, reply=code))
        step.body = bytes(body)
        return step

    @classmethod
    def notify(cls, word, body=b"", **options):
        step = cls(dict(options, notify=word))
        step.body = bytes(body)
        return step


class Rule:
    def __init__(self, spec):
        unknown = set(spec) - {"id", "nth", "steps"}
        if unknown:
            raise ScenarioError("unknown rule keys %s" % sorted(unknown))
        self.request_id = int(spec["id"])
        self.nth = None if spec.get("nth") is None else int(spec["nth"])
        self.steps = [Step(s) for s in spec.get("steps", [])]

    def matches(self, request_id, occurrence):
        return self.request_id == request_id and self.nth in (None, occurrence)


class Scenario:
    def __init__(self, spec=None):
        spec = spec or {}
        unknown = set(spec) - {"version", "game_state", "write_size", "on_connect", "rules",
                               "game", "faults"}
        if unknown:
            raise ScenarioError("unknown scenario keys %s" % sorted(unknown))
        self.version = tuple(int(v) for v in spec.get("version", DEFAULT_VERSION))
        if len(self.version) != 2:
            raise ScenarioError("version is [major, minor]")
        if "game_state" in spec:
            self.game_state = bytes.fromhex(spec["game_state"])
        else:
            self.game_state = bytes(GAME_STATE_BYTES)
        self.write_size = int(spec.get("write_size", 0))
        self.on_connect = [Step(s) for s in spec.get("on_connect", [])]
        self.rules = [Rule(r) for r in spec.get("rules", [])]
        self.game = spec.get("game")
        self.faults = list(spec.get("faults", []))
        if self.game is not None and not isinstance(self.game, dict):
            raise ScenarioError("game is an object")

    @classmethod
    def load(cls, path):
        with open(path, "r", encoding="utf-8") as f:
            return cls(json.load(f))

    def steps_for(self, request_id, occurrence):
        """The scripted steps for the occurrence-th request of this id, or None."""
        for rule in self.rules:
            if rule.matches(request_id, occurrence):
                return rule.steps
        return None
