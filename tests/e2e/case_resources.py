"""The resource download end to end: a fresh data directory downloads the local server's set
(progress rising, never 100 before the completion) and stores it with its version; the next
start downloads nothing; a background removed by hand brings the download back; a server
stopped mid-download is waited for and the download retried; the fourth failure in a row asks
the player; a client with another key is refused and the server's log says why."""
import json
import os
import re
import subprocess
import time

from check import Failure, Run, StateLog, WorldServer, expect


def records(data):
    return set(os.listdir(data))


def stored_version(data):
    with open(os.path.join(data, "ResVersion"), "rb") as f:
        raw = f.read()
    return int(raw[2:2 + int.from_bytes(raw[:2], "big")].decode())


def server_version(server):
    found = re.findall(r"resource set .*version (\d+)", server.log())
    expect(found, f"the server announced no resource set\n{server.log()}")
    return int(found[-1])


class Follower:
    """Reads the state log of a running client line by line."""

    def __init__(self, path, client):
        self.path, self.client, self.seen = path, client, 0

    def until(self, pred, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.path):
                with open(self.path, "rb") as f:
                    lines = f.read().split(b"\n")[:-1]  # the last piece may be a line still being written
                for text in lines[self.seen:]:
                    self.seen += 1
                    state = json.loads(text.decode("utf-8"))
                    if pred(state):
                        return state
            if self.client.poll() is not None:
                break
            time.sleep(0.005)
        raise Failure(f"{what}: not seen (client exit {self.client.poll()})")


def wait_for_transfer(server, n, timeout=30):
    """Until the server has begun sending the set for the n-th time, then a little longer, so
    the client holds a few files of it (the files go out one per 100 ms)."""
    deadline = time.monotonic() + timeout
    while server.log().count("resources: sending") < n:
        expect(time.monotonic() < deadline, f"transfer {n} never started\n{server.log()}")
        time.sleep(0.01)
    time.sleep(0.35)


def interrupted_downloads(lines):
    """The downloads that a failure ended, each as the percents it showed."""
    out, shown = [], []
    for o in lines:
        if o["resources"] == "download":
            shown.append(o["percent"])
        elif o["resources"] == "failed" and shown:
            out.append(shown)
            shown = []
    return out


def start_client(args, work, script, addr):
    log_path = os.path.join(work, "state.jsonl")
    if os.path.exists(log_path):
        os.remove(log_path)
    cmd = [args.client, "--headless", "--data-dir", os.path.join(work, "data"), "--size", "800x480",
           "--script", os.path.join(args.scripts, script), "--state-log", log_path, *addr]
    # Its log goes to a file: a pipe nobody reads while following would stall it once full.
    client = subprocess.Popen(cmd, cwd=work, stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(work, "client.log"), "wb"))
    client.err_path = os.path.join(work, "client.log")
    return client, Follower(log_path, client)


def finish(client, timeout=60):
    try:
        client.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        client.kill()
        client.wait()
    with open(client.err_path, encoding="utf-8", errors="replace") as f:
        return client.returncode, f.read()


def fresh_second_and_missing_background(args, work):
    os.makedirs(work, exist_ok=True)
    server = WorldServer(args, work)
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "resources_fresh.txt", size="800x480", extra=addr)
        first.expect_status(0)
        lines = first.lines()
        downloading = [o for o in lines if o["resources"] == "download"]
        expect(downloading, "no download")
        shown = [o["percent"] for o in downloading]
        expect(all(a <= b for a, b in zip(shown, shown[1:])), f"percent went back: {shown}")
        expect(any(0 < p < 100 for p in shown), f"no progress between 0 and 100: {shown}")
        expect(all(p < 100 for p in shown), "percent showed 100 before the completion")
        at_100 = next(o for o in lines if o["percent"] == 100)
        expect(at_100["resources"] == "ready", f"100 before the set was stored: {at_100}")
        data = os.path.join(work, "data")
        expect(stored_version(data) == server_version(server), "ResVersion is not the server's version")
        have = records(data)
        for name in ["x1b10", "x1b11", "x1b12", "x1b13", "x1Big0", "x1TV_image", "music_0", "musicSize"]:
            expect(name in have, f"{name} was not stored: {sorted(have)}")
        log = server.log()
        for line in ["resources: sending", "resources: progress", "the client stored version"]:
            expect(line in log, f"the server log lacks {line!r}\n{log}")
        expect("refused" not in log, f"a request was refused\n{log}")

        # A second start: the set is current, nothing is downloaded.
        before = len(server.log())
        again = Run(args, work, "resources_again.txt", size="800x480", extra=addr)
        again.expect_status(0)
        expect(all(o["resources"] != "download" for o in again.lines()), "the second start downloaded")
        expect("resources: set of zoom" not in server.log()[before:], "the second start asked for the set")

        # One background removed by hand: the next start downloads the set again.
        os.remove(os.path.join(data, "x1b12"))
        before = len(server.log())
        third = Run(args, work, "resources_again.txt", size="800x480", extra=addr)
        third.expect_status(0)
        expect(any(o["resources"] == "download" for o in third.lines()), "a missing background did not download")
        expect("resources: sending" in server.log()[before:], "the set was not sent again")
        expect("x1b12" in records(data), "the background did not come back")
    finally:
        server.kill()


