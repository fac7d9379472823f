#!/usr/bin/env python3
"""The time from a serial-to-Ethernet converter's return to the first display-board line the program
handles, on the real path: the program offscreen reading its timer over the network (127.0.0.1), ziv-sim
--tcp as the converter. The converter is stopped, left away for 2 to 3 s (a random part, so that it
returns at any point of the program's once-a-second retry), and started again on the same port, sending
a line as soon as the program has connected. For each return, the time from the converter listening again
to the program's connection (ziv-sim's stamp on accepting it) and to the line in the program's board log
on disk (written when the line is handled, the "Debug enable" setting on), on the monotonic clock.

  bench/network_return/return_latency.py BUILD_DIR [--returns N]

BUILD_DIR holds torvalo-vireth and ziv-sim.
"""
import argparse
import os
import random
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--returns", type=int, default=12)
    a = ap.parse_args()
    program = os.path.join(a.build, "src/app_shell/torvalo-vireth")
    sim = os.path.join(a.build, "tools/ziv_sim/ziv-sim")
    port = free_port()

    root = tempfile.mkdtemp(prefix="vireth-net-")
    for d in ("home", "config/TORVALO", "docs", "ports"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    settings = {"Com Port": 7, "Baud": 2, "Debug enable": 1, "Language File": "", "Timer Network": 1,
                "Timer Host": "127.0.0.1", "Timer TCP Port": port}
    with open(os.path.join(root, "config/TORVALO/Vireth.conf"), "w") as f:
        f.write("[Settings]\n")
        for key, value in settings.items():
            f.write("%s=%s\n" % (key.replace(" ", "%20"), value))
    with open(os.path.join(root, "line.sim"), "w") as f:
        f.write("interval 0\nstart 17 rank 1\n")
    board_log = os.path.join(root, "docs/TorvaloVirethZIVLog.txt")
    env = dict(os.environ, HOME=root + "/home", XDG_CONFIG_HOME=root + "/config",
               XDG_DOCUMENTS_DIR=root + "/docs", VIRETH_PORT_DIR=root + "/ports",
               QT_QPA_PLATFORM="offscreen", LC_ALL="C", LANG="C")

    def converter():
        p = subprocess.Popen([sim, "--tcp", str(port), "--scenario", root + "/line.sim", "--stamps", "--hold",
                              "--quiet"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        p.stdout.readline()  # the address: it listens from here on
        return p, time.monotonic()

    def board_size():
        try:
            return os.path.getsize(board_log)
        except OSError:
            return 0

    prog = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    connect_ms, handled_ms = [], []
    try:
        for i in range(a.returns + 1):
            before = board_size()
            sim_p, listening = converter()
            client = float(sim_p.stdout.readline().split()[2])  # "client 1 SECONDS"
            deadline = time.monotonic() + 10
            while board_size() == before and time.monotonic() < deadline:
                time.sleep(0.0005)
            handled = time.monotonic()
            if board_size() == before:
                sys.exit("no line handled after return %d" % i)
            if i > 0:  # the first is the program's start, not a return
                connect_ms.append((client - listening) * 1000)
                handled_ms.append((handled - listening) * 1000)
            sim_p.send_signal(signal.SIGTERM)
            sim_p.wait(10)
            time.sleep(2 + random.random())
    finally:
        prog.send_signal(signal.SIGTERM)
        prog.wait(30)
        shutil.rmtree(root, ignore_errors=True)

    def line(name, values):
        values = sorted(values)
        print("%-28s median %6.0f ms   min %6.0f   max %6.0f   (%d returns)" %
              (name, statistics.median(values), values[0], values[-1], len(values)))

    line("return -> connected", connect_ms)
    line("return -> first line handled", handled_ms)


if __name__ == "__main__":
    main()
