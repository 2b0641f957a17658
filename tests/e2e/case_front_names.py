"""The names a Vietnamese player types, end to end: an e-mail address as the account, a
character named "Hiệp Sĩ" shown on the choice screen with the look picked at creation, and a
refused registration that leaves nothing behind for the next start to offer."""
import os
import re

from check import Run, WorldServer, check_screenshot, expect

# Head part by race and hair style, as the creation screen shows it (content/Races.h).
HEADS = {0: (106, 108, 127), 1: (111, 112, 128), 2: (105, 107, 126)}
CREATED = re.compile(r"created character Hiệp Sĩ \((\d+), race (\d), head (\d+)\)")


def figure(rows, bpp, x, feet):
    """The pixels of the character drawn with its feet at (x, feet), {(dx, dy): colour} without
    the background: the legs, and everything above them."""
    background = rows[feet - 20][(x - 12) * bpp:(x - 12) * bpp + 3]  # beside the arms

    def part(top, bottom):
        out = {}
        for y in range(top, bottom):
            for px in range(x - 10, x + 11):
                c = rows[y][px * bpp:px * bpp + 3]
                if c != background:
                    out[(px - x, y - feet)] = c
        return out

    # Rows from feet - 3 down hold the shadow, which takes its colour from the ground under it;
    # the creation screen frames its preview just above the head (feet - 41).
    return part(feet - 11, feet - 3), part(feet - 40, feet - 11)


def same_figure(a, b):
    """Whether two figures wear the same head. The standing figure breathes: every other frame
    draws another body and other legs a pixel lower, so the two pictures may hold different
    frames. The head stays the same picture in both: compare its rows above the neck (the
    body covers the last ones), one picture shifted by a pixel or not."""
    legs_a, upper_a = a
    legs_b, upper_b = b
    if not legs_a or not legs_b or len(upper_a) < 60 or len(upper_b) < 60:
        return False

    def row(pixels, dy):
        return {dx: c for (dx, y), c in pixels.items() if y == dy}

    return any(all(row(upper_a, dy) == row(upper_b, dy + shift) for dy in range(-39, -20))
               for shift in (-1, 0, 1))


def run(args, work):
    server = WorldServer(args, work, ["--hash-iterations", "10"])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "names_register.txt", size="800x480", extra=addr)
        first.expect_status(0)
        lines = first.lines()
        expect(lines[-1]["name"] == "Hiệp Sĩ", f"own character: {lines[-1]}")
        log = server.log()
        for line in ("register hiep@mail.vn: registered", "login hiep@mail.vn: ok", "playing Hiệp Sĩ"):
            expect(line in log, f"the server log lacks {line!r}\n{log}")
        made = CREATED.search(log)
        expect(made, f"no character was created\n{log}")
        race, head = int(made.group(2)), int(made.group(3))
        expect(head in HEADS[race], f"race {race} was sent head {head}")
        data = os.path.join(work, "data")
        with open(os.path.join(data, "acc"), "rb") as f:
            expect(f.read()[2:] == b"hiep@mail.vn", "the registered account is not the one remembered")

        # The choice screen draws the character the creation screen showed, pixel for pixel.
        create, bpp = check_screenshot(os.path.join(work, "create.png"), 800, 480, min_colours=12)
        choose, _ = check_screenshot(os.path.join(work, "choose.png"), 800, 480, min_colours=12)
        shown = figure(create, bpp, 400, 275)
        listed = figure(choose, bpp, 280, 205)
        expect(same_figure(shown, listed), "the choice screen draws another character than the one created")

        # Another player asks for the same account: refused, nothing remembered.
        other = os.path.join(work, "other")
        os.makedirs(other)
        before = len(log)
        taken = Run(args, other, "names_taken.txt", size="800x480", extra=addr)
        taken.expect_status(0)
        expect("register hiep@mail.vn: refused: name taken" in server.log()[before:],
               f"the server did not refuse the taken name\n{server.log()[before:]}")
        for record in ("acc", "pass"):
            path = os.path.join(other, "data", record)
            expect(not os.path.exists(path) or os.path.getsize(path) <= 2, f"record {record} kept a refused account")
        again = Run(args, other, "names_again.txt", size="800x480", extra=addr)
        again.expect_status(0)
        screens = {o["screen"] for o in again.lines()}
        expect("LoginScr" not in screens, "the next start offered the refused account")
        expect("login hiep@mail.vn" not in server.log()[before:], "the refused account was logged in with")
    finally:
        server.kill()
