#!/usr/bin/env python3
"""Peak resident memory of the game over a whole walkthrough, to be measured again after a change.

  tools/peak-memory.py [--build DIR] [--script FILE] [--runs N] [--draw] [--breakdown]

Runs DIR/lidomere (default: build/, the release build) headless on a fresh documents folder
in a temporary directory, playing FILE (default: tests/autoplay/new_game.play, a new game to
the credits), N times (default 3), and prints each run's peak resident set (the kernel's own
high-water mark for the process) and the median, in MiB.

  --draw       draws and finishes every frame as a player's screen would (the game's
               --frame-stats), instead of only the frames a screenshot asks for; slower.
  --breakdown  also samples the process while it runs and prints, for the moment of the highest
               sample, what the resident memory is made of: the C library's heap and other
               anonymous memory, and each mapped file (the GL driver's libraries among them).

Figures swing by a few MiB from run to run, as the read-ahead worker finishes at different
frames; compare medians. Nothing is asserted: this is a measuring tool, not a test.
"""

import argparse
import collections
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def sample_breakdown(pid, result, stop):
    """Keeps the smaps of the highest VmRSS seen until `stop` is set."""
    best = 0
    while not stop.is_set():
        try:
            with open(f"/proc/{pid}/status") as f:
                rss = int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
            if rss > best:
                with open(f"/proc/{pid}/smaps") as f:
                    result["smaps"] = f.read()
                best = rss
                result["rss"] = rss
        except (OSError, AttributeError):
            pass
        time.sleep(0.02)


def summarise(smaps):
    groups = collections.Counter()
    name = None
    for line in smaps.splitlines():
        m = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
        if m:
            name = m.group(1) or "anonymous (large blocks, driver memory, thread stacks)"
            continue
        m = re.match(r"^Rss:\s+(\d+) kB", line)
        if m and name is not None:
            groups[name] += int(m.group(1))
    return groups


def run_once(args, documents):
    command = [os.path.join(args.build, "lidomere"), "--headless", "--seed", "1", "--documents", documents,
               "--fresh-documents"]
    if args.draw:
        command += ["--frame-stats", os.path.join(documents, "..", "frames.txt")]
    command += ["--autoplay", args.script]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               LIDOMERE_RESOURCES=os.path.join(args.build, "res"))
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    sampled, stop = {}, threading.Event()
    sampler = None
    if args.breakdown:
        sampler = threading.Thread(target=sample_breakdown, args=(process.pid, sampled, stop))
        sampler.start()
    _, status, usage = os.wait4(process.pid, 0)
    stop.set()
    if sampler:
        sampler.join()
    errors = process.stderr.read()
    process.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss, time.monotonic() - started, process.returncode, errors, sampled


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--script", default=os.path.join(ROOT, "tests", "autoplay", "new_game.play"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--draw", action="store_true")
    parser.add_argument("--breakdown", action="store_true")
    args = parser.parse_args()
    if not os.access(os.path.join(args.build, "lidomere"), os.X_OK):
        sys.exit(f"no game binary in {args.build}: build it first (cmake --build --preset release)")

    peaks = []
    for run in range(1, max(1, args.runs) + 1):
        with tempfile.TemporaryDirectory(prefix="lidomere-peak-memory-") as work:
            documents = os.path.join(work, "documents")
            peak_kib, seconds, code, errors, sampled = run_once(args, documents)
        if code != 0:
            sys.stderr.write(errors)
            sys.exit(f"run {run}: the game exited with {code}; its figure would not be a whole game's")
        peaks.append(peak_kib / 1024)
        print(f"run {run}: peak resident {peak_kib / 1024:.1f} MiB ({seconds:.1f} s)", flush=True)
        if sampled.get("smaps"):
            print(f"  at the highest sample ({sampled['rss'] / 1024:.1f} MiB):")
            groups = summarise(sampled["smaps"])
            shown = 0
            for name, kib in groups.most_common():
                if kib < 1024 and shown >= 6:
                    break
                print(f"  {kib / 1024:8.1f} MiB  {name}")
                shown += 1
            rest = sum(groups.values()) - sum(k for _, k in groups.most_common(shown))
            print(f"  {rest / 1024:8.1f} MiB  everything else")
    print(f"median peak resident: {statistics.median(peaks):.1f} MiB over {len(peaks)} run(s)"
          f"{' drawing every frame' if args.draw else ''}")


if __name__ == "__main__":
    main()
