#!/usr/bin/env python3
"""The layer check passes a tree that follows the order and names every wrong include of one
that does not."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))
check = os.path.join(root, "scripts", "check-layers")
fixtures = os.path.join(root, "tests", "fixtures", "layers")


def run(tree):
    p = subprocess.run([sys.executable, check, tree], capture_output=True, text=True)
    return p.returncode, p.stderr


code, err = run(os.path.join(fixtures, "good"))
assert code == 0, f"a well-layered tree was refused:\n{err}"

code, err = run(os.path.join(fixtures, "bad"))
assert code == 1, f"a badly layered tree passed (exit {code})"
expected = [
    "src/wire/Codec.h:1: 'wire' may not include \"ui/Paint.h\"",       # a lower layer reaching up
    "src/ui/Paint.h:1: 'ui' may not include \"host/App.h\"",
    "src/ui/Image.h:1: 'ui' may not include \"platform/sdl/Display.h\"",  # only the host picks a backend
    "server/Road.h:1: 'server' may not include \"ui/Paint.h\"",           # the server stays off the client
]
for line in expected:
    assert line in err, f"missing finding: {line}\n--- got:\n{err}"
assert "host/App.h:" not in err.replace("'ui' may not include \"host/App.h\"", ""), \
    "the host may include the platform core"
assert err.count("may not include") == len(expected), err
print("ok")
