#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Incoming calls under load, answered by the running program.

Starts the tallux executable (portable, with its windows on a virtual X
server when Xvfb is there, else on the offscreen platform) with no SIP
account, so only its local account takes direct calls on UDP, and with every
incoming call answered at once and joined to the others (automatic
conference). sipp on 127.0.0.1 is the caller. Nobody closes the call
window's tabs: each caller's tab stays, as with a user away. Prints:

- INVITE to 200 OK time, median and p90, over sequential calls (from the
  times in sipp's message trace: its -trace_rtt only has whole milliseconds);
- failed calls at 5, 10, 20, 50, 100 and 200 calls per second, each call from
  a caller of its own;
- the program's CPU time per call at 10 calls per second with the tabs of
  the earlier 1 300 calls open;
- failed calls in a long run at 100 calls per second (6 000 calls), and the
  CPU time per call at 10 calls per second again, with their tabs open too;
- failed calls back to back (each call starts as the previous one ends), and
  whether the program is still running afterwards;
- growth of the proportional set size per 1 000 calls after a warm-up.

The program listens on the fixed `sourcePort`, but its local account also
takes 5060 (and 5061 for TLS), which the integration tests use. So the run
happens in a network namespace of its own (`unshare --net`, needs root or
user namespaces); --shared-net skips that.

    bench/call_load.py [path/to/tallux] [--calls N] [--quick] [--log]
"""
import argparse
import datetime
import fcntl
import math
import os
import re
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from engine_idle import cpu_seconds, pss_kib  # the same readings as the idle benchmark
from sound_server import SoundServer

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIPP = shutil.which("sipp") or "/usr/bin/sipp"
NETNS_MARK = "TALLUX_CALL_LOAD_NETNS"
DISPLAY = ":96"

# The caller's user part carries the call number: the program refuses a
# second call from a caller it already has a call with.
SCENARIO = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE scenario SYSTEM "sipp.dtd">
<scenario name="caller auto-answer">
  <send retrans="500" start_rtd="answer">
    <![CDATA[
      INVITE sip:bench@[remote_ip]:[remote_port] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      From: "Load [call_number]" <sip:load[call_number]@[local_ip]>;tag=[pid]SIPpTag00[call_number]
      To: <sip:bench@[remote_ip]:[remote_port]>
      Call-ID: [call_id]
      CSeq: 1 INVITE
      Contact: <sip:load[call_number]@[local_ip]:[local_port]>
      Max-Forwards: 70
      Content-Type: application/sdp
      Content-Length: [len]

      v=0
      o=load 53655765 2353687637 IN IP[local_ip_type] [local_ip]
      s=-
      c=IN IP[media_ip_type] [media_ip]
      t=0 0
      m=audio [media_port] RTP/AVP 0 8 101
      a=rtpmap:0 PCMU/8000
      a=rtpmap:8 PCMA/8000
      a=rtpmap:101 telephone-event/8000
      a=fmtp:101 0-15
      a=sendrecv

    ]]>
  </send>
  <recv response="100" optional="true"/>
  <recv response="180" optional="true"/>
  <recv response="183" optional="true"/>
  <recv response="200" rrs="true" rtd="answer"/>
  <send>
    <![CDATA[
      ACK [next_url] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      From: "Load [call_number]" <sip:load[call_number]@[local_ip]>;tag=[pid]SIPpTag00[call_number]
      To: <sip:bench@[remote_ip]:[remote_port]>[peer_tag_param]
      [routes]
      Call-ID: [call_id]
      CSeq: 1 ACK
      Max-Forwards: 70
      Content-Length: 0

    ]]>
  </send>
  <!-- the talk time comes from -d -->
  <pause/>
  <send retrans="500">
    <![CDATA[
      BYE [next_url] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      From: "Load [call_number]" <sip:load[call_number]@[local_ip]>;tag=[pid]SIPpTag00[call_number]
      To: <sip:bench@[remote_ip]:[remote_port]>[peer_tag_param]
      [routes]
      Call-ID: [call_id]
      CSeq: 2 BYE
      Max-Forwards: 70
      Content-Length: 0

    ]]>
  </send>
  <recv response="200"/>
</scenario>
"""


def default_exe():
    for candidate in (os.path.join(ROOT, "build", "src", "tallux"),
                      os.path.join(ROOT, "build", "tallux")):
        if os.path.isfile(candidate):
            return candidate
    return os.path.join(ROOT, "build", "src", "tallux")


def write_settings(folder, port, log):
    lines = ["[Global]", "[Settings]", "accountId=0", f"sourcePort={port}",
             "autoAnswer=all", "autoAnswerCalls=all", "localDTMF=0",
             # Calls that overlap join one conference instead of holding each
             # other, so the caller sees no re-INVITE it did not expect.
             "AC=1",
             f"enableLog={1 if log else 0}", "updatesInterval=never"]
    text = "".join(line + "\r\n" for line in lines)
    with open(os.path.join(folder, "tallux.ini"), "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))


def bring_loopback_up():
    """A new network namespace starts with lo down."""
    siocgifflags, siocsifflags, iff_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sh22x", b"lo", 0)
        flags = struct.unpack("16sh", fcntl.ioctl(s, siocgifflags, request)[:18])[1]
        fcntl.ioctl(s, siocsifflags, struct.pack("16sh22x", b"lo", flags | iff_up))


def rerun_in_own_network(script=__file__):
    """Runs the script again under `unshare --net`; None when that is not possible."""
    unshare = shutil.which("unshare")
    if not unshare:
        return None
    command = [sys.executable, os.path.abspath(script)] + sys.argv[1:]
    env = dict(os.environ, **{NETNS_MARK: "1"})
    for flags in (["--net"], ["--map-root-user", "--net"]):
        if subprocess.run([unshare] + flags + ["true"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return subprocess.run([unshare] + flags + ["--"] + command, env=env).returncode
    return None


def udp_port_free(port):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def udp_port_bound(port):
    suffix = f":{port:04X}"
    for table in ("/proc/net/udp", "/proc/net/udp6"):
        try:
            with open(table) as f:
                next(f)
                for line in f:
                    if line.split()[1].endswith(suffix):
                        return True
        except FileNotFoundError:
            pass
    return False


def wait_for(predicate, deadline):
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.02)
    return False


class Caller:
    """Runs sipp with the caller scenario against one target."""

    def __init__(self, folder, target_port, local_port, media_port):
        self.folder = folder
        self.target = f"127.0.0.1:{target_port}"
        self.local_port = local_port
        self.media_port = media_port
        self.scenario = os.path.join(folder, "caller_autoanswer.xml")
        self.runs = 0
        self.calls = 0  # placed so far: each leaves its tab
        with open(self.scenario, "w") as f:
            f.write(SCENARIO)

    def run(self, calls, rate, limit, talk_ms, trace=False, scenario=None):
        """Places `calls` calls; returns the counts and, with trace, sipp's message log."""
        self.runs += 1
        stem = os.path.join(self.folder, f"run{self.runs}")
        expected = calls / rate + calls * (talk_ms / 1000.0 + 0.05) / limit
        budget = int(expected + 30)
        command = [SIPP, self.target, "-sf", scenario or self.scenario,
                   "-i", "127.0.0.1", "-p", str(self.local_port), "-mp", str(self.media_port),
                   "-nostdin", "-aa", "-m", str(calls), "-r", str(rate), "-l", str(limit),
                   "-d", str(talk_ms), "-recv_timeout", "5000", "-timeout", f"{budget}s",
                   "-trace_stat", "-stf", stem + "_stat.csv", "-fd", "3600",
                   "-trace_err", "-error_file", stem + "_errors.log"]
        if trace:
            command += ["-trace_msg", "-message_file", stem + "_messages.log"]
        process = subprocess.Popen(command, cwd=self.folder, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        try:
            _, err = process.communicate(timeout=budget + 30)
        except subprocess.TimeoutExpired:
            process.kill()
            _, err = process.communicate()
        successful = stat_value(stem + "_stat.csv", "SuccessfulCall(C)")
        self.calls += calls
        result = {"calls": calls, "successful": successful, "failed": calls - successful,
                  "exit": process.returncode, "stderr": err.decode(errors="replace").strip(),
                  "errors": error_excerpt(stem + "_errors.log")}
        if trace:
            result["answer_ms"] = answer_times(stem + "_messages.log")
        return result


def stat_value(path, column):
    """The last row's value of one column of sipp's statistics file."""
    try:
        with open(path, errors="replace") as f:
            rows = [line.rstrip("\n").split(";") for line in f if line.strip()]
    except FileNotFoundError:
        return 0
    if len(rows) < 2 or column not in rows[0]:
        return 0
    index = rows[0].index(column)
    try:
        return int(rows[-1][index])
    except (IndexError, ValueError):
        return 0


def error_excerpt(path, count=3):
    """The first events of sipp's error log, one line each."""
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return []
    events = re.split(r"(?=\d{4}-\d\d-\d\d\t\d\d:\d\d:\d\d\.\d+\t)", text)
    lines = []
    for event in events:
        event = event.strip()
        if not re.match(r"\d{4}-\d\d-\d\d\t", event):
            continue
        first = " ".join(event.split("\t", 2)[-1].split())
        first = re.sub(r"^\d+\.\d+: ", "", first)
        lines.append(first[:220])
        if len(lines) == count:
            break
    return lines


def answer_times(path):
    """Milliseconds from each call's first INVITE sent to its first 200 OK received."""
    sent, answered = {}, {}
    try:
        with open(path, errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return []
    for block in re.split(r"^-{20,} ", text, flags=re.M)[1:]:
        lines = block.splitlines()
        if len(lines) < 4:
            continue
        try:
            moment = datetime.datetime.strptime(lines[0].strip(), "%Y-%m-%d %H:%M:%S.%f")
        except ValueError:
            continue
        start = lines[1:].index("") + 2 if "" in lines[1:] else 2
        first = lines[start] if start < len(lines) else ""
        headers = {}
        for line in lines[start + 1:]:
            if not line.strip():
                break
            name, _, value = line.partition(":")
            headers.setdefault(name.strip().lower(), value.strip())
        call = headers.get("call-id", "")
        cseq = headers.get("cseq", "")
        if "message sent" in lines[1] and first.startswith("INVITE "):
            sent.setdefault(call, moment)
        elif "received" in lines[1] and first.startswith("SIP/2.0 200") and cseq.endswith("INVITE"):
            answered.setdefault(call, moment)
    return [1000 * (answered[c] - sent[c]).total_seconds() for c in sent if c in answered]


def percentile(values, fraction):
    """Nearest rank."""
    ordered = sorted(values)
    return ordered[min(len(ordered), max(1, math.ceil(fraction * len(ordered)))) - 1]


def reference_answer_times(folder, port, local_port, media_port, calls):
    """The same calls against sipp's own answering side: the floor of this harness."""
    uas = subprocess.Popen([SIPP, "-sn", "uas", "-i", "127.0.0.1", "-p", str(port), "-nostdin",
                            "-mp", str(media_port + 10)], cwd=folder,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not wait_for(lambda: udp_port_bound(port), time.time() + 5):
            return []
        caller = Caller(folder, port, local_port, media_port)
        caller.runs = 100
        return caller.run(calls, 100, 1, 100, trace=True).get("answer_ms", [])
    finally:
        uas.terminate()
        try:
            uas.wait(timeout=5)
        except subprocess.TimeoutExpired:
            uas.kill()
            uas.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("exe", nargs="?", default=default_exe())
    parser.add_argument("--calls", type=int, default=None,
                        help="calls between the two memory readings (default 1000)")
    parser.add_argument("--quick", action="store_true",
                        help="fewer calls everywhere (figures are noisier)")
    parser.add_argument("--port", type=int, default=15990, help="the program's sourcePort")
    parser.add_argument("--sipp-port", type=int, default=15992)
    parser.add_argument("--media-port", type=int, default=16000)
    parser.add_argument("--log", action="store_true",
                        help="turn on the program's log and keep the folder")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("--shared-net", action="store_true",
                        help="stay in this network namespace (the program takes 5060)")
    parser.add_argument("--offscreen", action="store_true",
                        help="the windows on the offscreen platform even where Xvfb is")
    args = parser.parse_args()

    if not args.shared_net and os.environ.get(NETNS_MARK) != "1":
        code = rerun_in_own_network()
        if code is not None:
            return code
        print("no network namespace of our own: running on the shared one", file=sys.stderr)
    if os.environ.get(NETNS_MARK) == "1":
        bring_loopback_up()

    latency_calls = 30 if args.quick else 100
    run_calls = 50 if args.quick else 200
    warmup_calls = 50 if args.quick else 100
    growth_calls = args.calls or (250 if args.quick else 1000)
    long_calls = 1000 if args.quick else 6000
    cpu_calls = 100 if args.quick else 400

    if not os.access(SIPP, os.X_OK):
        print(f"sipp not found at {SIPP}", file=sys.stderr)
        return 1
    for port in (args.port, args.sipp_port):
        if not udp_port_free(port):
            print(f"UDP port {port} is in use", file=sys.stderr)
            return 1

    folder = tempfile.mkdtemp(prefix="tallux-calls-")
    exe = os.path.join(folder, "tallux")
    shutil.copy(args.exe, exe)
    write_settings(folder, args.port, args.log)
    os.chmod(folder, 0o700)
    # Calls play on a sound server of the benchmark's own, as on a desktop:
    # it paces the media (ALSA's null device would not).
    sound = SoundServer(tempfile.mkdtemp(prefix="tallux-calls-sound-"))
    env = dict(sound.env,
               ALSA_CONFIG_PATH=os.path.join(ROOT, "tests", "integration", "alsa-null.conf"),
               XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    xvfb = None
    if shutil.which("Xvfb") and not args.offscreen:
        xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x800x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        env["DISPLAY"] = DISPLAY
        env.pop("QT_QPA_PLATFORM", None)
        print("windows on a virtual X server")
    else:
        env["QT_QPA_PLATFORM"] = "offscreen"
        print("windows on the offscreen platform")
    output = open(os.path.join(folder, "output.txt"), "wb")
    owner = subprocess.Popen([exe], cwd=folder, env=env, stdout=output, stderr=output)
    rows = []
    problems = []
    alive = True
    try:
        if not wait_for(lambda: any(n.endswith(".sock") for n in os.listdir(folder)),
                        time.time() + 20) or \
                not wait_for(lambda: udp_port_bound(args.port), time.time() + 20):
            print("the program did not come up within 20 s", file=sys.stderr)
            return 1
        time.sleep(1.0)  # the accounts are added after the transports
        caller = Caller(folder, args.port, args.sipp_port, args.media_port)

        probe = caller.run(1, 1, 1, 0)
        if probe["successful"] != 1:
            print("the first call was not answered; sipp said:", file=sys.stderr)
            for line in probe["errors"] or [probe["stderr"] or f"exit code {probe['exit']}"]:
                print("  " + line, file=sys.stderr)
            print(f"program running: {'yes' if owner.poll() is None else 'no'}", file=sys.stderr)
            return 1

        latency = caller.run(latency_calls, 100, 1, 100, trace=True)
        times = latency["answer_ms"]
        if times:
            rows.append((f"INVITE -> 200 OK median ({len(times)} calls)",
                         f"{statistics.median(times):.2f} ms", "<= 2.5 ms"))
            rows.append(("INVITE -> 200 OK p90", f"{percentile(times, 0.9):.2f} ms", ""))
        if latency["failed"]:
            problems.append(("sequential calls", latency))

        for rate in (5, 10, 20, 50, 100, 200):
            if owner.poll() is not None:
                break
            result = caller.run(run_calls, rate, 30, 100)
            rows.append((f"failed calls, {run_calls} at {rate}/s", str(result["failed"]), "0"))
            if result["failed"]:
                problems.append((f"{rate}/s", result))

        def cpu_per_call(target):
            # What a call costs now, with the tabs of every earlier call open.
            tabs = caller.calls
            cpu0 = cpu_seconds(owner.pid)
            result = caller.run(cpu_calls, 10, 30, 100)
            cpu1 = cpu_seconds(owner.pid)
            rows.append((f"CPU per call at 10/s, {cpu_calls} calls, {tabs} tabs open",
                         f"{1000 * (cpu1 - cpu0) / cpu_calls:.2f} ms", target))
            if result["failed"]:
                problems.append((f"10/s with {tabs} tabs open", result))

        if owner.poll() is None:
            cpu_per_call("< 5 ms")

        if owner.poll() is None:
            result = caller.run(long_calls, 100, 30, 100)
            rows.append((f"failed calls, {long_calls} at 100/s", str(result["failed"]), "0"))
            if result["failed"]:
                problems.append(("long run", result))

        if owner.poll() is None:
            cpu_per_call("")

        if owner.poll() is None:
            result = caller.run(run_calls, 1000, 1, 0)
            rows.append((f"failed calls, {run_calls} back to back", str(result["failed"]), "0"))
            if result["failed"]:
                problems.append(("back to back", result))
        alive = owner.poll() is None
        rows.append(("program still running", "yes" if alive else "no", "yes"))

        if alive:
            caller.run(warmup_calls, 20, 30, 100)
            time.sleep(2.0)  # let ended calls be torn down before reading
            before = pss_kib(owner.pid)
            result = caller.run(growth_calls, 20, 30, 100)
            time.sleep(2.0)
            if owner.poll() is None:
                after = pss_kib(owner.pid)
                growth = (after - before) / 1024 * 1000 / growth_calls
                rows.append((f"PSS after {warmup_calls} warm-up calls", f"{before / 1024:.1f} MiB", ""))
                rows.append((f"PSS growth per 1 000 calls (over {growth_calls})",
                             f"{growth:+.2f} MiB", "<= 5 MiB"))
            else:
                rows.append(("program still running after memory run", "no", "yes"))
            if result["failed"]:
                problems.append(("memory run", result))

        floor = reference_answer_times(folder, args.port + 100, args.sipp_port + 100,
                                       args.media_port + 100, latency_calls)
        if floor:
            rows.append(("INVITE -> 200 OK median against sipp's own UAS (floor)",
                         f"{statistics.median(floor):.2f} ms", ""))
    finally:
        if owner.poll() is None:
            # The exit order hangs up what is left and writes the call log.
            started = time.monotonic()
            try:
                subprocess.run([exe, "/exit"], cwd=folder, env=env, timeout=60,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                owner.wait(timeout=60)
                rows.append(("exit after the runs", f"{time.monotonic() - started:.1f} s", ""))
            except subprocess.TimeoutExpired:
                rows.append(("exit after the runs", "over 60 s", ""))
                owner.kill()
                owner.wait()
        output.close()
        if xvfb:
            xvfb.terminate()
            xvfb.wait(timeout=10)
        sound.close()
        shutil.rmtree(sound.folder, ignore_errors=True)
        width = max([len(r[0]) for r in rows] + [6])
        if rows:
            print(f"{'figure':<{width}}  {'measured':>12}  target")
            for name, value, target in rows:
                print(f"{name:<{width}}  {value:>12}  {target}")
        for name, result in problems:
            print(f"{name}: {result['failed']} of {result['calls']} failed; sipp said:")
            for line in result["errors"] or [result["stderr"] or f"exit code {result['exit']}"]:
                print("  " + line)
        if args.log or args.keep:
            print(f"files kept in {folder}")
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return 0 if alive else 1


if __name__ == "__main__":
    sys.exit(main())
