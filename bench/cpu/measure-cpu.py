#!/usr/bin/env python3
"""CPU use of the running program with the default character.

Starts the program on an X server of its own (Xvfb with the xcompmgr
compositing manager) in a copy of assets/default, sets the drawing rate with
the developer menu (Ctrl + right click, FrameRate), and reads the program's
user + system time from /proc/<pid>/stat over a stretch of seconds while it
idles, then while the animation is stopped (space). Prints both as percent of
one core, with the X server's and the compositor's share beside them, the
paced frame rate the program reported meanwhile, and the goal for the
stopped character.

    bench/cpu/measure-cpu.py --program build/<dir>/src/main/plimbo [--fps 30|60|both]
                             [--seconds 20]

Needs Xvfb, xcompmgr and xdotool. Not a test: the numbers depend on the
machine and on what else runs on it.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PAUSED_GOAL_PERCENT = 2.0
WINDOW_NAME = "^Plimbo ぷりんぼ$"
# Items of the developer menu's FrameRate submenu, from the top.
FRAME_RATE_ITEMS = [10, 15, 20, 25, 30, 60]
# Play, Stop, FrameRate: the submenu is the third item.
FRAME_RATE_SUBMENU_DOWNS = 3
SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def clock_ticks(pid):
    """utime + stime of a process in clock ticks, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            text = stat.read()
    except OSError:
        return None
    # The command name may hold blanks; the fields follow its closing parenthesis.
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def wait_for(condition, timeout, step=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


class Session:
    """Xvfb, xcompmgr and the program, each in a process group of its own."""

    def __init__(self, program):
        self.program_path = os.path.abspath(program)
        self.directory = tempfile.mkdtemp(prefix="plimbo-cpu-")
        self.processes = []
        self.display = None
        self.program = None

    def start_server(self):
        read_end, write_end = os.pipe()
        server = self._spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset", "+extension", "Composite"],
            "Xvfb", pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.server = server
        self.compositor = self._spawn(["xcompmgr"], "xcompmgr")
        time.sleep(0.5)

    def start_program(self):
        character = os.path.join(self.directory, "character")
        shutil.copytree(os.path.join(SOURCE_DIR, "assets", "default"), character)
        config = os.path.join(self.directory, "config")
        runtime = os.path.join(self.directory, "runtime")
        os.makedirs(config)
        os.makedirs(runtime, mode=0o700)
        self.program = self._spawn(
            [self.program_path], "program", cwd=character,
            extra={"XDG_CONFIG_HOME": config, "XDG_RUNTIME_DIR": runtime,
                   "ALSOFT_DRIVERS": "null", "PLIMBO_DEBUG": "1"})
        window = wait_for(lambda: self.tool(["search", "--onlyvisible", "--name", WINDOW_NAME]),
                          60)
        if not window:
            raise RuntimeError("the character's window did not appear:\n" + self.log())
        self.window = window.split()[0]
        geometry = self.tool(["getwindowgeometry", "--shell", self.window])
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        self.x, self.y = int(values["X"]), int(values["Y"])
        self.width, self.height = int(values["WIDTH"]), int(values["HEIGHT"])

    def environment(self, extra=None):
        environment = dict(os.environ)
        environment.update({"DISPLAY": self.display or "", "QT_QPA_PLATFORM": "xcb",
                            "WAYLAND_DISPLAY": ""})
        environment.update(extra or {})
        return environment

    def _spawn(self, argv, name, cwd=None, extra=None, pass_fds=()):
        log = open(os.path.join(self.directory, name + ".log"), "wb")
        process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, cwd=cwd,
                                   env=self.environment(extra), start_new_session=True,
                                   pass_fds=pass_fds)
        self.processes.append(process)
        return process

    def tool(self, arguments):
        result = subprocess.run(["xdotool"] + arguments, env=self.environment(),
                                capture_output=True, text=True, timeout=10)
        return result.stdout.strip() if result.returncode == 0 else ""

    def log(self):
        with open(os.path.join(self.directory, "program.log"), "rb") as file:
            return file.read().decode("utf-8", "replace")

    def count(self, text):
        return self.log().count(text)

    def character_point(self):
        # Low on the character, on its plate: a press there plays no action.
        return self.x + self.width // 2, self.y + self.height * 4 // 5

    def set_frame_rate(self, fps):
        menus = self.count("menu at")
        x, y = self.character_point()
        self.tool(["mousemove", str(x), str(y), "keydown", "ctrl", "mousedown", "3",
                   "sleep", "0.15", "mouseup", "3", "keyup", "ctrl"])
        if not wait_for(lambda: self.count("menu at") > menus, 10):
            raise RuntimeError("the developer menu did not open:\n" + self.log())
        # The line comes just before the menu takes the keyboard.
        time.sleep(1.0)
        keys = ["Down"] * FRAME_RATE_SUBMENU_DOWNS + ["Right"]
        keys += ["Down"] * FRAME_RATE_ITEMS.index(fps) + ["Return"]
        self.tool(["key", "--delay", "100"] + keys)

    def toggle_pause(self):
        x, y = self.character_point()
        self.tool(["mousemove", str(x), str(y), "key", "space"])

    def paced_rates(self, since):
        """Frame rates of the program's rate lines after the first `since` of them."""
        lines = re.findall(r"paced frames: (\d+) in (\d+) ms", self.log())[since:]
        return [int(frames) * 1000.0 / int(ms) for frames, ms in lines if int(ms) > 0]

    def close(self):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=3)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        shutil.rmtree(self.directory, ignore_errors=True)


