#!/usr/bin/python3
"""The real game on the desktops its players use, each started headless here:
sway, GNOME Shell (mutter) and KWin at the scales 1, 1.5 and 2, each with
XWayland beside it as its sessions have it, and Weston as it comes, at 1
and 2.
For every desktop and scale the game starts twice, as a player meets it:

  birth   no pet yet: the birth certificate alone
  pet     a saved pet: the main window, then "Info" and "Neu" from its menu

Each window must be at its own size (with the game's title bar where the
compositor draws none), not tiled, without maximise if its size is fixed,
and placed as a dialog: the birth certificate in the middle of the screen
where the compositor centres a window or leaves it where the game puts it,
the dialogs given to the main window or over it. At the largest scale the
compositor is asked to maximise, fill the screen with, minimise, move and
close every window: each comes back at its size, and the game ends with
the last one closed.

The windows' places, sizes and controls come from the compositor itself
(swaymsg, KWin's scripting, GNOME Shell's Eval; Weston has no such
interface, so there only the screenshots tell), the screenshots from its own
screenshot interface (grim, KWin's ScreenShot2, GNOME Shell's Screenshot,
weston-screenshooter), whether a window is X11 from XWayland. The menu
entries are chosen through the accessibility bus, as a screen reader
would, so that no desktop needs an input device.

Sharpness at 1.5 and 2 is compared with the 1x screenshot of the same
desktop, on the room and the levels below it: the mean squared difference
of neighbouring pixels, times the scale, keeps about all of its 1x value
where the game renders at the screen's density and about 1/scale of it
where the compositor enlarges a 1x window (0.46 at 1.5 on GNOME). A window
whose pixels the compositor doubled (sway's XWayland at 2) changes only
between pixel pairs, never within one, so at 2 the differences on even and
odd columns and rows must be balanced (0 where doubled, 0.35 as drawn).

  tools/desktops/check.py GAME-BINARY OUTPUT-DIR [DESKTOP...]

DESKTOP is any of sway, gnome, kwin, weston (all by default). Run as root,
it makes the user zechbold-desktops once and runs the desktops as that
user (sway refuses root). Writes OUTPUT-DIR/<desktop>-<scale>-birth.png,
-main.png and -dialogs.png, the game's and each desktop's log, and
report.txt; exits 1 if a check fails. ZECHBOLD_SCALES="1 2" limits the
scales; ZECHBOLD_PLATFORM=xcb (or wayland) makes the game use that
platform, to see what it would look like.
"""

import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

USER = "zechbold-desktops"
SCALES = tuple(os.environ.get("ZECHBOLD_SCALES", "1 1.5 2").split())
# The screen in logical pixels; the compositors get it in device pixels.
WIDTH, HEIGHT = 1024, 768
TITLES = {
    "main": "Zechbold V1.01",
    "birth": "Geburtsurkunde",
    "info": "Info",
    "restart": "Neu starten ?",
}
# The windows' client areas in logical pixels (twips / 15).
CLIENT = {"birth": (271, 289), "info": (312, 226), "restart": (356, 148)}
HERE = os.path.dirname(os.path.abspath(__file__))
# The desktops whose sharpness is measured: Weston says nowhere where the
# main window is.
SHARP_ON = ("sway", "gnome", "kwin")


def log(*words):
    print("desktops:", *words, flush=True)


def wait_until(condition, timeout, step=0.2):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(step)
    return condition()


