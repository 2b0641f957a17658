"""The pop-up command menu on the login screen, against the local world server."""
import os

from check import Run, WorldServer, check_screenshot, expect


def run(args, work):
    server = WorldServer(args, work)
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        r = Run(args, work, "menu.txt", size="800x480", extra=addr)
        r.expect_status(0)
        lines = r.lines()
        shown = [l for l in lines if l["menu"]]
        expect(shown, "the menu never showed")
        menus = set(l["menu"] for l in shown)
        expect(len(menus) == 1, f"the menu changed while shown: {menus}")
        # The script counts on these places; the middle captions belong to the login screen.
        entries = shown[0]["menu"].split("|")
        expect(len(entries) == 5 and entries[0] == "Đăng ký tài khoản mới" and entries[1] == "Chọn máy chủ"
               and entries[-1] == "Thoát", f"menu entries: {entries}")
        expect(all(l["screen"] == "LoginScr" for l in shown),
               f"the menu showed over {set(l['screen'] for l in shown)}")
        login = [l for l in lines if l["screen"] == "LoginScr"]
        expect(all(l["field"] == "" for l in login), f"typing reached the screen under the menu: "
               f"{set(l['field'] for l in login)}")
        # Opened four times: each opening is a run of shown lines.
        openings = sum(1 for a, b in zip(lines, lines[1:]) if not a["menu"] and b["menu"])
        expect(openings == 4, f"the menu opened {openings} times, expected 4")
        # "Thoát" ended the client from the login screen with the menu closed.
        last = lines[-1]
        expect(last["screen"] == "LoginScr" and last["menu"] == "", f"last state: {last}")
        expect(any(l["screen"] == "ServerListScreen" for l in lines[lines.index(shown[0]):]),
               "choosing 'Chọn máy chủ' did not return to the front screen")
        check_screenshot(os.path.join(work, "menu.png"), 800, 480, min_colours=12)
    finally:
        server.kill()