def measure(session, seconds):
    """CPU percent of one core of the program, the X server and the compositor."""
    pids = [session.program.pid, session.server.pid, session.compositor.pid]
    hertz = os.sysconf("SC_CLK_TCK")
    before = [clock_ticks(pid) for pid in pids]
    rate_lines = len(re.findall(r"paced frames:", session.log()))
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    after = [clock_ticks(pid) for pid in pids]
    if None in before or None in after:
        raise RuntimeError("a process ended during the measurement:\n" + session.log())
    percents = [(b - a) * 100.0 / hertz / elapsed for a, b in zip(before, after)]
    rates = session.paced_rates(rate_lines)
    rate = sum(rates) / len(rates) if rates else float("nan")
    return percents, rate


def run(program, fps, seconds, warm_up):
    session = Session(program)
    try:
        session.start_server()
        session.start_program()
        # Past the start-up: the load, the first frames and the greeting.
        time.sleep(warm_up)
        if fps != 60:
            session.set_frame_rate(fps)
            time.sleep(2)
        idle, idle_rate = measure(session, seconds)
        session.toggle_pause()
        time.sleep(1)
        paused, paused_rate = measure(session, seconds)
        return idle, idle_rate, paused, paused_rate
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True, help="the built plimbo program")
    parser.add_argument("--fps", choices=["30", "60", "both"], default="both")
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--warm-up", type=float, default=6.0,
                        help="seconds after the window appears before measuring (default 6: "
                             "past the greeting; 15 is past the first idle loops and chat)")
    arguments = parser.parse_args()
    for tool in ("Xvfb", "xcompmgr", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit(f"measure-cpu: {tool} is missing")
    rates = [30, 60] if arguments.fps == "both" else [int(arguments.fps)]
    print(f"CPU use over {arguments.seconds:g} s, percent of one core "
          f"({os.cpu_count()} cores, load average {os.getloadavg()[0]:.2f} at the start)")
    print(f"{'rate':>6} {'state':>7} {'plimbo':>8} {'Xvfb':>7} {'xcompmgr':>9} "
          f"{'paced fps':>10}  goal")
    for fps in rates:
        idle, idle_rate, paused, paused_rate = run(arguments.program, fps, arguments.seconds,
                                                      arguments.warm_up)
        print(f"{fps:>4}fps {'idle':>7} {idle[0]:>7.2f}% {idle[1]:>6.2f}% {idle[2]:>8.2f}% "
              f"{idle_rate:>10.1f}")
        verdict = "met" if paused[0] < PAUSED_GOAL_PERCENT else "MISSED"
        print(f"{fps:>4}fps {'paused':>7} {paused[0]:>7.2f}% {paused[1]:>6.2f}% "
              f"{paused[2]:>8.2f}% {paused_rate:>10.1f}  under {PAUSED_GOAL_PERCENT:g}%: "
              f"{verdict}")


if __name__ == "__main__":
    main()
