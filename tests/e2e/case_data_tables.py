"""The game data records a client stores after its first data check hold what the content
folder describes: the bytes are rebuilt here from the text files, independently of the
server's encoder, in the record layouts the client decodes."""
import os
import struct

from check import Run, WorldServer, expect

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")


def rows(name):
    """The rows of a content table as dicts, by its header line."""
    header, out = None, []
    with open(os.path.join(CONTENT, name), encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
            else:
                out.append(dict(zip(header, cells)))
    return out


def h(v):
    return struct.pack(">h", int(v))


def b(v):
    return struct.pack(">b", int(v))


def placed(cell):
    pic, dx, dy = (cell.split(":") + ["0", "0"])[:3] if ":" in cell else (cell, "0", "0")
    return h(pic) + b(dx) + b(dy)


def shorts(text):
    vals = text.split()
    return h(len(vals)) + b"".join(h(v) for v in vals)


def icon_table(args, zoom):
    """The icon table the asset tool wrote beside the icon sheets it laid out."""
    path = os.path.join(os.path.dirname(args.client), "assets", "world", f"x{zoom}", "TV_image")
    with open(path, "rb") as f:
        return f.read()


def expected_records():
    parts = {int(r["id"]): r for r in rows("parts.tsv")}
    tv_part = h(max(parts) + 1)
    for pid in range(max(parts) + 1):
        if pid in parts:
            tv_part += b(parts[pid]["type"]) + b"".join(placed(c) for c in parts[pid]["pictures"].split())
        else:  # an id without a row: a head without pictures
            tv_part += b(0) + (h(-1) + b(0) + b(0)) * 3

    effects = rows("effects.tsv")
    tv_effect = h(len(effects))
    for r in effects:
        frames = r["frames"].split()
        tv_effect += h(r["id"]) + b(len(frames)) + b"".join(placed(c) for c in frames)

    arrows = rows("arrows.tsv")
    tv_arrow = h(len(arrows)) + b"".join(h(r["id"]) + h(r["pic0"]) + h(r["pic1"]) + h(r["pic2"]) for r in arrows)

    darts = rows("darts.tsv")
    tv_dart = h(len(darts))
    for r in darts:
        tv_dart += h(r["id"]) + h(r["nupdate"]) + h(r["va"]) + h(r["xdpercent"])
        for col in ("tail", "tailborder", "xd1", "xd2"):
            tv_dart += shorts(r[col])
        for col in ("head", "headborder"):
            lines = r[col].split("|") if r[col].strip() else []
            tv_dart += h(len(lines)) + b"".join(shorts(x) for x in lines)

    paints = rows("skill_paints.tsv")
    frames = rows("skill_paint_frames.tsv")
    tv_skill = h(len(paints))
    cols = ("eff0", "e0dx", "e0dy", "eff1", "e1dx", "e1dy", "eff2", "e2dx", "e2dy", "arrow", "adx", "ady")
    for p in paints:
        tv_skill += h(p["id"]) + h(p["hit"]) + b(p["numeff"])
        for form in ("stand", "fly"):
            mine = [f for f in frames if f["paint"] == p["id"] and f["form"] == form]
            tv_skill += b(len(mine)) + b"".join(b(f["status"]) + b"".join(h(f[c]) for c in cols) for f in mine)

    return {"TV_part": tv_part, "TV_effect": tv_effect, "TV_arrow": tv_arrow, "TV_dart": tv_dart,
            "TV_skill": tv_skill}


def run(args, work):
    server = WorldServer(args, work, ["--hash-iterations", "10"])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "data_tables.txt", size="800x480", extra=addr)
        first.expect_status(0)
        log = server.log()
        for line in ("updateData (-87)", "clientOk (-28/13)"):
            expect(line in log, f"the server log lacks {line!r}\n{log}")
        data = os.path.join(work, "data")
        # The icon table is the one of the client's zoom (800x480 is zoom 1).
        for name, want in {**expected_records(), "TV_image": icon_table(args, 1)}.items():
            path = os.path.join(data, name)
            expect(os.path.exists(path), f"record {name} was not stored")
            with open(path, "rb") as f:
                got = f.read()
            expect(got == want, f"record {name}: {len(got)} bytes differ from the content's {len(want)}")
        # The client decoded every table when the data check completed.
        for err in ("ReadDart", "readEfect", "readArrow", "readSkill", "readPart"):
            expect(err not in first.stderr, f"the client could not decode a table ({err}):\n{first.stderr}")
    finally:
        server.kill()
