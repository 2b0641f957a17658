"""Collision against the tile flags, end to end: put next to the rock of map 23 (its place
moved in the server's database between two starts), the player walks right into the rock and stops at its face while the key is still held, jumps, steers over it at the top
of the jump, lands on it and stands there; the server gets each new place once, the landing
with its y, and refuses none of them."""
import os
import re
import sqlite3

from check import Run, WorldServer, check_screenshot, expect

AT = re.compile(r"#\d+ nhayda: at \((\d+), (\d+)\)")
MOVE = re.compile(r"request charMove \(-7\), (\d+) bytes")
HALF_WIDTH = 11  # the body's half width
ROCK_MAP = 23
RUN_UP = 109  # from the start to the rock's face: the script's walk covers it


def rock(content, map_id):
    """The first block standing on the ground of a map's grid: (left x, right x, top y)."""
    with open(os.path.join(content, "grids", f"{map_id}.txt"), encoding="utf-8") as f:
        rows = [l for l in f.read().splitlines() if l and not l.startswith("#")]
    ground = next(ty for ty, row in enumerate(rows) if row and set(row) <= set("T()"))
    cols = [tx for tx, ch in enumerate(rows[ground - 1]) if ch in "SR"]
    if not cols:
        return None
    return cols[0] * 24, (cols[-1] + 1) * 24 - 1, (ground - 1) * 24


def run(args, work):
    content = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    db = os.path.join(work, "world.db")
    block = rock(content, ROCK_MAP)
    expect(block, f"map {ROCK_MAP} has no rock on its ground")
    START = (block[0] - HALF_WIDTH - RUN_UP, block[2] + 24)
    server = WorldServer(args, work, ["--hash-iterations", "10", "--db", db])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        Run(args, work, "world_jump_make.txt", size="800x480", extra=addr).expect_status(0)
        expect("nhayda: entered map" in server.log(), f"the character did not enter\n{server.log()}")
        server.wait_left("nhayda")
        with sqlite3.connect(db, timeout=5) as h:
            n = h.execute("UPDATE character_places SET map = ?, x = ?, y = ? WHERE character_id ="
                          " (SELECT id FROM characters WHERE name = 'nhayda')", (ROCK_MAP, *START)).rowcount
        expect(n == 1, "the character's place was not stored when it left")
        r = Run(args, work, "world_jump.txt", size="1600x960", extra=addr)
        r.expect_status(0)
        game = [o for o in r.lines() if o["screen"] == "GameScr" and o["dialog"] == ""]
        expect(game and (game[0]["map"], game[0]["x"], game[0]["y"]) == (ROCK_MAP, *START),
               f"did not enter at the moved place: {game[:1]}")
        left, right, top = block
        ground = game[0]["y"]
        expect(game[0]["x"] < left and ground == top + 24, f"not on the ground left of the rock: {game[0]} {block}")

        # The wall: x stops at the rock's face and stays there for a while with the key held.
        face = left - HALF_WIDTH
        xs = [o["x"] for o in game]
        expect(max(x for x, o in zip(xs, game) if o["y"] == ground) <= face, f"walked into the rock: {max(xs)}")
        at_face = [o for o in game if o["x"] == face and o["y"] == ground]
        expect(len(at_face) >= 10, f"never stood against the rock's face at {face}: {sorted(set(xs))[-5:]}")

        # The jump: it rose above the rock and came down on it, and stands there.
        last = game[-1]
        expect(last["y"] == top and left <= last["x"] <= right, f"did not land on the rock {block}: {last}")
        expect(min(o["y"] for o in game) < top - 24, "never rose above the rock")
        expect(all((o["x"], o["y"]) == (last["x"], last["y"]) for o in game[-20:]), "still moving at the end")

        log = server.log()
        places = [(int(x), int(y)) for x, y in AT.findall(log)]
        moves = MOVE.findall(log)
        expect(places and places[-1] == (last["x"], last["y"]),
               f"the server's last place {places[-1:]} is not on the rock {last}\n{log}")
        expect(len(moves) == len(places), f"{len(moves)} reports, {len(places)} places\n{log}")
        expect(all(a != b for a, b in zip(places, places[1:])), f"a place was reported twice: {places}")
        # A report that carries a y is 5 bytes (state, x, y); the landing carries one.
        expect(moves[-1] == "5", f"the landing did not carry its y: {moves}")
        expect("refused" not in log, f"the server refused a move of an honest jump\n{log}")
        check_screenshot(os.path.join(work, "rock.png"), 1600, 960, min_colours=12)
    finally:
        server.kill()
