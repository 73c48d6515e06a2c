"""The PASS/FAIL/INFO/SKIP lines check-gui.sh prints, and whether anything failed."""

import time

failed = False


def say(kind, text):
    print("%s: %s" % (kind, text), flush=True)


def passed(text):
    say("PASS", text)


def fail(text):
    global failed
    failed = True
    say("FAIL", text)


def info(text):
    say("INFO", text)


def quoted(lines, prefix="    ardour| "):
    """Lines of Ardour's own output, indented under the line they explain."""
    for line in lines:
        print(prefix + line, flush=True)


def elapsed(t0):
    return "%.1f s" % (time.time() - t0)
