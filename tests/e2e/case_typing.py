"""Typing Vietnamese into the login screen of the headless client, against the local world
server: what the fields hold (state log) and what the screen shows."""
import os

from check import Run, WorldServer, check_screenshot, expect


def run(args, work):
    server = WorldServer(args, work)
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        r = Run(args, work, "typing.txt", size="800x480", extra=addr)
        r.expect_status(0)
        lines = r.lines()
        typed = [l["field"] for l in lines if l["screen"] == "LoginScr" and l["field"]]
        # Every value the account field went through, in order, each a whole edit: no half
        # characters, no letter entered twice.
        seen = []
        for v in typed:
            if not seen or seen[-1] != v:
                seen.append(v)
        expect(seen == ["Hiệp sĩ Đạt", "Hiệp sĩ Đạ", "Hiệp sĩ xĐạ", "Hiệp sĩ xĐạ7_A@b", "********"],
               f"field values: {seen}")
        expect(lines[-1]["screen"] == "LoginScr", f"last state: {lines[-1]}")
        empty, bpp = check_screenshot(os.path.join(work, "typing_empty.png"), 800, 480, min_colours=12)
        text, _ = check_screenshot(os.path.join(work, "typing_text.png"), 800, 480, min_colours=12)
        # The account field's box (320..480 wide, from y 200) changed; allow for the caret.
        changed = sum(1 for y in range(200, 224) for x in range(330, 470)
                      if empty[y][x * bpp:x * bpp + 3] != text[y][x * bpp:x * bpp + 3])
        expect(changed > 60, f"the typed text did not show in the account field ({changed} pixels changed)")
        # Typing stays on the client: nothing was sent as a login.
        expect("login " not in server.log(), f"a login reached the server\n{server.log()}")
    finally:
        server.kill()
