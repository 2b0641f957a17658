"""Fighting on the real world server: a player moved beside a monster strikes it with the fire
key; each hit is reported to the server (the attack request in its log), the focused monster's
HP falls in the state log, it dies and leaves a drop. Moved beside the other monster, the player
waits until it is killed; lying dead, the fire key takes it back home."""
import re
import sqlite3

from check import Run, WorldServer, expect

NAME = "kaito"
MAP, X, Y = 42, 150, 168  # beside the first monster of map 42, at (130, 168)
X2, Y2 = 480, 216  # beside the second monster, at (460, 216)
HOME = re.compile(r"#\d+ kaito: back home on map (\d+)")
ATTACK = re.compile(r"#\d+ main: request sendPlayerAttack \(54\), (\d+) bytes")


def run(args, work):
    db = f"{work}/world.db"
    server = WorldServer(args, work, ["--hash-iterations", "10", "--db", db])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "fight_new.txt", size="800x480", extra=addr)
        first.expect_status(0)
        server.wait_left(NAME)
        with sqlite3.connect(db) as c:
            c.execute("UPDATE character_places SET map = ?, x = ?, y = ? WHERE character_id ="
                      " (SELECT id FROM characters WHERE name = ?)", (MAP, X, Y, NAME))

        before = len(server.log())
        fight = Run(args, work, "fight_kill.txt", size="800x480", extra=addr)
        fight.expect_status(0)
        log = server.log()[before:]
        lines = [o for o in fight.lines() if o["screen"] == "GameScr" and o["map"] == MAP]
        expect(lines, f"the player did not enter map {MAP}\n{log}")

        # The reports: one request per blow, each the monster's index and the player's
        # direction (one byte each).
        reports = ATTACK.findall(log)
        expect(reports and set(reports) == {"2"}, f"no attack reports of one monster: {reports}\n{log}")
        expect("refused" not in log, f"the server refused a report\n{log}")

        # The focused monster's HP as the client saw it: full, then falling, then gone.
        hps = [o["focusHp"] for o in lines if o["focus"] == "mob:0"]
        expect(hps and hps[0] == 200, f"the monster was not focused at full HP: {hps[:5]}")
        if 0 in hps:
            hps = hps[:hps.index(0) + 1]
        falling = [h for i, h in enumerate(hps) if i == 0 or h != hps[i - 1]]
        expect(len(falling) >= 3 and falling == sorted(falling, reverse=True),
               f"the monster's HP did not fall blow by blow: {falling}")
        dead = [o for o in lines if o["mobx"].split(",")[0] == "-"]
        expect(dead, f"the monster never died: {falling}")
        expect(falling[-1] == 0, f"the focused monster's HP never reached 0: {falling}")
        # One report per blow: never more reports than presses of the fire key.
        expect(len(falling) - 1 <= len(reports) <= 24, f"{len(reports)} reports for {len(falling) - 1} hits")
        # The drop lies on the ground where it died.
        after = [o for o in lines if o["step"] >= dead[0]["step"]]
        expect(any(o["items"] >= 1 for o in after), "the monster left no drop")

        # A monster kills the player; the fire key on the dead player asks to go home.
        server.wait_left(NAME, 2)
        with sqlite3.connect(db) as c:
            c.execute("UPDATE character_places SET map = ?, x = ?, y = ? WHERE character_id ="
                      " (SELECT id FROM characters WHERE name = ?)", (MAP, X2, Y2, NAME))
            # HP is carried from one visit to the next: the first fight's wounds, healed.
            c.execute("UPDATE character_states SET hp = 100 WHERE character_id ="
                      " (SELECT id FROM characters WHERE name = ?)", (NAME,))
        before = len(server.log())
        die = Run(args, work, "fight_die.txt", size="800x480", extra=addr)
        die.expect_status(0)
        log = server.log()[before:]
        lines = [o for o in die.lines() if o["screen"] == "GameScr"]
        hp = [o["hp"] for o in lines if o["map"] == MAP]
        expect(hp and hp[0] == 100 and hp[-1] == 0, f"the player's HP did not run out: {hp[:3]}..{hp[-3:]}")
        expect(all(a >= b for a, b in zip(hp, hp[1:])), "the player's HP rose while it was being killed")
        expect(re.search(r"kaito: died on map 42", log), f"the server did not see the death\n{log}")
        expect("request returnTownFromDead (-15)" in log, f"no request to go home\n{log}")
        home = HOME.search(log)
        expect(home, f"the player was not sent home\n{log}")
        last = lines[-1]
        expect(last["map"] == int(home.group(1)) and last["hp"] == 100,
               f"the player did not stand at home alive: {last}")
    finally:
        server.stop()
