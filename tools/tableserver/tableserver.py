#!/usr/bin/python3
"""Test game server on 127.0.0.1.

  tableserver.py --ini Mrlk.ini --port 7000 [--log server.log] [--scenario s.json]
                 [--game [--seed N] [--seats client,bot,bot] [--rounds N] ...]
  tableserver.py --write-test-ini Mrlk.ini      (a [DEPLOY] section with fresh keys)

With --game the table deals: three seats, clients in the "client" chairs,
the server's bots in the others (README: "The dealing game").

Prints "LISTEN host=127.0.0.1 port=N" once listening (--port 0 picks a free
port) and runs until SIGINT or SIGTERM, even when started with those
signals ignored or blocked."""

import argparse
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tablesrv import settings  # noqa: E402
from tablesrv.game import DEFAULTS as GAME_DEFAULTS, game_config  # noqa: E402
from tablesrv.scenario import Scenario, ScenarioError  # noqa: E402
from tablesrv.server import TableServer  # noqa: E402


# The signals that end the server.
STOP_SIGNALS = (signal.SIGTERM, signal.SIGINT)


def reset_stop_signals():
    """A program started from one running under Wine inherits its ignored
    and blocked signals: make every stop signal count again."""
    for number in STOP_SIGNALS:
        signal.signal(number, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)


def main(argv=None):
    reset_stop_signals()
    p = argparse.ArgumentParser(description="test game server (loopback only)")
    p.add_argument("--ini", help="the game's INI file with the [DEPLOY] section")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--log", help="append the event lines to this file")
    p.add_argument("--scenario", help="JSON scenario")
    p.add_argument("--write-test-ini", metavar="PATH",
                   help="write a [DEPLOY] section with fresh test keys into PATH and exit")
    g = p.add_argument_group("dealing game")
    g.add_argument("--game", action="store_true", help="deal and play rounds (bots in the other seats)")
    for name, default in GAME_DEFAULTS.items():
        flag = "--" + name.replace("_", "-")
        if name == "seats":
            g.add_argument(flag, help="roles by chair: client, bot or offline (default %s)"
                           % ",".join(default))
        elif isinstance(default, bool):
            g.add_argument(flag, type=int, choices=(0, 1), help="default %d" % default)
        else:
            g.add_argument(flag, type=int, help="default %d" % default)
    a = p.parse_args(argv)
    if a.write_test_ini:
        settings.write_test_deploy(a.write_test_ini)
        return 0
    if not a.ini:
        p.error("--ini is required")
    if not 0 <= a.port <= 65535:
        p.error("--port out of range")
    try:
        key = settings.load_channel_key(a.ini)
        scenario = Scenario.load(a.scenario) if a.scenario else Scenario()
        game = None
        options = {k: getattr(a, k) for k in GAME_DEFAULTS if getattr(a, k) is not None}
        if options and not (a.game or scenario.game is not None):
            raise ValueError("the dealing game's options need --game")
        if a.game or scenario.game is not None:
            game = dict(scenario.game or {})
            game.update(options)
            game_config(game)
    except (OSError, settings.SettingsError, ScenarioError, ValueError) as e:
        print("tableserver: %s" % e, file=sys.stderr)
        return 2
    server = TableServer(key, scenario, a.log, a.port, echo=sys.stdout, game=game)
    done = threading.Event()
    for number in STOP_SIGNALS:
        signal.signal(number, lambda *_: done.set())
    try:
        server.start()
    except OSError as e:
        print("tableserver: cannot listen on port %d: %s" % (a.port, e), file=sys.stderr)
        return 2
    while not done.wait(0.5):
        pass
    server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
