"""Shared by the skills cases: two new players of one class on the real world server, each
killing a monster with one of the class's attack skills, both at once.

Made at home, where their task line has just begun, the skill keys select nothing (no
selectSkill reaches the server). The case then gives both the task from which skills are free,
turns them into the class (the race is picked at random on the creation screen) and moves them
onto map 42: the first beside the second monster with the class's first skill (key 1, a blow
at arm's length), the second a little way from the first monster with the class's other attack
skill: by its key, or for a skill on a key the number pad moves with (2 up, 4 left, 5 fire) by
a tap on its slot of the skill bar. Each press selects, the next fires; every blow is reported
to the server, the focused monster's HP falls blow by blow by that skill's damage, it dies and
leaves a drop, and the server refuses nothing. The class's skills that hurt nobody are named as
skipped."""
import csv
import os
import re
import sqlite3
import statistics

from check import Client, WorldServer, expect

MAP = 42
BASE_DAMAGE = 10  # every player's damage before a skill's percent
HAIR = {0: 64, 1: 9, 2: 6}  # the first hair style of each race
PAD_KEYS = (2, 4, 5)
REQUEST = re.compile(r"#(\d+) main: request (\w+) \((-?\d+)\), (\d+) bytes")
# Name, creation script, the monster struck (its index on map 42), where the player stands.
NEAR = ("kiemsi", "skills_make_near.txt", 1, 480, 216)
FAR = ("xathu", "skills_make_far.txt", 0, 215, 168)


def skills_of(cls):
    content = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")

    def rows(name):
        with open(os.path.join(content, name), encoding="utf-8") as f:
            return list(csv.DictReader((l for l in f if not l.startswith("#")), delimiter="\t"))

    first = {(r["class"], r["skill"]): r for r in rows("skill_levels.tsv") if r["point"] == "1"}
    mine = [r for r in rows("skills.tsv") if int(r["class"]) == cls]
    return [{"key": key, "name": r["name"], "type": int(r["type"]),
             "damage": int(first[(r["class"], r["id"])]["damage"])} for key, r in enumerate(mine, 1)]


def connection_of(log, name):
    """The connection the character entered the world on in this part of the log."""
    found = re.findall(rf"#(\d+) {name}: entered map", log)
    expect(found, f"{name} never entered the world\n{log}")
    return found[-1]


def requests_of(log, conn):
    return [(name, int(size)) for c, name, _, size in REQUEST.findall(log) if c == conn]


def fight_class(args, work, cls):
    skills = skills_of(cls)
    for s in skills:
        if s["type"] != 1:
            # A buff, a heal or a skill used alone hurts nobody: there is nothing for it to kill.
            print(f"skipped key {s['key']}, {s['name']}: type {s['type']} is no attack")
    attacks = [s for s in skills if s["type"] == 1]
    expect(attacks and attacks[0]["key"] == 1, f"class {cls}: no attack skill on key 1")
    db = os.path.join(work, "world.db")
    server = WorldServer(args, work, ["--hash-iterations", "10", "--db", db])
    addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
    players = []
    try:
        plans = list(zip((NEAR, FAR), attacks))
        for (name, *_), _ in plans:
            players.append(Client(args, work, name, addr))
        for p, ((_, make, *_), _) in zip(players, plans):
            p.start(make)
        for p in players:
            p.finish(45)
        log = server.log()
        for p in players:
            conn = connection_of(log, p.name)
            asked = requests_of(log, conn)
            expect(asked, f"{p.name}: no requests seen\n{log}")
            # At task 0 the skill keys were pressed, twice each: nothing was selected.
            expect(all(n != "selectSkill" for n, _ in asked), f"{p.name}: a skill was selected at task 0\n{log}")
            server.wait_left(p.name)

        with sqlite3.connect(db, timeout=5) as h:
            for (name, _, _, x, y), _ in plans:
                who = h.execute("SELECT id FROM characters WHERE name = ?", (name,)).fetchone()[0]
                h.execute("UPDATE characters SET gender = ?, hair = ? WHERE id = ?", (cls, HAIR[cls], who))
                h.execute("UPDATE character_places SET map = ?, zone = 0, x = ?, y = ? WHERE character_id = ?",
                          (MAP, x, y, who))
                changed = h.execute("UPDATE character_states SET task = 2, step = 0, count = 0"
                                    " WHERE character_id = ?", (who,)).rowcount
                expect(changed == 1, f"{name}: no stored state to give the task to")

        before = len(server.log())
        for p, (_, skill) in zip(players, plans):
            far = f"skills_far_tap{skill['key']}.txt" if skill["key"] in PAD_KEYS else f"skills_far_{skill['key']}.txt"
            p.start("skills_fist.txt" if p is players[0] else far)
        for p in players:
            p.finish(120)
        log = server.log()[before:]

        for p, ((name, _, mob, _, _), skill) in zip(players, plans):
            what = f"{name}, {skill['name']}"
            conn = connection_of(log, name)
            asked = requests_of(log, conn)
            expect(("selectSkill", 2) in asked, f"{what}: the key did not select the skill\n{log}")
            # One request per blow: the monster's index and the player's direction, a byte each.
            reports = [size for n, size in asked if n == "sendPlayerAttack"]
            expect(reports and set(reports) == {2}, f"{what}: no attack reports of one monster: {reports}\n{log}")
            expect(not re.search(rf"#{conn} [^\n]*attack refused", log), f"{what}: the server refused a report\n{log}")

            lines = [o for o in p.lines() if o["screen"] == "GameScr" and o["map"] == MAP]
            expect(lines, f"{what}: the player did not enter map {MAP}\n{log}")
            hps = [o["focusHp"] for o in lines if o["focus"] == f"mob:{mob}"]
            expect(hps and hps[0] == 200, f"{what}: the monster was not focused at full HP: {hps[:5]}")
            if 0 in hps:
                hps = hps[:hps.index(0) + 1]
            falling = [h for i, h in enumerate(hps) if i == 0 or h != hps[i - 1]]
            expect(len(falling) >= 3 and falling == sorted(falling, reverse=True),
                   f"{what}: the monster's HP did not fall blow by blow: {falling}")
            expect(falling[-1] == 0, f"{what}: the focused monster's HP never reached 0: {falling}")
            dead = [o for o in lines if o["mobx"].split(",")[mob] == "-"]
            expect(dead, f"{what}: the monster never died")
            expect(any(o["items"] >= 1 for o in lines if o["step"] >= dead[0]["step"]), f"{what}: no drop")
            expect(len(falling) - 1 <= len(reports), f"{what}: {len(reports)} reports for {len(falling) - 1} hits")
            # The blows deal this skill's damage (90-110 % of it, twice on a critical): the
            # typical one tells the skill the server applied.
            blow = statistics.median(a - b for a, b in zip(falling, falling[1:-1]))
            want = BASE_DAMAGE * skill["damage"] / 100
            expect(0.9 * want - 1 <= blow <= 1.1 * want + 1,
                   f"{what}: blows of {blow}, not the skill's {want}: {falling}")
            print(f"{what}: {len(reports)} reports, {len(falling) - 1} hits of about {blow}, the monster dead")
    finally:
        for p in players:
            p.stop()
        server.stop()
