"""A fresh account enters the world: the play screen is current at the race's home, walking
right moves the player and reports the position only when it changed, and a second start
enters where the first one left. Screenshots of the play screen at zoom 1 and zoom 2."""
import os
import re

from check import Run, WorldServer, check_screenshot, expect

ENTERED = re.compile(r"#\d+ dilang: entered map (\d+) zone (\d+) at \((\d+), (\d+)\)")
AT = re.compile(r"#\d+ dilang: at \((\d+), (\d+)\)")
MOVE = re.compile(r"request charMove \(-7\), (\d+) bytes")


def homes(content):
    """(map, x, y) of each race's home, from the content the server loads."""
    out = []
    with open(os.path.join(content, "homes.tsv"), encoding="utf-8") as f:
        rows = [l.split("\t") for l in f.read().splitlines() if l and not l.startswith("#")]
    for race, m, x, y in rows[1:]:
        out.append((int(m), int(x), int(y)))
    return out


def run(args, work):
    content = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    server = WorldServer(args, work, ["--hash-iterations", "10"])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "world_enter.txt", size="800x480", extra=addr)
        first.expect_status(0)
        lines = first.lines()
        log = server.log()
        entered = ENTERED.findall(log)
        expect(len(entered) == 1, f"the server did not enter the character once\n{log}")
        home = tuple(int(v) for v in (entered[0][0], entered[0][2], entered[0][3]))
        expect(home in homes(content), f"a new character entered at {home}, not at a home {homes(content)}")

        # The play screen is current once the overlay is gone, on the home map at its point.
        game = [o for o in lines if o["screen"] == "GameScr"]
        expect(game, f"the play screen never became current: {sorted(set(o['screen'] for o in lines))}")
        arrived = next(o for o in game if o["dialog"] == "")
        expect((arrived["map"], arrived["x"], arrived["y"]) == home, f"arrived at {arrived}, home {home}")
        expect("finishLoadMap (-39)" in log and "dilang: map %d shown" % home[0] in log,
               f"the client did not report the map shown\n{log}")

        # Standing sends nothing; walking right makes x grow; each report is a new place and
        # carries no y while y stays (3 bytes: state and x).
        last = lines[-1]
        expect(last["map"] == home[0] and last["y"] == home[2], f"left the ground or the map: {last}")
        expect(last["x"] > home[1] + 100, f"walking right did not move the player: {home} -> {last}")
        xs = [o["x"] for o in game]
        expect(all(b >= a for a, b in zip(xs, xs[1:])), "x went back while walking right")
        moves = MOVE.findall(log)
        places = [(int(x), int(y)) for x, y in AT.findall(log)]
        expect(moves and len(moves) == len(places), f"charMove requests {len(moves)}, places {len(places)}\n{log}")
        expect(all(n == "3" for n in moves), f"a move carried a y on flat ground: {moves}")
        expect(all(p[1] == home[2] for p in places), f"a reported y changed: {places}")
        reported = [p[0] for p in places]
        expect(reported == sorted(set(reported)) and reported[0] > home[1],
               f"a position was reported twice or before it changed: {reported}")
        expect(reported[-1] == last["x"], f"the last report {reported[-1]} is not where the player stopped {last}")
        # At most one report per 70 pixels walked, and the one at the stop.
        expect(len(reported) <= (last["x"] - home[1]) // 70 + 1, f"too many reports for the distance: {reported}")
        stand = check_screenshot(os.path.join(work, "stand.png"), 800, 480, min_colours=12)
        walked = check_screenshot(os.path.join(work, "walked.png"), 800, 480, min_colours=12)
        expect(stand != walked, "the view did not change when the player walked")

        # Second start, at zoom 2: the character enters where it left.
        before = len(log)
        again = Run(args, work, "world_again.txt", size="1600x960", extra=addr)
        again.expect_status(0)
        log2 = server.log()[before:]
        entered2 = ENTERED.findall(log2)
        expect(len(entered2) == 1, f"the second start did not enter\n{log2}")
        place2 = (int(entered2[0][0]), int(entered2[0][2]), int(entered2[0][3]))
        expect(place2 == (home[0], last["x"], last["y"]), f"entered at {place2}, left at {last}")
        back = next(o for o in again.lines() if o["screen"] == "GameScr" and o["dialog"] == "")
        expect((back["map"], back["x"], back["y"]) == place2, f"the client shows {back}, the server sent {place2}")
        expect("charMove" not in log2, f"standing after the arrival reported a move\n{log2}")
        check_screenshot(os.path.join(work, "again.png"), 1600, 960, min_colours=12)
        # The icons (the heads among them) are drawn with the table of the zoom they are
        # drawn at: the one the first start stored at zoom 1 was asked for again.
        with open(os.path.join(work, "data", "TV_image"), "rb") as f, \
                open(os.path.join(work, "data", "x2TV_image"), "rb") as g:
            expect(f.read() == g.read(), "the icon table in use is not the one of zoom 2")
        expect("dropped undecodable" not in server.log(), f"the server could not decode a request\n{server.log()}")
    finally:
        server.kill()
