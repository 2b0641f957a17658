"""Two players on a server where all fight all (--fight-mode 3), both moved into map 42, zone
0, a map where fighting is allowed: the attacker, focused on the victim, presses the fire key;
its attack reaches the server and the victim's HP falls, in the victim's own state log and in
the attacker's focusHp."""
import os
import re
import sqlite3

from check import Client, Run, WorldServer, expect

PLAYING = re.compile(r"playing (\w+) \((\d+)\)")
ATTACK = re.compile(r"#\d+ main: request (\w+) \((-?\d+)\), (\d+) bytes")
MAP, X, Y = 42, 230, 168  # on the left plateau, clear of its monster



def run(args, work):
    db = os.path.join(work, "world.db")
    server = WorldServer(args, work, ["--hash-iterations", "10", "--db", db, "--fight-mode", "3"])
    victim = None
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        Run(args, work, "world_visit_make.txt", size="800x480", extra=addr).expect_status(0)
        attacker = int(dict(PLAYING.findall(server.log()))["didao"])

        # The victim makes its character at home first, then is moved into the fighting map
        # and enters again there.
        victim = Client(args, work, "victim", addr)
        victim.start("pk_victim_new.txt")
        err = victim.finish(40)
        target = int(dict(PLAYING.findall(server.log()))["quansat"])
        server.wait_left("didao")
        server.wait_left("quansat")
        with sqlite3.connect(db, timeout=5) as h:
            for who, x in ((target, X + 20), (attacker, X)):
                h.execute("UPDATE character_places SET map = ?, zone = 0, x = ?, y = ? WHERE character_id = ?",
                          (MAP, x, Y, who))
        victim.start("pk_victim.txt")
        there = victim.wait_for(lambda o: o["screen"] == "GameScr" and o["map"] == MAP and o["dialog"] == "")
        expect(there, f"the victim never stood in map {MAP}\n{err}\n{server.log()}")

        before = len(server.log())
        fight = Run(args, work, "fight_pk.txt", size="800x480", extra=addr)
        fight.expect_status(0)
        victim.finish(30)
        log = server.log()[before:]

        lines = [o for o in fight.lines() if o["screen"] == "GameScr" and o["map"] == MAP]
        expect(lines, f"the attacker did not enter map {MAP}\n{log}")
        mine = [o for o in lines if o["focus"] == f"char:{target}"]
        expect(mine, f"the attacker never focused the victim: {sorted(set(o['focus'] for o in lines))}")
        # One report per press: the attack on players (-60), the victim's id (four bytes) and
        # the direction (one byte).
        reports = [(cmd, size) for n, cmd, size in ATTACK.findall(log) if n == "sendPlayerAttack"]
        expect(reports and set(reports) == {("-60", "5")} and len(reports) <= 6,
               f"not the attack reports on one player: {reports}\n{log}")
        expect("refused" not in log, f"the server refused an attack\n{log}")

        seen = [o["hp"] for o in victim.so_far() if o["screen"] == "GameScr" and o["map"] == MAP]
        expect(seen and seen[0] == 100 and min(seen) < 100,
               f"the victim's HP did not fall: {sorted(set(seen))}\n{log}")
        focus = [o["focusHp"] for o in mine]
        expect(focus[0] == 100 and min(focus) < 100, f"the attacker did not see the victim's HP fall: {focus}")
    finally:
        if victim:
            victim.stop()
        server.stop()
