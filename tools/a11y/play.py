#!/usr/bin/python3
# Plays the real game with the keyboard alone, as a blind player would, and
# reads it as a screen reader does: through the AT-SPI bus. Run by
# tools/a11y/check.sh, which provides the X server, the window manager and
# the buses; see there.
#
#   play.py GAME-BINARY OUTPUT-DIR [--sleep]
#
# Writes one dump of the accessibility tree for each state into OUTPUT-DIR
# (only what is shown: role, name, value, description, focus) and fails
# when a shown element has no name, when the focus is not where a keyboard
# player needs it, or when a change is not told.
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

GAME, OUT = sys.argv[1], sys.argv[2]
SLEEP = "--sleep" in sys.argv[3:]
DATA = os.path.join(os.environ["XDG_DATA_HOME"], "zechbold")
MAIN = "Zechbold V1.01"
MENUS = {"Datei": ["Speichern", "Neu", "Beenden"], "?": ["Info"]}

failures = []
events = []


def fail(what):
    print("  FAIL  " + what, flush=True)
    failures.append(what)


def ok(what):
    print("  ok    " + what, flush=True)


# Events reach the listener while the main loop runs, that is while we wait.
def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def listen(event):
    try:
        if event.host_application and event.host_application.name == "Zechbold":
            events.append((event.type, event.source.name, event.detail1))
    except Exception:  # the source may be gone already
        pass


for kind in ("object:state-changed:showing", "object:property-change:accessible-name",
             "object:property-change:accessible-value", "focus:"):
    pyatspi.Registry.registerEventListener(listen, kind)