def run(*command, env=None, timeout=30, check=True):
    return subprocess.run(command, env=env, timeout=timeout, check=check,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout


class Processes:
    """Everything this check starts, ended by its own process ids."""

    def __init__(self):
        self.started = []

    def start(self, command, env, log_path):
        output = open(log_path, "ab")
        process = subprocess.Popen(command, env=env, stdout=output, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        self.started.append(process)
        return process

    def stop(self, process):
        if process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()

    def stop_all(self):
        for process in reversed(self.started):
            self.stop(process)
        self.started = []


class Desktop:
    """One compositor at one scale, with its session bus and the AT-SPI bus."""

    name = ""
    scales = ("1", "1.5", "2")
    # Whether the compositor tells where the windows are, and whether it can
    # be asked to maximise, move or close one.
    reads_windows = True
    takes_requests = True
    # Whether Wayland windows get no frame from the compositor, so that Qt
    # draws its own.
    draws_no_frames = False

    def places_as_asked(self, window):
        """Whether the compositor centres a lone window, or leaves it where
        the game puts it."""
        return True

    def request(self, title, what):
        """Asks the compositor to maximise, fullscreen, minimise, unminimise,
        move or close the window with the title."""
        raise NotImplementedError

    def __init__(self, work, scale, processes):
        self.work = work
        self.scale = float(scale)
        self.processes = processes
        self.runtime = os.path.join(work, "runtime")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        self.log_path = os.path.join(work, self.name + ".log")
        self.env = {
            "PATH": "/usr/bin:/bin:/usr/sbin:/sbin",
            "HOME": os.path.join(work, "home"),
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(work, "home", ".config"),
            "LANG": "C.UTF-8",
        }
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)

    def start_bus(self):
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], env=self.env, stdout=subprocess.PIPE,
                             text=True, check=True, timeout=20).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self.bus_pid = int(bus[1])
        # The accessibility bus, through which the menus are chosen.
        self.processes.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                             self.env, self.log_path)
        wait_until(lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0, 10)

    def stop(self):
        self.processes.stop_all()
        try:
            os.kill(self.bus_pid, signal.SIGTERM)
        except (AttributeError, ProcessLookupError):
            pass
        # An XWayland ended with its compositor may leave its socket and
        # lock behind; they are this user's alone.
        for path in ["/tmp/.X11-unix/" + entry for entry in os.listdir("/tmp/.X11-unix")] \
                + ["/tmp/" + entry for entry in os.listdir("/tmp") if re.fullmatch(r"\.X\d+-lock", entry)]:
            try:
                if os.stat(path).st_uid == os.getuid():
                    os.unlink(path)
            except OSError:
                pass

    def pixels(self, logical):
        return int(round(logical * self.scale))

    # What a game started in this session sees.
    def session_env(self):
        return dict(self.env)

    def windows(self):
        """[{title, x, y, width, height, floating, maximise, minimise, x11}] in
        logical pixels, the content without the frame."""
        found = self.compositor_windows()
        x11 = self.x11_titles()
        for window in found:
            window["x11"] = window.get("title") in x11
        return found

    def compositor_windows(self):
        raise NotImplementedError

    def display_name(self):
        # The compositor hands XWayland's display to what it starts; the X11
        # socket that this user's XWayland listens on tells it as well.
        ours = [entry for entry in os.listdir("/tmp/.X11-unix") if entry.startswith("X")
                 and os.stat(os.path.join("/tmp/.X11-unix", entry)).st_uid == os.getuid()]
        if not ours:
            return None
        newest = max(ours, key=lambda entry: os.stat(os.path.join("/tmp/.X11-unix", entry)).st_mtime)
        return ":" + newest[1:]


    def x11_titles(self):
        """The titles of the game's windows that XWayland shows."""
        if not self.env.get("DISPLAY"):
            return set()
        env = dict(self.env)
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Zechbold"],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True, timeout=10).stdout.split()
        return {subprocess.run(["xdotool", "getwindowname", window], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               timeout=10).stdout.strip() for window in ids}

    def screenshot(self, path):
        raise NotImplementedError


class Sway(Desktop):
    name = "sway"

    def start(self):
        self.start_bus()
        config = os.path.join(self.work, "sway.config")
        with open(config, "w") as out:
            out.write("output HEADLESS-1 resolution %dx%d scale %s\n"
                      % (self.pixels(WIDTH), self.pixels(HEIGHT), self.scale))
            out.write("xwayland enable\ndefault_border normal\n")
        env = dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                   WLR_RENDERER="pixman")
        self.compositor = self.processes.start(["sway", "-c", config], env, self.log_path)
        sockets = wait_until(lambda: [f for f in os.listdir(self.runtime)
                                      if f.startswith("sway-ipc")], 20)
        if not sockets:
            raise RuntimeError("sway did not start")
        self.env["SWAYSOCK"] = os.path.join(self.runtime, sockets[0])
        self.env["WAYLAND_DISPLAY"] = wait_until(lambda: next(
            (f for f in os.listdir(self.runtime) if re.fullmatch(r"wayland-\d+", f)), None), 10)
        # XWayland's display, as sway hands it to what it starts.
        probe = os.path.join(self.work, "display")
        run("swaymsg", "exec", "echo $DISPLAY > " + probe, env=self.env)
        wait_until(lambda: os.path.exists(probe) and open(probe).read().strip(), 10)
        self.env["DISPLAY"] = open(probe).read().strip()
        self.env["XDG_CURRENT_DESKTOP"] = "sway"

    def compositor_windows(self):
        tree = json.loads(run("swaymsg", "-t", "get_tree", env=self.env))
        found = []

        def walk(node, floating):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                rect, inner = node["rect"], node["window_rect"]
                found.append({"title": node.get("name"), "x": rect["x"] + inner["x"],
                              "y": rect["y"] + inner["y"], "width": inner["width"],
                              "height": inner["height"], "floating": floating,
                              "maximise": False, "minimise": False})
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)

        walk(tree, False)
        return found

    def screenshot(self, path):
        run("grim", path, env=self.env)

    def request(self, title, what):
        # Sway has no maximise and no minimise: its windows fill their tile.
        command = {"fullscreen": "fullscreen enable", "move": "move position 20 20",
                   "close": "kill"}.get(what)
        if command:
            run("swaymsg", '[title="^%s$"] %s' % (re.escape(title), command), env=self.env,
                check=False)


