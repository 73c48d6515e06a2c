"""The steps of tools/ardour/check-gui.sh, one plug-in after the other.

  gui_check.py WORK RENDER KEEP PLUGIN.so ...

check-gui.sh has prepared WORK (Ardour's private configuration, the VST
folder), started Xvfb and set DISPLAY, XDG_* and LXVST_PATH; KEEP is "1" when
the user keeps WORK. Prints PASS/FAIL/INFO/SKIP lines and the summary; exits 1
if anything failed."""

import os
import re
import shutil
import subprocess
import sys
import time

import gui_helper as pictures
from gui_x11 import (Screen, message_box, panel_origin, run, shell_geometry, visible_window, wait_unmapped,
                     wait_window, window_geometry, xdotool)

HERE = os.path.dirname(os.path.abspath(__file__))
ARDOUR_LIB = os.environ.get("ARDOUR_LIB_DIR", "/usr/lib/ardour7")
LUASESSION = os.path.join(ARDOUR_LIB, "luasession")
SCANNER = os.path.join(ARDOUR_LIB, "ardour-vst-scanner")

START_TIMEOUT = 60      # s until Ardour's main window is up
STEP_TIMEOUT = 15       # s for a window or a redraw to appear
DRAG_PIXELS = 40        # the knob is dragged up by this much ...
DRAG_STEPS = 10         # ... in this many pointer moves
DRAG_RISE = 0.2         # linear knob mode: 1/200 of the range per pixel
DRAG_TOLERANCE = 0.01
PANEL = (724, 199)
TROUBLE = re.compile(r"crash|segmentation|abort|X Window System error|BadWindow|BadDrawable|BadMatch|BadValue"
                     r"|BadAccess|X Error|Xlib", re.IGNORECASE)

# The panels' layouts: the effect's name, knob left edges and reset values in
# parameter order, the power switch's rectangle and the Power parameter.
LAYOUTS = {
    "Glidra": ("Zelta Sweeper", (66, 172, 278, 384), (0.65, 0.8, 0.3, 0.7), (637, 79, 669, 119), 4),
    "Varnix": ("Zelta Phaser", (46, 138, 230, 322, 414), (0.5, 0.5, 0.5, 0.5, 0.5), (639, 79, 669, 120), 5),
    "Wobbel": ("Zelta Tremolo", (66, 172, 278, 384), (0.8, 0.7, 0.5, 0.8), (635, 83, 669, 117), 4),
}

failed = False
started = []  # every Ardour started, so that none outlives the check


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
    for line in lines:
        print(prefix + line, flush=True)


def elapsed(t0):
    return "%.1f s" % (time.time() - t0)


def rect_text(rect):
    return " ".join(str(v) for v in rect)


def inside(bbox, rect):
    return bbox[0] >= rect[0] and bbox[1] >= rect[1] and bbox[2] <= rect[2] and bbox[3] <= rect[3]


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def ardour_tool(*command):
    """Runs one of Ardour's command-line tools with what the ardour7-lua wrapper
    sets (the GUI's own wrapper sets its environment itself); answers (status, output)."""
    env = dict(os.environ, ARDOUR_DATA_PATH="/usr/share/ardour7", ARDOUR_CONFIG_PATH="/etc/ardour7",
               ARDOUR_DLL_PATH=ARDOUR_LIB, VAMP_PATH=os.path.join(ARDOUR_LIB, "vamp"))
    env["LD_LIBRARY_PATH"] = ARDOUR_LIB + (":" + os.environ["LD_LIBRARY_PATH"] if os.environ.get("LD_LIBRARY_PATH")
                                           else "")
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace")
    return done.returncode, done.stdout


