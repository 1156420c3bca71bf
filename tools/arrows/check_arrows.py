#!/usr/bin/env python3
"""Checks that the includes of the table game point down its rooms: a file of
game/<room>/ includes headers of its own room or of a lower one, never of a
higher one, and the Mahjong scene's own files never include the variant's
header (they reach it only through the scene's virtual operations). Once the
rooms exist, every source of game/ sits in one. Prints each fault with the
file that has it; exits 1 when there is one."""
import os
import re
import sys

# The rooms, lowest first.
ROOMS = ["rules", "profile", "scene", "table", "play", "controls"]

# The Mahjong scene's own files and the variant's header they must not include.
MAHJONG_SCENE = {
    "mj_table_scene_base.h", "mj_table_scene_base.cpp", "mj_table_scene.h", "mj_table_scene.cpp",
    "scene_data.cpp", "scene_events.cpp", "scene_requests.cpp", "scene_event_ids.h",
}
VARIANT_HEADER = "game_table_scene.h"

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"game/([^"]+)"', re.M)
SOURCE_SUFFIXES = (".h", ".cpp")


def room_of(path):
    """The room of a path under game/ ("scene/mj_table_scene.h"), or None."""
    parts = path.split("/")
    return parts[0] if len(parts) == 2 and parts[0] in ROOMS else None


def game_sources(top):
    game = os.path.join(top, "game")
    for folder, _, names in os.walk(game):
        for name in names:
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), game).replace(os.sep, "/")


def check(top):
    """The faults of the tree at top, one line each."""
    sources = sorted(game_sources(top))
    roomed = any(room_of(s) for s in sources)
    faults = []
    for source in sources:
        room = room_of(source)
        if roomed and room is None:
            faults.append("game/%s: not in a room (%s)" % (source, " ".join(ROOMS)))
        with open(os.path.join(top, "game", source), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            target_room = room_of(target)
            if room and target_room and ROOMS.index(target_room) > ROOMS.index(room):
                faults.append("game/%s: includes game/%s of the higher room %s/" % (source, target, target_room))
            if os.path.basename(source) in MAHJONG_SCENE and os.path.basename(target) == VARIANT_HEADER:
                faults.append("game/%s: the Mahjong scene includes the variant's game/%s" % (source, target))
    return faults


def main(argv):
    top = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    faults = check(top)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
