#!/usr/bin/env python3
"""The window as a screen reader sees it from outside, over AT-SPI.

Runs inside a11y_session.py, which gives it a display and the accessibility
bus. Starts Velkor with the simulated receiver in a temporary folder, reads the
window's accessible tree from the registry and checks that the frequency, the
station's name, the signal bars and the buttons are named, in the language
asked for.

    a11y_session.py --bus-config FILE -- /usr/bin/python3 atspi_tree.py --velkor PATH
        [--language ru|en] [--dump]

--dump prints the tree (what a reader can see of it) instead of checking it.
Exits 77 without Python's pyatspi (Debian's python3-pyatspi), so that CTest
reports the test as skipped.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
from a11y_session import stop  # noqa: E402

SKIP = 77

# Entry 7 of the station table on the receiver's power-up channel (101,7 MHz),
# so that the station line has a name to read.
STATION = "Ретро FM"
STATION_CHANNEL = 754

EXPECTED = {
    "ru": {
        "frequency": r"^Частота 101,7 МГц$",
        "buttons": [
            "Предыдущая станция", "Следующая станция", "Частота выше", "Частота ниже",
            "Поиск вверх", "Поиск вниз", "Выключить звук", "Добавить станцию",
            "Переименовать станцию", "Удалить станцию", "Прочитать станции из приёмника",
            "Записать станции в приёмник", "Сменить вид", "Свернуть", "Закрыть",
        ],
    },
    "en": {
        "frequency": r"^Frequency 101\.7 MHz$",
        "buttons": [
            "Previous station", "Next station", "Frequency up", "Frequency down",
            "Seek up", "Seek down", "Mute", "Add station", "Rename station", "Delete station",
            "Read stations from the receiver", "Write stations to the receiver",
            "Switch view", "Minimize", "Close",
        ],
    },
}
# The signal bars and their maxima.
BARS = {"SNR": 255, "RSSI": 31}

# Roles a person acts on or reads: each of them must carry a name.
NAMED_ROLES = {
    "push button", "toggle button", "check box", "radio button", "slider", "text",
    "progress bar", "label", "entry",
}


def write_settings(folder, language):
    lines = [
        "[VIEW]", "MODE=ADVANCED", "TOP_A=20", "LEFT_A=20",
        "[SETTINGS]", "LANGUAGE=" + language,
        "[CHANNELS]", "NAME_6=" + STATION, "FREQ_6=%d" % STATION_CHANNEL,
    ]
    with open(os.path.join(folder, "Velkor.ini"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1251"))


def node_info(node, pyatspi):
    info = {
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "showing": node.getState().contains(pyatspi.STATE_SHOWING),
        "value": None,
    }
    try:
        value = node.queryValue()
        info["value"] = (value.currentValue, value.minimumValue, value.maximumValue)
    except NotImplementedError:
        pass
    return info


def walk(node, pyatspi, depth=0, out=None):
    out = [] if out is None else out
    info = node_info(node, pyatspi)
    info["depth"] = depth
    out.append(info)
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, pyatspi, depth + 1, out)
    return out


def window_nodes(pyatspi):
    """The accessible objects of the program's window, or None while it has none."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "Velkor":
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is not None and window.name:
                return walk(window, pyatspi)
    return None


def dump(nodes):
    for n in nodes:
        if not n["showing"]:
            continue
        line = "  " * n["depth"] + "[%s] %r" % (n["role"], n["name"])
        if n["description"]:
            line += " — %r" % n["description"]
        if n["value"] is not None:
            line += " value %g (%g..%g)" % n["value"]
        print(line)


def check(nodes, language):
    expected = EXPECTED[language]
    shown = [n for n in nodes if n["showing"]]
    failures = []

    frequency = [n for n in shown if n["role"] == "label" and re.match(expected["frequency"], n["name"])]
    if not frequency:
        failures.append("no label reads the frequency as %s" % expected["frequency"])
    elif frequency[0]["description"] != STATION:
        failures.append("the frequency's description is %r, not the station" % frequency[0]["description"])
    if not any(n["role"] == "label" and n["name"] == STATION for n in shown):
        failures.append("the station line does not read %r" % STATION)

    # The mute button is pressed in while the sound is off: a check box to a reader.
    buttons = {n["name"] for n in shown if n["role"] in ("push button", "toggle button", "check box")}
    for name in expected["buttons"]:
        if name not in buttons:
            failures.append("no button named %r" % name)

    for name, maximum in BARS.items():
        bars = [n for n in shown if n["role"] == "progress bar" and n["name"] == name]
        if not bars or bars[0]["value"] is None:
            failures.append("no progress bar %s with a value" % name)
        elif bars[0]["value"][1:] != (0, maximum):
            failures.append("%s runs %s, not 0..%d" % (name, bars[0]["value"][1:], maximum))

    for n in shown:
        if n["role"] in NAMED_ROLES and not n["name"].strip():
            failures.append("a %s without a name (%r)" % (n["role"], n["description"]))
    return failures


def run(args):
    try:
        import pyatspi  # connects to the accessibility bus as it loads
    except ImportError:
        print("skipped, not installed: python3-pyatspi")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="velkor-atspi-") as program:
        # A copy in a folder of its own: a program beside which it may write
        # keeps its settings there, and so the test's stay in the test's folder.
        shutil.copy2(args.velkor, os.path.join(program, "Velkor"))
        write_settings(program, args.language)
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "VELKOR_SIMULATOR": "1",
            "ASAN_OPTIONS": "detect_leaks=0",
            # The decimal separator follows the locale, as on a desktop in that language.
            "LC_ALL": "ru_RU.UTF-8" if args.language == "ru" else "en_US.UTF-8",
        })
        velkor = subprocess.Popen([os.path.join(program, "Velkor")], cwd=program, env=env)
        try:
            # The window comes up, then the receiver is found and polled: the
            # tree is looked at until it is as it should be, or the time is up.
            deadline = time.monotonic() + 90
            nodes, failures = None, ["Velkor's window did not appear on the accessibility bus"]
            while time.monotonic() < deadline and velkor.poll() is None:
                nodes = window_nodes(pyatspi)
                if nodes is not None:
                    failures = check(nodes, args.language)
                    if not failures:
                        break
                time.sleep(0.5)
            if args.dump:
                if nodes is not None:
                    dump(nodes)
                return 0 if nodes is not None else 1
            for failure in failures:
                print("FAIL: " + failure)
            if not failures:
                print("%d accessible objects, %d shown, all named" %
                      (len(nodes), sum(n["showing"] for n in nodes)))
            return 1 if failures else 0
        finally:
            # Ended as a logout ends it: it saves and closes.
            stop(velkor, 15)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velkor", required=True)
    parser.add_argument("--language", choices=sorted(EXPECTED), default="ru")
    parser.add_argument("--dump", action="store_true")
    return run(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
