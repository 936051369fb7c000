#!/usr/bin/python3
"""A screenshot of KWin's whole screen through its ScreenShot2 interface, at
the screen's density, written as PNG: tools/desktops/kwinshot.py FILE."""
import os
import subprocess
import sys

import dbus

bus = dbus.SessionBus()
screenshot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                            "org.kde.KWin.ScreenShot2")
read_end, write_end = os.pipe()
metadata = screenshot.CaptureWorkspace({"native-resolution": True}, dbus.types.UnixFd(write_end))
os.close(write_end)
with os.fdopen(read_end, "rb") as pipe:
    data = pipe.read()
width, height, stride = int(metadata["width"]), int(metadata["height"]), int(metadata["stride"])
# QImage's ARGB32 formats lie in memory as blue, green, red, alpha.
rows = b"".join(data[row * stride: row * stride + width * 4] for row in range(height))
subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8", "bgra:-",
                "-alpha", "off", sys.argv[1]], input=rows, check=True)
