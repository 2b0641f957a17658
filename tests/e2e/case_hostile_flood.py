"""A hostile server floods the real client: the key exchange as the protocol has it, then 300 MB
of frames as fast as the socket takes them (a command the client does not know, with a
numbered notice every 64 frames), then one last notice. The client must stay within a bounded
resident memory (its receive queue holds back and TCP holds the server back), lose nothing and
show every numbered notice in order, then the last one."""
import os
import socket
import struct
import subprocess
import threading
import time

from check import StateLog, expect, store_server_choice

FLOOD_BYTES = 300_000_000
PAYLOAD = 65_000             # each flood frame: command, 2-byte length, payload
FRAME = PAYLOAD + 3
BLOCK = 64                   # frames per numbered notice
RAW_KEY = bytes([0x3C, 0x91, 0x07, 0xE2, 0x5D, 0x18, 0xA6])
NOTICE = 0xE6                # -26: a server notice, shown as the dialog
UNKNOWN = 126                # no command of the client
LAST = "Hết lũ"
# Growth of the client's resident memory allowed during the flood. Unbounded, the flood
# queues up nearly all of its 300 MB.
MAX_GROWTH_MB = 64


def chained(raw):
    key = bytearray(raw)
    for i in range(1, len(key)):
        key[i] ^= key[i - 1]
    return bytes(key)


