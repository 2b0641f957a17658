"""An icon the client's packaged pictures do not hold: drawn on the character screens, it is
asked for, arrives from the world server, is kept and drawn; the next start draws it from
what was kept without asking."""
import os
import re

from check import Run, WorldServer, check_screenshot, expect, read_png

SENT = re.compile(r"icon (\d+) \(x1\): sent \d+ bytes")


def assets_without_head_sheet(args, work):
    """The client's packaged pictures, all but the zoom-1 sheet of heads (links, not copies)."""
    real = os.path.join(os.path.dirname(args.client), "assets")
    mine = os.path.join(work, "assets")
    os.makedirs(os.path.join(mine, "x1", "img"))
    for name in os.listdir(real):
        if name != "x1":
            os.symlink(os.path.join(real, name), os.path.join(mine, name))
    for name in os.listdir(os.path.join(real, "x1")):
        if name != "img":
            os.symlink(os.path.join(real, "x1", name), os.path.join(mine, "x1", name))
    for name in os.listdir(os.path.join(real, "x1", "img")):
        if name != "Big2.png":
            os.symlink(os.path.join(real, "x1", "img", name), os.path.join(mine, "x1", "img", name))
    return real, mine


def resource_set_without_head_sheet(real, work):
    """The world's resource set without the head sheets: the client must ask for each head."""
    res = os.path.join(work, "res")
    os.makedirs(res)
    for name in os.listdir(real):
        if name != "resources.tsv":
            os.symlink(os.path.join(real, name), os.path.join(res, name))
    with open(os.path.join(real, "resources.tsv"), encoding="utf-8") as f:
        lines = [line for line in f if "/img/Big2\t" not in line]
    manifest = os.path.join(res, "resources.tsv")
    with open(manifest, "w", encoding="utf-8") as f:
        f.writelines(lines)
    return manifest


def draws_icon(shot, icon_path, x, feet):
    """Whether the screenshot shows the icon as the head of the figure standing at (x, feet):
    every opaque pixel of the picture above the neck (the body, drawn after the head, covers
    its last rows), its top 33 pixels above the feet (32 while breathing out), centred on the
    feet."""
    rows, bpp = shot
    w, h, ibpp, icon = read_png(icon_path)
    expect(ibpp == 4, f"{icon_path}: no alpha")
    neck = 3
    for bob in (0, 1):
        top = feet - 33 + bob
        left = x - w // 2
        if all(icon[y][i * 4 + 3] != 255 or
               rows[top + y][(left + i) * bpp:(left + i) * bpp + 3] == icon[y][i * 4:i * 4 + 3]
               for y in range(h - neck) for i in range(w)):
            return True
    return False


def run(args, work):
    real = os.path.join(os.path.dirname(args.client), "assets")
    manifest = resource_set_without_head_sheet(real, work)
    server = WorldServer(args, work, ["--hash-iterations", "10", "--resources", manifest])
    try:
        real, mine = assets_without_head_sheet(args, work)
        extra = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0", "--assets", mine]
        first = Run(args, work, "icons_first.txt", size="800x480", extra=extra)
        first.expect_status(0)
        log = server.log()
        sent = sorted({int(i) for i in SENT.findall(log)})
        expect(sent, f"no icon was asked for\n{log}")
        expect(all(2027 <= i <= 2053 for i in sent), f"icons other than the creation heads were asked for: {sent}")
        data = os.path.join(work, "data")
        for icon in sent:
            with open(os.path.join(real, "world", "x1", "icon", f"{icon}.png"), "rb") as f:
                picture = f.read()
            kept = os.path.join(data, f"x1icon{icon}")
            expect(os.path.exists(kept), f"icon {icon} was not kept")
            with open(kept, "rb") as f:
                record = f.read()
            expect(record[1:] == picture and record[0] != 0, f"icon {icon} was kept as {len(record)} other bytes")
        # The listed character's head is the picture that arrived.
        shot = check_screenshot(os.path.join(work, "choose.png"), 800, 480, min_colours=12)
        heads = [i for i in sent if draws_icon(shot, os.path.join(real, "world", "x1", "icon", f"{i}.png"), 280, 205)]
        expect(len(heads) == 1, f"the choice screen shows none of the icons that arrived ({sent}) as the head")

        # The next start draws it from what was kept, without asking.
        before = len(log)
        again = Run(args, work, "icons_again.txt", size="800x480", extra=extra)
        again.expect_status(0)
        log2 = server.log()[before:]
        expect("requestIcon" not in log2 and not SENT.search(log2), f"the second start asked for icons\n{log2}")
        shot2 = check_screenshot(os.path.join(work, "choose.png"), 800, 480, min_colours=12)
        expect(draws_icon(shot2, os.path.join(real, "world", "x1", "icon", f"{heads[0]}.png"), 280, 205),
               "the second start does not show the kept head")
    finally:
        server.kill()
