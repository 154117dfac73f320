#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Start-up time and idle cost of the running program.

Starts the tallux executable (portable, offscreen) with one account that
registers and publishes its presence at a small registrar of this script's
own on 127.0.0.1, then prints: the time from process start to the engine
running, the proportional set size, over an idle period the CPU seconds and
the wake-ups per second of all its threads, and the time from `tallux /exit`
until the process is gone (with whether the unregistration reached the
registrar). A second, short run against a registrar that challenges every
request (Digest, as most servers do) times the exit again, and says whether
the unregistration and unpublication came back with credentials. The program runs on a sound server of this script's own (as on a
desktop); with no call and no sound it holds no stream there, and the line
"sound server streams" says so.

    bench/engine_idle.py [path/to/tallux] [--idle SECONDS]
"""
import argparse
import datetime
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from sound_server import SoundServer

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_settings(folder, registrar_port):
    server = f"127.0.0.1:{registrar_port}"
    text = ("[Global]\r\n[Settings]\r\naccountId=1\r\nenableLog=1\r\nupdatesInterval=never\r\n"
            f"[Account1]\r\nlabel=Bench\r\nserver={server}\r\ndomain={server}\r\n"
            "username=bench\r\ntransport=udp\r\npublish=1\r\n")
    with open(os.path.join(folder, "tallux.ini"), "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))


class Registrar:
    """Answers every request on 127.0.0.1:port with 200 OK and keeps what it got.
    With `challenge`, a request without credentials gets 401 first."""

    def __init__(self, port, challenge=False):
        self.challenge = challenge
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", port))
        self.socket.settimeout(0.2)
        self.requests = []
        self.running = True
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while self.running:
            try:
                data, peer = self.socket.recvfrom(65536)
            except socket.timeout:
                continue
            text = data.decode(errors="replace")
            if not text or text.startswith("SIP/2.0"):
                continue
            self.requests.append((time.time(), text))
            head = text.split("\r\n\r\n", 1)[0].split("\r\n")
            kept = [line for line in head[1:]
                    if re.match(r"(?i)(via|from|call-id|cseq|to|contact)\s*:", line)]
            asks = self.challenge and not re.search(r"(?im)^authorization\s*:", text)
            lines = ["SIP/2.0 401 Unauthorized" if asks else "SIP/2.0 200 OK"]
            for line in kept:
                if line.lower().startswith("to") and ";tag=" not in line:
                    line += ";tag=bench"
                lines.append(line)
            if asks:
                lines.append('WWW-Authenticate: Digest realm="bench", nonce="4f1c2b7e9a", '
                             'algorithm=MD5')
            elif head[0].startswith("PUBLISH"):
                lines.append("SIP-ETag: bench")
            # A server grants what was asked: an unregistration or an
            # unpublication (Expires: 0) is answered with 0.
            asked = re.search(r"(?im)^expires\s*:\s*(\d+)", text)
            lines += [f"Expires: {asked.group(1) if asked else 300}", "Content-Length: 0", "", ""]
            self.socket.sendto("\r\n".join(lines).encode(), peer)

    def unregistered(self, authorized=False):
        return any(t.startswith("REGISTER") and re.search(r"(?i)expires: *0\b|expires=0\b", t)
                   and (not authorized or re.search(r"(?im)^authorization\s*:", t))
                   for _, t in self.requests)

    def unpublished(self, authorized=False):
        return any(t.startswith("PUBLISH") and re.search(r"(?i)expires: *0\b", t)
                   and (not authorized or re.search(r"(?im)^authorization\s*:", t))
                   for _, t in self.requests)

    def received(self, method):
        return any(t.startswith(method) for _, t in self.requests)

    def close(self):
        self.running = False
        self.thread.join()
        self.socket.close()


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


def switches_by_thread(pid):
    """Context switches so far of each thread, by the thread's name."""
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        counts[name] = counts.get(name, 0) + int(line.split()[1])
        except FileNotFoundError:
            pass
    return counts