class Gnome(Desktop):
    name = "gnome"

    def start(self):
        # GNOME Shell asks the system bus for logind, accounts and more: a
        # bus of its own, where they are simply not found.
        system = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                                 "--print-pid=1"], env=self.env, stdout=subprocess.PIPE,
                                text=True, check=True, timeout=20).stdout.split()
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = system[0]
        self.system_pid = int(system[1])
        self.start_bus()
        fractional = self.scale != int(self.scale)
        if fractional:
            # Scales between the whole numbers need the logical layout.
            run("gsettings", "set", "org.gnome.mutter", "experimental-features",
                "['scale-monitor-framebuffer']", env=self.env)
        size = "%dx%d" % (self.pixels(WIDTH), self.pixels(HEIGHT))
        self.compositor = self.processes.start(
            ["gnome-shell", "--headless", "--virtual-monitor", size, "--wayland", "--unsafe-mode",
             "--sm-disable"], dict(self.env, XDG_SESSION_TYPE="wayland"), self.log_path)
        if not wait_until(lambda: self.eval("global.display ? 1 : 0") == 1, 40, 0.5):
            raise RuntimeError("GNOME Shell did not start")
        self.env["DISPLAY"] = wait_until(lambda: next(iter(re.findall(
            r"Using public X11 display (:\d+)", open(self.log_path, errors="replace").read())),
            None), 20) or ""
        # XWayland lets in only who holds mutter's cookie.
        cookies = [f for f in os.listdir(self.runtime) if f.startswith(".mutter-Xwaylandauth")]
        if cookies:
            self.env["XAUTHORITY"] = os.path.join(self.runtime, cookies[0])
        wait_until(lambda: any(re.fullmatch(r"wayland-\d+", f) for f in os.listdir(self.runtime)),
                   10)
        self.env["WAYLAND_DISPLAY"] = next(f for f in os.listdir(self.runtime)
                                           if re.fullmatch(r"wayland-\d+", f))
        if self.scale != 1:
            self.apply_scale()
        self.env["XDG_CURRENT_DESKTOP"] = "GNOME"
        if self.env["DISPLAY"] and self.logical_in_pixels():
            # What GNOME's settings daemon tells X11 programs of the scale,
            # in the physical layout where mutter does not enlarge them.
            run("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                "Xft.dpi:\t%d\n" % round(96 * self.scale), env=self.env)
        # The overview shows at the start of a session; it would cover the windows.
        self.eval("Main.overview.hide(); Main.layoutManager._startingUp = false;"
                  " Main.messageTray.bannerBlocked = true; 1")

    def apply_scale(self):
        state = run("gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig",
                    "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method",
                    "org.gnome.Mutter.DisplayConfig.GetCurrentState", env=self.env)
        serial = re.match(r"\(uint32 (\d+),", state).group(1)
        connector = re.search(r"\(\('([^']+)', 'MetaVendor'", state).group(1)
        mode = re.search(r"\('([^']+)', \d+, \d+, [\d.]+, [\d.]+, \[([^\]]*)\]", state)
        config = "[(0, 0, %s, uint32 0, true, [('%s', '%s', @a{sv} {})])]" % (
            repr(self.scale), connector, mode.group(1))
        run("gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig",
            "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method",
            "org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig", serial, "1", config, "{}",
            env=self.env)
        wait_until(lambda: abs(float(self.eval(
            "global.display.get_monitor_scale(0)") or 0) - self.scale) < 0.01, 10)

    def eval(self, script):
        try:
            result = subprocess.run(
                ["gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
                 "/org/gnome/Shell", "--method", "org.gnome.Shell.Eval", script],
                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                timeout=20)
        except subprocess.TimeoutExpired:
            # A shell still busy starting owns its name but answers late.
            return None
        match = re.match(r"\(true, '(.*)'\)$", result.stdout.strip(), re.S)
        if result.returncode != 0 or not match:
            return None
        text = match.group(1)
        try:
            return json.loads(text) if text else None
        except json.JSONDecodeError:
            return text

    def compositor_windows(self):
        found = self.eval(
            "global.get_window_actors().map(a => { const w = a.meta_window;"
            " const r = w.get_frame_rect(); const c = w.frame_rect_to_client_rect(r);"
            " return {title: w.get_title(), x: c.x, y: c.y, width: c.width, height: c.height,"
            " floating: true, maximise: w.can_maximize(), minimise: w.can_minimize(),"
            " parent: w.get_transient_for() ? w.get_transient_for().get_title() : null,"
            " type: w.get_window_type()}; })")
        scale = self.scale if self.logical_in_pixels() else 1.0
        for window in found or []:
            for key in ("x", "y", "width", "height"):
                window[key] = window[key] / scale
        return found or []

    draws_no_frames = True

    def places_as_asked(self, window):
        # Mutter honours where an X11 window asks to be; a Wayland window
        # can ask nothing, and mutter puts it in the first free place.
        return window.get("x11")

    def request(self, title, what):
        action = {"maximise": "w.maximize(imports.gi.Meta.MaximizeFlags.BOTH)",
                  "fullscreen": "w.make_fullscreen()", "minimise": "w.minimize()",
                  "unminimise": "w.unminimize()", "move": "w.move_frame(true, 20, 60)",
                  "close": "w.delete(global.get_current_time())"}[what]
        self.eval("const w = global.get_window_actors().map(a => a.meta_window)"
                  ".find(w => w.get_title() == %s); if (w) { %s; } 1" % (json.dumps(title), action))

    def logical_in_pixels(self):
        # In the physical layout, mutter counts in device pixels.
        return self.scale == int(self.scale)

    def screenshot(self, path):
        run("gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
            "/org/gnome/Shell/Screenshot", "--method", "org.gnome.Shell.Screenshot.Screenshot",
            "false", "false", path, env=self.env)

    def stop(self):
        super().stop()
        try:
            os.kill(self.system_pid, signal.SIGTERM)
        except (AttributeError, ProcessLookupError):
            pass


class Kwin(Desktop):
    name = "kwin"

    def start(self):
        self.start_bus()
        # Plasma's own frames, as a Plasma session has them.
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "kwinrc"), "w") as out:
            out.write("[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n")
        # The binary carries a file capability (to raise its limits) that
        # this container does not grant; a plain copy runs without it.
        binary = os.path.join(self.work, "kwin_wayland")
        shutil.copy("/usr/bin/kwin_wayland", binary)
        env = dict(self.env, QT_LOGGING_RULES="kwin_scripting=true",
                   KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1", XDG_CURRENT_DESKTOP="KDE",
                   KDE_FULL_SESSION="true", KDE_SESSION_VERSION="5")
        self.compositor = self.processes.start(
            [binary, "--virtual", "--xwayland", "--width", str(WIDTH), "--height", str(HEIGHT),
             "--scale", str(self.scale), "--socket", "wayland-kwin"], env, self.log_path)
        if not wait_until(lambda: os.path.exists(os.path.join(self.runtime, "wayland-kwin")), 30):
            raise RuntimeError("KWin did not start")
        self.env["WAYLAND_DISPLAY"] = "wayland-kwin"
        wait_until(lambda: self.dbus_ok(), 20)
        self.env["DISPLAY"] = wait_until(self.display_name, 20) or ""
        self.env.update(XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true",
                        KDE_SESSION_VERSION="5")
        self.scripts = 0

    def dbus_ok(self):
        return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin",
                               "/KWin", "org.freedesktop.DBus.Peer.Ping"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    def script(self, body):
        """Runs a KWin script and returns what it printed."""
        self.scripts += 1
        marker = "zechbold-%d" % self.scripts
        path = os.path.join(self.work, marker + ".js")
        with open(path, "w") as out:
            out.write("print('%s ' + (function() { %s })());\n" % (marker, body))
        run("dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting",
            "org.kde.kwin.Scripting.loadScript", "string:" + path, "string:" + marker,
            env=self.env)
        run("dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting",
            "org.kde.kwin.Scripting.start", env=self.env)
        printed = wait_until(lambda: re.search(re.escape(marker) + r" (.*)",
                                               open(self.log_path, errors="replace").read()), 10)
        run("dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting",
            "org.kde.kwin.Scripting.unloadScript", "string:" + marker, env=self.env, check=False)
        return printed.group(1) if printed else None

    def compositor_windows(self):
        found = self.script(
            "return JSON.stringify(workspace.clientList().filter(c => c.normalWindow || c.dialog)"
            ".map(c => { const inner = c.bufferGeometry;"
            " return {title: c.caption, x: inner.x, y: inner.y, width: inner.width,"
            " height: inner.height, floating: true, maximise: c.maximizable,"
            " minimise: c.minimizable,"
            " parent: c.transientFor ? c.transientFor.caption : null}; }));")
        return json.loads(found) if found else []

    def screenshot(self, path):
        run("python3", os.path.join(HERE, "kwinshot.py"), path, env=self.env, timeout=30)

    def request(self, title, what):
        action = {"maximise": "c.setMaximize(true, true)", "fullscreen": "c.fullScreen = true",
                  "minimise": "c.minimized = true", "unminimise": "c.minimized = false",
                  "move": "c.frameGeometry = {x: 20, y: 20, width: c.frameGeometry.width,"
                          " height: c.frameGeometry.height}",
                  "close": "c.closeWindow()"}[what]
        self.script("const c = workspace.clientList().find(c => c.caption == %s);"
                    " if (c) { %s; } return 1;" % (json.dumps(title), action))