def wait_for_quietly(condition, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = condition()
        except Exception:  # a tree that changes under our feet
            found = None
        if found:
            return found
        pump(0.1)
    return None


def wait_for(description, condition, timeout=15.0):
    found = wait_for_quietly(condition, timeout)
    if not found:
        fail("gave up waiting for " + description)
    return found


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Zechbold":
            return app
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def window(caption):
    app = application()
    if app is None:
        return None
    for child in app:
        if child is not None and child.name == caption and showing(child):
            return child
    return None


def nodes(root):
    """Every shown node below root, depth first, with its depth."""
    stack = [(root, 0)]
    while stack:
        node, depth = stack.pop()
        if node is None or not showing(node):
            continue
        yield node, depth
        stack.extend((child, depth + 1) for child in reversed(list(node)))


def find(caption, role, name):
    top = window(caption)
    if top is None:
        return None
    for node, _ in nodes(top):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def focused(caption):
    """The innermost focused node: a canvas has the focus with its element."""
    top = window(caption)
    if top is None:
        return None
    found = None
    for node, _ in nodes(top):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            found = node
    return found


def line(node, depth):
    parts = ["  " * depth + node.getRoleName(), repr(node.name)]
    try:
        value = node.queryValue()
        parts.append("value=%g (%g..%g)" % (value.currentValue, value.minimumValue,
                                             value.maximumValue))
    except NotImplementedError:
        pass
    try:
        text = node.queryText()
        parts.append("text=%r" % text.getText(0, -1))
    except NotImplementedError:
        pass
    if node.description:
        parts.append("description=%r" % node.description)
    if node.getState().contains(pyatspi.STATE_FOCUSED):
        parts.append("[focused]")
    return " ".join(parts)


def dump(caption, state):
    """Writes the shown tree of a window and checks that all of it is named."""
    top = wait_for(caption, lambda: window(caption))
    if top is None:
        return
    lines, unnamed = [], []
    for node, depth in nodes(top):
        lines.append(line(node, depth))
        if not node.name:
            unnamed.append(line(node, depth).strip())
    with open(os.path.join(OUT, state + ".txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    if unnamed:
        fail("%s: shown without a name: %s" % (state, "; ".join(unnamed)))
    else:
        ok("%s: %d shown elements, all named" % (state, len(lines)))


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        pump(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)
    pump(0.3)


def expect_focus(caption, role, name):
    node = wait_for("the focus on %s %r" % (role, name),
                    lambda: (lambda f: f if f is not None and f.getRoleName() == role
                             and f.name == name else None)(focused(caption)), timeout=5)
    if node is not None:
        ok("focus on %s %r" % (role, name))


def told(kind, name, detail=None):
    return any(t.startswith(kind) and n == name and (detail is None or d == detail)
               for t, n, d in events)


def start(saves=None):
    """Starts the game on a save folder: none, or (name, age, levels)."""
    os.makedirs(DATA, exist_ok=True)
    for stale in ("stat.sav", "drobelk.sav"):
        if os.path.exists(os.path.join(DATA, stale)):
            os.remove(os.path.join(DATA, stale))
    if saves:
        name, status = saves
        with open(os.path.join(DATA, "drobelk.sav"), "wb") as out:
            out.write(b'"%s"\r\n' % name.encode())
        with open(os.path.join(DATA, "stat.sav"), "wb") as out:
            out.write(status.encode())
    # What the game says (a sanitizer's report, say) is kept beside the dumps.
    with open(os.path.join(OUT, "game.log"), "ab") as log:
        return subprocess.Popen([GAME], stdout=log, stderr=subprocess.STDOUT)


def active(caption):
    top = window(caption)
    return top is not None and top.getState().contains(pyatspi.STATE_ACTIVE)


def focus_on(name):
    f = focused(MAIN)
    return f is not None and f.getRoleName() == "menu item" and f.name == name


def menu(title, item):
    """Opens the menu bar with Alt and walks it to an item, as a screen
    reader's user does: a key, then what the reader says of the focus.
    The main window takes the keys only once a closed dialog has handed the
    keyboard back; before that, Alt would go nowhere and the arrows and
    Return would move along and press the icons."""
    if not wait_for("the main window to take the keys", lambda: active(MAIN), 5):
        return
    # With a screen reader on, Qt hands each key to it first and delivers
    # the key once more when it answers; the menu bar counts a tap of Alt
    # as it comes in and again when it is delivered. When the reader
    # answers only after the key is up (a busy machine), the second count
    # closes the menu bar the first opened, the focus goes back where it
    # was, and the player, hearing so, taps Alt once more.
    for attempt in range(3):
        keys("alt")
        if wait_for_quietly(lambda: focus_on("Datei"), 2):
            break
        print("  note  Alt left the focus on %r; pressed again" % getattr(focused(MAIN), "name", None),
              flush=True)
    else:
        fail("Alt did not bring the focus to the menu bar")
        return
    steps = [("Right", title)] if title != "Datei" else []
    # Down opens the menu on its first item, and goes on along it.
    items = MENUS[title]
    steps += [("Down", name) for name in items[: items.index(item) + 1]]
    for key, name in steps:
        keys(key)
        if not wait_for("the focus on the menu item %r" % name, lambda: focus_on(name), 5):
            return
    keys("Return")


def finish(game):
    try:
        if game.wait(timeout=30) != 0:
            fail("the game ended with status %d" % game.returncode)
    except subprocess.TimeoutExpired:
        fail("the game did not end")
        game.kill()
        game.wait()


def main():
    os.makedirs(OUT, exist_ok=True)
    if os.path.exists(os.path.join(OUT, "game.log")):
        os.remove(os.path.join(OUT, "game.log"))

    print("born, drinks, smokes, vomits, saves and quits, with the keys alone")
    game = start()
    dump("Geburtsurkunde", "birth-certificate")
    expect_focus("Geburtsurkunde", "text", "Gib deinem Zechbold einen Namen:")
    type_text("Egon")
    keys("Tab", "space")
    wait_for("the main window", lambda: window(MAIN))
    expect_focus(MAIN, "push button", "Trinken")
    dump(MAIN, "idle")

    events.clear()
    keys("space")
    if wait_for("the drinking picture", lambda: find(MAIN, "image", "Egon trinkt"), 5):
        dump(MAIN, "drinking")
    if told("object:state-changed:showing", "Egon trinkt", 1):
        ok("the drinking picture told its showing")
    else:
        fail("the drinking picture did not tell its showing")
    wait_for("the burp to end", lambda: find(MAIN, "image", "Egon rülpst"), 6)
    wait_for("the drink to end", lambda: not find(MAIN, "image", "Egon rülpst"), 4)
    if wait_for("the alcohol readout to rise", lambda: find(MAIN, "label", "2.25 ‰"), 3):
        ok("the drink raised the alcohol to 2.25 ‰")
    if told("object:property-change:accessible-name", "2.25 ‰"):
        ok("the readout told its new text")
    else:
        fail("the readout did not tell its new text")

    keys("Tab")
    expect_focus(MAIN, "push button", "Rauchen")
    if wait_for("the help line",
                lambda: find(MAIN, "status bar", "Egon zieht an seiner Zigarette"), 3):
        ok("the help line says what the focused icon does")
    else:
        fail("the help line does not follow the keyboard focus")
    keys("space")
    wait_for("the cigarette", lambda: find(MAIN, "image", "Egon zieht an seiner Zigarette"), 5)
    wait_for("the smoke blown out", lambda: find(MAIN, "image", "Egon pustet den Rauch aus"), 6)
    if wait_for("the cigarette to end",
                lambda: not find(MAIN, "image", "Egon pustet den Rauch aus"), 4):
        ok("Space on the cigarette: he smoked")

    keys("Tab")
    expect_focus(MAIN, "push button", "Kotzen")
    keys("Return")
    wait_for("the vomit", lambda: find(MAIN, "image", "Egon kotzt"), 6)
    if wait_for("the vomit to end", lambda: not find(MAIN, "image", "Egon kotzt"), 6):
        ok("Enter on the vomit icon: he threw up")

    menu("?", "Info")
    dump("Info", "info")
    expect_focus("Info", "panel", "Brezelwerk-Software, Zechbold, Version 1.01")
    keys("Return", "Escape")
    if window("Info"):
        ok("Enter and Escape leave the Info dialog open")
    keys("Tab")
    expect_focus("Info", "push button", "OK")
    keys("space")
    wait_for("the Info dialog to close", lambda: not window("Info"), 5)

    menu("Datei", "Neu")
    dump("Neu starten ?", "restart-question")
    expect_focus("Neu starten ?", "push button", "OK")
    keys("Tab", "space")
    wait_for("the restart question to close", lambda: not window("Neu starten ?"), 5)

    menu("Datei", "Speichern")
    if wait_for("the save", lambda: os.path.getsize(os.path.join(DATA, "stat.sav")) > 0, 5):
        ok("Speichern wrote the status file")
    menu("Datei", "Beenden")
    finish(game)
    if os.path.getsize(os.path.join(DATA, "stat.sav")) > 0:
        ok("Beenden saved and ended the game")

    print("dies, and is born again, with the keys alone")
    game = start(("Karl", '"01"\r\n"02"\r\n"03"\r\n3.9\r\n50\r\n50\r\n'))
    wait_for("the main window", lambda: window(MAIN))
    expect_focus(MAIN, "push button", "Trinken")
    keys("space")
    if wait_for("the death", lambda: find(MAIN, "image", "Karl ist tot"), 10):
        pump(0.5)
        dump(MAIN, "dead")
    expect_focus(MAIN, "push button", "Neustart")
    keys("space")
    wait_for("the birth certificate", lambda: window("Geburtsurkunde"))
    expect_focus("Geburtsurkunde", "text", "Gib deinem Zechbold einen Namen:")
    type_text("Karla")
    keys("Tab", "space")
    wait_for("Karla", lambda: find(MAIN, "label", "Karla"))
    expect_focus(MAIN, "push button", "Trinken")

    if SLEEP:
        print("sleeps (five minutes awake first)")
        if wait_for("the sleep", lambda: find(MAIN, "image", "Karla schläft"), 330):
            dump(MAIN, "asleep")
            if focused(MAIN) is None:
                ok("while he sleeps nothing in the window has the focus")
            else:
                fail("the focus stays on %r while he sleeps" % focused(MAIN).name)
        wait_for("the sleep to end", lambda: find(MAIN, "push button", "Trinken"), 30)
        expect_focus(MAIN, "push button", "Trinken")
    menu("Datei", "Beenden")
    finish(game)

    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
