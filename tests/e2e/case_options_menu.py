"""The front screen's options menu against the world server."""
import os

from check import Run, WorldServer, check_screenshot, expect


def run(args, work):
    server = WorldServer(args, work)
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        r = Run(args, work, "options_menu.txt", size="800x480", extra=addr)
        r.expect_status(0)
        lines = r.lines()
        # Shown over the front screen, closed once an entry was chosen.
        shown = [o for o in lines if o["menu"]]
        expect(shown and all(o["screen"] == "ServerListScreen" for o in shown), "the options menu did not show")
        expect(lines[-1]["menu"] == "", "the menu stayed open after its choice")
        check_screenshot(os.path.join(work, "options.png"), 800, 480, min_colours=12)
        with open(os.path.join(work, "data", "lowGraphic"), "rb") as f:
            expect(f.read()[-1:] == b"\x01", "the low graphics choice was not stored")
    finally:
        server.kill()
