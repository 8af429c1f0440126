#!/usr/bin/env python3
"""Times a player's first start of the game: the loading screen, then "Играть", the opening comic
and the press on its last page, up to the first frame of the first run. The game runs with a
fresh profile folder and real keys, sent through the X server's test extension (libXtst), so it
must run under an X server, for instance:

    scripts/with-xvfb.sh python3 tools/measure_first_start.py build/linux/glorvent

MESA_SHADER_CACHE_DISABLE=true measures a machine that has never compiled the shaders; without it,
a second run measures a start with Mesa's shader cache filled. Prints the game's own start-up lines
and the two waits: the loading screen (from the process start to the main menu) and the press on
the comic's last page to the first frame of the run.
"""
import ctypes
import os
import subprocess
import sys
import tempfile
import threading
import time

RETURN = 0xFF0D


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    x11 = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        print("no X display: run under scripts/with-xvfb.sh", file=sys.stderr)
        return 2

    def press(keysym):
        code = x11.XKeysymToKeycode(display, keysym)
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        x11.XFlush(display)
        time.sleep(0.05)
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x11.XFlush(display)

    env = dict(os.environ, LOCALAPPDATA=tempfile.mkdtemp(prefix="glorvent-first-start-"))
    start = time.monotonic()
    game = subprocess.Popen([sys.argv[1]], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, text=True, bufsize=1)
    lines = []

    def read():
        for line in game.stdout:
            lines.append((time.monotonic() - start, line.rstrip()))

    threading.Thread(target=read, daemon=True).start()

    def seen(text, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for t, line in list(lines):
                if text in line:
                    return t
            time.sleep(0.02)
        return None

    ready = seen("STARTUP: ready", 600)
    if ready is None:
        game.kill()
        print("the game never reached its main menu", file=sys.stderr)
        return 1
    time.sleep(1.0)
    press(RETURN)   # "Играть": the opening comic of a first start
    # The page is ready after twelve seconds of the comic's own clock, which a slow renderer
    # stretches: press until the run is asked for.
    time.sleep(12.0)
    presses = []
    while seen("LOOP: first run asked for", 0.01) is None and time.monotonic() - start < 900:
        presses.append(time.monotonic() - start)
        press(RETURN)
        seen("LOOP: first run asked for", 1.5)
    drawn = seen("LOOP: first game frame drawn", 600)
    game.terminate()
    try:
        game.wait(10)
    except subprocess.TimeoutExpired:
        game.kill()
    asked = seen("LOOP: first run asked for", 0.01)
    for t, line in lines:
        if "STARTUP" in line or "LOOP:" in line:
            print("%8.3f  %s" % (t, line))
    if asked is None or drawn is None:
        print("the first run never started", file=sys.stderr)
        return 1
    accepted = max(p for p in presses if p <= asked) if any(p <= asked for p in presses) else asked
    print("loading screen: %.2f s from the process start to the main menu" % ready)
    print("first run: %.2f s from the press on the comic's last page to its first frame" % (drawn - accepted))
    return 0


if __name__ == "__main__":
    sys.exit(main())
