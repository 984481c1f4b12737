#!/usr/bin/env python3
"""The real game's processor time a frame, scene by scene, on an X server of its own (Xvfb, Mesa's
software rasteriser behind GLX).

    bench/real_game_cpu.py BUILD [--seconds S] [--settle S] [--shots DIR] [--passes N] [SCENE ...]

BUILD is a build tree holding src/app/kro_win, tools/mkdemo and tools/mksave (a Release tree for
figures worth quoting). For each scene (the Guard Court and every boss arena by default) the
script writes the demo data and a save slot standing in that scene into a folder of its own,
starts kro_win there, loads the slot through the title's "Load Game" with keys sent through the
X server's test extension, lets the scene settle and then, over S seconds, reads the main
thread's and the whole process's processor time (/proc/<pid>/task/*/schedstat) and the game's
own count of frames presented each second (g_fps, read from the process's memory at its symbol).
It prints one row a scene: frames a second, the main thread's and the process's processor
milliseconds a frame, and the rasteriser's share (every thread but the main one).

With --passes N the game runs with the OpenGL backend's pass statistics on (D3D8_GL_PASS_STATS):
each kind of draw is rasterised as a group of its own and charged the rasteriser's processor
time, and the N dearest kinds of the measured seconds follow the scene's row with their share
of that time and, a frame, their milliseconds, the fragments they shaded, the samples that
passed their tests, and their draws. Grouping
slows the frame, so such a run's own row is no figure of the game's speed.
"""
import argparse
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SCENES = {
    18: "Guard Court",
    67: "arena of boss 1",
    130: "arena of boss 2",
    83: "arena of boss 3",
    159: "arena of boss 4",
    207: "small arena of boss 5",
    226: "arena of boss 5",
    229: "arena of boss 7",
    228: "arena of boss 8",
}

SCREEN = (1024, 768)
KEYSYMS = {"down": 0xFF54, "up": 0xFF52, "left": 0xFF51, "right": 0xFF53, "z": 0x7A}
PLAY_STATE_SCENE_ID = 288  # offsetof(PlayState, scene_id)
TITLE_SCENE = 1


