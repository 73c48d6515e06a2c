"""The X display as check-gui.sh's steps use it, through xdotool, xwininfo and
ImageMagick's import on $DISPLAY: screenshots, finding and waiting for
windows, the pointer and the keyboard."""

import os
import re
import subprocess
import time


def run(*command):
    """The command's standard output; its errors are dropped, as a user would ignore them."""
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout


def xdotool(*arguments):
    subprocess.run(("xdotool",) + tuple(str(a) for a in arguments), stderr=subprocess.DEVNULL)


def wait_until(seconds, probe, pause):
    """Calls probe until it answers something true or `seconds` pass; answers the last result."""
    end = time.time() + seconds
    while True:
        result = probe()
        if result or time.time() > end:
            return result
        time.sleep(pause)


def shell_geometry(window):
    """(x, y, width, height) of a window, from xdotool's --shell output."""
    values = dict(line.split("=", 1) for line in run("xdotool", "getwindowgeometry", "--shell", str(window)).split()
                  if "=" in line)
    return tuple(int(values.get(key, 0)) for key in ("X", "Y", "WIDTH", "HEIGHT"))


def visible_window(title_regex):
    """The first visible window whose title matches, or ""."""
    lines = run("xdotool", "search", "--onlyvisible", "--name", title_regex).split()
    return lines[0] if lines else ""


def wait_window(title_regex, seconds):
    return wait_until(seconds, lambda: visible_window(title_regex), 0.2)


def is_viewable(window):
    return "Map State: IsViewable" in run("xwininfo", "-id", str(window))


def wait_unmapped(window, seconds):
    return wait_until(seconds, lambda: not is_viewable(window), 0.2)


def window_geometry(window):
    """"WxH+X+Y" of a window, in screen coordinates."""
    info = run("xwininfo", "-id", str(window))
    value = {}
    for key, pattern in (("x", r"Absolute upper-left X:\s*(-?\d+)"), ("y", r"Absolute upper-left Y:\s*(-?\d+)"),
                         ("w", r"Width:\s*(\d+)"), ("h", r"Height:\s*(\d+)")):
        found = re.search(pattern, info)
        value[key] = found.group(1) if found else ""
    return "%sx%s+%s+%s" % (value["w"], value["h"], value["x"], value["y"])


def panel_window(window):
    """The plug-in's own 724 x 199 window inside the editor window, from the
    editor window's tree, as (window id, "x y" on the screen), or None."""
    for line in run("xwininfo", "-tree", "-id", str(window)).splitlines():
        if re.search(r" 724x199\+", line):
            corner = line.split()[-1].split("+")
            return line.split()[0], "%s %s" % (corner[1], corner[2])
    return None


def panel_origin(window):
    """Where the plug-in's own 724 x 199 window sits on the screen, as "x y", or None."""
    found = panel_window(window)
    return found[1] if found else None


def message_box():
    """A visible top-level window of Ardour's without a title and larger than a
    tooltip: how its start-up message boxes appear."""
    for line in run("xwininfo", "-root", "-children").splitlines():
        fields = line.split()
        if len(fields) < 7 or fields[1] != "(has" or not fields[4].startswith('("ardour'):
            continue
        size = re.split(r"[x+]", fields[6])
        if int(size[0]) > 100 and int(size[1]) > 60 and is_viewable(fields[0]):
            return fields[0]
    return ""


class Screen:
    """Screenshots, one file per step, in `folder`."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)

    def path(self, name):
        return os.path.join(self.folder, name + ".png")

    def shot(self, name):
        subprocess.run(("import", "-window", "root", self.path(name)), stderr=subprocess.DEVNULL)
        return self.path(name)
