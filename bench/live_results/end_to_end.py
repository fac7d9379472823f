#!/usr/bin/env python3
"""The live results server on the real path, as bench/finish_latency/end_to_end.py runs the program (its
window offscreen, ziv-sim on a pseudo-terminal, a start list of COMPETITORS rows, automatic state, sort and
save on) with the web server on. Two runs of the same class:

  1. quiet: one /events client only. For each finish, the time from ziv-sim writing the line that makes
     the program write the result to the `results` event carrying that result arriving at the client, and
     the time from that line to the list in place on disk.
  2. loaded: the same plus CLIENTS more /events clients (each reads everything) and REQUESTS requests a
     second on /api/results.json. The same two figures, the ratio of the disk latencies to run 1, and the
     program's memory (VmRSS) before the clients connect and once they all stream, per client.

  bench/live_results/end_to_end.py BUILD_DIR [--competitors N] [--finishes K] [--clients C] [--requests R]
"""
import argparse
import importlib.util
import json
import os
import resource
import select
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
finish_source = importlib.util.spec_from_file_location("finish_e2e", os.path.join(HERE, "..", "finish_latency", "end_to_end.py"))
finish_e2e = importlib.util.module_from_spec(finish_source)
finish_source.loader.exec_module(finish_e2e)
COM_PORT = finish_e2e.COM_PORT


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def open_stream(port):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET /events HTTP/1.1\r\nHost: bench\r\n\r\n")
    s.setblocking(False)
    return s


class Watcher:
    """The measuring /events client: the monotonic time at which each finish (start number, time) first
    arrived in a `results` event."""

    def __init__(self, port):
        self.sock = open_stream(port)
        self.buffer = b""
        self.arrived = {}

    def read(self):
        now = time.monotonic()
        try:
            data = self.sock.recv(1 << 20)
        except BlockingIOError:
            return
        self.buffer += data
        while b"\n\n" in self.buffer:
            block, self.buffer = self.buffer.split(b"\n\n", 1)
            lines = block.split(b"\n")
            if b"event: results" not in lines:
                continue
            payload = [l[6:] for l in lines if l.startswith(b"data: ")]
            if not payload:
                continue
            for c in json.loads(payload[0]):
                if c["time"] is not None:
                    self.arrived.setdefault((c["startNumber"], round(c["time"], 2)), now)


