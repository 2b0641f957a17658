"""A fight on the real world server: a player beside a monster fires at it; the client reports
each hit (sendPlayerAttack), the server checks it and answers with the monster's HP, which
falls in the state log's focusHp, until the monster dies and leaves a drop that is the
player's."""
import os
import re
import sqlite3

from check import Run, WorldServer, check_screenshot, expect

MAP, X, Y = 42, 150, 168  # beside the first monster of map 42 (kind 0, 200 HP, at x 130)


def run(args, work):
    db = os.path.join(work, "world.db")
    server = WorldServer(args, work, ["--hash-iterations", "10", "--db", db])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "fight_drop_make.txt", size="800x480", extra=addr)
        first.expect_status(0)
        expect(re.search(r"vokhi: entered map", server.log()), f"the character did not enter\n{server.log()}")
        server.wait_left("vokhi")
        with sqlite3.connect(db) as c:
            c.execute("UPDATE character_places SET map = ?, x = ?, y = ? WHERE character_id ="
                      " (SELECT id FROM characters WHERE name = 'vokhi')", (MAP, X, Y))

        before = len(server.log())
        fight = Run(args, work, "fight_drop.txt", size="800x480", extra=addr)
        fight.expect_status(0)
        log = server.log()[before:]
        lines = fight.lines()
        expect(f"vokhi: entered map {MAP}" in log, f"the player did not enter map {MAP}\n{log}")

        # The attack reports crossed the wire as command 54 naming the one focused monster:
        # the same two bytes every time, decoded by the server's request table.
        reports = re.findall(r"request sendPlayerAttack \(54\), (\d+) bytes", log)
        expect(reports, f"the client reported no hit\n{log}")
        expect(set(reports) == {"2"}, f"reports of other sizes: {sorted(set(reports))}")
        expect("dropped undecodable" not in log, f"the server could not decode a request\n{log}")

        # The monster's HP fell in the focus as the server answered, down to its death.
        # (Until it first lies dead, "-" in mobx: it comes back whole later.)
        death = next((i for i, o in enumerate(lines) if o["mobx"].startswith("-")), None)
        expect(death is not None, "the monster never died")
        hp = [o["focusHp"] for o in lines[:death] if o["focus"] == "mob:0"]
        expect(hp and hp[0] == 200, f"the focused monster did not start whole: {hp[:5]}")
        falls = [b for a, b in zip(hp, hp[1:]) if b < a]
        expect(len(falls) >= 3, f"the monster's HP hardly fell: {sorted(set(hp))}")
        expect(all(b <= a for a, b in zip(hp, hp[1:])), f"the HP rose mid-fight: {sorted(set(hp))}")
        refused = re.findall(r"#\d+ attack refused: (.*)", log)
        expect(len(refused) < len(reports), f"every report was refused: {refused}")

        # Dead, it left a drop on the ground that is the player's: the player picks it up
        # while nobody else may.
        expect(any(o["items"] >= 1 for o in lines), "no drop on the ground")
        expect("vokhi: picked up item" in log, f"the drop was not picked up\n{log}")
        expect(lines[-1]["items"] == 0 and lines[-1]["gold"] > 0, f"the gold did not reach the wallet: {lines[-1]}")
        check_screenshot(os.path.join(work, "fight.png"), 800, 480, min_colours=12)
    finally:
        server.kill()
