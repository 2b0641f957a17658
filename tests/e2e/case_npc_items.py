"""The NPCs, ground items and monsters of the world: a new player talks to the NPC of its
home and picks the first entry of its menu, which the server answers with a text and gold at
the player's feet; picking the gold up takes it off the ground and adds it to the money. Moved
to a map with monsters, the player sees them roam about where the server placed them."""
import os
import re
import sqlite3

from check import Run, WorldServer, check_screenshot, expect

ENTERED = re.compile(r"#\d+ thoren: entered map (\d+) zone (\d+) at \((\d+), (\d+)\)")
ROAM_MAP, ROAM_X, ROAM_Y = 42, 876, 240  # beside the gatekeeper of map 42


def spawns(content, map_id):
    """(x, range) of each monster spawn of the map, in the client's order."""
    def rows(name):
        with open(os.path.join(content, name), encoding="utf-8") as f:
            lines = [l.split("\t") for l in f.read().splitlines() if l and not l.startswith("#")]
        return lines[1:]
    ranges = {int(r[0]): int(r[4]) for r in rows("mobs.tsv")}
    return [(int(r[2]), ranges[int(r[1])]) for r in rows("map_mobs.tsv") if int(r[0]) == map_id]


def run(args, work):
    content = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    db = os.path.join(work, "world.db")
    server = WorldServer(args, work, ["--hash-iterations", "10", "--db", db])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "npc_items.txt", size="800x480", extra=addr)
        first.expect_status(0)
        lines = first.lines()
        log = server.log()
        expect(ENTERED.search(log), f"the character did not enter\n{log}")

        # The menu the server sent opened on the client; the choice was answered.
        # The home's elder: one per race.
        npc = re.search(r"thoren: talks to NPC (\d+)", log)
        expect("request openMenu (33)" in log and npc, f"no talk to the NPC\n{log}")
        expect(npc.group(1) in ("13", "14", "15"), f"talked to NPC {npc.group(1)}, not the home's elder")
        expect("request confirmMenu (32)" in log and f"chose 0 of NPC {npc.group(1)}" in log, f"no menu choice\n{log}")
        menu = [o for o in lines if o["menu"] == "Nói chuyện|Rời đi"]
        expect(menu, "the NPC's menu never showed")
        talked = [o for o in lines if "vàng" in o["talk"]]
        expect(talked, f"the NPC's answer never showed: {sorted(set(o['talk'] for o in lines))}")

        # The reward lay on the ground, was picked up, and the money grew by it.
        before = menu[0]["gold"]
        expect(any(o["items"] == 1 for o in lines), "the gold never lay on the ground")
        expect("request pickItem (-20)" in log and "thoren: picked up item" in log, f"no pick-up\n{log}")
        expect("refused" not in log, f"the server refused something\n{log}")
        last = lines[-1]
        expect(last["items"] == 0, f"the picked item is still on the ground: {last}")
        expect(last["gold"] == before + 50, f"the money went from {before} to {last['gold']}, not by 50")
        check_screenshot(os.path.join(work, "menu.png"), 800, 480, min_colours=12)
        check_screenshot(os.path.join(work, "reward.png"), 800, 480, min_colours=12)

        # The money is kept by the server: written when the player left.
        server.wait_left("thoren")
        with sqlite3.connect(db) as c:
            (gold,) = c.execute("SELECT gold FROM characters WHERE name = 'thoren'").fetchone()
            expect(gold == last["gold"], f"the server keeps {gold}, the client showed {last['gold']}")
            c.execute("UPDATE character_places SET map = ?, x = ?, y = ? WHERE character_id ="
                      " (SELECT id FROM characters WHERE name = 'thoren')", (ROAM_MAP, ROAM_X, ROAM_Y))

        # On a map with monsters: they walk about their spawn points, within their range.
        before = len(server.log())
        again = Run(args, work, "mobs_roam.txt", size="1600x960", extra=addr)
        again.expect_status(0)
        log2 = server.log()[before:]
        entered = ENTERED.findall(log2)
        expect(entered and int(entered[0][0]) == ROAM_MAP, f"the player did not enter map {ROAM_MAP}\n{log2}")
        game = [o for o in again.lines() if o["screen"] == "GameScr" and o["map"] == ROAM_MAP and o["mobx"]]
        expect(game, "no monsters on the map")
        where = spawns(content, ROAM_MAP)
        expect(all(len(o["mobx"].split(",")) == len(where) for o in game), f"monster count differs: {game[-1]}")
        seen = [[int(v) for v in o["mobx"].split(",")] for o in game]
        for i, (spawn, reach) in enumerate(where):
            xs = [s[i] for s in seen]
            # Spread out by up to 10 pixels at the arrival, then within the range (a step over).
            expect(all(abs(x - spawn) <= reach + 15 for x in xs), f"monster {i} left its range: {min(xs)}..{max(xs)}")
            expect(max(xs) - min(xs) >= 20, f"monster {i} did not roam: {min(xs)}..{max(xs)}")
        check_screenshot(os.path.join(work, "mobs.png"), 1600, 960, min_colours=12)
        expect("dropped undecodable" not in server.log(), f"the server could not decode a request\n{server.log()}")
    finally:
        server.kill()
