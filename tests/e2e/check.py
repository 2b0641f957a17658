#!/usr/bin/env python3
"""End-to-end checks of the client run headless from a script.

Usage: check.py CASE --client BIN --scripts DIR [--server BIN] [--keep]

Each case runs the real client in a fresh temporary directory (its own data directory)
and asserts on the exit status, stderr, the state log and the screenshots. Cases that need
the world server start it (--server) as a child on a free loopback port.
"""
import argparse
import json
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

FIELDS = ["step", "instance", "updates", "screen", "dialog", "connected", "map", "zone", "x", "y",
          "hp", "mp", "chars", "mobs", "npcs", "items", "info"]


class Failure(Exception):
    pass


def expect(cond, what):
    if not cond:
        raise Failure(what)


# ---------------------------------------------------------------- PNG reading (stdlib only)

def read_png(path):
    """Returns (width, height, bytes per pixel, unfiltered rows)."""
    with open(path, "rb") as f:
        data = f.read()
    expect(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    expect(header is not None, f"{path}: no header")
    width, height, depth, colour, _, _, interlace = header
    expect(depth == 8 and colour in (2, 6) and interlace == 0,
           f"{path}: unsupported PNG layout depth={depth} colour={colour} interlace={interlace}")
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    expect(len(raw) == height * (stride + 1), f"{path}: truncated image data")
    rows, prior = [], bytearray(stride)
    for r in range(height):
        start = r * (stride + 1)
        ftype = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        if ftype == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif ftype == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, prior))
        elif ftype == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prior[i]) >> 1)) & 0xFF
        elif ftype == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prior[i]
                c = prior[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        else:
            expect(ftype == 0, f"{path}: bad filter {ftype} in row {r}")
        rows.append(bytes(line))
        prior = line
    return width, height, bpp, rows


def distinct_colours(rows, bpp):
    seen = set()
    for line in rows:
        for i in range(0, len(line), bpp):
            seen.add(line[i:i + 3])
    return len(seen)


def check_screenshot(path, width, height, min_colours=24):
    expect(os.path.exists(path), f"no screenshot {path}")
    w, h, bpp, rows = read_png(path)
    expect((w, h) == (width, height), f"{path}: {w}x{h}, expected {width}x{height}")
    n = distinct_colours(rows, bpp)
    expect(n >= min_colours, f"{path}: only {n} distinct colours, looks blank")
    return rows, bpp


# ---------------------------------------------------------------- running the client

class Run:
    def __init__(self, args, work, script=None, size=None, extra=(), max_steps=None, log=True):
        self.log_path = os.path.join(work, "state.jsonl")
        cmd = [args.client, "--headless", "--data-dir", os.path.join(work, "data")]
        if size:
            cmd += ["--size", size]
        if script:
            cmd += ["--script", os.path.join(args.scripts, script)]
        if log:
            cmd += ["--state-log", self.log_path]
        if max_steps:
            cmd += ["--max-steps", str(max_steps)]
        cmd += list(extra)
        if KEY_FILE and "--client-key-file" not in cmd:
            cmd += ["--client-key-file", KEY_FILE]
        proc = subprocess.run(cmd, cwd=work, capture_output=True, text=True, timeout=60)
        self.status, self.stderr = proc.returncode, proc.stderr
        self.cmd = cmd

    def lines(self):
        if not os.path.exists(self.log_path):
            return []
        out = []
        with open(self.log_path, encoding="utf-8") as f:
            for n, text in enumerate(f, 1):
                obj = json.loads(text)
                expect(list(obj.keys())[:len(FIELDS)] == FIELDS, f"state line {n}: fields {list(obj.keys())}")
                out.append(obj)
        steps = [o["step"] for o in out]
        expect(steps == list(range(1, len(out) + 1)), f"state steps not consecutive: {steps[:20]}...")
        return out

    def expect_status(self, status):
        expect(self.status == status,
               f"exit {self.status}, expected {status}\ncommand: {' '.join(self.cmd)}\nstderr:\n{self.stderr}")


# ---------------------------------------------------------------- cases

def case_boot(args, work):
    run = Run(args, work, "boot.txt")
    run.expect_status(0)
    lines = run.lines()
    expect(len(lines) == 10, f"{len(lines)} state lines, expected 10")
    for o in lines[:9]:
        expect(o["screen"] == "" and o["instance"] == 1 and o["updates"] == 0, f"early step shows {o}")
    expect(lines[9]["screen"] == "SplashScr", f"step 10 shows {lines[9]['screen']!r}")
    expect(lines[9]["updates"] == 1, f"step 10: {lines[9]['updates']} game steps")
    # No --size: a first start opens at the default desktop size.
    check_screenshot(os.path.join(work, "boot.png"), 1024, 600)


def case_pace(args, work):
    # A script's 150 steps keep the real step of the default game speed (13.3 ms): about 2 s,
    # so step counts in scripts stand for the time the client's timers and the network take.
    started = time.monotonic()
    Run(args, work, "pace.txt", size="720x320").expect_status(0)
    paced = time.monotonic() - started
    expect(paced >= 1.8, f"150 paced steps took {paced:.2f} s, expected about 2 s")
    os.remove(os.path.join(work, "state.jsonl"))
    started = time.monotonic()
    Run(args, work, "pace.txt", size="720x320", extra=["--unpaced"]).expect_status(0)
    unpaced = time.monotonic() - started
    expect(unpaced < paced, f"--unpaced took {unpaced:.2f} s, paced {paced:.2f} s")


def case_max_steps(args, work):
    # No script: the real-time loop, stopped by the step limit.
    run = Run(args, work, size="800x480", max_steps=12)
    run.expect_status(0)
    lines = run.lines()
    expect(len(lines) == 12, f"{len(lines)} state lines, expected 12")
    expect(lines[-1]["screen"] == "SplashScr", f"step 12 shows {lines[-1]['screen']!r}")


def case_failures(args, work):
    run = Run(args, work, "until_timeout.txt")
    run.expect_status(3)
    expect("until_timeout.txt:3:" in run.stderr, f"the time-out does not name line 3:\n{run.stderr}")
    expect(len(run.lines()) == 6, "the until should have run exactly 5 steps after the wait")
    expect(not os.path.exists(os.path.join(work, "never.png")), "ran past the failed until")

    os.remove(run.log_path)
    run = Run(args, work, "unknown_command.txt")
    run.expect_status(2)
    expect("unknown_command.txt:3:" in run.stderr and "jump" in run.stderr,
           f"the parse error does not name line 3:\n{run.stderr}")
    expect(run.lines() == [], "a bad script must fail before running any step")

    run = Run(args, work, "cut_short.txt", max_steps=7)
    run.expect_status(4)
    expect(len(run.lines()) == 7, "the step limit should stop after 7 steps")

    run = Run(args, work, extra=["--size", "big"], log=False)
    run.expect_status(2)
    expect("--size" in run.stderr, f"bad option not explained:\n{run.stderr}")


def case_zoom(args, work):
    shots = {}
    for size in ("800x480", "1600x960"):
        sub = os.path.join(work, size)
        os.makedirs(sub)
        run = Run(args, sub, "splash_shot.txt", size=size)
        run.expect_status(0)
        w, h = (int(v) for v in size.split("x"))
        shots[size] = check_screenshot(os.path.join(sub, "splash.png"), w, h)
    # At zoom 2 the picture is drawn at twice the scale, not the zoom-1 frame in a corner:
    # its centre row must differ from its top row somewhere past the zoom-1 width.
    rows, bpp = shots["1600x960"]
    centre = rows[480]
    expect(len(set(centre[i:i + 3] for i in range(800 * bpp, 1600 * bpp, bpp))) > 4,
           "the right half of the zoom-2 frame is flat")


def case_two_instances(args, work):
    run = Run(args, work, "two_instances.txt", size="800x480")
    run.expect_status(0)
    lines = run.lines()
    expect(len(lines) == 43, f"{len(lines)} state lines, expected 43")
    first = lines[:12]
    expect(all(o["instance"] == 1 for o in first), "steps 1-12 belong to instance 1")
    expect(first[9]["screen"] == "SplashScr" and first[11]["updates"] == 3, f"instance 1 at step 12: {first[11]}")
    second = lines[12:42]
    expect(all(o["instance"] == 2 for o in second), "steps 13-42 belong to instance 2")
    # Instance 2 starts from scratch: nine upkeep steps, then its own splash.
    expect(all(o["screen"] == "" and o["updates"] == 0 for o in second[:9]), f"instance 2 early: {second[:9]}")
    expect(second[9]["screen"] == "SplashScr" and second[9]["updates"] == 1, f"instance 2 step 10: {second[9]}")
    back = lines[42]
    expect(back["instance"] == 1, f"step 43: {back}")
    # Instance 1 ran a game step in every one of steps 10..43 while it was off screen.
    expect(back["updates"] == 34, f"instance 1 did not keep stepping: {back['updates']} game steps")
    check_screenshot(os.path.join(work, "tab2.png"), 800, 480)


def store_server_choice(args, work, port=1):
    """Leaves a stored server choice in the work directory's data directory, so the splash
    connects instead of opening the server chooser. A first start migrates the fresh store,
    which would wipe a record written before it; the warm-up points at a closed port."""
    data = os.path.join(work, "data")
    warm = subprocess.run([args.client, "--headless", "--data-dir", data, "--size", "800x480",
                           "--max-steps", "12", "--server-list", f"Local:127.0.0.1:{port}:0,0,0"],
                          cwd=work, capture_output=True, text=True, timeout=60)
    expect(warm.returncode == 0, f"the warm-up start failed with {warm.returncode}:\n{warm.stderr}")
    with open(os.path.join(data, "svselect"), "wb") as f:
        f.write(bytes([0]))  # the first entry of the list
    return data


def case_dialog(args, work):
    store_server_choice(args, work)
    run = Run(args, work, "dialog.txt", size="800x480", extra=["--server-list", "Local:127.0.0.1:1:0,0,0"])
    run.expect_status(0)
    lines = run.lines()
    expect(lines and lines[-1]["dialog"] == "Máy chủ tắt hoặc mất sóng", f"last line {lines[-1:]}")
    expect(all(o["dialog"] == "" for o in lines[:-1]), "the dialog showed before its step")
    with open(run.log_path, "rb") as f:
        expect("Máy chủ".encode() in f.read(), "Vietnamese text was escaped instead of passed through")


# ---------------------------------------------------------------- the world server

# The token key of the last world server started: clients started by Run use it.
KEY_FILE = None


class WorldServer:
    """realmside-world on a free port; its stderr goes to a file in the work directory. Its token
    key is made in the client's default place (data/keys/client.key of the work directory)."""

    def __init__(self, args, work, extra=(), port=0):
        global KEY_FILE
        expect(args.server, "this case needs --server")
        self.err_path = os.path.join(work, "server.log")
        self.err = open(self.err_path, "ab")
        extra = list(extra)
        if "--client-key-file" not in extra:
            extra += ["--client-key-file", os.path.join(work, "data", "keys", "client.key")]
        KEY_FILE = extra[extra.index("--client-key-file") + 1]
        self.proc = subprocess.Popen([args.server, "--port", str(port), "--db", ":memory:", *extra],
                                     stdout=subprocess.PIPE, stderr=self.err)
        self.port = self.secondary_port = None
        deadline = time.monotonic() + 10
        # Read from the descriptor itself: both lines can come in one read, and a line left in
        # a buffered reader would keep select() waiting until the deadline.
        pending = b""
        fd = self.proc.stdout.fileno()
        while self.secondary_port is None and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if not ready:
                continue
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                word, _, value = line.decode().strip().partition(" ")
                if word == "port":
                    self.port = int(value)
                elif word == "secondary-port":
                    self.secondary_port = int(value)
        if self.port is None:
            self.kill()
            raise Failure(f"the world server announced no port\n{self.log()}")

    def log(self):
        self.err.flush()
        with open(self.err_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_log(self, text, count=1, timeout=30):
        """Waits until the log holds TEXT COUNT times; returns the log."""
        deadline = time.monotonic() + timeout
        while True:
            log = self.log()
            if log.count(text) >= count:
                return log
            if time.monotonic() > deadline:
                raise Failure(f"the server logged {text!r} {log.count(text)} times, not {count}\n{log}")
            time.sleep(0.05)

    def wait_left(self, name, times=1):
        """Waits until NAME has left TIMES times. A character moved in the database must have
        left first: the server stores the place it leaves at when it handles the closed
        connection, which can come after the client has exited."""
        return self.wait_log(f"world: {name} left, place stored", times)

    def stop(self):
        """SIGTERM; returns the exit status."""
        self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.kill()
            return None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.err.close()


class StateLog(Run):
    """The state log of a client run started elsewhere."""

    def __init__(self, log_path):
        self.log_path = log_path

    def so_far(self):
        """The whole lines the client has written yet (the last may still be unfinished)."""
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, "rb") as f:
            return [json.loads(t) for t in f.read().split(b"\n")[:-1]]


class Client(StateLog):
    """A client of its own (its data directory and state log under WORK/NAME) running a
    script in the background while the case does something else."""

    def __init__(self, args, work, name, addr, size="800x480"):
        self.args, self.name, self.addr, self.size = args, name, addr, size
        self.dir = os.path.join(work, name)
        os.makedirs(self.dir)
        super().__init__(os.path.join(self.dir, "state.jsonl"))
        self.proc = None

    def start(self, script):
        """Runs SCRIPT, with a new state log."""
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        cmd = [self.args.client, "--headless", "--data-dir", os.path.join(self.dir, "data"), "--size", self.size,
               "--script", os.path.join(self.args.scripts, script), "--state-log", self.log_path, *self.addr]
        if KEY_FILE:
            cmd += ["--client-key-file", KEY_FILE]
        self.proc = subprocess.Popen(cmd, cwd=self.dir, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def wait_for(self, wanted, timeout=30):
        """The first state line for which WANTED holds, while the script runs; None if none
        came in TIMEOUT seconds or the script ended first."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.proc.poll() is None:
            found = [o for o in self.so_far() if wanted(o)]
            if found:
                return found[0]
            time.sleep(0.05)
        return None

    def finish(self, timeout):
        """Waits for the script's end, which must be a success; returns the client's stderr."""
        try:
            _, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.stop()
            raise Failure(f"{self.name}: the client did not finish in {timeout} s")
        expect(self.proc.returncode == 0, f"{self.name}: exit {self.proc.returncode}\n{err}")
        return err

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()


def wait_for_state(log_path, client, field, value, timeout):
    """Follows the state log of a running client until FIELD equals VALUE."""
    deadline = time.monotonic() + timeout
    seen = 0
    while time.monotonic() < deadline:
        if os.path.exists(log_path):
            with open(log_path, "rb") as f:
                lines = f.read().split(b"\n")
            for text in lines[seen:-1]:  # the last piece may be a line still being written
                if json.loads(text.decode("utf-8")).get(field) == value:
                    return True
            seen = max(seen, len(lines) - 1)
        if client.poll() is not None:
            return False
        time.sleep(0.005)
    return False


def case_greeting(args, work):
    greeting = "Chào mừng đến Realmside"
    server = WorldServer(args, work, ["--greeting", greeting])
    try:
        data = os.path.join(work, "data")
        # A first start migrates the fresh store, which would wipe a record written before it;
        # it points at a closed port so the server sees nothing of it.
        warm = subprocess.run([args.client, "--headless", "--data-dir", data, "--size", "800x480",
                               "--max-steps", "12", "--server-list", "Local:127.0.0.1:1:0,0,0"],
                              cwd=work, capture_output=True, text=True, timeout=60)
        expect(warm.returncode == 0, f"the warm-up start failed with {warm.returncode}:\n{warm.stderr}")
        with open(os.path.join(data, "svselect"), "wb") as f:
            f.write(bytes([0]))  # the stored server choice: the first entry of the list
        log_path = os.path.join(work, "state.jsonl")
        cmd = [args.client, "--headless", "--data-dir", data, "--size", "800x480",
               "--script", os.path.join(args.scripts, "greeting.txt"), "--state-log", log_path,
               "--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        client = subprocess.Popen(cmd, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            greeted = wait_for_state(log_path, client, "dialog", greeting, 30)
            # A connection lost within 500 ms of connecting counts as a failed connect, which
            # the splash answers by reconnecting; stop the server once the link is older.
            if greeted:
                time.sleep(1.0)
            status = server.stop() if greeted else None
            out, err = client.communicate(timeout=30)
        finally:
            if client.poll() is None:
                client.kill()
                client.wait()
        log = server.log()
        expect(greeted, f"the greeting never showed\nclient stderr:\n{err}\nserver log:\n{log}")
        expect(client.returncode == 0, f"client exit {client.returncode}\nstderr:\n{err}\nserver log:\n{log}")
        expect(status == 0, f"the server exited with {status} on SIGTERM\n{log}")
        # Both sessions finished the key exchange and described the client.
        for endpoint in ("main", "secondary"):
            expect(f" {endpoint}: key sent" in log, f"no key exchange on the {endpoint} session\n{log}")
            expect(f" {endpoint}: client description" in log, f"no client description on the {endpoint} session\n{log}")
        expect(log.count("client description:") == 2, f"expected 2 client descriptions\n{log}")
        expect("shutting down" in log, f"the server did not shut down cleanly\n{log}")
        expect("dropped undecodable" not in log, f"the server could not decode a request\n{log}")
        states = StateLog(log_path).lines()
        expect(states and states[-1]["dialog"] == "Máy chủ tắt hoặc mất sóng", f"last line {states[-1:]}")
        greeted_at = next(i for i, s in enumerate(states) if s["dialog"] == greeting)
        expect(states[greeted_at]["connected"], f"not connected when greeted: {states[greeted_at]}")
        expect(not states[-1]["connected"], f"still connected after the server stopped: {states[-1]}")
    finally:
        server.kill()


def case_server_select(args, work):
    greeting = "Chào mừng đến Realmside"
    server = WorldServer(args, work, ["--greeting", greeting])
    try:
        for size in ("800x480", "1600x960"):
            sub = os.path.join(work, size)
            os.makedirs(sub)
            run = Run(args, sub, "server_select.txt", size=size,
                      extra=["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"])
            run.expect_status(0)
            lines = run.lines()
            screens = [o["screen"] for o in lines]
            expect("ServerScr" in screens, f"the chooser never showed: {screens[-5:]}")
            first_front = screens.index("ServerListScreen") if "ServerListScreen" in screens else -1
            expect(first_front > screens.index("ServerScr"), "the front screen did not follow the chooser")
            expect(lines[-1]["dialog"] == greeting and lines[-1]["connected"], f"last line {lines[-1]}")
            w, h = (int(v) for v in size.split("x"))
            for shot in ("chooser.png", "front.png"):
                check_screenshot(os.path.join(sub, shot), w, h, min_colours=12)
            with open(os.path.join(sub, "data", "svselect"), "rb") as f:
                expect(f.read()[:1] == bytes([0]), "the chosen server was not stored")
        log = server.log()
        expect(log.count("client description:") >= 2, f"the server saw no client\n{log}")
    finally:
        server.kill()


def case_front_road(args, work):
    server = WorldServer(args, work, ["--hash-iterations", "10"])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "front_road.txt", size="800x480", extra=addr)
        first.expect_status(0)
        lines = first.lines()
        screens = [o["screen"] for o in lines]
        for a, b in (("ServerScr", "ServerListScreen"), ("ServerListScreen", "AccountRegisterScreen"),
                     ("AccountRegisterScreen", "CreateCharScr"), ("CreateCharScr", "ChooseCharScr")):
            expect(a in screens and b in screens and screens.index(a) < screens.index(b),
                   f"{a} did not lead to {b}: {sorted(set(screens))}")
        expect(lines[-1]["name"] == "hiepsi" and lines[-1]["gold"] == 0, f"own character: {lines[-1]}")
        for shot in ("create.png", "choose.png"):
            check_screenshot(os.path.join(work, shot), 800, 480, min_colours=12)
        log = server.log()
        for line in ("register tester7: registered", "login tester7: ok", "updateData (-87)",
                     "updateMap (-28/6)", "updateSkill (-28/7)", "updateItem (-28/8)", "clientOk (-28/13)",
                     "created character hiepsi", "playing hiepsi"):
            expect(line in log, f"the server log lacks {line!r}\n{log}")
        data = os.path.join(work, "data")
        for record in ("TVdataVersion", "TVmapVersion", "TVskillVersion", "TVitemVersion", "TVitem0", "TVmap"):
            expect(os.path.exists(os.path.join(data, record)), f"record {record} was not stored")
        with open(os.path.join(data, "pass"), "rb") as f:
            expect(b"secret77" not in f.read(), "the remembered password is stored in the clear")

        # Second start: remembered account, no data requests, clientOk at once.
        before = len(log)
        again = Run(args, work, "front_road_again.txt", size="800x480", extra=addr)
        again.expect_status(0)
        expect(again.lines()[-1]["name"] == "hiepsi", f"own character: {again.lines()[-1]}")
        log2 = server.log()[before:]
        expect("login tester7: ok" in log2 and "clientOk (-28/13)" in log2, f"no login or clientOk\n{log2}")
        for request in ("updateData", "updateMap", "updateSkill", "updateItem"):
            expect(request not in log2, f"the second start asked for {request}\n{log2}")

        # Third start: a wrong password brings the server's notice and the front screen.
        before = len(server.log())
        wrong = Run(args, work, "front_road_wrong.txt", size="800x480", extra=addr)
        wrong.expect_status(0)
        last = wrong.lines()[-1]
        expect(last["screen"] == "ServerListScreen" and last["name"] == "", f"after the refusal: {last}")
        log3 = server.log()[before:]
        expect("login tester7: refused" in log3 and "login tester7: ok" not in log3,
               f"the server did not refuse the login\n{log3}")
        expect("wrongpass" not in server.log(), "a password reached the server log")
    finally:
        server.kill()


CASES = {
    "boot": case_boot,
    "max_steps": case_max_steps,
    "pace": case_pace,
    "failures": case_failures,
    "zoom": case_zoom,
    "two_instances": case_two_instances,
    "dialog": case_dialog,
    "greeting": case_greeting,
    "server_select": case_server_select,
    "front_road": case_front_road,
}


def load_case_files():
    """Cases of their own files: case_NAME.py beside this one, each with run(args, work).

    They import what they share from this module (`from check import ...`)."""
    import importlib.util
    here = os.path.dirname(os.path.abspath(__file__))
    sys.modules.setdefault("check", sys.modules[__name__])
    for name in sorted(os.listdir(here)):
        if name.startswith("case_") and name.endswith(".py"):
            found = importlib.util.spec_from_file_location(name[:-3], os.path.join(here, name))
            module = importlib.util.module_from_spec(found)
            found.loader.exec_module(module)
            CASES[name[len("case_"):-3]] = module.run


def main():
    load_case_files()
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--client", required=True)
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--server", help="the world server binary (cases that need a server)")
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    args = parser.parse_args()
    args.client = os.path.abspath(args.client)
    args.scripts = os.path.abspath(args.scripts)
    if args.server:
        args.server = os.path.abspath(args.server)
    work = tempfile.mkdtemp(prefix=f"rs-e2e-{args.case}-")
    try:
        CASES[args.case](args, work)
    except Failure as e:
        print(f"FAIL {args.case}: {e}\n(work directory kept: {work})", file=sys.stderr)
        return 1
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    print(f"ok {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
