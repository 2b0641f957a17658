"""The task line on the real world server, as a new player walks it: talking to the NPC of its
home ends the first step (41) and leaving the house the first task (40: the training). Moved beside a monster one kill short of enough, its kill ends
the training's first step; back at home, talking to the NPC again ends the training, and the
skill keys, which the client locks below that task, select a skill: the client has the task. The server's log names each step as it is
reached, and the progress is read back from the database at every entry."""
import re
import sqlite3

from check import Run, WorldServer, expect

NAME = "hocvo"
SELECT = re.compile(r"#(\d+) main: request selectSkill \(34\), 2 bytes")


def step(log, task, index, count=0):
    return f"{NAME}: task {task} step {index} count {count}" in log


def run(args, work):
    db = f"{work}/world.db"
    server = WorldServer(args, work, ["--hash-iterations", "10", "--db", db])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "task_start.txt", size="800x480", extra=addr)
        first.expect_status(0)
        log = server.log()
        expect(step(log, 0, 1), f"the talk at home did not end the first step\n{log}")
        expect(step(log, 1, 0), f"leaving the house did not end the first task\n{log}")
        expect(log.index(f"{NAME}: task 0 step 1") < log.index(f"{NAME}: task 1 step 0"), "the steps out of order")
        expect(not SELECT.search(log), "a skill was selected before the skills are free")

        server.wait_left(NAME)
        with sqlite3.connect(db, timeout=5) as h:
            who, race = h.execute("SELECT id, gender FROM characters WHERE name = ?", (NAME,)).fetchone()
            stored = h.execute("SELECT task, step, count FROM character_states WHERE character_id = ?",
                               (who,)).fetchone()
            expect(stored == (1, 0, 0), f"the stored progress is {stored}")
            h.execute("UPDATE character_places SET map = 42, zone = 0, x = 150, y = 168 WHERE character_id = ?",
                      (who,))
            h.execute("UPDATE character_states SET count = 2 WHERE character_id = ?", (who,))
        before = len(server.log())
        Run(args, work, "fight_kill.txt", size="800x480", extra=addr).expect_status(0)
        log = server.log()[before:]
        expect(re.search(rf"#\d+ {NAME}: entered map 42", log), f"the player did not enter map 42\n{log}")
        expect(step(log, 1, 1), f"the kill did not end the training's first step\n{log}")

        server.wait_left(NAME, 2)
        with sqlite3.connect(db, timeout=5) as h:
            home = {0: 21, 1: 22, 2: 23}[race]
            h.execute("UPDATE character_places SET map = ?, zone = 0, x = 300, y = 240 WHERE character_id = ?",
                      (home, who))
            h.execute("UPDATE character_states SET hp = 100 WHERE character_id = ?", (who,))
        before = len(server.log())
        Run(args, work, "task_report.txt", size="800x480", extra=addr).expect_status(0)
        log = server.log()[before:]
        expect(step(log, 2, 0), f"the talk at home did not end the training\n{log}")
        select = SELECT.search(log)
        expect(select and log.index(f"{NAME}: task 2 step 0") < select.start(),
               f"key 1 selected no skill once the skills were free\n{log}")
        expect("refused" not in log, f"the server refused something\n{log}")
    finally:
        server.stop()
