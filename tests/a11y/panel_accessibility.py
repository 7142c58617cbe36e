#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The control panel as a screen reader reads it, through AT-SPI.

Starts a private X server (Xvfb) and a private session bus with the accessibility
bus on it, runs the program on a simulated camera, and reads the panel's sliders and
auto boxes: each is named after its control and the slider's value is the camera's.
A value set through AT-SPI moves the slider, and the value beside it follows.
Exits 77 (skipped) when Xvfb, dbus-run-session or pyatspi is missing.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77


def main():
    program = sys.argv[1]
    if not os.environ.get("LENSORVA_A11Y_SESSION"):
        if not shutil.which("Xvfb") or not shutil.which("dbus-run-session"):
            print("skipped: Xvfb or dbus-run-session missing")
            return SKIPPED
        env = dict(os.environ, LENSORVA_A11Y_SESSION="1")
        # The session's daemons talk on stderr; shown only when the check fails.
        session = subprocess.run(["dbus-run-session", "--", sys.executable, __file__, program], env=env,
                                 stderr=subprocess.PIPE, text=True)
        if session.returncode not in (0, SKIPPED):
            sys.stderr.write(session.stderr)
        return session.returncode
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        print("skipped: python3-pyatspi missing")
        return SKIPPED
    # The session bus starts the accessibility bus on demand, from at-spi2-core's service file.
    data_dirs = os.environ.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(":")
    if not any(os.path.exists(os.path.join(d, "dbus-1", "services", "org.a11y.Bus.service")) for d in data_dirs):
        print("skipped: the accessibility bus (at-spi2-core) is missing")
        return SKIPPED
    with tempfile.TemporaryDirectory() as folder:
        return run(program, folder)


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1366x768x24", "-nolisten", "tcp"],
                              pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    return server, ":" + number


def wait_for(what, check, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def run(program, folder):
    import pyatspi

    cameras = os.path.join(folder, "cameras.json")
    with open(cameras, "w") as out:
        json.dump({"cameras": [{
            "name": "Brio", "fps": 10, "formats": [{"width": 64, "height": 48, "fourcc": "YUY2"}],
            "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "value": 12, "caps": 2},
                               "WhiteBalance": {"min": 2800, "max": 6500, "step": 10, "default": 4600, "caps": 3}},
            "camera_control": {"Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "value": 35, "caps": 3}}}]},
            out)
    runtime = os.path.join(folder, "run")
    os.mkdir(runtime, 0o700)
    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LENSORVA_SIMULATED_CAMERAS=cameras, LANG="en_US.UTF-8",
               LC_ALL="en_US.UTF-8", XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_RUNTIME_DIR=runtime)
    env.pop("WAYLAND_DISPLAY", None)
    window = subprocess.Popen([program, "--new-instance"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    failures = []
    try:
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name == os.path.basename(program):
                    return child
            return None

        app = wait_for("the program on the accessibility bus", application)

        def find(role, name):
            return pyatspi.findDescendant(app, lambda node: node.getRole() == role and node.name == name)

        def check(condition, text):
            if not condition:
                failures.append(text)

        slider = wait_for("the Brightness slider", lambda: find(pyatspi.ROLE_SLIDER, "Brightness"))
        value = slider.queryValue()
        check(value.currentValue == 12, "Brightness reads %s, the camera holds 12" % value.currentValue)
        check((value.minimumValue, value.maximumValue) == (-64, 64),
              "Brightness range %s..%s" % (value.minimumValue, value.maximumValue))
        focus = find(pyatspi.ROLE_SLIDER, "Focus")
        check(focus is not None and focus.queryValue().currentValue == 35, "Focus slider missing or not at 35")
        check(find(pyatspi.ROLE_SLIDER, "White balance") is not None, "no slider named White balance")
        for name in ("White balance auto", "Focus auto"):
            check(find(pyatspi.ROLE_CHECK_BOX, name) is not None, "no check box named " + name)
        hue = find(pyatspi.ROLE_SLIDER, "Hue")
        check(hue is None or not hue.getState().contains(pyatspi.STATE_SHOWING), "an unsupported row is read out")

        # A screen reader's user sets a value: the slider moves and the value beside it follows.
        value.currentValue = -20
        wait_for("the value -20 beside the slider",
                 lambda: find(pyatspi.ROLE_LABEL, "-20") is not None or find(pyatspi.ROLE_STATIC, "-20") is not None, 5)
        check(slider.queryValue().currentValue == -20, "Brightness did not take -20")
    except AssertionError as error:
        failures.append(str(error))
    finally:
        window.terminate()
        try:
            window.wait(10)
        except subprocess.TimeoutExpired:
            window.kill()
        server.terminate()
        server.wait()
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
