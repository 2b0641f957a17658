"""Two clients in one map and zone: the watcher, standing in the map, sees the visitor arrive,
walk towards each place the server relays until it stands where the visitor stopped, and leave
when the visitor's client quits. The visitor is moved next to the watcher in the server's
database between its two starts (a new character's home depends on its race)."""
import os
import re
import sqlite3

from check import Client, Run, WorldServer, check_screenshot, expect

PLAYING = re.compile(r"playing didao \((\d+)\)")
SEEN = re.compile(r"#\d+ didao: at \((\d+), (\d+)\), seen by (\d+)")
START = (400, 240)  # clear of the rocks and the exits of every home



def run(args, work):
    db = os.path.join(work, "world.db")
    server = WorldServer(args, work, ["--hash-iterations", "10", "--db", db])
    watcher = None
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        Run(args, work, "world_visit_make.txt", size="800x480", extra=addr).expect_status(0)
        ids = PLAYING.findall(server.log())
        expect(len(ids) == 1, f"the visitor was not made\n{server.log()}")
        visitor = int(ids[0])

        # The watcher, its own client with its own data, enters and stands.
        watcher = Client(args, work, "watcher", addr)
        watcher.start("world_watch.txt")
        home = watcher.wait_for(lambda o: o["screen"] == "GameScr" and o["dialog"] == "")
        expect(home, f"the watcher never stood in the world\n{server.log()}")
        expect(home["chars"] == 0, f"the watcher saw someone before the visitor came: {home}")

        server.wait_left("didao")
        with sqlite3.connect(db, timeout=5) as h:
            n = h.execute("UPDATE character_places SET map = ?, zone = ?, x = ?, y = ? WHERE character_id = ?",
                          (home["map"], home["zone"], *START, visitor)).rowcount
        expect(n == 1, "the visitor's place was not stored when it left")
        visit = Run(args, work, "world_visit.txt", size="1600x960", extra=addr)
        visit.expect_status(0)
        watcher.finish(30)

        # What the visitor did, and what the server relayed of it.
        walked = [o for o in visit.lines() if o["screen"] == "GameScr" and o["dialog"] == ""]
        expect(walked and (walked[0]["map"], walked[0]["x"], walked[0]["y"]) == (home["map"], *START),
               f"the visitor did not enter next to the watcher: {walked[:1]}")
        stop = (walked[-1]["x"], walked[-1]["y"])
        expect(stop[0] > START[0] + 100, f"the visitor did not walk: {stop}")
        log = server.log()
        relayed = [(int(x), int(y)) for x, y, n in SEEN.findall(log) if n == "1"]
        expect(relayed and relayed[-1] == stop, f"relayed {relayed}, the visitor stopped at {stop}\n{log}")
        expect("didao: sees and is seen by 1" in log and "didao: left the sight of 1" in log,
               f"the server did not show the two to each other, or the leaving\n{log}")

        # What the watcher saw: nobody, the visitor arriving where it stood, walking right
        # through the relayed places to where it stopped, then nobody again.
        seen = [o for o in watcher.so_far() if o["screen"] == "GameScr" and o["dialog"] == ""]
        counts = [o["chars"] for o in seen]
        first = counts.index(1)
        last = len(counts) - 1 - counts[::-1].index(1)
        expect(all(c == 0 for c in counts[:first]) and all(c == 1 for c in counts[first:last + 1])
               and all(c == 0 for c in counts[last + 1:]) and counts[-1] == 0,
               "the watcher did not see one arrival and one leaving")
        places = []
        for o in seen[first:last + 1]:
            who, x, y = (int(v) for v in o["others"].split(":"))
            expect(who == visitor, f"the watcher saw {who}, not the visitor {visitor}")
            places.append((x, y))
        expect(places[0] == START, f"the visitor arrived at {places[0]}, not {START}")
        # It runs right; at the last place it may overshoot by a step and is put back on it.
        xs = [p[0] for p in places]
        peak = xs.index(max(xs))
        expect(all(b >= a for a, b in zip(xs[:peak + 1], xs[1:peak + 1])), f"the visitor went back: {xs}")
        expect(max(xs) - stop[0] <= 8, f"the visitor ran {max(xs) - stop[0]} past where it stopped")
        expect(places[-1] == stop, f"the watcher last saw the visitor at {places[-1]}, it stopped at {stop}")
        # Walked, not jumped: the figure passes between the relayed places.
        between = [p for p in set(places) if p not in relayed and p != START]
        expect(between, f"the visitor was only put on the relayed places: {sorted(set(places))}")
        expect(all(o["x"] == home["x"] and o["y"] == home["y"] for o in seen), "the watcher itself moved")
        check_screenshot(os.path.join(watcher.dir, "seen.png"), 800, 480, min_colours=12)
    finally:
        if watcher:
            watcher.stop()
        server.kill()