class Weston(Desktop):
    name = "weston"
    # Weston scales its outputs by whole numbers only, places every window
    # by its own rule (a dialog too) and has no interface to tell where or
    # to be asked anything: there only the screenshots tell. It runs as it
    # comes, without XWayland.
    scales = ("1", "2")
    draws_no_frames = True
    reads_windows = False
    takes_requests = False

    def compositor_windows(self):
        return []

    def start(self):
        self.start_bus()
        ini = os.path.join(self.work, "weston.ini")
        with open(ini, "w") as out:
            out.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n"
                      "background-color=0xff000000\n[output]\nname=headless\nscale=%d\n"
                      % round(self.scale))
        self.compositor = self.processes.start(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
             "--width=%d" % WIDTH, "--height=%d" % HEIGHT,
             "--socket=wayland-weston", "--config=" + ini], self.env, self.log_path)
        if not wait_until(lambda: os.path.exists(os.path.join(self.runtime, "wayland-weston")), 20):
            raise RuntimeError("Weston did not start")
        self.env["WAYLAND_DISPLAY"] = "wayland-weston"
        self.env.pop("XDG_CURRENT_DESKTOP", None)

    def compositor_windows(self):
        return []

    def screenshot(self, path):
        shot_dir = tempfile.mkdtemp(dir=self.work)
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=shot_dir, timeout=20,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shots = [f for f in os.listdir(shot_dir) if f.endswith(".png")]
        if shots:
            shutil.move(os.path.join(shot_dir, shots[0]), path)


