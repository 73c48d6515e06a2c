"""The steps of tools/ardour/check-gui.sh, one plug-in after the other.

  gui_check.py [--stress SECONDS] WORK RENDER KEEP PLUGIN ...

PLUGIN is a VST 2 library (PLUGIN.so) or an LV2 bundle (PLUGIN.lv2). A
bundle's reference panel is drawn from the VST build of the same plug-in in
this checkout's build/vst/. check-gui.sh has prepared WORK (Ardour's private
configuration, the VST and LV2 folders), started Xvfb and set DISPLAY, XDG_*,
LXVST_PATH and LV2_PATH; KEEP is "1" when the user keeps WORK. With
--stress, the editor window is also opened and closed over and over for
SECONDS while the automation plays (see PluginCheck.stress). Prints
PASS/FAIL/INFO/SKIP lines and the summary; exits 1 if anything failed."""

import os
import subprocess
import sys
import time

import gui_ardour
import gui_helper as pictures
import gui_report
from gui_ardour import STEP_TIMEOUT, Ardour, build_session
from gui_report import elapsed, fail, info, passed
from gui_x11 import Screen, panel_origin, panel_window, run, window_geometry, xdotool

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

DRAG_PIXELS = 40        # the knob is dragged up by this much ...
DRAG_STEPS = 10         # ... in this many pointer moves
DRAG_RISE = 0.2         # linear knob mode: 1/200 of the range per pixel
DRAG_TOLERANCE = 0.01
PANEL = (724, 199)
FOLLOW_SHOTS = 4        # screenshots of the panel while the automation plays ...
FOLLOW_PAUSE = 0.5      # ... this many seconds apart
STRESS_OPEN_PAUSES = (0.0, 0.1, 0.3, 0.05, 0.6, 0.2)  # s the editor stays open, cycle after cycle
STRESS_LANE_EXTRA = 60  # s of swinging automation beyond the stress time (slow machines)

# The panels' layouts: the effect's name, knob left edges and reset values in
# parameter order, the power switch's rectangle and the Power parameter.
LAYOUTS = {
    "Glidra": ("Zelta Sweeper", (66, 172, 278, 384), (0.65, 0.8, 0.3, 0.7), (637, 79, 669, 119), 4),
    "Varnix": ("Zelta Phaser", (46, 138, 230, 322, 414), (0.5, 0.5, 0.5, 0.5, 0.5), (639, 79, 669, 120), 5),
    "Wobbel": ("Zelta Tremolo", (66, 172, 278, 384), (0.8, 0.7, 0.5, 0.8), (635, 83, 669, 117), 4),
}
KNOB = 0  # the knob the user drags and resets


def plugin_name(src):
    """The plug-in's name and kind from its file: Glidra.so -> ("Glidra", "VST"),
    Glidra.lv2 -> ("Glidra", "LV2")."""
    name = os.path.basename(src.rstrip("/"))
    for suffix, kind in ((".so", "VST"), (".lv2", "LV2")):
        if name.endswith(suffix):
            return name[:-len(suffix)], kind
    return name, "VST"


def knob_rect(left):
    return (left, 57, left + 81, 138)


def rect_text(rect):
    return " ".join(str(v) for v in rect)


def inside(bbox, rect):
    return bbox[0] >= rect[0] and bbox[1] >= rect[1] and bbox[2] <= rect[2] and bbox[3] <= rect[3]


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


