"""Two accounts at once: each client instance registers and plays its own account."""
import os

from check import Run, WorldServer, check_screenshot, expect


def run(args, work):
    server = WorldServer(args, work, ["--hash-iterations", "10"])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        r = Run(args, work, "two_accounts.txt", size="800x480", extra=addr)
        r.expect_status(0)
        lines = r.lines()
        mine = {1: [o for o in lines if o["instance"] == 1], 2: [o for o in lines if o["instance"] == 2]}
        expect(mine[2] and mine[2][-1]["name"] == "kiemsi", f"instance 2 ended as {mine[2][-1:]}")
        expect(mine[1][-1]["name"] == "hiepsi", f"instance 1 ended as {mine[1][-1]}")
        expect(all(o["name"] in ("", "kiemsi") for o in mine[2]), "instance 2 showed instance 1's character")
        check_screenshot(os.path.join(work, "front2.png"), 800, 480, min_colours=12)

        log = server.log()
        for line in ("login tester1: ok", "playing hiepsi", "login tester2: ok", "playing kiemsi"):
            expect(line in log, f"the server log lacks {line!r}\n{log}")
        # The second instance finds the templates the first one stored: it asks for none.
        second = log[log.index("login tester2: ok"):]
        for request in ("updateData", "updateMap", "updateSkill", "updateItem"):
            expect(request not in second, f"instance 2 asked for {request}\n{second}")
        expect("clientOk (-28/13)" in second, f"instance 2 sent no clientOk\n{second}")

        # Each instance remembers its own account under its own record names.
        data = os.path.join(work, "data")
        for record, account in (("acc", b"tester1"), ("acc2", b"tester2")):
            with open(os.path.join(data, record), "rb") as f:
                expect(f.read()[2:] == account, f"record {record} does not hold {account!r}")
        for record in ("pass", "pass2"):
            with open(os.path.join(data, record), "rb") as f:
                expect(b"secret" not in f.read(), f"record {record} holds a password in the clear")
    finally:
        server.kill()