DESKTOPS = {"sway": Sway, "gnome": Gnome, "kwin": Kwin, "weston": Weston}


def choose_menu_entry(entry):
    """Chooses a menu entry of the running game through AT-SPI (runs in the
    desktop's session, as a helper process of its own)."""
    import pyatspi

    def nodes(node):
        yield node
        for child in node:
            if child is not None:
                yield from nodes(child)

    def game():
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == "Zechbold":
                return application
        return None

    application = wait_until(game, 20)
    if application is None:
        sys.exit("no game on the accessibility bus")
    for node in nodes(application):
        if node.getRoleName() == "menu item" and node.name == entry:
            node.queryAction().doAction(0)
            return
    sys.exit("no menu entry " + entry)


class Game:
    def __init__(self, desktop, binary, saves, label):
        self.desktop = desktop
        home = os.path.join(desktop.work, "game-" + label)
        os.makedirs(os.path.join(home, "data", "zechbold"), exist_ok=True)
        if saves:
            with open(os.path.join(home, "data", "zechbold", "stat.sav"), "wb") as out:
                out.write(b'"00"\r\n"10"\r\n"00"\r\n1\r\n50\r\n50\r\n')
            with open(os.path.join(home, "data", "zechbold", "drobelk.sav"), "wb") as out:
                out.write(b'"Egon"\r\n')
        self.env = dict(desktop.session_env(), XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"), LC_ALL="C.UTF-8",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if os.environ.get("ZECHBOLD_PLATFORM"):
            self.env["QT_QPA_PLATFORM"] = os.environ["ZECHBOLD_PLATFORM"]
        self.log_path = os.path.join(desktop.out, label + "-game.log")
        self.process = desktop.processes.start([binary], self.env, self.log_path)

    def choose(self, entry):
        subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--choose", entry],
                       env=self.env, timeout=40, check=True)

    def stop(self):
        self.desktop.processes.stop(self.process)
        with open(self.log_path, errors="replace") as game_log:
            said = game_log.read().strip()
        return said