def run(a, clients, requests):
    program = os.path.join(a.build, "src/app_shell/torvalo-vireth")
    sim = os.path.join(a.build, "tools/ziv_sim/ziv-sim")
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    port = free_port()
    root = tempfile.mkdtemp(prefix="vireth-live-")
    for d in ("home", "config/TORVALO", "docs", "ports", "list"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    settings = {"Com Port": COM_PORT, "Baud": 2, "Save Automatic": 1, "Sort Automatic": 1, "Two Phases": 0,
                "Presettings": 0, "Debug enable": 0, "Language File": "", "Web Server": 1, "Web Port": port,
                "Web Local Only": 1}
    with open(os.path.join(root, "config/TORVALO/Vireth.conf"), "w") as f:
        f.write("[Settings]\n")
        for key, value in settings.items():
            f.write("%s=%s\n" % (key.replace(" ", "%20"), value))
    listdir = os.path.join(root, "list")
    subprocess.run([python, os.path.join(a.shared, "tools/make_startlists.py"), "--sizes", str(a.competitors),
                    "--out", listdir], check=True, stdout=subprocess.DEVNULL)
    startlist = os.path.join(listdir, "startlist_%d.xls" % a.competitors)
    script, writing = finish_e2e.scenario(a.finishes)
    with open(os.path.join(root, "show.sim"), "w") as f:
        f.write(script)
    env = dict(os.environ, HOME=root + "/home", XDG_CONFIG_HOME=root + "/config",
               XDG_DOCUMENTS_DIR=root + "/docs", VIRETH_PORT_DIR=root + "/ports",
               QT_QPA_PLATFORM="offscreen", LC_ALL="C", LANG="C")
    watch = finish_e2e.FolderWatch(listdir, os.path.basename(startlist))
    simp = subprocess.Popen([sim, "--pty", "--com", str(COM_PORT), "--scenario", root + "/show.sim",
                             "--start-delay", "8000", "--stamps", "--hold"], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    simp.stdout.readline()
    prog = subprocess.Popen([program, startlist], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            break
        except OSError:
            time.sleep(0.1)
    time.sleep(0.5)
    watcher = Watcher(port)
    rss_before = rss_kb(prog.pid)
    streams = [open_stream(port) for _ in range(clients)]
    stop = threading.Event()
    served = [0]

    def poll_json():
        interval = 1.0 / requests
        next_at = time.monotonic()
        while not stop.is_set():
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/api/results.json" % port, timeout=5) as r:
                    r.read()
                    served[0] += 1
            except OSError:
                pass
            next_at += interval
            time.sleep(max(0.0, next_at - time.monotonic()))

    poller = threading.Thread(target=poll_json, daemon=True) if requests else None
    if poller:
        poller.start()
    time.sleep(1.0)
    rss_streaming = rss_kb(prog.pid)

    sent, saved = {}, []

    def read_from(r):
        """Takes what a ready reader has: the watcher's saves and events; the other streams are drained."""
        nonlocal saved
        if r is watch.fd:
            saved += watch.read()
        elif r is watcher.sock:
            watcher.read()
        else:
            try:
                r.recv(1 << 20)
            except BlockingIOError:
                pass

    total = writing[-1] + 2
    end_by = time.monotonic() + 10 + total * 0.1 + a.finishes * 0.6 + 30
    sockets = {s.fileno(): s for s in streams}
    while len(sent) < total and time.monotonic() < end_by:
        fds = [simp.stdout, watch.fd, watcher.sock] + streams
        ready, _, _ = select.select(fds, [], [], 0.5)
        for r in ready:
            if r is simp.stdout:
                line = simp.stdout.readline().split()
                if len(line) == 3 and line[0] == "sent":
                    sent[int(line[1])] = float(line[2])
            else:
                read_from(r)
    tail = time.monotonic() + 2
    while time.monotonic() < tail:
        ready, _, _ = select.select([watch.fd, watcher.sock] + streams, [], [], 0.1)
        for r in ready:
            read_from(r)
    rss_after = rss_kb(prog.pid)
    stop.set()
    if poller:
        poller.join(10)
    prog.send_signal(signal.SIGTERM)
    prog.wait(30)
    simp.terminate()
    simp.wait(10)

    disk, event = [], []
    for i, n in enumerate(writing):
        if n not in sent:
            continue
        after = [t for t in saved if t >= sent[n]]
        if after and after[0] - sent[n] < 0.5:
            disk.append((after[0] - sent[n]) * 1000)
        key = (1 + i, round(60 + i + ((i * 7) % 100) / 100.0, 2))
        if key in watcher.arrived:
            event.append((watcher.arrived[key] - sent[n]) * 1000)
    return {"disk": disk, "event": event, "rss_before": rss_before, "rss_streaming": rss_streaming,
            "rss_after": rss_after, "served": served[0]}


def describe(values):
    if not values:
        return "none"
    return "median %.1f ms, min %.1f, max %.1f (n=%d)" % (statistics.median(values), min(values), max(values),
                                                          len(values))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--competitors", type=int, default=1000)
    ap.add_argument("--finishes", type=int, default=15)
    ap.add_argument("--clients", type=int, default=500)
    ap.add_argument("--requests", type=int, default=50)
    ap.add_argument("--shared", default=os.path.join(HERE, "..", "..", "..", "shared"))
    a = ap.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, 4096)), hard))

    quiet = run(a, 0, 0)
    loaded = run(a, a.clients, a.requests)
    print("%d competitors, %d finishes" % (a.competitors, a.finishes))
    print("quiet (1 /events client): line -> results event at the client: %s" % describe(quiet["event"]))
    print("quiet: line -> list on disk: %s" % describe(quiet["disk"]))
    print("loaded (%d /events clients, %d req/s on /api/results.json, %d served): line -> results event: %s" %
          (a.clients, a.requests, loaded["served"], describe(loaded["event"])))
    print("loaded: line -> list on disk: %s" % describe(loaded["disk"]))
    if quiet["disk"] and loaded["disk"]:
        print("disk latency loaded / quiet (medians): %.2fx" %
              (statistics.median(loaded["disk"]) / statistics.median(quiet["disk"])))
    growth = loaded["rss_streaming"] - loaded["rss_before"]
    print("program memory: %d KB before the clients, %d KB with them streaming, %d KB at the end; "
          "growth per client %.1f KB (at the end %.1f KB)" %
          (loaded["rss_before"], loaded["rss_streaming"], loaded["rss_after"], growth / max(1, a.clients),
           (loaded["rss_after"] - loaded["rss_before"]) / max(1, a.clients)))
    print("load average (1 min) at the end: %.2f" % os.getloadavg()[0])
    return 0 if quiet["event"] and loaded["event"] else 1


if __name__ == "__main__":
    sys.exit(main())
