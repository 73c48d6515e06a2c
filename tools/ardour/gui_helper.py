#!/usr/bin/python3
"""Picture, session and window helpers for tools/ardour/check-gui.sh (Debian's
python3 + python3-pil). gui_check.py imports them; on the command line:

  gui_helper.py find SHOT.png REF.png
      Prints "x y" for every place where REF appears pixel for pixel in SHOT.
  gui_helper.py diff A.png B.png X Y W H
      Compares the rectangle (X, Y, W, H) of two screenshots and prints the
      bounding box of the changed pixels relative to (X, Y) as "left top right bottom"
      (right and bottom exclusive), or "same".
  gui_helper.py diffref SHOT.png REF.png X Y
      As diff, for REF against the rectangle of REF's size at (X, Y) of SHOT.
  gui_helper.py processor SHOT.png
      Prints "x y" of a point inside the first pre-fader plug-in entry of a mixer
      strip's processor box, found by the colour Ardour's default theme gives it,
      or nothing.
  gui_helper.py params SESSION.ardour
      Prints "index plugin-value control-value name" for every parameter of the
      first Linux VST or LV2 plug-in in a saved session: the value Ardour stored
      from the plug-in's own state and the value of Ardour's control for that
      parameter. An LV2 plug-in's parameters are numbered as its input control
      ports, in port order (the audio ports left out).
  gui_helper.py close WINDOW_ID
      Asks the window to close the way a window manager's close button does
      (a WM_DELETE_WINDOW client message), on $DISPLAY.
"""

import ctypes
import sys

# The top row of the gradient Ardour 7's default dark theme paints behind a
# plug-in inserted before the fader ("processor prefader"), with no mouse over it.
PREFADER_TOP = (118, 55, 55)
PREFADER_MIN_WIDTH = 40   # an entry spans the strip's width; stray pixels do not count
ENTRY_BELOW_TOP = 8       # from the gradient's top row to the middle of the entry's text


def load(path):
    from PIL import Image
    return Image.open(path).convert("RGB")


def find(shot_path, ref_path):
    shot, ref = load(shot_path), load(ref_path)
    sw, sh = shot.size
    rw, rh = ref.size
    sb, rb = shot.tobytes(), ref.tobytes()
    first = rb[0:rw * 3]
    hits = []
    for y in range(sh - rh + 1):
        line = sb[y * sw * 3:(y + 1) * sw * 3]
        i = line.find(first)
        while i != -1:
            if i % 3 == 0 and i // 3 + rw <= sw:
                x = i // 3
                if all(sb[(y + r) * sw * 3 + x * 3:(y + r) * sw * 3 + (x + rw) * 3] == rb[r * rw * 3:(r + 1) * rw * 3]
                       for r in range(1, rh)):
                    hits.append((x, y))
            i = line.find(first, i + 1)
    return hits


def bbox_text(changed):
    return "same" if changed is None else "%d %d %d %d" % changed


def diff(a_path, b_path, x, y, w, h):
    """The changed part (left, top, right, bottom) of the rectangle, or None."""
    from PIL import ImageChops
    box = (x, y, x + w, y + h)
    return ImageChops.difference(load(a_path).crop(box), load(b_path).crop(box)).getbbox()


def diffref(shot_path, ref_path, x, y):
    from PIL import ImageChops
    ref = load(ref_path)
    w, h = ref.size
    return ImageChops.difference(load(shot_path).crop((x, y, x + w, y + h)), ref).getbbox()


def crop(shot_path, out_path, x, y, w, h):
    load(shot_path).crop((x, y, x + w, y + h)).save(out_path)


def processor(shot_path):
    shot = load(shot_path)
    w, h = shot.size
    px = shot.load()
    for y in range(h):
        run_start, run = None, 0
        for x in range(w + 1):
            if x < w and px[x, y] == PREFADER_TOP:
                if run == 0:
                    run_start = x
                run += 1
                continue
            if run >= PREFADER_MIN_WIDTH:
                return run_start + run // 2, y + ENTRY_BELOW_TOP
            run = 0
    return None


def params(session_path):
    """(index, plug-in value, control value, name) per parameter, as stored texts,
    of the first VST or LV2 plug-in in the session."""
    import xml.etree.ElementTree as ElementTree
    found = []
    for proc in ElementTree.parse(session_path).iter("Processor"):
        if proc.get("type") == "lv2":
            # LV2: the plug-in's state by port symbol, Ardour's controls by
            # symbol too; numbered as controls, in port order.
            controls = {c.get("symbol"): c for c in proc.findall("Controllable") if c.get("symbol")}
            for index, port in enumerate(proc.findall("lv2/Port")):
                control = controls.get(port.get("symbol"))
                found.append((index, port.get("value"),
                              control.get("value") if control is not None else "?",
                              control.get("name") if control is not None else "?"))
            break
        if proc.get("type") != "lxvst":
            continue
        stored = proc.find("lxvst/parameters")
        controls = {c.get("parameter"): c for c in proc.findall("Controllable") if c.get("parameter") is not None}
        index = 0
        while stored is not None and stored.get("param-%d" % index) is not None:
            control = controls.get(str(index))
            found.append((index, stored.get("param-%d" % index),
                          control.get("value") if control is not None else "?",
                          control.get("name") if control is not None else "?"))
            index += 1
        break
    return found


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def close(window):
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise OSError("cannot open the display")
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


def main(argv):
    if len(argv) == 4 and argv[1] == "find":
        for x, y in find(argv[2], argv[3]):
            print(x, y)
    elif len(argv) == 8 and argv[1] == "diff":
        print(bbox_text(diff(argv[2], argv[3], *(int(v) for v in argv[4:8]))))
    elif len(argv) == 6 and argv[1] == "diffref":
        print(bbox_text(diffref(argv[2], argv[3], int(argv[4]), int(argv[5]))))
    elif len(argv) == 3 and argv[1] == "processor":
        at = processor(argv[2])
        if at:
            print(*at)
    elif len(argv) == 3 and argv[1] == "params":
        for index, stored, control, name in params(argv[2]):
            print(index, stored, control, '"%s"' % name)
    elif len(argv) == 3 and argv[1] == "close":
        try:
            close(int(argv[2], 0))
        except OSError as error:
            sys.exit(str(error))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