class KeyStream:
    def __init__(self, key, longest):
        self.n = len(key)
        self.repeated = key * (longest // self.n + 2)
        self.cur = 0

    def scramble(self, data):
        stream = self.repeated[self.cur:self.cur + len(data)]
        self.cur = (self.cur + len(data)) % self.n
        return (int.from_bytes(data, "big") ^ int.from_bytes(stream, "big")).to_bytes(len(data), "big")


def utf(text):
    raw = text.encode("utf-8")
    return struct.pack(">H", len(raw)) + raw


def frame(command, body):
    return bytes([command]) + struct.pack(">H", len(body)) + body


def notice(text, size):
    body = utf(text)
    return frame(NOTICE, body + bytes(size - len(body)))


def last_step(log_path):
    """The newest complete line's step of a running client's state log (0 before the first)."""
    try:
        with open(log_path, "rb") as f:
            f.seek(0, os.SEEK_END)
            f.seek(max(0, f.tell() - 4096))
            lines = f.read().split(b"\n")[:-1]
        return int(lines[-1].split(b'"step":', 1)[1].split(b",", 1)[0]) if lines else 0
    except (OSError, IndexError, ValueError):
        return 0


def shows(log_path, text):
    """Whether the newest lines of a running client's state log hold `text` (bytes)."""
    try:
        with open(log_path, "rb") as f:
            f.seek(0, os.SEEK_END)
            f.seek(max(0, f.tell() - 16384))
            return text in f.read()
    except OSError:
        return False


def resident_kb(pid, field="VmRSS"):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class HostileServer:
    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.blocks = -(-FLOOD_BYTES // (BLOCK * FRAME))
        self.frames = self.blocks * BLOCK
        self.error = None
        self.flooding = threading.Event()
        self.done = threading.Event()
        self.flood_seconds = None
        self.last_sent_at_step = None

    def run(self, log_path):
        try:
            self.listener.settimeout(30)
            conn, _ = self.listener.accept()
            conn.settimeout(None)
            request = b""
            while len(request) < 3:
                chunk = conn.recv(3 - len(request))
                expect(chunk, "the client closed before asking for the key")
                request += chunk
            expect(request == b"\xe5\x00\x00", f"key request {request.hex()}")
            key = bytes([len(RAW_KEY)]) + RAW_KEY + utf("127.0.0.1") + struct.pack(">i", 1) + b"\x00"
            conn.sendall(bytes([0xE5]) + struct.pack(">H", len(key)) + key)
            # Whatever the client sends from now on is read and dropped.
            threading.Thread(target=self.drain, args=(conn,), daemon=True).start()
            key = chained(RAW_KEY)
            # The unknown frames of a block scrambled once for each cursor they can start at,
            # so that the flood goes out as fast as the socket takes it.
            filler = frame(UNKNOWN, bytes(PAYLOAD)) * (BLOCK - 1)
            blobs = []
            for phase in range(len(key)):
                ks = KeyStream(key, len(filler))
                ks.cur = phase
                blobs.append(ks.scramble(filler))
            stream = KeyStream(key, len(filler))
            self.flooding.set()
            start = time.monotonic()
            for i in range(self.blocks):
                conn.sendall(blobs[stream.cur])
                stream.cur = (stream.cur + len(filler)) % len(key)
                conn.sendall(stream.scramble(notice(f"lũ {i}", PAYLOAD)))
            self.flood_seconds = time.monotonic() - start
            # The last notice waits until the client shows the last numbered one: sent right
            # behind it, both may be handled in one step and the numbered one never shown.
            wanted = f'"dialog":"lũ {self.blocks - 1}"'.encode()
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and not shows(log_path, wanted):
                time.sleep(0.02)
            conn.sendall(stream.scramble(notice(LAST, len(utf(LAST)))))
            self.last_sent_at_step = last_step(log_path)
            self.done.set()
            self.conn = conn  # kept open until the client quits
        except Exception as e:  # reported by the case
            self.error = e
            self.flooding.set()
            self.done.set()

    def drain(self, conn):
        try:
            while conn.recv(65536):
                pass
        except OSError:
            pass


def run(args, work):
    server = HostileServer()
    data = store_server_choice(args, work)
    log_path = os.path.join(work, "state.jsonl")
    script = os.path.join(work, "flood.txt")
    with open(script, "w", encoding="utf-8") as f:
        f.write(f'until dialog="{LAST}" 20000\nwait 5\nquit\n')
    cmd = [args.client, "--headless", "--data-dir", data, "--size", "800x480", "--script", script,
           "--state-log", log_path, "--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
    client = subprocess.Popen(cmd, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    feeder = threading.Thread(target=server.run, args=(log_path,), daemon=True)
    feeder.start()
    peak = before = hwm = None
    try:
        expect(server.flooding.wait(30), "the client never connected")
        before = resident_kb(client.pid)
        peak = before
        while client.poll() is None and not server.done.is_set():
            rss = resident_kb(client.pid)
            if rss:
                peak = max(peak, rss)
            time.sleep(0.01)
        hwm = resident_kb(client.pid, "VmHWM")
        out, err = client.communicate(timeout=120)
    finally:
        if client.poll() is None:
            client.kill()
            client.wait()
        server.listener.close()
    expect(server.error is None, f"the hostile server failed: {server.error}\nclient stderr:\n{err[-3000:]}")
    expect(client.returncode == 0, f"client exit {client.returncode}\nstderr:\n{err[-3000:]}")
    expect(before is not None and peak is not None, "no memory figures")

    states = StateLog(log_path).lines()
    shown = [s for s in states if s["dialog"] == LAST]
    expect(shown, "the last notice never showed")
    last_at = shown[0]["step"]
    expect(shown[0]["connected"], f"not connected when the last notice showed: {shown[0]}")
    # Every numbered notice, in order, before the last one.
    numbers = [(s["step"], int(s["dialog"].split()[1])) for s in states if s["dialog"].startswith("lũ ")]
    expect(numbers, "no flood notice showed")
    expect(all(a[1] <= b[1] for a, b in zip(numbers, numbers[1:])), "flood notices out of order")
    expect(all(step < last_at for step, _ in numbers), "a flood notice showed after the last one")
    # A line is written per painted frame; a frame that catches up runs several game steps,
    # each handing over a few messages, so a notice may be shown and replaced by the next
    # within one frame. Such a notice is excused only when the frame between the lines
    # around it ran more than one step; any other gap is a lost notice.
    seen = {n for _, n in numbers}
    shown = [(i, int(s["dialog"].split()[1])) for i, s in enumerate(states) if s["dialog"].startswith("lũ ")]
    lost = []
    for n in sorted(set(range(server.blocks)) - seen):
        before = max((i for i, m in shown if m < n), default=None)
        after = min((i for i, m in shown if m > n), default=None)
        caught_up = (before is not None and after is not None and after == before + 1
                     and states[after]["updates"] - states[before]["updates"] >= 2)
        if not caught_up:
            lost.append(n)
    expect(not lost, f"flood notices missing: {lost[:20]}")

    growth_mb = (peak - before) / 1024
    delay = last_at - server.last_sent_at_step
    print(f"flood: {server.frames} frames, {server.frames * FRAME / 1e6:.0f} MB in {server.flood_seconds:.1f} s; "
          f"client resident {before / 1024:.0f} MB before, peak {peak / 1024:.0f} MB (+{growth_mb:.1f} MB), "
          f"high-water mark {hwm / 1024 if hwm else 0:.0f} MB; the last notice showed {delay} steps after it was sent "
          f"(step {last_at})")
    expect(growth_mb < MAX_GROWTH_MB, f"resident memory grew by {growth_mb:.0f} MB during the flood")