def gray(path, box, scale):
    """The grey values of a box (logical pixels) of a screenshot, with its
    width and height in device pixels."""
    x, y, width, height = (int(round(value * scale)) for value in box)
    data = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                           "+repage", "-colorspace", "gray", "-depth", "8", "gray:-"],
                          stdout=subprocess.PIPE, check=True).stdout
    return data, width, len(data) // max(width, 1)


def edge_energy(data, width, height):
    """The mean squared difference of neighbouring pixels: sharp edges, one
    device pixel wide, give the most of it."""
    total = 0
    for row in range(height - 1):
        line, below = row * width, (row + 1) * width
        for column in range(width - 1):
            here = data[line + column]
            total += (data[line + column + 1] - here) ** 2 + (data[below + column] - here) ** 2
    return total / max((width - 1) * (height - 1), 1)


def parity_balance(data, width, height):
    """At 2x: how evenly the differences between neighbouring pixels fall on
    even and odd columns and rows. A window whose pixels the compositor
    doubled changes only between the pairs, never within one: close to 0.
    One drawn at the density changes anywhere: close to 1."""
    sums = [0, 0, 0, 0]
    for row in range(height - 1):
        line, below = row * width, (row + 1) * width
        for column in range(width - 1):
            here = data[line + column]
            sums[column % 2] += (data[line + column + 1] - here) ** 2
            sums[2 + row % 2] += (data[below + column] - here) ** 2
    return min(min(sums[0], sums[1]) / max(sums[0], sums[1], 1),
               min(sums[2], sums[3]) / max(sums[2], sums[3], 1))


class Report:
    def __init__(self, path):
        self.path = path
        self.lines = []
        self.failures = []

    def say(self, line):
        log(line)
        self.lines.append(line)

    def check(self, condition, what):
        if not condition:
            self.failures.append(what)
            self.say("  FAILED: " + what)
        return condition

    def write(self):
        with open(self.path, "w") as out:
            out.write("\n".join(self.lines) + "\n")
            out.write("%d failed\n" % len(self.failures))


def find(windows, key):
    return next((w for w in windows if w.get("title") == TITLES[key]), None)


def describe(window):
    return "%s at %d,%d %dx%d%s%s%s%s%s" % (
        window["title"], window["x"], window["y"], window["width"], window["height"],
        " over " + window["parent"] if window.get("parent") else "",
        " floating" if window.get("floating") else " TILED",
        " X11" if window.get("x11") else " Wayland",
        " maximise" if window.get("maximise") else "", " minimise" if window.get("minimise") else "")


def centre(window):
    return (window["x"] + window["width"] / 2, window["y"] + window["height"] / 2)


def inside(point, window):
    return window["x"] <= point[0] <= window["x"] + window["width"] \
        and window["y"] <= point[1] <= window["y"] + window["height"]


def check_window(report, desktop, label, window, key, placed):
    """A window at its own size, not tiled, with no maximise control if it
    is fixed, placed as `placed` says (None where the compositor places it
    by its own rule)."""
    if not report.check(window is not None, "%s: %s is not there" % (label, TITLES[key])):
        return
    report.say("  " + describe(window))
    width, height = CLIENT.get(key, (window["width"], window["height"]))
    # Where the compositor draws no frames, the game's own title bar is part
    # of the window.
    own_frame = desktop.draws_no_frames and not window.get("x11")
    extra_width, extra_height = (8, 40) if own_frame else (3, 3)
    report.check(-3 <= window["width"] - width <= extra_width
                 and -3 <= window["height"] - height <= extra_height,
                 "%s: %s is %dx%d, not %dx%d" % (label, window["title"], window["width"],
                                                  window["height"], width, height))
    report.check(window.get("floating", True), "%s: %s is tiled" % (label, window["title"]))
    if key != "info" or window.get("x11"):
        report.check(not window.get("maximise"),
                     "%s: %s offers maximise" % (label, window["title"]))
    if placed is not None:
        report.check(placed(window), "%s: %s is not placed as a dialog" % (label, window["title"]))


