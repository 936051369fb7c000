#!/usr/bin/python3
# Plays the real game with the keyboard alone under Orca, as a blind player
# would, and checks what Orca says at each step. Run by orca-check.sh,
# which provides the X server, the buses, Speech Dispatcher and the German
# locale; see there.
#
#   listen.py GAME-BINARY OUTPUT-DIR WORK-DIR [--sleep]
#
# Orca's debug log is written line by line (orca-run.py). Each step presses
# its keys, then waits until Orca has said what a player needs to hear, in
# that order, and a moment longer for anything it says after. What Orca
# said at every step goes to OUTPUT-DIR/speech.txt.
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

GAME, OUT, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
SLEEP = "--sleep" in sys.argv[4:]
HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.environ["XDG_DATA_HOME"], "zechbold")
LOG = os.path.join(OUT, "orca-debug.log")
MAIN = "Zechbold V1.01"
MENUS = {"Datei": ["Speichern", "Neu", "Beenden"], "?": ["Info"]}

# What a player must never hear: a level as a share of its bar.
NEVER = [r".*\bProzent\b.*", r".*Fortschrittsanzeige.*"]

failures = []


def fail(what):
    print("  FAIL  " + what, flush=True)
    failures.append(what)


def ok(what):
    print("  ok    " + what, flush=True)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


class Speech:
    """What Orca has said, read from its debug log as it is written."""

    # The text in quotes, then the voice Orca chose for it.
    LINE = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?\[?\{.*\}\]?$")

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = ""
        self.said = []
        self.mark = 0

    def read(self):
        if not os.path.exists(self.path):
            return
        if os.path.getsize(self.path) < self.offset:  # a new log
            self.offset, self.partial = 0, ""
        with open(self.path, encoding="utf-8", errors="replace") as log:
            log.seek(self.offset)
            text = log.read()
            self.offset = log.tell()
        lines = (self.partial + text).split("\n")
        self.partial = lines.pop()
        for line in lines:
            found = self.LINE.match(line)
            if found:
                self.said.append(found.group(1).strip())

    def since_mark(self):
        self.read()
        return self.said[self.mark:]

    def start(self):
        """Starts a step: what was said before is not looked at again."""
        self.read()
        self.mark = len(self.said)

    def missing(self, expected):
        """The expected utterances not yet said since the mark: regular
        expressions, each matching one whole utterance, to be said in this
        order; or several such lists, each in its order but in any order
        with the others."""
        if expected and isinstance(expected[0], (list, tuple)):
            return [left for sequence in expected for left in self.missing(sequence)]
        left = list(expected)
        for utterance in self.since_mark():
            if left and re.fullmatch(left[0], utterance):
                left.pop(0)
        return left

    def wait_for(self, expected, timeout):
        end = time.monotonic() + timeout
        while self.missing(expected) and time.monotonic() < end:
            pump(0.1)
        return self.missing(expected)

    def quiet(self, seconds):
        """Waits until Orca has said nothing for a while."""
        last = len(self.since_mark())
        still = time.monotonic()
        while time.monotonic() - still < seconds:
            pump(0.1)
            now = len(self.since_mark())
            if now != last:
                last, still = now, time.monotonic()


speech = Speech(LOG)
transcript = None


def step(title, action=None, expected=(), once=(), never=(), timeout=10.0, settle=0.8):
    """Runs an action (keys, mostly), then checks what Orca said: the
    `expected` utterances in this order, each of `once` exactly once, none
    of `never`. Returns what it said."""
    print(title, flush=True)
    began = time.monotonic()
    speech.start()
    if action:
        action()
    missing = speech.wait_for(expected, timeout)
    speech.quiet(settle)
    heard = speech.since_mark()
    transcript.write("== %s (%.1f s)\n" % (title, time.monotonic() - began))
    for utterance in heard:
        transcript.write("   %s\n" % utterance)
    transcript.flush()
    if missing:
        fail("%s: Orca did not say %r (in this order); it said %r" % (title, missing, heard))
    for pattern in once:
        count = sum(1 for utterance in heard if re.fullmatch(pattern, utterance))
        if count != 1:
            fail("%s: Orca said %r %d times; it said %r" % (title, pattern, count, heard))
    for pattern in list(never) + NEVER:
        for utterance in heard:
            if re.fullmatch(pattern, utterance):
                fail("%s: Orca said %r" % (title, utterance))
    if not missing and expected:
        ok("%s: %s" % (title, " | ".join(heard)))
    return heard


