"""Quick play from a fresh data directory, then a second start that continues the account."""
import os

from check import Run, WorldServer, check_screenshot, expect


def run(args, work):
    server = WorldServer(args, work, ["--hash-iterations", "10"])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "quick_play.txt", size="800x480", extra=addr)
        first.expect_status(0)
        expect(first.lines()[-1]["name"] == "khach", f"own character: {first.lines()[-1]}")
        log = server.log()
        guest = [l for l in log.splitlines() if "quick play: created qp_" in l]
        expect(len(guest) == 1, f"the server made no single quick-play account\n{log}")
        # The log shows only the start of the name: it is the account's credential.
        name = guest[0].split("created ", 1)[1].strip()
        expect(name.endswith("...") and len(name) == len("qp_abc..."), f"a whole quick-play name was logged: {name}")
        for line in (f"login {name} (quick play): ok", "updateData (-87)", "clientOk (-28/13)", "created character khach"):
            expect(line in log, f"the server log lacks {line!r}\n{log}")
        data = os.path.join(work, "data")
        expect(os.path.exists(os.path.join(data, "userAo0")), "the quick-play account was not stored")
        with open(os.path.join(data, "userAo0"), "rb") as f:
            expect(b"qp_" not in f.read(), "the quick-play account is stored in the clear")
        expect(not os.path.exists(os.path.join(data, "acc")) or os.path.getsize(os.path.join(data, "acc")) <= 2,
               "an ordinary account was left stored after a quick-play login")

        # Second start: the front screen offers "Chơi tiếp" and it logs the same account in.
        before = len(log)
        again = Run(args, work, "quick_play_again.txt", size="800x480", extra=addr)
        again.expect_status(0)
        expect(again.lines()[-1]["name"] == "khach", f"own character: {again.lines()[-1]}")
        check_screenshot(os.path.join(work, "front.png"), 800, 480, min_colours=12)
        log2 = server.log()[before:]
        expect(f"login {name} (quick play): ok" in log2, f"the second start did not continue {name}\n{log2}")
        expect("quick play: created" not in log2, f"the second start made a new account\n{log2}")
    finally:
        server.kill()
