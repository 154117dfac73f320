#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""A peer floods a call with requests inside it.

Starts the tallux executable (portable, with its windows on a virtual X
server when Xvfb is there, else on the offscreen platform) that answers
calls at once. sipp calls it and, once answered, sends a stream of requests
inside the call: REFERs to a different far target each time (refused with
603, each a new line on the call's tab) and INFO digits (answered 200, each
a line and a tone), 64 000 requests in all. Past the call's limit of
requests under way (the stack keeps each one answered over UDP 32 s),
requests are refused with 503 and leave nothing behind. The flood runs once
over TCP, where every request reaches the program (the stack lets each go
once answered), then over UDP. Prints, for each:

- how long the flood took, how many requests were answered and how many
  of them refused;
- the growth of the proportional set size from after a warm-up to the end
  and once the program has been quiet (target at most 5 MiB);
- the window thread's delay in serving a posted event while the flood runs
  and once it has stopped (target at most 100 ms): a probe hands the running
  program a message over its hand-over socket every 20 ms and times the
  answer, which the window thread writes;
- how long the window thread stays busy after the peer stopped.

    bench/request_flood.py [path/to/tallux] [--requests N]
"""
import argparse
import os
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

from call_load import bring_loopback_up, rerun_in_own_network, udp_port_bound, wait_for, NETNS_MARK
from engine_idle import pss_kib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIPP = shutil.which("sipp") or "/usr/bin/sipp"
DISPLAY = ":97"
# Rounds of a REFER and an INFO before the flood: the call's tab, the tones
# and the windows are in use when memory is first read, during a pause.
WARMUP_ROUNDS = 1000
PAUSE_MS = 6000
# The stack keeps answered requests 32 s; the program gives the memory back
# once it has been quiet for 40 s.
TRANSACTION_LINGER_S = 50

SCENARIO = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE scenario SYSTEM "sipp.dtd">
<scenario name="request flood">
  <send retrans="500">
    <![CDATA[
      INVITE sip:bench@[remote_ip]:[remote_port] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      From: "Flood" <sip:flood@[local_ip]>;tag=[pid]SIPpTag00[call_number]
      To: <sip:bench@[remote_ip]:[remote_port]>
      Call-ID: [call_id]
      CSeq: [cseq] INVITE
      Contact: <sip:flood@[local_ip]:[local_port]>
      Max-Forwards: 70
      Content-Type: application/sdp
      Content-Length: [len]

      v=0
      o=flood 53655765 2353687637 IN IP[local_ip_type] [local_ip]
      s=-
      c=IN IP[media_ip_type] [media_ip]
      t=0 0
      m=audio [media_port] RTP/AVP 0 101
      a=rtpmap:0 PCMU/8000
      a=rtpmap:101 telephone-event/8000

    ]]>
  </send>
  <recv response="100" optional="true"/>
  <recv response="180" optional="true"/>
  <recv response="200" rrs="true"/>
  <send>
    <![CDATA[
      ACK [next_url] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      From: "Flood" <sip:flood@[local_ip]>;tag=[pid]SIPpTag00[call_number]
      To: <sip:bench@[remote_ip]:[remote_port]>[peer_tag_param]
      Call-ID: [call_id]
      CSeq: [cseq] ACK
      Max-Forwards: 70
      Content-Length: 0

    ]]>
  </send>
  <nop><action><assign assign_to="sent" value="0"/></action></nop>
  <label id="again"/>
  <nop hide="true" test="warm" next="flood"/>
  <nop>
    <action>
      <test assign_to="warm" variable="sent" compare="greater_than_equal" value="{warmup}"/>
    </action>
  </nop>
  <nop hide="true" test="warm" next="pause"/>
  <label id="flood"/>
  <send retrans="500">
    <![CDATA[
      REFER [next_url] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]-[$sent]
      From: "Flood" <sip:flood@[local_ip]>;tag=[pid]SIPpTag00[call_number]
      To: <sip:bench@[remote_ip]:[remote_port]>[peer_tag_param]
      Call-ID: [call_id]
      CSeq: [cseq] REFER
      Contact: <sip:flood@[local_ip]:[local_port]>
      Max-Forwards: 70
      Refer-To: <sip:0900[$sent]@far.example>
      Content-Length: 0

    ]]>
  </send>
  <recv response="503" optional="true" next="info">
    <action><log message="refused"/></action>
  </recv>
  <recv response="603"/>
  <label id="info"/>
  <send retrans="500">
    <![CDATA[
      INFO [next_url] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]-[$sent]
      From: "Flood" <sip:flood@[local_ip]>;tag=[pid]SIPpTag00[call_number]
      To: <sip:bench@[remote_ip]:[remote_port]>[peer_tag_param]
      Call-ID: [call_id]
      CSeq: [cseq] INFO
      Contact: <sip:flood@[local_ip]:[local_port]>
      Max-Forwards: 70
      Content-Type: application/dtmf-relay
      Content-Length: [len]

      Signal=5
      Duration=160

    ]]>
  </send>
  <recv response="503" optional="true" next="counted">
    <action><log message="refused"/></action>
  </recv>
  <recv response="200"/>
  <label id="counted"/>
  <nop>
    <action>
      <add assign_to="sent" value="1"/>
      <test assign_to="more" variable="sent" compare="less_than" value="{rounds}"/>
    </action>
  </nop>
  <nop next="again" test="more"/>
  <nop next="bye"/>
  <label id="pause"/>
  <!-- the warm-up is over: memory is read while the peer is quiet -->
  <pause milliseconds="{pause}"/>
  <nop next="flood"/>
  <label id="bye"/>
  <send retrans="500">
    <![CDATA[
      BYE [next_url] SIP/2.0
      Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
      From: "Flood" <sip:flood@[local_ip]>;tag=[pid]SIPpTag00[call_number]
      To: <sip:bench@[remote_ip]:[remote_port]>[peer_tag_param]
      Call-ID: [call_id]
      CSeq: [cseq] BYE
      Max-Forwards: 70
      Content-Length: 0

    ]]>
  </send>
  <recv response="200"/>
</scenario>
"""