def keys(*names):
    def press():
        for name in names:
            subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
            pump(0.3)
    return press


def orca_key(name, times=1):
    """A key with Orca's key of the laptop layout, Caps Lock, held down;
    pressed twice, some of Orca's commands do more."""
    def press():
        command = ["xdotool", "keydown", "Caps_Lock"]
        for _ in range(times):
            command += ["key", name]
        subprocess.run(command + ["keyup", "Caps_Lock"], check=True)
        pump(0.3)
    return press


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)
    pump(0.3)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Zechbold":
            return app
    return None


def window(caption):
    app = application()
    if app is None:
        return None
    for child in app:
        if child is not None and child.name == caption \
                and child.getState().contains(pyatspi.STATE_SHOWING):
            return child
    return None


def quietly(condition, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            if condition():
                return True
        except Exception:  # a tree that changes under our feet
            pass
        pump(0.1)
    return False


def wait_for(description, condition, timeout=15.0):
    if quietly(condition, timeout):
        return True
    fail("gave up waiting for " + description)
    return False


def active(caption):
    top = window(caption)
    return top is not None and top.getState().contains(pyatspi.STATE_ACTIVE)


def focused(caption):
    """The innermost focused node of a window."""
    top = window(caption)
    if top is None:
        return None
    found = None
    stack = [top]
    while stack:
        node = stack.pop()
        if node is None or not node.getState().contains(pyatspi.STATE_SHOWING):
            continue
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            found = node
        stack.extend(reversed(list(node)))
    return found


def focus_on(name):
    node = focused(MAIN)
    return node is not None and node.getRoleName() == "menu item" and node.name == name


def menu(title, item):
    """Alt, then the arrows to the entry and Return: the keys a player
    presses, each once the focus has come where it should. As in play.py,
    a late second delivery of Alt may close the menu bar again; the player,
    hearing so, taps Alt once more."""
    def walk():
        if not wait_for("the main window to take the keys", lambda: active(MAIN), 5):
            return
        for _ in range(4):
            # Held as long as a finger holds it: a tap of a millisecond, as
            # xdotool's own, comes and goes before the screen reader has
            # answered for the press.
            subprocess.run(["xdotool", "keydown", "alt"], check=True)
            pump(0.15)
            subprocess.run(["xdotool", "keyup", "alt"], check=True)
            if quietly(lambda: focus_on("Datei"), 2):
                pump(0.8)
                if focus_on("Datei"):
                    break
            print("  note  Alt left the focus on %r; pressed again"
                  % getattr(focused(MAIN), "name", None), flush=True)
        else:
            fail("Alt did not bring the focus to the menu bar")
            return
        steps = [("Right", title)] if title != "Datei" else []
        items = MENUS[title]
        steps += [("Down", name) for name in items[: items.index(item) + 1]]
        for key, name in steps:
            keys(key)()
            if not wait_for("the focus on the menu item %r" % name, lambda: focus_on(name), 5):
                return
        keys("Return")()
    return walk


def start_game(saves=None):
    """Starts the game on a save folder: none, or (name, status file)."""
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
    with open(os.path.join(OUT, "game.log"), "ab") as log:
        return subprocess.Popen([GAME], stdout=log, stderr=subprocess.STDOUT)


def finish(game):
    try:
        if game.wait(timeout=15) != 0:
            fail("the game ended with status %d" % game.returncode)
    except subprocess.TimeoutExpired:
        fail("the game did not end")
        game.kill()
        game.wait()


def level(name, unit):
    """A level by its name, as its readout shows it in the German locale,
    with the word for its caption's colour when that has changed."""
    return r"%s \d{1,3},\d\d %s(, (niedrig|mittel|hoch))?\.?" % (name, re.escape(unit))


CERTIFICATE = (r"Geburtsurkunde Dialog Herzlichen Glückwunsch ! Dein Zechbold kam "
               r"am: \d\d?\.\d\d?\.\d\d(\d\d)? um: \d\d?:\d\d(:\d\d)? zur Welt\. "
               r"Gib deinem Zechbold einen Namen:")
NAME_BOX = r"Gib deinem Zechbold einen Namen: Text\."


def opens(name, levels=("2,00 ‰, mittel", "50,00 %, hoch", "50,00 %, hoch")):
    """What a player hears when the main window opens: the window and the
    focused bottle, and the three levels with their words as the readouts
    come to show them, a moment after the window shows. Which of the two he
    hears first depends on when the window manager gives the window the
    keyboard."""
    return [[r"Zechbold V1\.01 Rahmen\.", r"Trinken Druckknopf\.",
             name + r" trinkt einen Schluck von seinem Hopfensaft\."],
            ["%s %s\\.?" % (caption, re.escape(level))
             for caption, level in zip(("Promille", "Nikotin", "Hunger"), levels)]]


def play():
    # The first start: the birth certificate as one sentence, then the box
    # for the name; the window opens once the name is in.
    game = start_game()
    step("the first start: the birth certificate", expected=[CERTIFICATE, NAME_BOX],
         once=[r"Geburtsurkunde Dialog.*"], timeout=20)
    step("the name typed, Tab, Space: born",
         action=lambda: (type_text("Egon"), keys("Tab", "space")()),
         expected=opens("Egon"))

    # On asking, the status bar: the help line (which, once a key has been
    # pressed in the window, says what the focused bottle does), then what
    # a glance at the window tells, the age as the clock shows it.
    step("Orca's status bar command", action=orca_key("slash", 2),
         expected=[r"(Hilfezeile|Egon trinkt einen Schluck von seinem Hopfensaft) "
                   r"Statusleiste\.?",
                   r"Egon, Alter \d+:\d+:\d+\. Promille \d,\d\d ‰, \w+\. "
                   r"Nikotin \d+,\d\d %, \w+\. Hunger \d+,\d\d %, \w+\.?"])

    step("Space on the bottle: a drink", action=keys("space"),
         expected=[r"Egon trinkt\.", r"Egon rülpst\.", level("Promille", "‰"),
                   level("Hunger", "%")], timeout=12)
    step("Tab to the cigarette", action=keys("Tab"),
         expected=[r"Rauchen Druckknopf\.", r"Egon zieht an seiner Zigarette\."])
    step("Space: a cigarette", action=keys("space"),
         expected=[r"Egon zieht an seiner Zigarette\.", r"Egon pustet den Rauch aus\.",
                   level("Nikotin", "%")], once=[r"Egon pustet den Rauch aus\."], timeout=12)
    step("Tab to the vomit button", action=keys("Tab"),
         expected=[r"Kotzen Druckknopf\.", r"Achtung: Nur im Notfall benutzen.*"])
    step("Enter: a vomit", action=keys("Return"),
         expected=[r"Egon ist übel\.", r"Egon würgt\.", r"Egon kotzt\.",
                   level("Promille", "‰"), level("Hunger", "%")],
         once=[r"Egon kotzt\."], timeout=12)

    step("the Info dialog", action=menu("?", "Info"),
         expected=[r"Info Dialog\.", r"Brezelwerk-Software, Zechbold, Version 1\.01 Panel\."],
         once=[r"Info Dialog\."], timeout=20)
    step("Tab, Space: OK closes it", action=keys("Tab", "space"),
         expected=[r"OK Druckknopf\.", r"Zechbold V1\.01 Rahmen\."])

    step("Neu: the question", action=menu("Datei", "Neu"),
         expected=[r"Neu starten \? Dialog Zechbold wirklich neu starten \?", r"OK Druckknopf\."],
         once=[r"Neu starten \? Dialog.*"], timeout=20)
    step("Space on OK: a new pet, its birth certificate", action=keys("space"),
         expected=[CERTIFICATE, NAME_BOX], once=[r"Geburtsurkunde Dialog.*"],
         never=[r"< Name\s*>"])
    step("Tab, Tab, Space: Abbrechen ends the game", action=keys("Tab", "Tab", "space"),
         expected=[r"Geburt eintragen Druckknopf\.", r"Abbrechen Druckknopf\."])
    finish(game)

    # A pet a drink away from death: Promille 3.9, half a minute before it
    # falls at the clock's second 19.
    game = start_game(("Karl", '"01"\r\n"02"\r\n"40"\r\n3.9\r\n50\r\n50\r\n'))
    step("Karl's game starts",
         expected=opens("Karl", ("3,90 ‰, hoch", "50,00 %, hoch", "50,00 %, hoch")), timeout=20)
    died = step("Space on the bottle: the fatal drink", action=keys("space"),
                expected=[r"Karl trinkt\.", r"Karl ist tot\.",
                          r"Karl wurde 01:0[23]:\d+ Stunden alt\.", r"Neustart Druckknopf\."],
                never=[r"Karl rülpst\."], timeout=15)
    if "Karl ist tot." in died and "Neustart Druckknopf." in died:
        between = died[died.index("Karl ist tot.") + 1: died.index("Neustart Druckknopf.")]
        if len(between) != 1:
            fail("between the death and the restart button Orca said %r" % between)
    step("Space on Neustart: the birth certificate", action=keys("space"),
         expected=[CERTIFICATE, NAME_BOX], once=[r"Geburtsurkunde Dialog.*"],
         never=[r"< Name\s*>"])
    if SLEEP:
        step("the name typed, Tab, Space: born", action=lambda: (
            type_text("Karla"), keys("Tab", "space")()), expected=opens("Karla"))
        step("five minutes awake: he falls asleep", expected=[r"Karla schläft\."],
             once=[r"Karla schläft\."], timeout=330)
        step("twenty seconds asleep: he wakes up",
             expected=[r"Trinken Druckknopf\.", r"Karla ist wach\.?"], timeout=30)
        step("Beenden", action=menu("Datei", "Beenden"), timeout=20)
    else:
        step("Tab, Tab, Space: Abbrechen ends the game", action=keys("Tab", "Tab", "space"),
             expected=[r"Geburt eintragen Druckknopf\.", r"Abbrechen Druckknopf\."])
    finish(game)


def main():
    global transcript
    os.makedirs(OUT, exist_ok=True)
    for old in ("game.log", "speech.txt", "orca.out", os.path.basename(LOG)):
        if os.path.exists(os.path.join(OUT, old)):
            os.remove(os.path.join(OUT, old))
    transcript = open(os.path.join(OUT, "speech.txt"), "w", encoding="utf-8")
    prefs = os.path.join(WORK, "orca")
    os.makedirs(prefs, exist_ok=True)
    with open(os.path.join(OUT, "orca.out"), "w") as orca_out:
        orca = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "orca-run.py"), LOG, prefs],
            stdout=orca_out, stderr=subprocess.STDOUT)
    try:
        step("Orca starts", expected=[r"Bildschirmleser an\."], timeout=30)
        play()
    finally:
        orca.terminate()
        try:
            orca.wait(timeout=10)
        except subprocess.TimeoutExpired:
            orca.kill()
            orca.wait()
        transcript.close()
    if failures:
        print("%d checks failed; what Orca said is in %s" % (
            len(failures), os.path.join(OUT, "speech.txt")))
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