class PluginCheck:
    """One plug-in's panel in Ardour's GUI. Each step answers False when the
    plug-in's check cannot go on (the failure is reported)."""

    def __init__(self, src, work, render, screen, stress=0):
        self.src, self.work, self.render, self.screen = src, work, render, screen
        self.stress_seconds = stress
        self.base, self.kind = plugin_name(src)
        # An LV2 bundle's screenshots, session and expected picture carry a
        # prefix of their own beside the VST build's; the reference panel is
        # the same, drawn from the VST build.
        if self.kind == "LV2":
            self.tag = "lv2-" + self.base
            self.vst = os.path.join(REPO, "build", "vst", self.base + ".so")
        else:
            self.tag = self.base
            self.vst = src
        self.effect_name, self.knobs, self.resets, self.switch_rect, self.power = LAYOUTS[self.base]
        self.knob_rect = knob_rect(self.knobs[KNOB])
        self.reference = os.path.join(work, "reference-%s.png" % self.base)
        self.expected = os.path.join(work, "expected-%s.png" % self.tag)
        self.session_dir = os.path.join(work, "session-" + self.tag)
        self.ardour = Ardour(work, self.base, self.tag, self.session_dir, screen)
        self.level = 0
        self.editor = ""
        self.x = self.y = 0     # the panel's place on the screen
        self.after = None       # the last screenshot wait_change took

    # --- looking at the panel ---------------------------------------------------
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
        passes; keeps the last one as self.after, answers the changed part or None."""
        end = time.time() + STEP_TIMEOUT
        changed = None
        while changed is None and time.time() <= end:
            time.sleep(0.3)
            self.after = self.screen.shot(name)
            changed = self.diff(before, self.after)
        return changed

    def mismatch(self, name, reference):
        """Where screenshot NAME and the panel it should hold differ, as text."""
        origin = panel_origin(self.editor)
        if not origin:
            return "no 724x199 child window in the editor window"
        x, y = (int(v) for v in origin.split())
        return "panel window at %d,%d, pixels differing from %s in %s" % (
            x, y, os.path.basename(reference),
            pictures.bbox_text(pictures.diffref(self.screen.path(name), reference, x, y)))

    def saved(self):
        if not self.ardour.save():
            fail("%s: Ctrl+S did not rewrite the session file" % self.base)

    def stop(self, run_name):
        self.ardour.quit(run_name)
        return False

    # --- the steps ----------------------------------------------------------------
    def session(self):
        """1. The session and the reference picture; None when Ardour refuses the plug-in."""
        moving = self.stress_seconds + STRESS_LANE_EXTRA if self.stress_seconds else 0
        level = build_session(self.work, self.src, self.base, self.effect_name, self.session_dir, moving)
        if level in ("skip", None):
            return None if level == "skip" else False
        self.level = level
        if subprocess.run((self.render, self.vst, "--snapshot", self.reference),
                          stdout=subprocess.DEVNULL).returncode != 0:
            fail("%s: zelta-render could not draw the reference panel from %s" % (self.base, self.vst))
            return False
        return True

    def open_panel(self):
        """2 and 3. Ardour's GUI, the mixer strip and the plug-in's own editor."""
        base, tag = self.base, self.tag
        if not self.ardour.start("run1"):
            return False
        if not self.ardour.show_mixer(tag + "-01-mixer"):
            fail("%s: no plug-in entry found in the mixer strip (screenshot %s-01-mixer.png)" % (base, tag))
            return self.stop("run1")
        passed("%s: Alt+M shows the mixer; the plug-in sits in the track's processor box at %d %d"
               % ((base,) + tuple(self.ardour.processor_at)))
        self.editor = self.ardour.open_editor(self.effect_name)
        if not self.editor:
            self.screen.shot(tag + "-02-no-editor")
            fail("%s: double-clicking the plug-in opened no editor window (screenshot %s-02-no-editor.png)"
                 % (base, tag))
            return self.stop("run1")
        geometry = window_geometry(self.editor)
        self.ardour.park_pointer()
        at = self.wait_panel(tag + "-02-editor", self.reference)
        if not at:
            fail("%s: the editor window (%s) does not show the panel as zelta-render draws it (screenshot "
                 "%s-02-editor.png; %s)" % (base, geometry, tag, self.mismatch(tag + "-02-editor", self.reference)))
            return self.stop("run1")
        self.x, self.y = (int(v) for v in at.split())
        self.after = self.screen.path(tag + "-02-editor")
        passed("%s: double-click opens \"%s\" (%s); its screenshot holds the 724 x 199 panel pixel for pixel at %d,%d"
               % (base, run("xdotool", "getwindowname", self.editor).rstrip("\n"), geometry, self.x, self.y))
        return True

    def power_switch(self):
        """4a. A click on the power switch."""
        base, rect = self.base, self.switch_rect
        # the click toggles Power from its start value: from 0 (Glidra, Varnix)
        # to 1, from 1 (Wobbel's LV2 build) to 0; a start value the session
        # does not hold leaves nothing to expect, and the check fails
        was = self.ardour.param(self.power)[0]
        now = None if number(was) is None else 1 if number(was) == 0 else 0
        xdotool("mousemove", self.x + (rect[0] + rect[2]) // 2, self.y + (rect[1] + rect[3]) // 2, "click", 1)
        time.sleep(0.2)
        self.ardour.park_pointer()
        changed = self.wait_change(self.after, self.tag + "-03-switch")
        if changed is None:
            fail("%s: clicking the power switch changed nothing on the panel (screenshot %s-03-switch.png)"
                 % (base, self.tag))
        elif inside(changed, rect):
            passed("%s: a click on the power switch redraws the switch (changed pixels %s inside the switch %s) and "
                   "nothing else" % (base, rect_text(changed), rect_text(rect)))
        else:
            fail("%s: clicking the power switch changed pixels %s, beyond the switch %s"
                 % (base, rect_text(changed), rect_text(rect)))
        self.saved()
        values = self.ardour.param(self.power)
        if now is not None and number(values[0]) == now and number(values[1]) == now:
            passed("%s: the saved session holds Power = %d (plug-in state and Ardour's control; it was %s)"
                   % (base, now, was))
        else:
            fail("%s: after the click the saved session holds Power = \"%s\" (plug-in, control), expected %s %s "
                 "(it was \"%s\")" % (base, " ".join(values), now, now, was))

    def knob_point(self):
        return self.x + self.knobs[KNOB] + 40, self.y + 97

    def knob_drag(self):
        """4b. The knob dragged up."""
        base = self.base
        v0 = self.ardour.param(KNOB)[0]
        kx, ky = self.knob_point()
        before = self.after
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
        self.ardour.park_pointer()
        changed = self.wait_change(before, self.tag + "-04-knob")
        if changed is None:
            fail("%s: dragging knob %d changed nothing on the panel (screenshot %s-04-knob.png)" % (base, KNOB, self.tag))
        elif inside(changed, self.knob_rect):
            passed("%s: dragging knob %d up by %d px redraws the knob (changed pixels %s inside %s) and nothing else"
                   % (base, KNOB, DRAG_PIXELS, rect_text(changed), rect_text(self.knob_rect)))
        else:
            fail("%s: dragging knob %d changed pixels %s, beyond the knob %s"
                 % (base, KNOB, rect_text(changed), rect_text(self.knob_rect)))
        self.saved()
        values = self.ardour.param(KNOB)
        a, b, c = number(v0), number(values[0]), number(values[1])
        if None not in (a, b, c) and DRAG_RISE - DRAG_TOLERANCE < b - a < DRAG_RISE + DRAG_TOLERANCE and b == c:
            passed("%s: the saved session holds parameter %d = %s (was %s: +%.4f, the same in Ardour's control)"
                   % (base, KNOB, values[0], v0, b - a))
        else:
            fail("%s: after the drag the saved session holds parameter %d = \"%s\" (plug-in, control), was %s; "
                 "expected about +%s" % (base, KNOB, " ".join(values), v0, DRAG_RISE))

    def knob_reset(self):
        """4c. Control-click: the knob's reset gesture. Keeps the panel as left for the next steps."""
        base, reset = self.base, self.resets[KNOB]
        kx, ky = self.knob_point()
        before = self.after
        xdotool("mousemove", kx, ky)
        time.sleep(0.2)
        xdotool("keydown", "ctrl")
        time.sleep(0.1)
        xdotool("click", 1)
        time.sleep(0.1)
        xdotool("keyup", "ctrl")
        time.sleep(0.2)
        self.ardour.park_pointer()
        changed = self.wait_change(before, self.tag + "-04-reset")
        self.saved()
        values = self.ardour.param(KNOB)
        v, c = number(values[0]), number(values[1])
        if changed is not None and inside(changed, self.knob_rect) and None not in (v, c) \
                and (v - reset) ** 2 < 1e-12 and v == c:
            passed("%s: Control-click resets knob %d: the knob redraws (changed pixels %s) and the saved session holds "
                   "%s (reset value %s)" % (base, KNOB, rect_text(changed), values[0], reset))
        else:
            fail("%s: Control-click on knob %d: changed pixels \"%s\", saved \"%s\" (plug-in, control), expected the "
                 "reset value %s" % (base, KNOB, pictures.bbox_text(changed), " ".join(values), reset))
        pictures.crop(self.after, self.expected, self.x, self.y, *PANEL)

    def reopen(self):
        """5. The editor window closed and opened again, then Ardour quit."""
        base, tag = self.base, self.tag
        if self.ardour.close_editor(self.editor):
            passed("%s: closing the editor window hides it (%s)" % (
                base, "Ardour frees the LV2 UI and makes a new one on the next opening" if self.kind == "LV2"
                else "Ardour keeps the plug-in's editor open behind it"))
        else:
            fail("%s: the editor window did not close" % base)
        self.editor = self.ardour.open_editor(self.effect_name)
        if not self.editor:
            fail("%s: a second double-click opened no editor window" % base)
            return self.stop("run1")
        self.ardour.park_pointer()
        at = self.wait_panel(tag + "-05-reopened", self.expected)
        if at:
            passed("%s: reopened, the editor shows the panel as left (switch and knob included) at %s" % (base, at))
        else:
            fail("%s: reopened, the editor does not show the panel as left (screenshot %s-05-reopened.png; %s)"
                 % (base, tag, self.mismatch(tag + "-05-reopened", self.expected)))
        # leave it open: Ardour remembers open plug-in windows in the session
        self.saved()
        self.ardour.quit("run1")
        return True

    def restart(self):
        """6. Ardour again on the saved session."""
        base, tag = self.base, self.tag
        if not self.ardour.start("run2"):
            return False
        self.editor = Ardour.editor_window(self.effect_name, 5)
        if self.editor:
            info("%s: Ardour reopened the editor window it had saved as open" % base)
        elif not self.ardour.show_mixer(tag + "-06-mixer"):
            fail("%s: after the restart no plug-in entry in the mixer (screenshot %s-06-mixer.png)" % (base, tag))
            return self.stop("run2")
        else:
            self.editor = self.ardour.open_editor(self.effect_name)
            if not self.editor:
                self.screen.shot(tag + "-06-no-editor")
                fail("%s: after the restart no editor window opened (screenshot %s-06-no-editor.png)" % (base, tag))
                return self.stop("run2")
        self.ardour.park_pointer()
        at = self.wait_panel(tag + "-06-restarted", self.expected)
        if at:
            self.x, self.y = (int(v) for v in at.split())
            passed("%s: after quitting and restarting Ardour the editor shows the saved state pixel for pixel at %s"
                   % (base, at))
        else:
            fail("%s: after the restart the editor does not show the saved state (screenshot %s-06-restarted.png; %s)"
                 % (base, tag, self.mismatch(tag + "-06-restarted", self.expected)))
        return True

    def automation(self):
        """7. Automation played by Ardour moves the level knob (the host's side
        of the binding)."""
        base, tag, level = self.base, self.tag, self.level
        level_rect = knob_rect(self.knobs[level])
        self.ardour.key("space")
        time.sleep(1.5)
        before = self.screen.shot(tag + "-07-playing-a")
        time.sleep(1.5)
        after = self.screen.shot(tag + "-07-playing-b")
        self.ardour.key("space")
        changed = self.diff(before, after)
        if changed is None:
            fail("%s: while Ardour plays the automation of parameter %d the panel does not change (screenshots "
                 "%s-07-playing-*.png)" % (base, level, tag))
        elif inside(changed, level_rect):
            passed("%s: while Ardour plays the automation of parameter %d the panel follows: its knob turns (changed "
                   "pixels %s inside %s) and nothing else" % (base, level, rect_text(changed), rect_text(level_rect)))
        else:
            fail("%s: while Ardour plays the automation of parameter %d pixels %s change, beyond its knob %s"
                 % (base, level, rect_text(changed), rect_text(level_rect)))

    def following(self, name):
        """Screenshots of the panel while the transport rolls, FOLLOW_SHOTS of
        them FOLLOW_PAUSE apart: answers the union of what changed between
        consecutive ones (None: the panel stood still) and how many pairs
        changed. Several short gaps rather than one long one: a lane that
        swings up and down can be at the same value at both ends of one gap."""
        shots = []
        for i in range(FOLLOW_SHOTS):
            if i:
                time.sleep(FOLLOW_PAUSE)
            shots.append(self.screen.shot("%s-%d" % (name, i)))
        union, moved = None, 0
        for a, b in zip(shots, shots[1:]):
            changed = self.diff(a, b)
            if changed is None:
                continue
            moved += 1
            union = changed if union is None else (min(union[0], changed[0]), min(union[1], changed[1]),
                                                   max(union[2], changed[2]), max(union[3], changed[3]))
        return union, moved

    def stress(self, seconds):
        """8. Open and close the editor window over and over for SECONDS while
        Ardour plays the automation: Ardour must keep running, and the panel
        left open must still follow the automation."""
        base, tag, level = self.base, self.tag, self.level
        level_rect = knob_rect(self.knobs[level])
        # the mixer strip's entry is found with the editor window out of the way
        if not self.ardour.close_editor(self.editor):
            fail("%s: stress: the editor window did not close" % base)
            return
        if not self.ardour.processor_at and not self.ardour.show_mixer(tag + "-08-mixer"):
            fail("%s: stress: no plug-in entry in the mixer strip (screenshot %s-08-mixer.png)" % (base, tag))
            return
        self.ardour.key("space")
        t0 = time.time()
        end = t0 + seconds
        cycles, panels, trouble = 0, set(), None
        self.editor = ""
        while time.time() < end:
            if not self.ardour.alive():
                trouble = "Ardour died after %d open/close cycles (%s into the stress)" % (cycles, elapsed(t0))
                break
            self.editor = self.ardour.open_editor(self.effect_name)
            if not self.editor:
                trouble = "a double-click opened no editor window after %d cycles" % cycles
                break
            # a short, varying time open so that openings meet the idle
            # calls and the automation at different points
            time.sleep(STRESS_OPEN_PAUSES[cycles % len(STRESS_OPEN_PAUSES)])
            found = panel_window(self.editor)
            if found:
                panels.add(found[0])
            if time.time() >= end:
                break       # leave it open for the check below
            if not self.ardour.close_editor(self.editor):
                trouble = "the editor window did not close after %d cycles" % cycles
                break
            self.editor = ""
            cycles += 1
        took = elapsed(t0)
        if trouble is None and not self.editor and self.ardour.alive():
            self.editor = self.ardour.open_editor(self.effect_name)  # open for the check below
        if trouble is None and self.ardour.alive() and self.editor:
            info("%s: stress: %d open/close cycles of the editor window in %s with the automation playing; "
                 "%d distinct panel windows seen (1: Ardour kept the plug-in's editor open behind the window, "
                 "more: it closed and reopened the editor)" % (base, cycles, took, len(panels)))
            origin = panel_origin(self.editor)
            if origin:
                self.x, self.y = (int(v) for v in origin.split())
            time.sleep(0.5)
            changed, moved = self.following(tag + "-08-stress-playing")
            if changed is None:
                fail("%s: after %d open/close cycles the open panel no longer follows the automation of parameter %d "
                     "(screenshots %s-08-stress-playing-*.png)" % (base, cycles, level, tag))
            elif inside(changed, level_rect):
                passed("%s: after %d open/close cycles in %s Ardour still runs and the open panel follows the "
                       "automation of parameter %d: its knob turns (%d of %d gaps changed, pixels %s inside %s) and "
                       "nothing else" % (base, cycles, took, level, moved, FOLLOW_SHOTS - 1, rect_text(changed),
                                         rect_text(level_rect)))
            else:
                fail("%s: after %d open/close cycles pixels %s change while the automation plays, beyond its knob %s"
                     % (base, cycles, rect_text(changed), rect_text(level_rect)))
        else:
            trouble = trouble or ("Ardour died after %d cycles" % cycles if not self.ardour.alive()
                                  else "no editor window open at the end")
            self.screen.shot(tag + "-08-stress-failed")
            fail("%s: stress: %s (screenshot %s-08-stress-failed.png, log %s)"
                 % (base, trouble, tag, self.ardour.log("run2")))
        if self.ardour.alive():
            self.ardour.key("space")

    def finish(self):
        """9. The editor closed, Ardour quit (its exit status and log checked)."""
        time.sleep(1)
        if self.editor and not self.ardour.close_editor(self.editor):
            fail("%s: the editor window did not close after the restart" % self.base)
        self.ardour.quit("run2")


