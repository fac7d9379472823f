#!/usr/bin/env python3
"""The latency of a finish on the real path: the program with its window (offscreen), its COM port a
pseudo-terminal of ziv-sim, a start list of COMPETITORS rows opened on its command line, automatic state,
sort and save on. For each finish, the time from ziv-sim writing the line that makes the program act (the
second finish line) to the new file appearing under the list's name (its rename into place), both on the
monotonic clock. Beside it, in the same run, the floor: writing the same bytes to a temporary file,
syncing, renaming and syncing the folder, once in the pause after each finish (the disk and the machine
as the program's own save found them), and back to back after the run.

  bench/finish_latency/end_to_end.py BUILD_DIR [--competitors N] [--finishes K] [--shared DIR]

BUILD_DIR holds torvalo-vireth and ziv-sim. The start list comes from the shared make_startlists.py.
"""
import argparse
import ctypes
import os
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

IN_MOVED_TO = 0x00000080
IN_CLOSE_WRITE = 0x00000008
COM_PORT = 7


class FolderWatch:
    """inotify on one folder: the monotonic times at which a file of the given name was put in place."""

    def __init__(self, folder, name):
        self.libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, folder.encode(), IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), "inotify")
        self.name = name.encode()

    def read(self):
        now = time.monotonic()
        times = []
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return times
        at = 0
        while at + 16 <= len(data):
            _, mask, _, length = struct.unpack_from("iIII", data, at)
            name = data[at + 16:at + 16 + length].rstrip(b"\0")
            at += 16 + length
            if mask & IN_MOVED_TO and name == self.name:
                times.append(now)
        return times


def scenario(finishes):
    """The script, and the numbers (from 1) of the lines on which the program writes a result."""
    lines = ["interval 100"]
    writing = []
    sent = 0
    for i in range(finishes):
        number = 1 + i
        lines += ["start %d" % number] + ["running %d.%d" % (k, 5 * (i % 2)) for k in range(4)]
        lines += ["start %d rank 1" % number, "repeat 3 finish %d.%02d 4" % (60 + i, (i * 7) % 100)]
        writing.append(sent + 1 + 4 + 1 + 2)
        lines += ["pause 600", "repeat 2 blank"]
        sent += 1 + 4 + 1 + 3 + 2
    return "\n".join(lines) + "\n", writing


def floor_once(path):
    """Write + sync + rename + folder sync of the bytes of path, in milliseconds."""
    data = open(path, "rb").read()
    folder = os.path.dirname(path)
    t0 = time.monotonic()
    tmp = os.path.join(folder, "floor.tmp")
    with open(tmp, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.rename(tmp, os.path.join(folder, "floor.xls"))
    dfd = os.open(folder, os.O_RDONLY)
    os.fsync(dfd)
    os.close(dfd)
    return (time.monotonic() - t0) * 1000


def floor_ms(path, repeats=15):
    """floor_once back to back, median."""
    return statistics.median(floor_once(path) for _ in range(repeats))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--competitors", type=int, default=1000)
    ap.add_argument("--finishes", type=int, default=15)
    ap.add_argument("--shared", default=os.path.join(here, "..", "..", "..", "shared"))
    a = ap.parse_args()
    program = os.path.join(a.build, "src/app_shell/torvalo-vireth")
    sim = os.path.join(a.build, "tools/ziv_sim/ziv-sim")
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

    root = tempfile.mkdtemp(prefix="vireth-e2e-")
    for d in ("home", "config/TORVALO", "docs", "ports", "list"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    # The settings as QSettings writes them (spaces in keys escaped).
    settings = {"Com Port": COM_PORT, "Baud": 2, "Save Automatic": 1, "Sort Automatic": 1, "Two Phases": 0,
                "Presettings": 0, "Debug enable": 0, "Language File": ""}
    with open(os.path.join(root, "config/TORVALO/Vireth.conf"), "w") as f:
        f.write("[Settings]\n")
        for key, value in settings.items():
            f.write("%s=%s\n" % (key.replace(" ", "%20"), value))
    listdir = os.path.join(root, "list")
    subprocess.run([python, os.path.join(a.shared, "tools/make_startlists.py"), "--sizes",
                    str(a.competitors), "--out", listdir], check=True, stdout=subprocess.DEVNULL)
    startlist = os.path.join(listdir, "startlist_%d.xls" % a.competitors)
    script, writing = scenario(a.finishes)
    with open(os.path.join(root, "show.sim"), "w") as f:
        f.write(script)

    env = dict(os.environ, HOME=root + "/home", XDG_CONFIG_HOME=root + "/config",
               XDG_DOCUMENTS_DIR=root + "/docs", VIRETH_PORT_DIR=root + "/ports",
               QT_QPA_PLATFORM="offscreen", LC_ALL="C", LANG="C")
    watch = FolderWatch(listdir, os.path.basename(startlist))
    simp = subprocess.Popen([sim, "--pty", "--com", str(COM_PORT), "--scenario", root + "/show.sim",
                             "--start-delay", "5000", "--stamps", "--hold"], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    simp.stdout.readline()  # the pseudo-terminal's path
    prog = subprocess.Popen([program, startlist], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    sent, saved, floors = {}, [], []
    floor_at = None
    total = writing[-1] + 2
    deadline = time.monotonic() + 5 + total * 0.1 + a.finishes * 0.6 + 30
    while len(sent) < total and time.monotonic() < deadline:
        wait = 0.5 if floor_at is None else max(0.0, min(0.5, floor_at - time.monotonic()))
        ready, _, _ = select.select([simp.stdout, watch.fd], [], [], wait)
        if floor_at is not None and time.monotonic() >= floor_at:
            # In the pause after a finish, well clear of the program's own save.
            floors.append(floor_once(startlist))
            floor_at = None
        if watch.fd in ready:
            new = watch.read()
            saved += new
            if new:
                floor_at = new[-1] + 0.25
        if simp.stdout in ready:
            line = simp.stdout.readline().split()
            if len(line) == 3 and line[0] == "sent":
                sent[int(line[1])] = float(line[2])
    end = time.monotonic() + 2
    while time.monotonic() < end:
        select.select([watch.fd], [], [], 0.1)
        saved += watch.read()
    prog.send_signal(signal.SIGTERM)
    prog.wait(30)
    simp.terminate()
    simp.wait(10)

    latencies = []
    for n in writing:
        if n not in sent:
            continue
        after = [t for t in saved if t >= sent[n]]
        if after and after[0] - sent[n] < 0.5:
            latencies.append((after[0] - sent[n]) * 1000)
    back_to_back = floor_ms(startlist)
    print("%d competitors, %d finishes: %d saved after their writing line" %
          (a.competitors, a.finishes, len(latencies)))
    if latencies and floors:
        floor = statistics.median(floors)
        print("writing line sent -> new file in place: median %.1f ms, min %.1f, max %.1f (%s)" %
              (statistics.median(latencies), min(latencies), max(latencies),
               " ".join("%.1f" % x for x in latencies)))
        print("floor, write + sync + rename + folder sync of the same bytes, in the pause after each finish: "
              "median %.1f ms (%s); ratio %.1fx" %
              (floor, " ".join("%.1f" % x for x in floors), statistics.median(latencies) / floor))
        print("the same back to back after the run: median %.1f ms" % back_to_back)
        print("load average (1 min) at the end: %.2f" % os.getloadavg()[0])
    return 0 if len(latencies) == a.finishes else 1


if __name__ == "__main__":
    sys.exit(main())
