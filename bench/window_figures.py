#!/usr/bin/env python3
"""Whole-program figures of the game in a real window under a virtual X server (Xvfb).

Plays the game as a player would, with mouse clicks sent by xdotool, and reads what the process
costs from /proc (CPU over all threads, RSS) and from the game's per-frame log (LANTILO_FRAME_LOG:
monotonic clock and process CPU time at each frame's start and end, frames presented so far):

  first frame        exec to the end of the step that presented the first frame
  idle CPU           CPU seconds over 10 s on a screen left alone (menu with and without a saved
                     game, the board with its hint pulsing, the pause screen)
  RSS                resident and anonymous memory on each of those screens
  scene change       the longest frame of the splash's fade to the menu, from the click that opens
                     the board to 1.5 s after it, and from the click that opens the pause screen
  clear              CPU per drawn frame while a clear with a fall and a column shift animates
  stage end          CPU per frame, mean and worst, through the stage end with its fireworks

Usage: bench/window_figures.py [BUILD_DIR] [--runs N] [--renderer NAME] [--sound]
Needs Xvfb and xdotool (Debian: xvfb, xdotool). --sound opens SDL's dummy audio driver, which asks
the game's mixer for sound at a sound card's pace, so the mixer is counted as on a machine with a
sound card.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

FRAME_W, FRAME_H = 640, 960
DESIGN_H = 1334.0
CLK_TCK = os.sysconf("SC_CLK_TCK")


def to_pixels(x, y):
    """Design coordinates (origin bottom-left) to window pixels (origin top-left)."""
    s = FRAME_H / DESIGN_H
    return round(x * s), round(FRAME_H - y * s)


def cell_centre(row, col):
    visible_w = DESIGN_H * FRAME_W / FRAME_H
    return (visible_w - 700) / 2 + 35 + col * 70, 166.75 + row * 88


def board_text(cells):
    """100 digits, row 0 first; `cells` maps (row, col) to a kind, the rest stays empty (9)."""
    return "".join(str(cells.get((r, c), 9)) for r in range(10) for c in range(10))


def full_board_with_fall_and_shift():
    """A full board without moves except one group: column 3 holds only two tiles, both of the
    group, so clearing it empties that column (the columns to its right shift left) and drops the
    tiles above the group's cells in columns 4 and 5."""
    cells = {(r, c): (r + 2 * c) % 5 for r in range(10) for c in range(10)}
    for r in range(2, 10):
        del cells[(r, 3)]
    cells[(0, 3)] = cells[(1, 3)] = cells[(0, 4)] = 0
    return board_text(cells), (0, 3)


def stage_end_board():
    """One pair and seven single tiles in the bottom row: clearing the pair ends the stage with
    seven tiles left, a bonus and fireworks."""
    kinds = [0, 0, 1, 2, 3, 4, 1, 2, 3]
    return board_text({(0, c): k for c, k in enumerate(kinds)}), (0, 0)


class Proc:
    def __init__(self, pid):
        self.pid = pid

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime + stime, all threads

    def memory_mb(self):
        out = {}
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
                    out[key] = int(value.split()[0]) / 1024.0
        return out


class Xvfb:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "800x1400x24", "-nolisten", "tcp", "-noreset"],
                                     pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        self.display = ":" + os.read(r, 64).decode().strip()
        os.close(r)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Game:
    def __init__(self, build, display, data_dir, renderer, sound):
        self.log_path = os.path.join(data_dir, "frames.log")
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", LANTILO_FRAME_LOG=self.log_path)
        if sound:
            env["SDL_AUDIODRIVER"] = "dummy"
        else:
            env.pop("SDL_AUDIODRIVER", None)
        args = [os.path.join(build, "lantilo"), "--data-dir", data_dir]
        if renderer:
            args += ["--renderer", renderer]
        self.stderr = open(os.path.join(data_dir, "game.log"), "w")
        self.display = display
        self.exec_time = time.monotonic() * 1e3
        self.proc = subprocess.Popen(args, env=env, stderr=self.stderr, stdout=subprocess.DEVNULL)
        self.stat = Proc(self.proc.pid)
        self.window = None

    def frames(self):
        try:
            with open(self.log_path) as f:
                rows = [tuple(map(float, line.split())) for line in f if len(line.split()) in (4, 5)]
            # A log without the presented count is from a build that presented every frame.
            return [r if len(r) == 5 else r + (float(i + 1),) for i, r in enumerate(rows)]
        except FileNotFoundError:
            return []

    def first_frame_ms(self, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            shown = [f for f in self.frames() if f[4] >= 1]
            if shown:
                return shown[0][1] - self.exec_time
            time.sleep(0.002)
        raise RuntimeError("no frame drawn")

    def find_window(self):
        env = dict(os.environ, DISPLAY=self.display)
        for _ in range(200):
            r = subprocess.run(["xdotool", "search", "--name", "Lantilo"], env=env, capture_output=True, text=True)
            if r.stdout.strip():
                self.window = r.stdout.split()[0]
                return
            time.sleep(0.02)
        raise RuntimeError("window not found")

    def click(self, design_xy):
        if not self.window:
            self.find_window()
        x, y = to_pixels(*design_xy)
        env = dict(os.environ, DISPLAY=self.display)
        before = time.monotonic() * 1e3
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"],
                       env=env, check=True)
        return before

    def idle(self, seconds=10.0):
        before = self.stat.cpu_seconds()
        time.sleep(seconds)
        return self.stat.cpu_seconds() - before

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.stderr.close()


def frames_between(frames, start_ms, end_ms):
    return [f for f in frames if f[0] >= start_ms and f[0] <= end_ms]