def pss_kib(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    return 0


def engine_running_time(log_path):
    """Wall-clock time of the first line the engine writes once it runs (the
    stack's log reaches the file when the program ends)."""
    with open(log_path, errors="replace") as f:
        for line in f:
            if "Set audio codecs" in line:
                stamp = line.split()[0]
                moment = datetime.datetime.combine(
                    datetime.date.today(),
                    datetime.datetime.strptime(stamp, "%H:%M:%S.%f").time())
                return moment.timestamp()
    return None


def wait_for_socket(folder, deadline):
    while time.time() < deadline:
        if any(name.endswith(".sock") for name in os.listdir(folder)):
            return True
        time.sleep(0.01)
    return False


def exit_against_challenges(exe_source, port):
    """Starts the program against a registrar that challenges everything and
    times its exit; returns (milliseconds, unregistered, unpublished)."""
    registrar = Registrar(port, challenge=True)
    folder = tempfile.mkdtemp(prefix="tallux-bench-")
    sound = SoundServer(tempfile.mkdtemp(prefix="tallux-bench-sound-"))
    exe = os.path.join(folder, "tallux")
    shutil.copy(exe_source, exe)
    write_settings(folder, port)
    env = dict(sound.env, QT_QPA_PLATFORM="offscreen",
               ALSA_CONFIG_PATH=os.path.join(ROOT, "tests", "integration", "alsa-null.conf"),
               XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder)
    owner = subprocess.Popen([exe], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 20
        wait_for_socket(folder, deadline)
        while time.time() < deadline and not (registrar.received("REGISTER")
                                              and registrar.received("PUBLISH")):
            time.sleep(0.05)
        time.sleep(1.0)  # the challenges of the registration are answered
    finally:
        leaving = time.monotonic()
        subprocess.run([exe, "/exit"], cwd=folder, env=env, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.wait(timeout=30)
        elapsed = 1000 * (time.monotonic() - leaving)
        registrar.close()
        sound.close()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(sound.folder, ignore_errors=True)
    return elapsed, registrar.unregistered(authorized=True), registrar.unpublished(authorized=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe", nargs="?", default=os.path.join(ROOT, "build", "src", "tallux"))
    parser.add_argument("--idle", type=float, default=30.0)
    parser.add_argument("--registrar-port", type=int, default=15999)
    args = parser.parse_args()

    registrar = Registrar(args.registrar_port)

    folder = tempfile.mkdtemp(prefix="tallux-bench-")
    sound = SoundServer(tempfile.mkdtemp(prefix="tallux-bench-sound-"))
    exe = os.path.join(folder, "tallux")
    shutil.copy(args.exe, exe)
    write_settings(folder, args.registrar_port)
    env = dict(sound.env, QT_QPA_PLATFORM="offscreen",
               ALSA_CONFIG_PATH=os.path.join(ROOT, "tests", "integration", "alsa-null.conf"),
               XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder)
    started = time.time()
    owner = subprocess.Popen([exe], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    exit_ms = None
    try:
        if not wait_for_socket(folder, started + 20):
            print("the program did not come up within 20 s", file=sys.stderr)
            return 1
        time.sleep(2.0)  # let start-up work settle before measuring idle
        cpu0, switches0, t0 = cpu_seconds(owner.pid), context_switches(owner.pid), time.time()
        time.sleep(args.idle)
        cpu1, switches1, t1 = cpu_seconds(owner.pid), context_switches(owner.pid), time.time()
        pss = pss_kib(owner.pid)
        streams = sound.our_streams(owner.pid)
        registered = registrar.received("REGISTER")
        published = registrar.received("PUBLISH")
    finally:
        leaving = time.monotonic()
        subprocess.run([exe, "/exit"], cwd=folder, env=env, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.wait(timeout=30)
        exit_ms = 1000 * (time.monotonic() - leaving)
        registrar.close()
        sound.close()
    running = engine_running_time(os.path.join(folder, "tallux_log.txt"))
    shutil.rmtree(folder, ignore_errors=True)
    shutil.rmtree(sound.folder, ignore_errors=True)
    if running is None:
        print("the engine never started", file=sys.stderr)
        return 1
    print(f"engine running after process start: {1000 * (running - started):.0f} ms")
    print(f"proportional set size: {pss / 1024:.1f} MiB")
    print(f"idle CPU over {t1 - t0:.0f} s: {cpu1 - cpu0:.3f} s")
    print(f"idle wake-ups: {(switches1 - switches0) / (t1 - t0):.2f} per second"
          f" (account {'registered' if registered else 'NOT registered'},"
          f" presence {'published' if published else 'NOT published'})")
    print(f"sound server streams of the idle program: {streams} (the sound device is closed"
          " when 0)")
    print(f"exit (tallux /exit until the process is gone): {exit_ms:.0f} ms"
          f" (target <= 300 ms; unregistration {'sent' if registrar.unregistered() else 'NOT sent'})")
    challenged, unregistered, unpublished = exit_against_challenges(args.exe,
                                                                    args.registrar_port + 1)
    print(f"exit against a registrar that challenges: {challenged:.0f} ms (target <= 2 s;"
          f" unregistration with credentials {'answered' if unregistered else 'NOT sent'},"
          f" unpublication with credentials {'answered' if unpublished else 'NOT sent'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
