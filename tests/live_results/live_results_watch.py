#!/usr/bin/env python3
"""Follows a running class in a real browser: headless Chromium loads the live results page (/) and the
scoreboard overlay (/scoreboard?top=N) from the program's server, and every 100 ms this script reads what
both pages show and what /api/results.json says. For every finish (a competitor's time and points) it notes
when the feed first had it and when each page first showed it. When the stop file appears it writes a
JSON report: the lags, the pages' and the feed's last state, optionally screenshots.

    live_results_watch.py BASE_URL STOP_FILE REPORT [--top N] [--screenshots DIR]
"""
import argparse
import json
import os
import sys
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

LIVE_ROWS = """
return Array.from(document.querySelectorAll('#results tr')).map(tr => {
  const c = Array.from(tr.children).map(td => td.textContent);
  return {no: Number(tr.dataset.startNumber), rank: c[0], cells: c};
});"""
LIVE_HEAD = "return Array.from(document.querySelectorAll('#head th')).map(th => th.textContent);"
LIVE_CURRENT = """
return {number: document.getElementById('cur-number').textContent,
        rider: document.getElementById('cur-rider').textContent,
        time: document.getElementById('cur-time').textContent,
        points: document.getElementById('cur-points').textContent,
        rank: document.getElementById('cur-rank').textContent,
        title: document.getElementById('title').textContent};"""
BOARD_ROWS = """
return Array.from(document.querySelectorAll('#top-list tr')).map(tr =>
  Array.from(tr.children).map(td => td.textContent));"""
BOARD_CURRENT = """
return {number: document.getElementById('cur-number').textContent,
        time: document.getElementById('cur-time').textContent,
        points: document.getElementById('cur-points').textContent,
        rank: document.getElementById('cur-rank').textContent,
        background: getComputedStyle(document.body).backgroundColor};"""


def browser(width, height):
    options = webdriver.ChromeOptions()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--lang=en-US",
                f"--window-size={width},{height}", "--hide-scrollbars"):
        options.add_argument(arg)
    options.binary_location = "/usr/bin/chromium"
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def number(text):
    text = (text or "").strip().rstrip(".").replace(",", "")
    try:
        return float(text)
    except ValueError:
        return None


def fetch(url):
    with urllib.request.urlopen(url, timeout=2) as answer:
        return json.loads(answer.read())


def finishes_in_live(rows, head):
    """(start number, time, points) of every row of the live page that shows a time."""
    points_col, time_col = head.index("Points"), head.index("Time")
    shown = set()
    for row in rows:
        t, p = number(row["cells"][time_col]), number(row["cells"][points_col])
        if t is not None:
            shown.add((row["no"], round(t, 2), round(p or 0, 2)))
    return shown


def finishes_in_board(rows):
    return {(int(number(r[1])), round(number(r[4]), 2), round(number(r[3]) or 0, 2)) for r in rows
            if number(r[4]) is not None}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("base")
    parser.add_argument("stop")
    parser.add_argument("report")
    parser.add_argument("--top", type=int, default=5)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    report = {"errors": []}
    live = board = None
    try:
        live = browser(1280, 900)
        board = browser(1280, 720)
        live.get(args.base + "/")
        board.get(args.base + f"/scoreboard?top={args.top}")
        # When the feed first had a finish, and when each page first showed it.
        in_feed, on_live, on_board = {}, {}, {}
        deadline = time.monotonic() + 600
        while not os.path.exists(args.stop) and time.monotonic() < deadline:
            now = time.monotonic()
            try:
                results = fetch(args.base + "/api/results.json")
            except OSError as error:
                report["errors"].append(f"feed: {error}")
                results = []
            for c in results:
                if c["time"] is not None:
                    in_feed.setdefault((c["startNumber"], round(c["time"], 2), round(c["points"] or 0, 2)), now)
            for key in finishes_in_live(live.execute_script(LIVE_ROWS), live.execute_script(LIVE_HEAD)):
                on_live.setdefault(key, now)
            # The overlay shows the top places only: a finish counts once it is among them.
            for key in finishes_in_board(board.execute_script(BOARD_ROWS)):
                on_board.setdefault(key, now)
            time.sleep(max(0.0, 0.1 - (time.monotonic() - now)))
        # Settled: the pages' last state beside the feed's.
        time.sleep(0.5)
        final = fetch(args.base + "/api/results.json")
        ranked = sorted((c for c in final if c["rank"] is not None), key=lambda c: c["rank"])[:args.top]
        top_keys = {(c["startNumber"], round(c["time"], 2), round(c["points"] or 0, 2)) for c in ranked
                    if c["time"] is not None}
        report["finishes"] = [
            {"startNumber": k[0], "time": k[1], "points": k[2],
             "liveLag": (on_live[k] - t) if k in on_live else None,
             "boardLag": (on_board[k] - t) if k in on_board else None,
             "inTop": k in top_keys}
            for k, t in sorted(in_feed.items(), key=lambda item: item[1])]
        report["feed"] = final
        report["current"] = fetch(args.base + "/api/current.json")
        report["classInfo"] = fetch(args.base + "/api/class.json")
        report["liveHead"] = live.execute_script(LIVE_HEAD)
        report["liveRows"] = live.execute_script(LIVE_ROWS)
        report["liveCurrent"] = live.execute_script(LIVE_CURRENT)
        report["boardRows"] = board.execute_script(BOARD_ROWS)
        report["boardCurrent"] = board.execute_script(BOARD_CURRENT)
        if args.screenshots:
            os.makedirs(args.screenshots, exist_ok=True)
            live.save_screenshot(os.path.join(args.screenshots, "live_page.png"))
            # The overlay as a video mixer lays it over the picture: what is not a box is transparent.
            board.execute_cdp_cmd("Emulation.setDefaultBackgroundColorOverride",
                                  {"color": {"r": 0, "g": 0, "b": 0, "a": 0}})
            board.save_screenshot(os.path.join(args.screenshots, "scoreboard.png"))
    except Exception as error:  # the report says what went wrong; the test fails on it
        report["errors"].append(f"{type(error).__name__}: {error}")
    finally:
        for driver in (live, board):
            if driver:
                driver.quit()
    with open(args.report, "w", encoding="utf-8") as out:
        json.dump(report, out, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
