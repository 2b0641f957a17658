"""Exits: walking into a map's side exit asks the server for the linked map, which sends the
map change (-22) and the arrival; the state log's map changes and the player stands at the
arrival point the content gives (where the way back of the new map leads). Twice: out of the
home onto the outside map, and along the chain to the west."""
import os
import re

from check import Run, WorldServer, check_screenshot, expect

CHANGE = re.compile(r"#\d+ cualang: map (\d+) -> (\d+) at \((\d+), (\d+)\)")


def exits(content):
    """{(map, to): (ax, ay)} from map_exits.tsv."""
    out = {}
    with open(os.path.join(content, "map_exits.tsv"), encoding="utf-8") as f:
        rows = [l.split("\t") for l in f.read().splitlines() if l and not l.startswith("#")]
    for r in rows[1:]:
        out[(int(r[0]), int(r[1]))] = (int(r[8]), int(r[9]))
    return out


def run(args, work):
    content = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    table = exits(content)
    server = WorldServer(args, work, ["--hash-iterations", "10"])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        r = Run(args, work, "exits.txt", size="800x480", extra=addr)
        r.expect_status(0)
        lines = r.lines()
        log = server.log()
        changes = [tuple(int(v) for v in c) for c in CHANGE.findall(log)]
        game = [o for o in lines if o["screen"] == "GameScr"]
        expect(game, "the play screen never became current")
        home = game[0]["map"]
        expect(home in (21, 22, 23), f"a new character started on map {home}")
        outside = 7 * (home - 21)
        west = {0: 42, 7: 43, 14: 44}[outside]
        expect([c[:2] for c in changes] == [(home, outside), (outside, west)],
               f"map changes on the server: {changes}\n{log}")
        for frm, to, x, y in changes:
            expect((x, y) == table[(to, frm)], f"{frm} -> {to}: arrived at {(x, y)}, the content says {table[(to, frm)]}")
        expect(len(re.findall(r"request requestChangeMap \(-23\)", log)) == 2, f"two map change requests expected\n{log}")

        # The client: each new map first shows the player at the arrival point, and the
        # old map's contents are gone by then.
        for frm, to, x, y in changes:
            left = max(i for i, o in enumerate(lines) if o["map"] == frm and o["screen"] == "GameScr")
            first = next((o for o in lines[left:] if o["map"] == to), None)
            expect(first is not None, f"the state log never shows map {to}")
            expect((first["x"], first["y"]) == (x, y), f"on map {to} the player first stood at {first}, not {(x, y)}")
            after = [o for o in lines[left:] if o["map"] == to and o["dialog"] == ""]
            expect(after and after[0]["screen"] == "GameScr", f"map {to} did not finish loading: {first}")
        # While a change was pending the player did not walk on.
        before = [o for o in game if o["map"] == home]
        expect(before[-1]["x"] >= 930 - 20, f"left the home at {before[-1]}")
        check_screenshot(os.path.join(work, "home.png"), 800, 480, min_colours=12)
        a = check_screenshot(os.path.join(work, "outside.png"), 800, 480, min_colours=12)
        b = check_screenshot(os.path.join(work, "west.png"), 800, 480, min_colours=12)
        expect(a != b, "the two maps look the same")
    finally:
        server.kill()
