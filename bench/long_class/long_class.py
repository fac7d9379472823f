#!/usr/bin/env python3
"""A long class on the real program: memory and the logs on disk.

Plays FINISHES finishes (default 2,000) on a start list of ROWS competitors (default 1,000, from the shared
generator) through ziv-sim on a pseudo-terminal, with the automatic state, sort and save on, as at a show.
Every finish sorts the list, which logs a line per ranked competitor, so the activity log grows by
hundreds of lines per finish. Prints the program's resident memory (VmRSS) after every STEP finishes, then
ends the program with kill -9 and reports what the activity log on disk holds.

Usage: long_class.py BUILD_DIR [--finishes N] [--rows N] [--step N] [--interval MS]
Needs VIRETH_SHARED_DIR (the folder with tools/make_startlists.py) or --shared DIR.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def holds_open(pid, path):
    fd_dir = f"/proc/{pid}/fd"
    for fd in os.listdir(fd_dir):
        try:
            if os.readlink(os.path.join(fd_dir, fd)) == path:
                return True
        except OSError:
            pass
    return False


def count_lines(path, pattern):
    try:
        with open(path, "rb") as f:
            return sum(1 for line in f if pattern in line)
    except OSError:
        return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--finishes", type=int, default=2000)
    ap.add_argument("--rows", type=int, default=1000)
    ap.add_argument("--step", type=int, default=250)
    ap.add_argument("--interval", type=int, default=5, help="ms between lines")
    ap.add_argument("--shared", default=os.environ.get("VIRETH_SHARED_DIR", ""))
    a = ap.parse_args()

    program = os.path.join(a.build, "src/app_shell/torvalo-vireth")
    sim = os.path.join(a.build, "tools/ziv_sim/ziv-sim")
    sys.path.insert(0, os.path.join(a.shared, "tools"))
    import make_startlists  # noqa: E402

    root = tempfile.mkdtemp(prefix="vireth-long-class-")
    for d in ("home", "config/TORVALO", "docs", "ports"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    with open(os.path.join(root, "config/TORVALO/Vireth.conf"), "w") as f:
        f.write("[Settings]\nCom%20Port=7\nBaud=2\nSave%20Automatic=1\nSort%20Automatic=1\n"
                "Two%20Phases=0\nPresettings=0\nDebug%20enable=0\nLanguage%20File=\n")
    subprocess.run([sys.executable, os.path.join(a.shared, "tools/make_startlists.py"),
                    "--sizes", str(a.rows), "--out", root], check=True, stdout=subprocess.DEVNULL)
    start_list = os.path.join(root, f"startlist_{a.rows}.xls")

    # Each finish as a timing device sends it: the competitor is named, rides (running times), is named
    # again with the rank the device computed, then the finish line twice (the program writes at the
    # second; a finish counts only with a rank on the board).
    script = [f"interval {a.interval}"]
    for i in range(a.finishes):
        bib = i % min(a.rows, 999) + 1  # the board shows three digits
        script += [f"start {bib}", "run 0 3 step 0.5", f"start {bib} rank {i % 9 + 1}",
                   f"repeat 2 finish {40 + i % 20}.{i % 100:02d} {i % 3 * 4}"]
    with open(os.path.join(root, "class.sim"), "w") as f:
        f.write("\n".join(script) + "\n")

    env = dict(os.environ, HOME=os.path.join(root, "home"), XDG_CONFIG_HOME=os.path.join(root, "config"),
               XDG_DOCUMENTS_DIR=os.path.join(root, "docs"), VIRETH_PORT_DIR=os.path.join(root, "ports"),
               VIRETH_PORTS_MAPPED_ONLY="1", QT_QPA_PLATFORM="offscreen", LC_ALL="C", LANG="C")
    device = subprocess.Popen([sim, "--pty", "--com", "7", "--scenario", os.path.join(root, "class.sim"),
                               "--start-delay", "3000", "--hold", "--quiet"],
                              env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    slave = device.stdout.readline().decode().strip()
    # ziv-sim names its terminal before it puts the COM link in place: start the program once it is there.
    link = os.path.join(root, "ports/com7")
    deadline = time.time() + 30
    while not os.path.islink(link) and time.time() < deadline:
        time.sleep(0.05)
    app = subprocess.Popen([program, start_list], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 30
    while not holds_open(app.pid, slave):
        if time.time() > deadline:
            sys.exit("the program did not open its port")
        time.sleep(0.05)

    log = os.path.join(root, "docs/TorvaloVirethActivityLog.txt")
    print(f"start list {a.rows} rows, {a.finishes} finishes; RSS after start {rss_kib(app.pid) / 1024:.1f} MiB")
    print("finishes  RSS MiB  log lines  log MiB  elapsed s")
    began = time.time()
    reported = 0
    while reported < a.finishes:
        time.sleep(0.5)
        saved = count_lines(log, b"File saved:")
        if saved >= reported + a.step or (saved >= a.finishes):
            reported = saved - saved % a.step if saved < a.finishes else saved
            size = os.path.getsize(log)
            lines = count_lines(log, b"\n")
            print(f"{saved:8d}  {rss_kib(app.pid) / 1024:7.1f}  {lines:9d}  {size / 2**20:7.1f}  "
                  f"{time.time() - began:9.0f}", flush=True)
        if app.poll() is not None:
            sys.exit("the program ended by itself")
    os.kill(app.pid, signal.SIGKILL)
    app.wait()
    device.send_signal(signal.SIGTERM)
    device.wait()
    added = count_lines(log, b"Time added:")
    with open(log, "rb") as f:
        whole_lines = f.read().endswith(b"\r\n")
    print(f"after kill -9: the activity log on disk has {added} 'Time added:' lines, "
          f"ends in CR LF: {whole_lines}; folder {root}")


if __name__ == "__main__":
    main()