class Ardour:
    """Ardour's GUI on one plug-in's session: starting, the keys and clicks a
    user gives it, quitting."""

    def __init__(self, work, base, session_file, screen):
        self.work, self.base, self.tag = work, base, base
        self.session_file = session_file
        self.screen = screen
        self.process = None
        self.main_window = ""
        self.processor_at = None

    # Keys go to the window under the pointer (no window manager, focus follows
    # the pointer): park it over an empty part of Ardour's main window, away
    # from the plug-in's window in the top left corner.
    def park_pointer(self):
        x, y, w, h = shell_geometry(self.main_window)
        xdotool("mousemove", x + w - 300, y + h - 150)
        time.sleep(0.3)

    def key(self, keys):
        self.park_pointer()
        xdotool("key", keys)

    def log(self, run_name):
        return os.path.join(self.work, "ardour-%s.log" % run_name)

    # Ardour asks for an audio system when it has none to start: pick "None
    # (Dummy)" (two entries below ALSA in its list) and press Start.
    def answer_engine_dialog(self, window):
        x, y, w, h = shell_geometry(window)
        info("Ardour shows its Audio/MIDI Setup window: choosing \"None (Dummy)\" and Start")
        self.screen.shot(self.tag + "-engine-dialog")
        xdotool("mousemove", x + 285, y + 49, "click", 1)
        time.sleep(1)
        xdotool("mousemove", x + 285, y + 49 + 44, "click", 1)
        time.sleep(1)
        xdotool("mousemove", x + w - 60, y + h - 30, "click", 1)

    # Ardour's message boxes at start-up (e.g. "Engine I/O device has changed
    # since you last opened this session"); their default button is OK.
    def answer_message_box(self, window):
        x, y, _, _ = shell_geometry(window)
        info("Ardour shows a message box at start-up (screenshot %s-message.png); answering OK" % self.tag)
        self.screen.shot(self.tag + "-message")
        xdotool("mousemove", x + 20, y + 20)
        time.sleep(0.2)
        xdotool("key", "Return")

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def start(self, run_name, ardour_bin):
        t0 = time.time()
        with open(self.log(run_name), "w") as log:
            self.process = subprocess.Popen((ardour_bin, "-n", "-a", self.session_file), stdout=log,
                                            stderr=subprocess.STDOUT)
        started.append(self)
        end = time.time() + START_TIMEOUT
        self.main_window = ""
        while time.time() <= end:
            self.main_window = visible_window("^zelta-gui - Ardour$")
            if self.main_window:
                break
            dialog = visible_window("^Audio/MIDI Setup$")
            if dialog:
                self.answer_engine_dialog(dialog)
                time.sleep(2)
                continue
            dialog = message_box()
            if dialog:
                self.answer_message_box(dialog)
                time.sleep(2)
            if not self.alive():
                break
            time.sleep(0.3)
        if not self.main_window:
            name = "%s-%s-start-failed" % (self.tag, run_name)
            self.screen.shot(name)
            fail("%s: Ardour's main window did not come up within %d s (%s; screenshot %s.png, log %s)"
                 % (self.base, START_TIMEOUT, run_name, name, self.log(run_name)))
            self.stop_hard()
            return False
        time.sleep(2)  # let the session finish loading behind the window
        info("%s: Ardour's main window is up in %s (%s)" % (self.base, elapsed(t0), run_name))
        return True

    def stop_hard(self):
        if self.process is None:
            return
        self.process.terminate()
        self.process.wait()
        self.process = None

    # Ctrl+Q; answers "Just quit" if Ardour still finds unsaved changes.
    def quit(self, run_name):
        self.key("ctrl+q")
        end = time.time() + 30
        while self.alive() and time.time() <= end:
            dialog = visible_window("^Unsaved Session$")
            if dialog:
                info("%s: Ardour asks about unsaved changes; answering \"Just quit\"" % self.base)
                x, y, w, h = shell_geometry(dialog)
                xdotool("mousemove", x + w // 2, y + h - 24, "click", 1)
                time.sleep(1)
            time.sleep(0.3)
        if self.alive():
            name = "%s-%s-quit-hangs" % (self.tag, run_name)
            self.screen.shot(name)
            fail("%s: Ardour did not quit within 30 s after Ctrl+Q (%s; screenshot %s.png)" % (self.base, run_name, name))
            self.stop_hard()
            return
        status = self.process.wait()
        self.process = None
        with open(self.log(run_name), errors="replace") as log:
            lines = log.read().splitlines()
        trouble = [line for line in lines if TROUBLE.search(line)]
        if status == 0 and not trouble:
            passed("%s: Ardour quit cleanly with Ctrl+Q (exit status 0, no crash or X error in its log) (%s)"
                   % (self.base, run_name))
        else:
            fail("%s: Ardour ended with status %d (%s); log %s" % (self.base, status, run_name, self.log(run_name)))
            quoted(trouble[:20])
        quoted(sorted(set(line for line in lines if re.search(r"Zelta|VST|vst", line))))

    # Ctrl+S in the main window, then waits for the session file to be rewritten.
    def save(self):
        before = os.stat(self.session_file).st_mtime_ns
        self.key("ctrl+s")
        for _ in range(50):
            if os.stat(self.session_file).st_mtime_ns != before:
                time.sleep(0.3)
                return True
            time.sleep(0.2)
        return False

    def param(self, index):
        """(plug-in value, control value) of a parameter in the saved session, as stored texts."""
        for found in pictures.params(self.session_file):
            if found[0] == index:
                return found[1], found[2]
        return "", ""

    # Brings up the Mixer window and finds the plug-in in the track's strip.
    # Alt+M toggles between Ardour's Editor and Mixer windows and Ardour
    # reopens a session in the one it was left in, so look before pressing.
    def show_mixer(self, name):
        self.processor_at = pictures.processor(self.screen.shot(name))
        presses = 0
        while not self.processor_at and presses < 2:
            self.key("alt+m")
            presses += 1
            end = time.time() + STEP_TIMEOUT // 2
            while not self.processor_at and time.time() <= end:
                time.sleep(0.5)
                self.processor_at = pictures.processor(self.screen.shot(name))
        return bool(self.processor_at)

    # Double-clicks the plug-in in the mixer strip; answers the editor window.
    def open_editor(self, effect_name):
        xdotool("mousemove", *self.processor_at, "click", "--repeat", 2, "--delay", 100, 1)
        time.sleep(0.3)
        return wait_window("^Effect: %s " % effect_name, STEP_TIMEOUT)

    # Closes the window as a window manager's close button does.
    def close_editor(self, window):
        try:
            pictures.close(int(window, 0))
        except OSError as error:
            print(error, file=sys.stderr)
        return wait_unmapped(window, STEP_TIMEOUT)


class PanelCheck:
    """One plug-in's panel: where it sits on the screen and what changed."""

    def __init__(self, ardour, screen):
        self.ardour, self.screen = ardour, screen
        self.x = self.y = 0
        self.after = None

    def wait_panel(self, name, reference):
        """Screenshots until one holds the reference pixel for pixel; answers "x y" or None."""
        end = time.time() + STEP_TIMEOUT
        while time.time() <= end:
            hits = pictures.find(self.screen.shot(name), reference)
            if hits:
                return "%d %d" % hits[0]
            time.sleep(0.3)
        return None

    def diff(self, before, after):
        return pictures.diff(before, after, self.x, self.y, *PANEL)

    def wait_change(self, before, name):
        """Screenshots until the panel differs from BEFORE or STEP_TIMEOUT
        passes; keeps the last screenshot as self.after, answers the changed part or None."""
        end = time.time() + STEP_TIMEOUT
        changed = None
        while changed is None and time.time() <= end:
            time.sleep(0.3)
            self.after = self.screen.shot(name)
            changed = self.diff(before, self.after)
        return changed

    def mismatch(self, shot, reference, editor):
        """Where a screenshot and the panel it should hold differ, as text."""
        origin = panel_origin(editor)
        if not origin:
            return "no 724x199 child window in the editor window"
        x, y = (int(v) for v in origin.split())
        return "panel window at %d,%d, pixels differing from %s in %s" % (
            x, y, os.path.basename(reference), pictures.bbox_text(pictures.diffref(shot, reference, x, y)))


def build_session(work, base, copy, effect_name, session_dir):
    """The session, as check-plugin.sh builds it, without the renders. Answers
    the automated parameter, "skip" when Ardour refuses the plug-in, or None."""
    status, out = ardour_tool(SCANNER, "-f", copy)
    with open(os.path.join(work, "scan-%s.log" % base), "w") as log:
        log.write(out)
    if status != 0:
        fail("%s: Ardour's scanner failed (see %s/scan-%s.log)" % (base, work, base))
        return None
    shutil.rmtree(session_dir, ignore_errors=True)
    status, out = ardour_tool(LUASESSION, os.path.join(HERE, "gui_session.lua"), session_dir, copy)
    lines = out.rstrip("\n").split("\n")
    if "does not support processReplacing" in out:
        quoted(line for line in lines if "processReplacing" in line)
        say("SKIP", "%s: Ardour 7 refuses \"%s\": it hosts only plug-ins that declare processReplacing, and %s by "
            "design does not set that flag (expected limitation, not a fault of the panel)" % (base, effect_name, base))
        return "skip"
    session_file = os.path.join(session_dir, "zelta-gui.ardour")
    if status != 0 or not os.path.isfile(session_file):
        quoted(lines)
        fail("%s: could not build the session (exit %d)" % (base, status))
        return None
    for line in lines:
        if line.startswith("INFO"):
            print(line, flush=True)
    automated = [line[len("AUTOMATED "):] for line in lines if line.startswith("AUTOMATED ")]
    passed("%s: session with one stereo track and \"%s\" inserted: %s" % (base, effect_name, session_file))
    return int(automated[0]) if automated else 0


def check_plugin(src, work, render, ardour_bin, screen):
    """Answers False when Ardour refused the plug-in (a SKIP), True otherwise."""
    base = os.path.basename(src)[:-3] if src.endswith(".so") else os.path.basename(src)
    tag = base
    if base not in LAYOUTS:
        fail("%s: unknown plug-in (expected Glidra, Varnix or Wobbel)" % base)
        return True
    effect_name, knobs, resets, switch_rect, power = LAYOUTS[base]
    knob = 0
    knob_x, reset = knobs[knob], resets[knob]
    knob_rect = (knob_x, 57, knob_x + 81, 138)
    info("---- %s.so (\"%s\")" % (base, effect_name))
    t0 = time.time()

    # 1. the session, with a scanned copy of the plug-in
    copy = os.path.join(work, "vst", base + ".so")
    shutil.copyfile(src, copy)
    # Ardour treats a scanner cache entry older than the plug-in file as stale,
    # and the entry carries the file's time cut to whole seconds: date the copy back.
    back = int(time.time()) - 60
    os.utime(copy, (back, back))
    session_dir = os.path.join(work, "session-" + base)
    level = build_session(work, base, copy, effect_name, session_dir)
    if level == "skip":
        return False
    if level is None:
        return True
    level_x = knobs[level]
    level_rect = (level_x, 57, level_x + 81, 138)

    reference = os.path.join(work, "reference-%s.png" % base)
    if subprocess.run((render, src, "--snapshot", reference), stdout=subprocess.DEVNULL).returncode != 0:
        fail("%s: zelta-render could not draw the reference panel" % base)
        return True

    # 2. Ardour's GUI on the session
    ardour = Ardour(work, base, os.path.join(session_dir, "zelta-gui.ardour"), screen)
    panel = PanelCheck(ardour, screen)
    if not ardour.start("run1", ardour_bin):
        return True
    if not ardour.show_mixer(tag + "-01-mixer"):
        fail("%s: no plug-in entry found in the mixer strip (screenshot %s-01-mixer.png)" % (base, tag))
        ardour.quit("run1")
        return True
    passed("%s: Alt+M shows the mixer; the plug-in sits in the track's processor box at %d %d"
           % ((base,) + tuple(ardour.processor_at)))

    # 3. the plug-in's own editor
    editor = ardour.open_editor(effect_name)
    if not editor:
        screen.shot(tag + "-02-no-editor")
        fail("%s: double-clicking the plug-in opened no editor window (screenshot %s-02-no-editor.png)" % (base, tag))
        ardour.quit("run1")
        return True
    geometry = window_geometry(editor)
    ardour.park_pointer()
    at = panel.wait_panel(tag + "-02-editor", reference)
    if not at:
        fail("%s: the editor window (%s) does not show the panel as zelta-render draws it (screenshot %s-02-editor.png; %s)"
             % (base, geometry, tag, panel.mismatch(screen.path(tag + "-02-editor"), reference, editor)))
        ardour.quit("run1")
        return True
    panel.x, panel.y = (int(v) for v in at.split())
    passed("%s: double-click opens \"%s\" (%s); its screenshot holds the 724 x 199 panel pixel for pixel at %d,%d"
           % (base, run("xdotool", "getwindowname", editor).rstrip("\n"), geometry, panel.x, panel.y))

    # 4a. the power switch
    sl, st, sr, sb = switch_rect
    xdotool("mousemove", panel.x + (sl + sr) // 2, panel.y + (st + sb) // 2, "click", 1)
    time.sleep(0.2)
    ardour.park_pointer()
    changed = panel.wait_change(screen.path(tag + "-02-editor"), tag + "-03-switch")
    if changed is None:
        fail("%s: clicking the power switch changed nothing on the panel (screenshot %s-03-switch.png)" % (base, tag))
    elif inside(changed, switch_rect):
        passed("%s: a click on the power switch redraws the switch (changed pixels %s inside the switch %s) and nothing else"
               % (base, rect_text(changed), rect_text(switch_rect)))
    else:
        fail("%s: clicking the power switch changed pixels %s, beyond the switch %s"
             % (base, rect_text(changed), rect_text(switch_rect)))
    saved_or_fail(ardour, base)
    values = ardour.param(power)
    if values == ("1", "1"):
        passed("%s: the saved session holds Power = 1 (plug-in state and Ardour's control; it was 0)" % base)
    else:
        fail("%s: after the click the saved session holds Power = \"%s\" (plug-in, control), expected 1 1"
             % (base, " ".join(values)))

    # 4b. a knob dragged up
    v0 = ardour.param(knob)[0]
    kx, ky = panel.x + knob_x + 40, panel.y + 97
    before = panel.after
    xdotool("mousemove", kx, ky)
    time.sleep(0.2)
    xdotool("mousedown", 1)
    time.sleep(0.2)
    for step in range(1, DRAG_STEPS + 1):
        xdotool("mousemove", kx, ky - DRAG_PIXELS * step // DRAG_STEPS)
        time.sleep(0.05)
    time.sleep(0.2)
    xdotool("mouseup", 1)
    time.sleep(0.2)
    ardour.park_pointer()
    changed = panel.wait_change(before, tag + "-04-knob")
    if changed is None:
        fail("%s: dragging knob %d changed nothing on the panel (screenshot %s-04-knob.png)" % (base, knob, tag))
    elif inside(changed, knob_rect):
        passed("%s: dragging knob %d up by %d px redraws the knob (changed pixels %s inside %s) and nothing else"
               % (base, knob, DRAG_PIXELS, rect_text(changed), rect_text(knob_rect)))
    else:
        fail("%s: dragging knob %d changed pixels %s, beyond the knob %s" % (base, knob, rect_text(changed),
                                                                              rect_text(knob_rect)))
    saved_or_fail(ardour, base)
    values = ardour.param(knob)
    a, b, c = number(v0), number(values[0]), number(values[1])
    if None not in (a, b, c) and DRAG_RISE - DRAG_TOLERANCE < b - a < DRAG_RISE + DRAG_TOLERANCE and b == c:
        passed("%s: the saved session holds parameter %d = %s (was %s: +%.4f, the same in Ardour's control)"
               % (base, knob, values[0], v0, b - a))
    else:
        fail("%s: after the drag the saved session holds parameter %d = \"%s\" (plug-in, control), was %s; "
             "expected about +%s" % (base, knob, " ".join(values), v0, DRAG_RISE))

    # 4c. Control-click: the knob's reset gesture
    before = panel.after
    xdotool("mousemove", kx, ky)
    time.sleep(0.2)
    xdotool("keydown", "ctrl")
    time.sleep(0.1)
    xdotool("click", 1)
    time.sleep(0.1)
    xdotool("keyup", "ctrl")
    time.sleep(0.2)
    ardour.park_pointer()
    changed = panel.wait_change(before, tag + "-04-reset")
    saved_or_fail(ardour, base)
    values = ardour.param(knob)
    v, c = number(values[0]), number(values[1])
    if changed is not None and inside(changed, knob_rect) and None not in (v, c) and (v - reset) ** 2 < 1e-12 \
            and v == c:
        passed("%s: Control-click resets knob %d: the knob redraws (changed pixels %s) and the saved session holds %s "
               "(reset value %s)" % (base, knob, rect_text(changed), values[0], reset))
    else:
        fail("%s: Control-click on knob %d: changed pixels \"%s\", saved \"%s\" (plug-in, control), expected the reset "
             "value %s" % (base, knob, pictures.bbox_text(changed), " ".join(values), reset))
    expected = os.path.join(work, "expected-%s.png" % base)
    pictures.crop(panel.after, expected, panel.x, panel.y, *PANEL)

    # 5. close the editor window and open it again
    if ardour.close_editor(editor):
        passed("%s: closing the editor window hides it (Ardour keeps the plug-in's editor open behind it)" % base)
    else:
        fail("%s: the editor window did not close" % base)
    editor = ardour.open_editor(effect_name)
    if not editor:
        fail("%s: a second double-click opened no editor window" % base)
        ardour.quit("run1")
        return True
    ardour.park_pointer()
    at = panel.wait_panel(tag + "-05-reopened", expected)
    if at:
        passed("%s: reopened, the editor shows the panel as left (switch and knob included) at %s" % (base, at))
    else:
        fail("%s: reopened, the editor does not show the panel as left (screenshot %s-05-reopened.png; %s)"
             % (base, tag, panel.mismatch(screen.path(tag + "-05-reopened"), expected, editor)))
    # leave it open: Ardour remembers open plug-in windows in the session
    saved_or_fail(ardour, base)
    ardour.quit("run1")

    # 6. Ardour again on the saved session
    if not ardour.start("run2", ardour_bin):
        return True
    editor = wait_window("^Effect: %s " % effect_name, 5)
    if editor:
        info("%s: Ardour reopened the editor window it had saved as open" % base)
    else:
        if not ardour.show_mixer(tag + "-06-mixer"):
            fail("%s: after the restart no plug-in entry in the mixer (screenshot %s-06-mixer.png)" % (base, tag))
            ardour.quit("run2")
            return True
        editor = ardour.open_editor(effect_name)
        if not editor:
            screen.shot(tag + "-06-no-editor")
            fail("%s: after the restart no editor window opened (screenshot %s-06-no-editor.png)" % (base, tag))
            ardour.quit("run2")
            return True
    ardour.park_pointer()
    at = panel.wait_panel(tag + "-06-restarted", expected)
    if at:
        panel.x, panel.y = (int(v) for v in at.split())
        passed("%s: after quitting and restarting Ardour the editor shows the saved state pixel for pixel at %s"
               % (base, at))
    else:
        fail("%s: after the restart the editor does not show the saved state (screenshot %s-06-restarted.png; %s)"
             % (base, tag, panel.mismatch(screen.path(tag + "-06-restarted"), expected, editor)))

    # 7. automation played by Ardour moves the level knob (the host's side of the binding)
    ardour.key("space")
    time.sleep(1.5)
    before = screen.shot(tag + "-07-playing-a")
    time.sleep(1.5)
    after = screen.shot(tag + "-07-playing-b")
    ardour.key("space")
    changed = panel.diff(before, after)
    if changed is None:
        fail("%s: while Ardour plays the automation of parameter %d the panel does not change (screenshots "
             "%s-07-playing-*.png)" % (base, level, tag))
    elif inside(changed, level_rect):
        passed("%s: while Ardour plays the automation of parameter %d the panel follows: its knob turns (changed pixels "
               "%s inside %s) and nothing else" % (base, level, rect_text(changed), rect_text(level_rect)))
    else:
        fail("%s: while Ardour plays the automation of parameter %d pixels %s change, beyond its knob %s"
             % (base, level, rect_text(changed), rect_text(level_rect)))
    time.sleep(1)
    if not ardour.close_editor(editor):
        fail("%s: the editor window did not close after the restart" % base)
    ardour.quit("run2")
    info("%s: GUI check took %s" % (base, elapsed(t0)))
    return True


def saved_or_fail(ardour, base):
    if not ardour.save():
        fail("%s: Ctrl+S did not rewrite the session file" % base)


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    work, render, keep, plugins = argv[1], argv[2], argv[3] == "1", argv[4:]
    ardour_bin = shutil.which("ardour7") or shutil.which("ardour")
    screen = Screen(os.path.join(work, "screenshots"))
    try:
        skipped = [os.path.basename(p) for p in plugins if not check_plugin(p, work, render, ardour_bin, screen)]
    finally:
        for ardour in started:
            ardour.stop_hard()
    if keep:
        info("kept screenshots in %s, logs and sessions in %s" % (screen.folder, work))
    if failed:
        print("FAIL: at least one GUI check failed", flush=True)
        return 1
    checked = [os.path.basename(p) for p in plugins if os.path.basename(p) not in skipped]
    print("PASS: every GUI check passed for: %s%s" % (" ".join(checked) or "none",
          " (skipped, refused by Ardour: %s)" % " ".join(skipped) if skipped else ""), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
