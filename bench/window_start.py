#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""How fast the main window appears, and what the running window costs.

Under a virtual X server, starts the tallux executable (portable, with one
account that registers at a registrar of this script's own) and, side by
side in the same run, the smallest Qt Widgets program (the floor any Qt
program pays), and times each from the process start to the X server's map
of its window. The first start of each after dropping the page cache is the
cold one; the others are warm. Then, with the program left running, prints
its proportional set size 10 s after start and its wake-ups per second while
idle.

    bench/window_start.py [--runs N] [--idle SECONDS] [--breakdown [N]]

Runs in a network namespace of its own (the program takes SIP ports).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from engine_idle import Registrar, context_switches, pss_kib, switches_by_thread
from sound_server import SoundServer

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
EXE = os.path.join(BUILD, "src", "tallux")
MINIMAL = os.path.join(BUILD, "bench", "tallux_minimal_window")
WATCH = os.path.join(BUILD, "bench", "tallux_map_watch")
LIBRARIES_ONLY = os.path.join(BUILD, "bench", "tallux_libraries_only")
MINIMAL_LIBRARIES_ONLY = os.path.join(BUILD, "bench", "tallux_minimal_libraries_only")
NETNS_MARK = "TALLUX_WINDOW_BENCH_NETNS"
REGISTRAR_PORT = 15999
DISPLAY = ":97"


def write_settings(folder):
    server = f"127.0.0.1:{REGISTRAR_PORT}"
    text = ("[Global]\r\n[Settings]\r\naccountId=1\r\nupdatesInterval=never\r\n"
            f"[Account1]\r\nlabel=Bench\r\nserver={server}\r\ndomain={server}\r\n"
            "username=bench\r\ntransport=udp\r\n")
    with open(os.path.join(folder, "tallux.ini"), "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))


def drop_page_cache():
    try:
        subprocess.run(["sync"], check=True)
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return True
    except OSError:
        return False


def pss_by_mapping(pid, count):
    """The mappings of the process that hold the most PSS, summed by file
    (anonymous memory by its kind)."""
    totals, name = {}, None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5 and ":" in fields[3]:
                name = os.path.basename(fields[5]) if len(fields) > 5 else "[anonymous]"
            elif fields[0] == "Pss:":
                totals[name] = totals.get(name, 0) + int(fields[1])
    return sorted(totals.items(), key=lambda item: -item[1])[:count]


class Subject:
    def __init__(self, name, command, env, stop):
        self.name, self.command, self.env, self.stop = name, command, env, stop


def time_to_map(subject):
    """Milliseconds from the process start to its window's map; the process
    is returned still running."""
    watch = subprocess.Popen([WATCH, "100"], env=subject.env, stdout=subprocess.PIPE, text=True)
    if watch.stdout.readline().strip() != "ready":
        raise RuntimeError("the map watcher did not start")
    started = time.monotonic()
    process = subprocess.Popen(subject.command, cwd=os.path.dirname(subject.command[0]),
                               env=subject.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    line = watch.stdout.readline().strip()
    watch.wait(timeout=30)
    if not line:
        raise RuntimeError(f"{subject.name}: no window was mapped")
    return 1000 * (float(line) - started), process


def time_to_exit(command, runs):
    """Median milliseconds from the start of a program that ends at once to
    its end."""
    times = []
    for _ in range(runs):
        started = time.monotonic()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(1000 * (time.monotonic() - started))
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=10, help="warm starts of each")
    parser.add_argument("--idle", type=float, default=20.0)
    parser.add_argument("--breakdown", type=int, nargs="?", const=15, default=0, metavar="N",
                        help="also print the N files (default 15) that hold the most memory")
    args = parser.parse_args()

    if os.environ.get(NETNS_MARK) != "1" and shutil.which("unshare"):
        env = dict(os.environ, **{NETNS_MARK: "1"})
        command = ["unshare", "--net", "--", sys.executable, os.path.abspath(__file__)]
        return subprocess.run(command + sys.argv[1:], env=env).returncode
    subprocess.run(["ip", "link", "set", "lo", "up"], check=False)
    for path in (EXE, MINIMAL, WATCH, LIBRARIES_ONLY, MINIMAL_LIBRARIES_ONLY):
        if not os.path.exists(path):
            print(f"{path} is missing: build first (scripts/build)", file=sys.stderr)
            return 1

    xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    registrar = Registrar(REGISTRAR_PORT)
    folder = tempfile.mkdtemp(prefix="tallux-window-")
    os.chmod(folder, 0o700)
    exe = os.path.join(folder, "tallux")
    shutil.copy(EXE, exe)
    write_settings(folder)
    base = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
    sound = SoundServer(tempfile.mkdtemp(prefix="tallux-window-sound-"))
    pulse = {k: v for k, v in sound.env.items() if k.startswith("PULSE_")}
    env = dict(base, DISPLAY=DISPLAY, XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder,
               XDG_DATA_HOME=folder, **pulse)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    def stop_tallux(process):
        subprocess.run([exe, "/exit"], cwd=folder, env=env, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        process.wait(timeout=30)

    def stop_minimal(process):
        process.terminate()
        process.wait(timeout=10)

    subjects = [Subject("TALLUX main window", [exe], env, stop_tallux),
                Subject("minimal Qt window", [MINIMAL], env, stop_minimal)]
    cold = {}
    warm = {s.name: [] for s in subjects}
    try:
        can_drop = True
        for subject in subjects:
            can_drop = drop_page_cache() and can_drop
            ms, process = time_to_map(subject)
            subject.stop(process)
            cold[subject.name] = ms
        for _ in range(args.runs):
            for subject in subjects:
                ms, process = time_to_map(subject)
                subject.stop(process)
                warm[subject.name].append(ms)

        # The running window: memory after 10 s, then its idle cost.
        started = time.time()
        _, owner = time_to_map(subjects[0])
        time.sleep(max(0.0, 10.0 - (time.time() - started)))
        pss = pss_kib(owner.pid)
        largest = pss_by_mapping(owner.pid, args.breakdown) if args.breakdown else []
        switches0, t0 = context_switches(owner.pid), time.time()
        threads0 = switches_by_thread(owner.pid)
        time.sleep(args.idle)
        switches1, t1 = context_switches(owner.pid), time.time()
        threads1 = switches_by_thread(owner.pid)
        woken = {name: (count - threads0.get(name, 0)) / (t1 - t0)
                 for name, count in threads1.items() if count > threads0.get(name, 0)}
        registered = registrar.received("REGISTER")
        stop_tallux(owner)
    finally:
        registrar.close()
        sound.close()
        xvfb.terminate()
        xvfb.wait(timeout=10)
        shutil.rmtree(folder, ignore_errors=True)

    # What the libraries alone cost before main, the same way.
    libraries = time_to_exit([LIBRARIES_ONLY], 4 * args.runs)
    minimal_libraries = time_to_exit([MINIMAL_LIBRARIES_ONLY], 4 * args.runs)

    ours, floor = subjects[0].name, subjects[1].name
    median_ours = statistics.median(warm[ours])
    median_floor = statistics.median(warm[floor])
    rows = [
        ("start to mapped window, warm median", f"{median_ours:.0f} ms", "<= 130 ms"),
        ("  minimal Qt window, warm median", f"{median_floor:.0f} ms", ""),
        ("  ratio to the minimal window", f"{median_ours / median_floor:.2f} x", "<= 1.6 x"),
        ("  of which loading the libraries, before main", f"{libraries:.1f} ms", ""),
        ("  minimal Qt window's libraries, before main", f"{minimal_libraries:.1f} ms", ""),
        ("start to mapped window, cold", f"{cold[ours]:.0f} ms" + ("" if can_drop else " (cache kept)"), ""),
        ("  minimal Qt window, cold", f"{cold[floor]:.0f} ms", ""),
        ("proportional set size 10 s after start", f"{pss / 1024:.1f} MiB", "<= 45 MiB"),
        (f"idle wake-ups (account {'registered' if registered else 'NOT registered'})",
         f"{(switches1 - switches0) / (t1 - t0):.2f} /s", "<= 0.5 /s"),
    ] + [(f"  thread {name}", f"{rate:.2f} /s", "")
         for name, rate in sorted(woken.items(), key=lambda item: -item[1])]
    rows += [(f"  {name}", f"{kib / 1024:.1f} MiB", "") for name, kib in largest]
    width = max(len(r[0]) for r in rows)
    print(f"{'figure':<{width}}  {'measured':>22}  target")
    for name, value, target in rows:
        print(f"{name:<{width}}  {value:>22}  {target}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