def cpu_per_frame(frames):
    """Process CPU per frame, from one frame's start to the next one's start (work a frame leaves
    to other threads counts with it), the last frame to its own end."""
    out = []
    for i, f in enumerate(frames):
        end_cpu = frames[i + 1][2] if i + 1 < len(frames) and frames[i + 1][0] - f[1] < 50 else f[3]
        out.append(end_cpu - f[2])
    return out


def write_store(data_dir, store):
    os.makedirs(data_dir, exist_ok=True)
    with open(os.path.join(data_dir, "store.json"), "w") as f:
        json.dump(store, f)


def button_positions(build, data_dir, store):
    """World positions of every button on the menu and on the board, from a headless dump."""
    probe = tempfile.mkdtemp(dir=data_dir)
    write_store(probe, store)
    script = os.path.join(probe, "s")
    with open(script, "w") as f:
        f.write(f"wait 3\ndump {probe}/menu.json\npress btnContinueEN\nwait 3\ndump {probe}/game.json\n")
    subprocess.run([os.path.join(build, "lantilo"), "--headless", "--data-dir", probe, "--script", script],
                   check=True, stderr=subprocess.DEVNULL)
    found = {}

    def walk(node):
        if node.get("kind") == "button" and node.get("visible"):
            found.setdefault(node["name"], tuple(node["position"]))
        for c in node.get("children", []):
            walk(c)

    for name in ("menu", "game"):
        with open(os.path.join(probe, name + ".json")) as f:
            walk(json.load(f))
    return found


def run_once(build, renderer, sound, work):
    fig = {}
    board, cell = full_board_with_fall_and_shift()
    saved = {"canContinue": True, "currentStage": 1, "currentScore": 0, "mahjong": board}
    buttons = button_positions(build, work, saved)

    # First start, menu without a saved game.
    x = Xvfb()
    try:
        first = os.path.join(work, "first")
        os.makedirs(first)
        g = Game(build, x.display, first, renderer, sound)
        fig["first_frame_ms"] = g.first_frame_ms()
        time.sleep(3.0)
        fig["idle_menu_new_s"] = g.idle()
        fig["rss_menu_new"] = g.stat.memory_mb()
        g.close()

        # A saved game: menu with the continue button's light, then the board.
        data = os.path.join(work, "saved")
        write_store(data, saved)
        g = Game(build, x.display, data, renderer, sound)
        g.first_frame_ms()
        time.sleep(3.0)
        frames = g.frames()
        splash = frames_between(frames, frames[0][1] + 900, frames[0][1] + 2500)  # the fade to the menu
        fig["splash_to_menu_worst_ms"] = max(f[1] - f[0] for f in splash)
        fig["idle_menu_saved_s"] = g.idle()
        fig["rss_menu_saved"] = g.stat.memory_mb()
        clicked = g.click(buttons["btnContinueEN"])
        time.sleep(1.5)
        change = frames_between(g.frames(), clicked - 20, clicked + 1500)
        fig["scene_change_worst_ms"] = max(f[1] - f[0] for f in change)
        fig["scene_change_worst_cpu_ms"] = max(cpu_per_frame(change))
        time.sleep(7.0)  # the stage opening ends and the hint starts pulsing (5 s after set-up)
        fig["idle_board_s"] = g.idle()
        fig["rss_board"] = g.stat.memory_mb()

        g.click(cell_centre(*cell))
        time.sleep(0.3)
        confirmed = g.click(cell_centre(*cell))
        time.sleep(1.5)
        clear = frames_between(g.frames(), confirmed - 20, confirmed + 1200)
        fig["clear_frames"] = len(clear)
        fig["clear_cpu_per_frame_ms"] = (clear[-1][3] - clear[0][2]) / len(clear)

        time.sleep(6.0)
        clicked = g.click(buttons["btnPause"])
        time.sleep(1.5)
        change = frames_between(g.frames(), clicked - 20, clicked + 1000)
        fig["to_pause_worst_ms"] = max(f[1] - f[0] for f in change)
        fig["idle_pause_s"] = g.idle()
        fig["rss_pause"] = g.stat.memory_mb()
        g.close()

        # The stage end with fireworks.
        end_board, pair = stage_end_board()
        data = os.path.join(work, "stage-end")
        write_store(data, {"canContinue": True, "currentStage": 1, "currentScore": 1400, "mahjong": end_board})
        g = Game(build, x.display, data, renderer, sound)
        g.first_frame_ms()
        time.sleep(3.0)
        g.click(buttons["btnContinueEN"])
        time.sleep(3.0)
        g.click(cell_centre(*pair))
        time.sleep(0.3)
        confirmed = g.click(cell_centre(*pair))
        time.sleep(10.0)
        end = cpu_per_frame(frames_between(g.frames(), confirmed - 20, confirmed + 9500))
        fig["stage_end_frames"] = len(end)
        fig["stage_end_cpu_mean_ms"] = sum(end) / len(end)
        fig["stage_end_cpu_worst_ms"] = max(end)
        with open(os.path.join(data, "game.log")) as f:
            fig["log_head"] = f.read().splitlines()[:3]
        g.close()
    finally:
        x.close()
    return fig


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--renderer", default="")
    ap.add_argument("--sound", action="store_true")
    args = ap.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"window_figures: {tool} is not installed (Debian: apt-get install xvfb xdotool)")
    results = []
    for _ in range(args.runs):
        work = tempfile.mkdtemp(prefix="lantilo-figures-")
        try:
            results.append(run_once(os.path.abspath(args.build), args.renderer, args.sound, work))
        finally:
            shutil.rmtree(work, ignore_errors=True)
    print(json.dumps(results, indent=1))


if __name__ == "__main__":
    main()
