"""A new character enters with its starting kit: the bag and the worn items the server says it
sent are the ones the client holds, and a second entry brings the same items without a
second kit."""
import os
import re

from check import Run, WorldServer, expect

SENT = re.compile(r"#\d+ (\w+): sent (bag|body) \((-3[67])/0\): (\d+) of (\d+) slots")


def sent_counts(log, name):
    """The last bag and body counts the server logged for the character `name`."""
    counts = {}
    for who, kind, _, filled, _ in SENT.findall(log):
        if who == name:
            counts[kind] = int(filled)
    return counts


def run(args, work):
    server = WorldServer(args, work, ["--hash-iterations", "10"])
    try:
        addr = ["--server-list", f"Local:127.0.0.1:{server.port}:0,0,0"]
        first = Run(args, work, "items_new.txt", size="800x480", extra=addr)
        first.expect_status(0)
        log = server.log()
        expect("tuido88: starting kit given" in log, f"no starting kit was given\n{log}")
        sent = sent_counts(log, "tuido88")
        expect(sent.get("bag", 0) > 0 and sent.get("body", 0) > 0, f"the server sent no items: {sent}\n{log}")
        last = first.lines()[-1]
        expect(last["name"] == "tuido88", f"own character: {last}")
        expect((last["bag"], last["body"]) == (sent["bag"], sent["body"]),
               f"the client holds bag {last['bag']} body {last['body']}, the server sent {sent}")
        # The bag and worn items follow the own character, in this order.
        own = log.index("playing tuido88")
        expect(own < log.index("sent bag (-36/0)") < log.index("sent body (-37/0)"),
               f"items not sent after the own character\n{log}")

        before = len(log)
        again = Run(args, work, "items_again.txt", size="800x480", extra=addr)
        again.expect_status(0)
        log2 = server.log()[before:]
        expect("playing tuido88" in log2, f"the second start did not enter\n{log2}")
        expect("starting kit given" not in log2, f"the kit was given twice\n{log2}")
        expect(sent_counts(log2, "tuido88") == sent, f"other items the second time: {sent_counts(log2, 'tuido88')}")
        last2 = again.lines()[-1]
        expect((last2["bag"], last2["body"]) == (sent["bag"], sent["body"]), f"second start: {last2}")
        expect("dropped undecodable" not in server.log(), f"the server could not decode a request\n{server.log()}")
        expect(os.path.exists(os.path.join(work, "data", "TVitemVersion")), "the item data was not stored")
    finally:
        server.kill()
