"""Zones: the play screen's zone button asks the server for the zone list (29), which names
the map's zones with their players; picking another zone asks for the change (21) and the
server sends the map change and the same map in the new zone, at the same place."""
import os
import re

from check import Run, WorldServer, check_screenshot, expect

ENTERED = re.compile(r"#\d+ khudi: entered map (\d+) zone (\d+) at \((\d+), (\d+)\)")


def run(args, work):
    server = WorldServer(args, work, ["--hash-iterations", "10"])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        r = Run(args, work, "zones.txt", size="800x480", extra=addr)
        r.expect_status(0)
        lines = r.lines()
        log = server.log()
        entered = ENTERED.findall(log)
        expect(len(entered) == 1 and entered[0][1] == "0", f"did not enter zone 0 once\n{log}")
        home = int(entered[0][0])
        expect("request openUIZone (29)" in log and f"khudi: zone list of map {home}" in log,
               f"the zone list was not asked for\n{log}")
        expect(f"khudi: map {home} zone 1" in log, f"the server did not change the zone\n{log}")
        game = [o for o in lines if o["screen"] == "GameScr" and o["dialog"] == ""]
        before = [o for o in game if o["zone"] == 0]
        after = [o for o in game if o["zone"] == 1]
        expect(before and after, f"the state log does not show zone 0 then zone 1: {[o['zone'] for o in game]}")
        expect(after[-1]["map"] == home and (after[-1]["x"], after[-1]["y"]) == (before[-1]["x"], before[-1]["y"]),
               f"the zone change moved the player: {before[-1]} -> {after[-1]}")
        # Once in zone 1 the log never goes back.
        zones = [o["zone"] for o in game]
        expect(zones == sorted(zones), f"the zone went back: {zones}")
        check_screenshot(os.path.join(work, "zones.png"), 800, 480, min_colours=12)
    finally:
        server.kill()