def stopped_mid_download(args, work):
    """The server stops while the download runs; back on the same port, the client retries."""
    os.makedirs(work, exist_ok=True)
    paced = ["--resource-interval-ms", "100"]
    server = WorldServer(args, work, paced)
    port = server.port
    addr = ["--server-list", f"Local:127.0.0.1:{port}:0,0,0"]
    client, follow = start_client(args, work, "resources_retry.txt", addr)
    try:
        wait_for_transfer(server, 1)
        server.kill()
        server = WorldServer(args, work, paced, port=port)
        follow.until(lambda o: o["resources"] == "ready", 60, "the retried download's end")
        status, err = finish(client)
        expect(status == 0, f"client exit {status}\n{err}")
        cut = interrupted_downloads(StateLog(follow.path).lines())
        expect(len(cut) == 1 and 0 < max(cut[0]) < 100, f"not one download cut short midway: {cut}")
        expect("Resource download failed: Connection lost during resource download" in err, f"no failure logged\n{err}")
        expect(server.log().count("the client stored version") == 1, f"not stored once\n{server.log()}")
    finally:
        if client.poll() is None:
            client.kill()
        server.kill()


def four_failures_ask(args, work):
    os.makedirs(work, exist_ok=True)
    paced = ["--resource-interval-ms", "100"]
    server = WorldServer(args, work, paced)
    port = server.port
    addr = ["--server-list", f"Local:127.0.0.1:{port}:0,0,0"]
    client, follow = start_client(args, work, "resources_question.txt", addr)
    question = "Tải dữ liệu bị gián đoạn. Bạn có muốn thử lại không?"
    try:
        for attempt in range(1, 5):
            wait_for_transfer(server, attempt)
            server.kill()
            server = WorldServer(args, work, paced, port=port)
        asked = follow.until(lambda o: o["dialog"] == question, 30, "the question")
        expect(asked["resources"] == "failed", f"asked while {asked}")
        follow.until(lambda o: o["resources"] == "ready", 60, "the download the player retried")
        status, err = finish(client)
        expect(status == 0, f"client exit {status}\n{err}")
        expect(err.count("Resource download failed: ") == 4, f"expected four failures\n{err}")
        lines = StateLog(follow.path).lines()
        cut = interrupted_downloads(lines)
        expect(len(cut) == 4 and all(0 < max(c) < 100 for c in cut), f"not four downloads cut short midway: {cut}")
        first_question = next(i for i, o in enumerate(lines) if o["dialog"] == question)
        failures = [i for i, o in enumerate(lines) if o["resources"] == "failed" and
                    (i == 0 or lines[i - 1]["resources"] != "failed")]
        expect(len(failures) == 4 and failures[2] < first_question and failures[3] <= first_question,
               "the question came before the fourth failure")
    finally:
        if client.poll() is None:
            client.kill()
        server.kill()


def wrong_key(args, work):
    os.makedirs(os.path.join(work, "data", "keys"), exist_ok=True)
    server = WorldServer(args, work, ["--client-key-file", os.path.join(work, "server.key")])
    try:
        with open(os.path.join(work, "data", "keys", "client.key"), "w") as f:
            f.write("not the server's key\n")
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0",
                "--client-key-file", os.path.join(work, "data", "keys", "client.key")]
        run = Run(args, work, "resources_wrong_key.txt", size="800x480", extra=addr)
        run.expect_status(0)
        log = server.log()
        refused = [l for l in log.splitlines() if "resources: request from 127.0.0.1:" in l]
        expect(refused and "a token that does not verify" in refused[0] and "closing" in refused[0],
               f"the refusal was not logged with its reason\n{log}")
        expect("resource request refused" in log, f"the connection was not closed for it\n{log}")
        with open(os.path.join(work, "server.key")) as f:
            expect(f.read().strip() not in log, "the key reached the log")
        expect("resources: sending" not in log, "files went out to a refused client")
        expect(all(o["percent"] == 0 for o in run.lines()), "a refused client showed progress")
        expect("x1b10" not in records(os.path.join(work, "data")), "a refused client stored a file")
    finally:
        server.kill()


def run(args, work):
    fresh_second_and_missing_background(args, os.path.join(work, "fresh"))
    stopped_mid_download(args, os.path.join(work, "stopped"))
    four_failures_ask(args, os.path.join(work, "question"))
    wrong_key(args, os.path.join(work, "key"))
