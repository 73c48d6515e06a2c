"""Ardour for check-gui.sh: its command-line tools (scanner, Lua session
tool) and its GUI driven as a user drives it: starting on a session, keys,
the mixer strip, the plug-in's editor window, saving and quitting."""

import os
import re
import shutil
import subprocess
import sys
import time

import gui_helper as pictures
from gui_report import elapsed, fail, info, passed, quoted, say
from gui_x11 import message_box, shell_geometry, visible_window, wait_unmapped, wait_window, xdotool

HERE = os.path.dirname(os.path.abspath(__file__))
ARDOUR_LIB = os.environ.get("ARDOUR_LIB_DIR", "/usr/lib/ardour7")
LUASESSION = os.path.join(ARDOUR_LIB, "luasession")
SCANNER = os.path.join(ARDOUR_LIB, "ardour-vst-scanner")
SESSION_NAME = "zelta-gui"  # as gui_session.lua names it

START_TIMEOUT = 60      # s until Ardour's main window is up
STEP_TIMEOUT = 15       # s for a window or a redraw to appear
TROUBLE = re.compile(r"crash|segmentation|abort|X Window System error|BadWindow|BadDrawable|BadMatch|BadValue"
                     r"|BadAccess|X Error|Xlib", re.IGNORECASE)

started = []  # every Ardour started, so that none outlives the check


def stop_all():
    for ardour in started:
        ardour.stop_hard()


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

    def __init__(self, work, base, tag, session_dir, screen):
        self.work, self.base, self.tag = work, base, tag
        self.session_file = os.path.join(session_dir, SESSION_NAME + ".ardour")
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

    def start(self, run_name):
        t0 = time.time()
        ardour_bin = shutil.which("ardour7") or shutil.which("ardour")
        with open(self.log(run_name), "w") as log:
            self.process = subprocess.Popen((ardour_bin, "-n", "-a", self.session_file), stdout=log,
                                            stderr=subprocess.STDOUT)
        started.append(self)
        end = time.time() + START_TIMEOUT
        self.main_window = ""
        while time.time() <= end:
            self.main_window = visible_window("^%s - Ardour$" % SESSION_NAME)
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
        return self.editor_window(effect_name, STEP_TIMEOUT)

    @staticmethod
    def editor_window(effect_name, seconds):
        return wait_window("^Effect: %s " % effect_name, seconds)

    # Closes the window as a window manager's close button does.
    def close_editor(self, window):
        try:
            pictures.close(int(window, 0))
        except OSError as error:
            print(error, file=sys.stderr)
        return wait_unmapped(window, STEP_TIMEOUT)


def bundle_uri(bundle):
    """The URI of the plug-in an LV2 bundle's manifest describes (the subject
    that is "a lv2:Plugin", not the UI or the presets beside it), or None."""
    with open(os.path.join(bundle, "manifest.ttl"), errors="replace") as manifest:
        found = re.search(r"^<([^>]+)>\s+a\s+lv2:Plugin\b", manifest.read(), re.MULTILINE)
    return found.group(1) if found else None


def install(work, src, base):
    """Copies the plug-in where Ardour looks for it: a VST 2 library into the
    private VST folder, scanned there; an LV2 bundle into the private LV2
    folder, which Ardour reads through lilv without a scanner. Answers what
    Ardour knows the plug-in by (the VST copy's path, the LV2 plug-in's URI)
    or None (the failure is reported)."""
    if os.path.isdir(src):
        copy = os.path.join(work, "lv2", base + ".lv2")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(src, copy)
        uri = bundle_uri(copy)
        if not uri:
            fail("%s: no plug-in URI in %s/manifest.ttl" % (base, src))
        return uri
    copy = os.path.join(work, "vst", base + ".so")
    shutil.copyfile(src, copy)
    # Ardour treats a scanner cache entry older than the plug-in file as stale,
    # and the entry carries the file's time cut to whole seconds: date the copy back.
    back = int(time.time()) - 60
    os.utime(copy, (back, back))
    status, out = ardour_tool(SCANNER, "-f", copy)
    with open(os.path.join(work, "scan-%s.log" % base), "w") as log:
        log.write(out)
    if status != 0:
        fail("%s: Ardour's scanner failed (see %s/scan-%s.log)" % (base, work, base))
        return None
    return copy


def build_session(work, src, base, effect_name, session_dir, moving=0):
    """The session, as check-plugin.sh builds it, without the renders, on a
    copy of the plug-in in Ardour's private VST or LV2 folder; with MOVING
    seconds its automation keeps swinging that long after the first fall.
    Answers the automated parameter, "skip" when Ardour refuses the plug-in,
    or None."""
    plugin_id = install(work, src, base)
    if not plugin_id:
        return None
    shutil.rmtree(session_dir, ignore_errors=True)
    status, out = ardour_tool(LUASESSION, os.path.join(HERE, "gui_session.lua"), session_dir, plugin_id,
                              str(int(moving)))
    lines = out.rstrip("\n").split("\n")
    if "does not support processReplacing" in out:
        quoted(line for line in lines if "processReplacing" in line)
        say("SKIP", "%s: Ardour 7 refuses \"%s\": it hosts only plug-ins that declare processReplacing, and %s by "
            "design does not set that flag (expected limitation, not a fault of the panel)" % (base, effect_name, base))
        return "skip"
    session_file = os.path.join(session_dir, SESSION_NAME + ".ardour")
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


