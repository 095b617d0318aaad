#!/usr/bin/env python3
"""Start-up to the first frame, whole process: runs the game headless N times and reports the
median time from launching the process to the end of its first presented frame (the frame's GPU
work completed), with the spread.

    tools/start-time.py [--runs 21] [--game build/lidomere] [--game other/lidomere ...]
    taskset -c 0,1 tools/start-time.py        # pinned to two cores
    tools/start-time.py --splash              # as a player starts it: the splash's first frame

With several --game options the runs of the games alternate, so a change in the machine's load
hits each alike. Each run gets a fresh documents folder (a new game: the intro under the main
menu) unless --documents names one to keep (a saved game to start from). Without --splash the
game starts straight on the main menu. The game keeps the list of pictures its last start needed
in the caches folder; each game measured gets a caches folder of its own for the whole
measurement, so that other runs of the game on the machine (tests, other sessions) cannot change
that list between runs; --cold removes the list before every run.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def first_frame_clock(stats_file):
    with open(stats_file, encoding="utf-8") as stats:
        for line in stats:
            if line.startswith("# first frame done, monotonic clock ms\t"):
                return float(line.split("\t")[1])
    raise RuntimeError(f"{stats_file} names no first frame")


def one_run(game, documents, extra, cold, splash, caches):
    if cold:
        for name in os.listdir(os.path.join(caches, "lidomere")) if os.path.isdir(os.path.join(caches, "lidomere")) else []:
            if name.startswith("start-pictures"):
                os.remove(os.path.join(caches, "lidomere", name))
    fresh = documents is None
    folder = tempfile.mkdtemp(prefix="start-time-") if fresh else documents
    stats = os.path.join(tempfile.gettempdir(), f"start-time-{os.getpid()}.tsv")
    try:
        command = [game, "--headless", "--splash" if splash else "--no-splash", "--quit-after-frames", "1",
                   "--documents", folder, "--frame-stats", stats] + extra
        environment = dict(os.environ, XDG_CACHE_HOME=caches)
        launched = time.monotonic() * 1000.0
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=environment)
        if done.returncode != 0:
            raise RuntimeError(f"{game} failed ({done.returncode}): {done.stderr.strip()[-400:]}")
        return first_frame_clock(stats) - launched
    finally:
        if fresh:
            shutil.rmtree(folder, ignore_errors=True)
        if os.path.exists(stats):
            os.remove(stats)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--game", action="append", help="the game's executable (repeatable)")
    parser.add_argument("--documents", help="documents folder to start from (kept between runs)")
    parser.add_argument("--cold", action="store_true", help="forget the last start's picture list each time")
    parser.add_argument("--splash", action="store_true", help="start with the splash, as a player does")
    parser.add_argument("--warm-up", type=int, default=2, help="runs left out first (disk cache, shader cache)")
    parser.add_argument("extra", nargs="*", help="further options for the game (after --)")
    args = parser.parse_args()
    games = args.game or [os.path.join(here, "..", "build", "lidomere")]
    times = {game: [] for game in games}
    caches = {game: tempfile.mkdtemp(prefix="start-time-caches-") for game in games}
    try:
        for run in range(args.warm_up + args.runs):
            for game in games:
                ms = one_run(game, args.documents, args.extra, args.cold, args.splash, caches[game])
                if run >= args.warm_up:
                    times[game].append(ms)
    finally:
        for folder in caches.values():
            shutil.rmtree(folder, ignore_errors=True)
    affinity = len(os.sched_getaffinity(0))
    print(f"start-up to the first frame{' (splash)' if args.splash else ''}, {args.runs} runs on {affinity} cores, "
          f"load {os.getloadavg()[0]:.1f}")
    for game, values in times.items():
        values.sort()
        q1, q3 = values[len(values) // 4], values[(3 * len(values)) // 4]
        print(f"{game}: median {statistics.median(values):.1f} ms (quartiles {q1:.1f}-{q3:.1f}, "
              f"min {values[0]:.1f}, max {values[-1]:.1f})")


if __name__ == "__main__":
    sys.exit(main())
