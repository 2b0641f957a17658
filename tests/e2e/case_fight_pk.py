"""Two players where the rules let neither attack the other (no fighting mode, no flags): the
attacker, beside the watcher and focused on it, presses the fire key; no attack is reported to
the server and the watcher's HP stays whole."""
import os
import re
import sqlite3

from check import Client, Run, WorldServer, expect

PLAYING = re.compile(r"playing (\w+) \((\d+)\)")



def run(args, work):
    db = os.path.join(work, "world.db")
    server = WorldServer(args, work, ["--hash-iterations", "10", "--db", db])
    watcher = None
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        Run(args, work, "world_visit_make.txt", size="800x480", extra=addr).expect_status(0)
        attacker = int(dict(PLAYING.findall(server.log()))["didao"])

        watcher = Client(args, work, "watcher", addr)
        watcher.start("world_watch.txt")
        home = watcher.wait_for(lambda o: o["screen"] == "GameScr" and o["dialog"] == "")
        expect(home, f"the watcher never stood in the world\n{server.log()}")
        target = int(dict(PLAYING.findall(server.log()))["quansat"])

        server.wait_left("didao")
        with sqlite3.connect(db, timeout=5) as h:
            h.execute("UPDATE character_places SET map = ?, zone = ?, x = ?, y = ? WHERE character_id = ?",
                      (home["map"], home["zone"], home["x"] + 30, home["y"], attacker))
        before = len(server.log())
        fight = Run(args, work, "fight_pk.txt", size="800x480", extra=addr)
        fight.expect_status(0)
        watcher.finish(30)
        log = server.log()[before:]

        lines = [o for o in fight.lines() if o["screen"] == "GameScr"]
        expect(any(o["focus"] == f"char:{target}" for o in lines),
               f"the attacker never focused the watcher: {sorted(set(o['focus'] for o in lines))}")
        expect("sendPlayerAttack" not in log and "SkillOnCharacters" not in log, f"an attack was reported\n{log}")
        seen = [o for o in watcher.so_far() if o["screen"] == "GameScr" and o["chars"] == 1]
        expect(seen, "the watcher never saw the attacker")
        expect(all(o["hp"] == 100 for o in seen), f"the watcher lost HP: {sorted(set(o['hp'] for o in seen))}")
    finally:
        if watcher:
            watcher.stop()
        server.stop()
