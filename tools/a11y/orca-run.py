#!/usr/bin/python3
# Starts Debian's Orca as /usr/bin/orca does, with two differences that a
# check needs: its debug log is written line by line, so that what Orca
# says can be read while it runs, and it does not look for other copies of
# Orca. /usr/bin/orca refuses to start while any process of the same user
# is called "orca" (and with --replace kills it): a player's own screen
# reader, or another check on the same machine.
#
#   orca-run.py DEBUG-FILE PREFERENCES-DIR
#
# Run by listen.py inside the session that orca-check.sh provides.
import sys

from orca import debug, settings

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1, encoding="utf-8")

from orca import orca  # noqa: E402  (after the log is set up, as Orca does)

manager = orca.getSettingsManager()
# Nothing here has a braille display or sounds. The laptop layout, whose
# Orca key is Caps Lock: should a command's key reach the game as well (Qt
# hands a key on when Orca answers late), Caps Lock and "/" do nothing
# there, while the keypad's Enter of the desktop layout presses a button.
manager.activate(sys.argv[2], {
    "enableBraille": False,
    "enableSound": False,
    "keyboardLayout": settings.GENERAL_KEYBOARD_LAYOUT_LAPTOP,
    "orcaModifierKeys": settings.LAPTOP_MODIFIER_KEYS,
})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
