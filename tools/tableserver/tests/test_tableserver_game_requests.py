"""The Mahjong and final requests: accepted at the client's body lengths."""

import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from tablesrv import generic  # noqa: E402
from test_tableserver_session import connect, serve, key  # noqa: E402,F401  (fixtures)


@pytest.mark.parametrize("word,length,code", [
    (229000, 96, 10),
    (229060, 44, 10),
    (229570, 196, 10),
    (400006, 80, 10),
    (221070, 16, 10),
    (221080, 104 + 4 * 3, 10),     # a discard of three tiles
    (221080, 104, 10),
    (221080, 106, 1010),           # not a whole tile
    (221080, 104 + 4 * 33, 1010),  # more tiles than a body may name
    (229000, 95, 1010),
])
def test_game_requests_by_length(serve, key, word, length, code):
    srv = serve()
    p = connect(srv, key)
    p.send(word, os.urandom(length))
    assert p.read_message() == (2, 1, code, b"")
    p.close()


def test_every_game_request_is_known_with_one_length():
    for word, lengths in generic.GAME_BODY_LENGTHS.items():
        assert generic.is_known(word)
        assert len(lengths) == 1 and generic.body_length_ok(word, lengths[0])
        assert not generic.body_length_ok(word, lengths[0] + 1)