class Probe:
    """Times the program's answers on its hand-over socket, every 20 ms."""

    def __init__(self, path):
        self.path = path
        self.samples = []  # (time, milliseconds)
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def ask(self):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(30)
            s.connect(self.path)
            started = time.monotonic()
            payload = b"x\0"
            # A tag the program does not know: it answers 1 and does nothing else.
            s.sendall(b"D" + struct.pack(">II", 99, len(payload)) + payload)
            reply = b""
            while len(reply) < 4:
                chunk = s.recv(4 - len(reply))
                if not chunk:
                    break
                reply += chunk
            return 1000 * (time.monotonic() - started)

    def run(self):
        while self.running:
            try:
                self.samples.append((time.time(), self.ask()))
            except OSError:
                pass
            time.sleep(0.02)

    def between(self, start, end):
        return [ms for t, ms in self.samples if start <= t <= end]

    def stop(self):
        self.running = False
        self.thread.join()


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))] if ordered else 0.0


def flood(folder, owner, probe, transport, args):
    """One call flooded over `transport`; the figures as rows."""
    scenario = os.path.join(folder, "flood.xml")
    with open(scenario, "w") as f:
        f.write(SCENARIO.replace("{rounds}", str(args.requests // 2 + WARMUP_ROUNDS))
                .replace("{warmup}", str(WARMUP_ROUNDS)).replace("{pause}", str(PAUSE_MS)))
    log = os.path.join(folder, f"refused-{transport}.log")
    # Over UDP the program listens on its source port, over TCP on 5060.
    target = f"127.0.0.1:{args.port}" if transport == "udp" else "127.0.0.1:5060"
    command = [SIPP, target, "-sf", scenario, "-i", "127.0.0.1", "-p", str(args.sipp_port),
               "-t", "u1" if transport == "udp" else "t1", "-m", "1", "-nostdin",
               "-timeout", "600s", "-timeout_error", "-trace_logs", "-log_file", log]
    peer = subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    # The warm-up takes a second or two; memory is read in the pause after it.
    time.sleep(4.0)
    before = pss_kib(owner.pid)
    started = time.time() + (PAUSE_MS / 1000.0 - 4.0)
    _, err = peer.communicate(timeout=900)
    stopped = time.time()
    after = pss_kib(owner.pid)
    ok = peer.returncode == 0
    # How long the window thread stays busy once the peer is quiet.
    settle = None
    deadline = stopped + 120
    while time.time() < deadline:
        recent = probe.between(time.time() - 0.5, time.time())
        if len(recent) >= 5 and max(recent) < 20:
            settle = time.time() - 0.5 - stopped
            break
        time.sleep(0.1)
    during = probe.between(started, stopped)
    later = probe.between(stopped, time.time())
    # The stack keeps each request answered over UDP 32 s (the answer is sent
    # again should the request come again); then it goes, and 40 s after the
    # last event the program gives the memory back.
    time.sleep(max(0.0, stopped + TRANSACTION_LINGER_S - time.time()))
    settled = pss_kib(owner.pid)
    try:
        with open(log) as lines:
            refused = sum(1 for line in lines if "refused" in line)
    except OSError:
        refused = 0
    figures = [
        ("  every request answered and the call ended", "yes" if ok else "NO", "yes"),
        ("  refused with 503 (the call's limit of requests under way)", str(refused), ""),
        ("  flood lasted", f"{stopped - started:.1f} s", ""),
        ("  PSS growth at the end of the flood", f"{(after - before) / 1024:+.2f} MiB",
         "<= 5 MiB"),
        (f"  PSS growth {TRANSACTION_LINGER_S} s later (the program quiet)",
         f"{(settled - before) / 1024:+.2f} MiB", "<= 5 MiB"),
        ("  window thread delay during the flood, median",
         f"{statistics.median(during) if during else 0:.1f} ms", ""),
        ("    p99", f"{percentile(during, 0.99):.1f} ms", ""),
        ("    max", f"{max(during) if during else 0:.1f} ms", "<= 100 ms"),
        ("  window thread delay after the flood, max", f"{max(later) if later else 0:.1f} ms",
         "<= 100 ms"),
        ("  window thread busy after the peer stopped",
         f"{max(settle, 0.0):.1f} s" if settle is not None else "over 120 s", ""),
    ]
    return ok, err, figures


def write_settings(folder, port):
    lines = ["[Global]", "[Settings]", "accountId=0", f"sourcePort={port}", "autoAnswer=all",
             "autoAnswerCalls=all", "localDTMF=0", "updatesInterval=never"]
    with open(os.path.join(folder, "tallux.ini"), "wb") as f:
        f.write(b"\xff\xfe" + "".join(line + "\r\n" for line in lines).encode("utf-16-le"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("exe", nargs="?", default=os.path.join(ROOT, "build", "src", "tallux"))
    parser.add_argument("--requests", type=int, default=64000)
    parser.add_argument("--port", type=int, default=15890)
    parser.add_argument("--sipp-port", type=int, default=15892)
    parser.add_argument("--shared-net", action="store_true")
    args = parser.parse_args()
    if not args.shared_net and os.environ.get(NETNS_MARK) != "1":
        code = rerun_in_own_network(__file__)
        if code is not None:
            return code
    if os.environ.get(NETNS_MARK) == "1":
        bring_loopback_up()

    folder = tempfile.mkdtemp(prefix="tallux-flood-")
    os.chmod(folder, 0o700)
    exe = os.path.join(folder, "tallux")
    shutil.copy(args.exe, exe)
    write_settings(folder, args.port)
    env = dict(os.environ, ALSA_CONFIG_PATH=os.path.join(ROOT, "tests", "integration",
                                                         "alsa-null.conf"),
               XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    xvfb = None
    if shutil.which("Xvfb"):
        xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x800x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        env["DISPLAY"] = DISPLAY
        env.pop("QT_QPA_PLATFORM", None)
        platform = "windows on a virtual X server"
    else:
        env["QT_QPA_PLATFORM"] = "offscreen"
        platform = "windows on the offscreen platform"
    wrapper = os.environ.get("TALLUX_FLOOD_WRAPPER", "").split()
    owner = subprocess.Popen(wrapper + [exe], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    probe = None
    results = []
    try:
        if not wait_for(lambda: any(n.endswith(".sock") for n in os.listdir(folder)),
                        time.time() + 20) or not wait_for(lambda: udp_port_bound(args.port),
                                                          time.time() + 20):
            print("the program did not come up within 20 s", file=sys.stderr)
            return 1
        time.sleep(1.0)
        socket_path = os.path.join(folder, next(n for n in os.listdir(folder)
                                                if n.endswith(".sock")))
        probe = Probe(socket_path)
        for transport in ("tcp", "udp"):
            ok, err, figures = flood(folder, owner, probe, transport, args)
            results.append((transport, ok, err, figures))
            if not ok:
                break
    finally:
        if probe:
            probe.stop()
        if owner.poll() is None:
            subprocess.run([exe, "/exit"], cwd=folder, env=env, timeout=60,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                owner.wait(timeout=60)
            except subprocess.TimeoutExpired:
                owner.kill()
        if xvfb:
            xvfb.terminate()
            xvfb.wait(timeout=10)
    rows = [("program", platform, ""),
            ("requests inside a call (after a warm-up), each run",
             f"{args.requests} (+{2 * WARMUP_ROUNDS})", "")]
    for transport, ok, _, figures in results:
        rows += [(f"over {transport.upper()}", "", "")] + figures
    ok = bool(results) and all(result[1] for result in results)
    width = max(len(r[0]) for r in rows)
    print(f"{'figure':<{width}}  {'measured':>34}  target")
    for name, value, target in rows:
        print(f"{name:<{width}}  {value:>34}  {target}")
    for transport, passed, err, _ in results:
        if not passed:
            print(f"sipp said over {transport}: " + err.decode(errors="replace").strip()[-500:])
    shutil.rmtree(folder, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