def survive(report, desktop, game, label, titles):
    """Asks the compositor to maximise, fill the screen with, minimise, move
    and close each window, as its player might: every window comes back at
    its size, and the game goes on."""
    before = {w["title"]: w for w in desktop.windows()}
    failures = len(report.failures)

    def same_size(title):
        now = next((w for w in desktop.windows() if w["title"] == title), None)
        return now is not None and abs(now["width"] - before[title]["width"]) <= 1 \
            and abs(now["height"] - before[title]["height"]) <= 1 and now

    for title in titles:
        for request in ("maximise", "fullscreen", "minimise", "move"):
            desktop.request(title, request)
            time.sleep(1)
            if request == "minimise":
                desktop.request(title, "unminimise")
            if not report.check(game.process.poll() is None,
                                "%s: the game ended after %s of %s" % (label, request, title)):
                return
            now = wait_until(lambda: same_size(title), 8)
            if not report.check(now, "%s: %s has another size after %s: %s" % (
                    label, title, request, [describe(w) for w in desktop.windows()
                                            if w["title"] == title])):
                return
    if len(report.failures) == failures:
        report.say("  maximise, fullscreen, minimise and move asked of each window:"
                   " each came back at its size")
    # Closed from its frame, one after the other; the last one ends the game.
    for title in titles:
        desktop.request(title, "close")
        time.sleep(1.5)
    ended = report.check(wait_until(lambda: game.process.poll() is not None, 10),
                         "%s: the game still runs with every window closed" % label)
    if ended and report.check(game.process.returncode == 0, "%s: the game ended with status %s"
                              % (label, game.process.returncode)):
        report.say("  closed window by window from the compositor: the game ended with the last one")


def play(desktop, binary, out, report, sharpness):
    label = "%s-%s" % (desktop.name, ("%g" % desktop.scale))
    screen = (WIDTH / 2, HEIGHT / 2)
    # No pet yet: the birth certificate alone.
    game = Game(desktop, binary, False, label + "-birth")
    wait_until(lambda: find(desktop.windows(), "birth"), 20 if desktop.reads_windows else 0)
    # Drawn, and placed where it stays.
    time.sleep(1.5 if desktop.reads_windows else 5)
    desktop.screenshot(os.path.join(out, label + "-birth.png"))
    report.say("%s birth:" % label)
    if desktop.reads_windows:
        birth = find(desktop.windows(), "birth")
        centred = None
        if birth is not None and desktop.places_as_asked(birth):
            def centred(window):
                middle = centre(window)
                return abs(middle[0] - screen[0]) <= 40 and abs(middle[1] - screen[1]) <= 60
        check_window(report, desktop, label, birth, "birth", centred)
    else:
        report.say("  placed by %s itself, as the screenshot shows" % desktop.name)
    said = game.stop()
    report.check("warning" not in said.lower() and "critical" not in said.lower(),
                 "%s: the game said: %s" % (label, said[:300]))

    # A saved pet: the main window, then both dialogs over it.
    game = Game(desktop, binary, True, label + "-pet")
    main_png = os.path.join(out, label + "-main.png")
    wait_until(lambda: find(desktop.windows(), "main"), 20 if desktop.reads_windows else 0)
    time.sleep(1.5 if desktop.reads_windows else 5)
    desktop.screenshot(main_png)
    main = find(desktop.windows(), "main")
    report.say("%s pet:" % label)
    if not desktop.reads_windows:
        report.say("  placed by %s itself, as the screenshots show" % desktop.name)
    elif report.check(main is not None, "%s: no main window" % label):
        check_window(report, desktop, label, main, "main", None)
        # The room with the pet and the row of levels below it: artwork and
        # text, whose edges fall anywhere, not only where the logical pixels
        # meet. The top, with the clock and the smoke, changes by itself.
        data, width, height = gray(main_png, (main["x"] + 60, main["y"] + main["height"] - 330,
                                              main["width"] - 70, 320), desktop.scale)
        sharpness[(desktop.name, desktop.scale)] = (edge_energy(data, width, height),
                                                    parity_balance(data, width, height))
    game.choose("Info")
    wait_until(lambda: find(desktop.windows(), "info"), 10 if desktop.reads_windows else 2)
    game.choose("Neu")
    wait_until(lambda: find(desktop.windows(), "restart"), 10 if desktop.reads_windows else 2)
    time.sleep(1.5)
    desktop.screenshot(os.path.join(out, label + "-dialogs.png"))
    if main is not None:
        windows = desktop.windows()
        main = find(windows, "main") or main
        for key in ("info", "restart"):
            dialog = find(windows, key)

            def over_main(window):
                # Given to the main window, or placed over it.
                if window.get("parent") is not None:
                    return window["parent"] == TITLES["main"]
                return inside(centre(window), main)
            check_window(report, desktop, label, dialog, key, over_main)
        # Once for each desktop, at its largest scale.
        if desktop.takes_requests and desktop.scale == float(desktop.scales[-1]):
            survive(report, desktop, game, label,
                    [TITLES[key] for key in ("info", "restart", "main")])
    said = game.stop()
    report.check("warning" not in said.lower() and "critical" not in said.lower(),
                 "%s: the game said: %s" % (label, said[:300]))


