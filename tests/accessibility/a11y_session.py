#!/usr/bin/env python3
"""Runs a command on a desktop of its own that a screen reader could read.

    a11y_session.py --bus-config FILE [--timeout SECONDS] -- COMMAND [ARGS...]

The command gets a virtual X server on a display nobody uses, a private session
bus (FILE is its configuration, which starts no services of the machine) and on
that bus the accessibility bus with its registry, as a desktop session has
them; HOME and the XDG folders are a temporary folder. Nothing of the machine's
own session is used. The command's exit status is this script's; 77 when the
machine lacks what the desktop needs (CTest then reports a skip).
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def stop(process, grace=10):
    """Asks a process to end, and makes it end when it does not within the grace."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def stop_group(process, grace=5):
    """Ends a process started in a session of its own, and whatever it started."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        pass
    # What is left of the group after the grace, the leader included.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def start_xvfb(log):
    """A virtual X server on a free display: Xvfb picks it and tells it on a pipe."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp",
         # No reset when the last client leaves (the bus launcher does, before
         # the program under test comes): a client that connects then is refused.
         "-noreset"],
        pass_fds=(write_end,), stdout=log, stderr=log, start_new_session=True)
    os.close(write_end)
    os.set_blocking(read_end, False)
    number = b""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and not number.endswith(b"\n") and server.poll() is None:
        try:
            chunk = os.read(read_end, 16)
        except BlockingIOError:
            time.sleep(0.05)
            continue
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        stop_group(server)
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.decode().strip()


def outer(args):
    missing = [tool for tool in ("Xvfb", "dbus-run-session", "dbus-send") if not shutil.which(tool)]
    if not os.access(LAUNCHER, os.X_OK):
        missing.append(LAUNCHER)
    if missing:
        print("skipped, not installed: " + ", ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="velkor-a11y-") as work:
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "XAUTHORITY"):
            env.pop(name, None)
        env.update({
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            # The bus launcher reads its settings; the machine's dconf stays out.
            "GSETTINGS_BACKEND": "memory",
        })
        with open(os.path.join(work, "xvfb.log"), "wb") as log:
            server, display = start_xvfb(log)
            try:
                env["DISPLAY"] = display
                session = subprocess.Popen(
                    ["dbus-run-session", "--config-file=" + args.bus_config, "--",
                     sys.executable, os.path.abspath(__file__), "--inner", "--"] + args.command,
                    env=env, start_new_session=True)
                try:
                    status = session.wait(timeout=args.timeout)
                except subprocess.TimeoutExpired:
                    print("FAIL: %s did not end within %d s" % (args.command[0], args.timeout))
                    status = 1
                finally:
                    stop_group(session)
            finally:
                stop_group(server)
        if status not in (0, SKIP):
            # What the X server said, for the failure's reader.
            with open(os.path.join(work, "xvfb.log"), errors="replace") as log:
                print("X server %s (exit %s) said:\n%s" % (display, server.returncode, log.read()))
        return status


def bus_has(name):
    reply = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
         "org.freedesktop.DBus.NameHasOwner", "string:" + name],
        capture_output=True, text=True)
    return "boolean true" in reply.stdout


def inner(args):
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately", "--a11y=1"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 20
        while not bus_has("org.a11y.Bus"):
            if time.monotonic() > deadline or launcher.poll() is not None:
                print("FAIL: the accessibility bus did not come up")
                return 1
            time.sleep(0.1)
        return subprocess.run(args.command).returncode
    finally:
        stop(launcher)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bus-config")
    parser.add_argument("--timeout", type=int, default=240)
    parser.add_argument("--inner", action="store_true")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    if args.inner:
        return inner(args)
    if not args.bus_config:
        parser.error("--bus-config is needed")
    return outer(args)


if __name__ == "__main__":
    sys.exit(main())