class XDisplay:
    """The few Xlib and XTest calls the script makes."""

    def __init__(self, name):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = None
        for _ in range(100):
            self.display = self.x11.XOpenDisplay(name.encode())
            if self.display:
                break
            time.sleep(0.1)
        if not self.display:
            raise RuntimeError("no X display " + name)

    def point_at_centre(self):
        self.xtst.XTestFakeMotionEvent(self.display, 0, SCREEN[0] // 2, SCREEN[1] // 2, 0)
        self.x11.XFlush(self.display)

    def press(self, key, hold=0.15):
        code = self.x11.XKeysymToKeycode(self.display, KEYSYMS[key])
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.x11.XFlush(self.display)
        time.sleep(hold)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)

    def save_screen(self, path):
        """The screen as a binary PPM, to see where the figures were taken."""
        x11 = self.x11
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XGetPixel.restype = ctypes.c_ulong
        x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.c_void_p]
        z_pixmap, all_planes = 2, 0xFFFFFFFF
        image = x11.XGetImage(self.display, x11.XDefaultRootWindow(self.display), 0, 0, SCREEN[0], SCREEN[1],
                              all_planes, z_pixmap)
        rows = bytearray()
        for y in range(SCREEN[1]):
            for x in range(SCREEN[0]):
                pixel = x11.XGetPixel(image, x, y)
                rows += bytes(((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF))
        x11.XDestroyImage(image)
        with open(path, "wb") as out:
            out.write(f"P6 {SCREEN[0]} {SCREEN[1]} 255\n".encode() + bytes(rows))

    def close(self):
        self.x11.XCloseDisplay(self.display)


class GameMemory:
    """Reads the game's globals by their symbols."""

    def __init__(self, pid, program):
        self.pid = pid
        self.symbols = {}
        out = subprocess.run(["nm", "-C", program], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            parts = line.split(maxsplit=2)
            if len(parts) == 3 and parts[2] in ("g_fps", "g_play_state"):
                self.symbols[parts[2]] = int(parts[0], 16)
        self.base = None
        real = os.path.realpath(program)
        with open(f"/proc/{pid}/maps") as maps:
            for line in maps:
                fields = line.split()
                if len(fields) >= 6 and os.path.realpath(fields[5]) == real and int(fields[2], 16) == 0:
                    self.base = int(fields[0].split("-")[0], 16)
                    break
        self.pie = subprocess.run(["readelf", "-h", program], capture_output=True,
                                  text=True).stdout.find("DYN (") >= 0

    def read_int(self, symbol, offset=0):
        address = self.symbols[symbol] + offset + (self.base if self.pie else 0)
        with open(f"/proc/{self.pid}/mem", "rb") as mem:
            mem.seek(address)
            return struct.unpack("<i", mem.read(4))[0]

    def scene(self):
        return self.read_int("g_play_state", PLAY_STATE_SCENE_ID)

    def fps(self):
        return self.read_int("g_fps")


def thread_times(pid):
    """Nanoseconds on a processor: the main thread's and every thread's together."""
    main = total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as stat:
                ns = int(stat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            continue
        total += ns
        if int(tid) == pid:
            main = ns
    return main, total


PASS_STATS_FILE = "pass_stats.tsv"


def read_pass_stats(path):
    """Presents so far and, by kind, [groups, draws, shaded, samples, rasteriser ns] since the start."""
    presents, kinds = 0, {}
    try:
        with open(path) as table:
            for line in table:
                fields = line.rstrip("\n").split("\t")
                if fields[0] == "presents":
                    presents = int(fields[1])
                else:
                    kinds[fields[0]] = [int(value) for value in fields[1:]]
    except FileNotFoundError:
        pass
    return presents, kinds


def pass_shares(before, after):
    """The kinds' rasteriser time and samples a frame over the seconds between two tables."""
    presents = max(after[0] - before[0], 1)
    rows = []
    for kind, totals in after[1].items():
        old = before[1].get(kind, [0] * len(totals))
        groups, draws, shaded, samples, ns = (new - was for new, was in zip(totals, old))
        rows.append((ns / presents / 1e6, shaded / presents, samples / presents, draws / presents, kind))
    total = sum(row[0] for row in rows) or 1.0
    return sorted(((row[0] / total,) + row for row in rows), reverse=True)


def start_x_server():
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return server, ":" + number.decode().strip()


def write_data(build, folder, scene):
    home = os.path.join(folder, "home")
    data_home = os.path.join(home, "data")
    game_folder = os.path.join(folder, "game")
    os.makedirs(os.path.join(data_home, "CORVAN", "kro_win"))
    os.makedirs(os.path.join(folder, "run"), mode=0o700)
    shutil.copytree(os.path.join(build, "src", "app"), game_folder,
                    ignore=shutil.ignore_patterns("CMakeFiles", "*.ninja", "*.cmake"))
    subprocess.run([os.path.join(build, "tools", "mkdemo"), os.path.join(folder, "demo"), game_folder,
                    os.path.join(data_home, "CORVAN", "kro_win", "kro_win.ini")], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(build, "tools", "mksave"),
                    os.path.join(data_home, "CORVAN", "kro_win", "kro_00.nacci"), "level=40", "hp=900/900",
                    "gold=100", "difficulty=0", "play_time=1:00:00", f"scene={scene}",
                    f"location={SCENES.get(scene, 'scene')}"], check=True, stdout=subprocess.DEVNULL)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=data_home, XDG_RUNTIME_DIR=os.path.join(folder, "run"),
               SDL_VIDEODRIVER="x11", ALSOFT_DRIVERS="null", LIBGL_ALWAYS_SOFTWARE="1")
    return os.path.join(game_folder, "kro_win"), env


def load_slot(x, memory, game, scene, patience=240.0):
    """Title, "Load Game", the first slot, yes; true once the game stands in the scene."""
    until = time.monotonic() + patience
    while memory.scene() != TITLE_SCENE:
        if time.monotonic() > until or game.poll() is not None:
            return False
        x.press("z")  # past the logos
        time.sleep(1.0)
    time.sleep(4.0)
    steps = ["down", "z", "z", "z", "left", "z", "up", "z"]
    while memory.scene() != scene:
        if time.monotonic() > until or game.poll() is not None:
            return False
        for key in steps:
            x.press(key)
            time.sleep(1.0)
            if memory.scene() == scene:
                break
    return True


def measure(build, scene, seconds, settle, shots, passes):
    folder = tempfile.mkdtemp(prefix="kro_real_game_")
    server = game = None
    try:
        program, env = write_data(build, folder, scene)
        stats_path = os.path.join(folder, PASS_STATS_FILE)
        if passes:
            env["D3D8_GL_PASS_STATS"] = stats_path
        server, display = start_x_server()
        env["DISPLAY"] = display
        x = XDisplay(display)
        x.point_at_centre()
        game = subprocess.Popen([program], cwd=os.path.dirname(program), env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        time.sleep(2.0)
        memory = GameMemory(game.pid, program)
        if not load_slot(x, memory, game, scene):
            return None
        time.sleep(settle)
        stats0 = read_pass_stats(stats_path)
        main0, total0 = thread_times(game.pid)
        start = time.monotonic()
        fps = []
        while time.monotonic() - start < seconds:
            time.sleep(0.5)
            fps.append(memory.fps())
        main1, total1 = thread_times(game.pid)
        stats1 = read_pass_stats(stats_path)
        elapsed = time.monotonic() - start
        frames = sum(fps) / len(fps) * elapsed
        if shots:
            x.save_screen(os.path.join(shots, f"scene_{scene}.ppm"))
        x.close()
        return {"fps": frames / elapsed, "main_ms": (main1 - main0) / 1e6 / frames,
                "process_ms": (total1 - total0) / 1e6 / frames, "passes": pass_shares(stats0, stats1)[:passes]}
    finally:
        for process in (game, server):
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("scenes", nargs="*", type=int, default=list(SCENES))
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--shots", help="a folder for a picture of each scene as it was measured")
    parser.add_argument("--passes", type=int, default=0, help="list the N dearest kinds of pass of each scene")
    args = parser.parse_args()
    print(f"{'scene':<28} {'frames/s':>8} {'main ms/frame':>14} {'process ms/frame':>17} {'others ms/frame':>16}")
    for scene in args.scenes:
        row = measure(os.path.abspath(args.build), scene, args.seconds, args.settle, args.shots, args.passes)
        name = f"{scene} {SCENES.get(scene, '')}"
        if row is None:
            print(f"{name:<28} the slot was not loaded")
            continue
        print(f"{name:<28} {row['fps']:>8.1f} {row['main_ms']:>14.2f} {row['process_ms']:>17.2f} "
              f"{row['process_ms'] - row['main_ms']:>16.2f}", flush=True)
        for share, ms, shaded, samples, draws, kind in row["passes"]:
            print(f"    {share:>6.1%} {ms:>7.3f} ms {shaded:>8.0f} shaded {samples:>8.0f} passed {draws:>6.1f} draws"
                  f"  {kind}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