def judge_sharpness(report, sharpness):
    report.say("text sharpness against the 1x screenshot (1.0: as sharp; 1/scale: enlarged):")
    for (name, scale), (energy, doubled) in sorted(sharpness.items()):
        if scale == 1:
            continue
        base = sharpness.get((name, 1.0))
        if not base:
            continue
        ratio = energy * scale / base[0]
        report.say("  %s at %g: %.2f, even and odd pixels' edges balanced %.2f"
                   % (name, scale, ratio, doubled))
        if name not in SHARP_ON:
            continue
        report.check(ratio >= 0.7, "%s at %g: blurred (%.2f)" % (name, scale, ratio))
        if scale == 2:
            report.check(doubled >= 0.15, "%s at 2: pixels doubled (%.2f)" % (name, doubled))


def as_own_user(arguments):
    """Root makes the desktops' user and hands the run to it."""
    try:
        pwd.getpwnam(USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", USER], check=True)
    account = pwd.getpwnam(USER)
    # XWayland's sockets live here; whoever makes it first must leave it open.
    os.makedirs("/tmp/.X11-unix", exist_ok=True)
    os.chmod("/tmp/.X11-unix", 0o1777)
    out = os.path.abspath(arguments[1])
    os.makedirs(out, exist_ok=True)
    for path in [out] + [os.path.join(out, name) for name in os.listdir(out)]:
        os.chown(path, account.pw_uid, account.pw_gid)
    command = ["setpriv", "--reuid=%d" % account.pw_uid, "--regid=%d" % account.pw_gid,
               "--init-groups", "env", "-i", "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
               "ZECHBOLD_SCALES=" + " ".join(SCALES),
               "ZECHBOLD_PLATFORM=" + os.environ.get("ZECHBOLD_PLATFORM", ""),
               "/usr/bin/python3", os.path.abspath(__file__), os.path.abspath(arguments[0]), out] \
        + arguments[2:]
    result = subprocess.run(command)
    for root, _, files in os.walk(out):
        for name in files:
            os.chown(os.path.join(root, name), 0, 0)
    os.chown(out, 0, 0)
    return result.returncode


def main(arguments):
    if arguments[:1] == ["--choose"]:
        choose_menu_entry(arguments[1])
        return 0
    if len(arguments) < 2:
        sys.exit(__doc__)
    if os.getuid() == 0:
        return as_own_user(arguments)
    binary, out = arguments[0], arguments[1]
    names = arguments[2:] or list(DESKTOPS)
    report = Report(os.path.join(out, "report.txt"))
    sharpness = {}
    started = time.monotonic()
    for name in names:
        for scale in (scale for scale in SCALES if scale in DESKTOPS[name].scales):
            def fresh():
                desktop = DESKTOPS[name](tempfile.mkdtemp(prefix="zechbold-%s-" % name), scale,
                                         Processes())
                desktop.out = out
                return desktop
            desktop = fresh()
            try:
                try:
                    desktop.start()
                except Exception as error:
                    # A compositor that does not come up on a loaded machine
                    # says nothing of the game: it gets one more try, afresh.
                    log("%s at %s did not start (%s); starting it again" % (name, scale, error))
                    desktop.stop()
                    shutil.rmtree(desktop.work, ignore_errors=True)
                    desktop = fresh()
                    desktop.start()
                play(desktop, binary, out, report, sharpness)
            except Exception as error:  # a desktop that fails is reported, the others go on
                traceback.print_exc()
                report.check(False, "%s at %s: %s" % (name, scale, error))
            finally:
                desktop.stop()
                shutil.copy(desktop.log_path, os.path.join(out, "%s-%s.log" % (name, scale))) \
                    if os.path.exists(desktop.log_path) else None
                shutil.rmtree(desktop.work, ignore_errors=True)
    judge_sharpness(report, sharpness)
    report.say("%d checks failed in %d s" % (len(report.failures), time.monotonic() - started))
    report.write()
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
