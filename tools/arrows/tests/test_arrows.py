import os
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import check_arrows  # noqa: E402

TOP = os.path.abspath(os.path.join(HERE, "..", "..", ".."))


def test_the_tree_keeps_its_arrows_down():
    assert check_arrows.check(TOP) == []


def write_tree(top, files):
    for path, text in files.items():
        full = os.path.join(top, "game", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


# (files of game/, the faults expected)
CASES = [
    # Down, across the same room, and to other subsystems: fine.
    ({"rules/a.h": "", "scene/b.h": '#include "game/rules/a.h"\n#include "engine/core/clock.h"\n',
      "scene/b.cpp": '#include "game/scene/b.h"\n'}, []),
    # Up, also with blanks inside the directive.
    ({"rules/a.h": '  #  include "game/table/c.h"\n', "table/c.h": ""},
     ["game/rules/a.h: includes game/table/c.h of the higher room table/"]),
    # A commented-out include is not one.
    ({"rules/a.h": '// #include "game/table/c.h"\n', "table/c.h": ""}, []),
    # The Mahjong scene reaching the variant inside its own room.
    ({"scene/mj_table_scene.cpp": '#include "game/scene/game_table_scene.h"\n', "scene/game_table_scene.h": ""},
     ["game/scene/mj_table_scene.cpp: the Mahjong scene includes the variant's game/scene/game_table_scene.h"]),
    # The same before the rooms exist; nothing else is checked then.
    ({"scene_events.cpp": '#include "game/game_table_scene.h"\n', "melds.cpp": '#include "game/x.h"\n'},
     ["game/scene_events.cpp: the Mahjong scene includes the variant's game/game_table_scene.h"]),
    # Once there are rooms, a source outside them is named.
    ({"rules/a.h": "", "stray.cpp": ""},
     ["game/stray.cpp: not in a room (rules profile scene table play controls)"]),
]


@pytest.mark.parametrize("files,faults", CASES)
def test_faults_of_a_tree(tmp_path, files, faults):
    write_tree(str(tmp_path), files)
    assert check_arrows.check(str(tmp_path)) == faults


def test_main_exits_1_and_prints_each_fault(tmp_path, capsys):
    write_tree(str(tmp_path), {"profile/p.h": '#include "game/play/q.h"\n', "play/q.h": ""})
    assert check_arrows.main(["check_arrows.py", str(tmp_path)]) == 1
    assert capsys.readouterr().out == "game/profile/p.h: includes game/play/q.h of the higher room play/\n"