def check_plugin(src, work, render, screen, stress):
    """Answers False when Ardour refused the plug-in (a SKIP), True otherwise."""
    base, kind = plugin_name(src)
    if base not in LAYOUTS:
        fail("%s: unknown plug-in (expected Glidra, Varnix or Wobbel)" % base)
        return True
    check = PluginCheck(src, work, render, screen, stress)
    info("---- %s %s (\"%s\")" % (base, kind, check.effect_name))
    t0 = time.time()
    made = check.session()
    if made is None:
        return False
    if made and check.open_panel():
        check.power_switch()
        check.knob_drag()
        check.knob_reset()
        if check.reopen() and check.restart():
            check.automation()
            if stress:
                check.stress(stress)
            check.finish()
            info("%s: GUI check took %s" % (base, elapsed(t0)))
    return True


def main(argv):
    stress = 0
    if len(argv) > 2 and argv[1] == "--stress":
        stress = float(argv[2])
        argv = argv[:1] + argv[3:]
    if len(argv) < 5:
        sys.exit(__doc__)
    work, render, keep, plugins = argv[1], argv[2], argv[3] == "1", argv[4:]
    screen = Screen(os.path.join(work, "screenshots"))
    try:
        skipped = [os.path.basename(p) for p in plugins if not check_plugin(p, work, render, screen, stress)]
    finally:
        gui_ardour.stop_all()
    if keep:
        info("kept screenshots in %s, logs and sessions in %s" % (screen.folder, work))
    if gui_report.failed:
        print("FAIL: at least one GUI check failed", flush=True)
        return 1
    checked = [os.path.basename(p) for p in plugins if os.path.basename(p) not in skipped]
    print("PASS: every GUI check passed for: %s%s" % (" ".join(checked) or "none",
          " (skipped, refused by Ardour: %s)" % " ".join(skipped) if skipped else ""), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
