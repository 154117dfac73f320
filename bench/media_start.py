#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""How soon a call's media starts, and what the program costs once it is idle.

Runs a PulseAudio daemon of its own (null sinks "speakers" and "ringer", a
null source "mic", as the tests do) and the tallux executable (portable,
offscreen, the local account only, incoming calls answered at once). A small
SIP peer of this script's own on 127.0.0.1 then:

- calls the program: the time from the 200 OK it receives to the first RTP
  packet the program sends;
- is called by the program (a second start with a sip: address): the time
  from the ACK it receives to the first RTP packet;

each a few times, with the sound device closed before each call (the program
closes it a second after the last sound or call). Then, with no call and no
sound, whether the program still holds a stream on the sound server, and its
CPU time and wake-ups per second over an idle period.

Last, the cost of one call for each codec: a program with only that codec in
its list calls the pjsua console peer of the pjproject build (which answers
and plays a tone), and the program's CPU time over the talk is printed as a
share of one core (--codec-seconds 0 skips it).

Null sinks differ from sound cards in one way that matters here: an idle one
renders two seconds ahead and serves a new stream only after that block.
--busy-sink keeps each sink running at a low latency with a silent stream of
another client, as a desktop's sound card runs, and the figures then show
what the program itself adds.

The program takes UDP 5060 for its local account, so the run happens in a
network namespace of its own (as bench/call_load.py does); --shared-net
skips that.

    bench/media_start.py [path/to/tallux] [--calls N] [--idle SECONDS] [--busy-sink]
                         [--codec-seconds SECONDS] [--pjsua PATH]
"""
import argparse
import os
import random
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from call_load import bring_loopback_up, default_exe, udp_port_bound, wait_for
from engine_idle import context_switches, cpu_seconds
from sound_server import SoundServer

NETNS_MARK = "TALLUX_CALL_LOAD_NETNS"
PROGRAM_PORT = 15960
PEER_PORT = 15962
PEER_RTP = 16062
PJSUA_PORT = 15964
PJSUA_RTP = 16100
CODECS = ["PCMA/8000/1", "G722/16000/1", "opus/48000/2"]


def rerun_in_own_network():
    """Runs this script again under `unshare --net`; None when that is not possible."""
    unshare = shutil.which("unshare")
    if not unshare:
        return None
    command = [sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    env = dict(os.environ, **{NETNS_MARK: "1"})
    for flags in (["--net"], ["--map-root-user", "--net"]):
        if subprocess.run([unshare] + flags + ["true"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return subprocess.run([unshare] + flags + ["--"] + command, env=env).returncode
    return None


def write_settings(folder, log, codecs=None):
    lines = ["[Global]", "[Settings]", "accountId=0", f"sourcePort={PROGRAM_PORT}",
             "autoAnswer=all", "autoAnswerCalls=all", "localDTMF=0", "updatesInterval=never",
             f"enableLog={1 if log else 0}"]
    if codecs:
        lines.append(f"audioCodecs={codecs}")
    text = "".join(line + "\r\n" for line in lines)
    with open(os.path.join(folder, "tallux.ini"), "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))


def token():
    return "%08x" % random.getrandbits(32)


def sdp(port, answer=False):
    # An answer names one codec: with more, the program would re-offer to settle on one.
    formats = "8" if answer else "8 0"
    maps = "a=rtpmap:8 PCMA/8000\r\n" + ("" if answer else "a=rtpmap:0 PCMU/8000\r\n")
    return ("v=0\r\no=peer 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
            f"m=audio {port} RTP/AVP {formats}\r\n{maps}a=sendrecv\r\n")


class Message:
    def __init__(self, data):
        text = data.decode(errors="replace")
        head, _, self.body = text.partition("\r\n\r\n")
        lines = head.split("\r\n")
        self.first = lines[0]
        self.headers = []
        for line in lines[1:]:
            name, _, value = line.partition(":")
            self.headers.append((name.strip().lower(), value.strip()))

    def header(self, name):
        for key, value in self.headers:
            if key == name:
                return value
        return ""

    def all(self, name):
        return [value for key, value in self.headers if key == name]

    @property
    def status(self):
        return int(self.first.split()[1]) if self.first.startswith("SIP/2.0") else 0

    @property
    def method(self):
        return "" if self.first.startswith("SIP/2.0") else self.first.split()[0]

    @property
    def cseq_method(self):
        return self.header("cseq").split()[-1]


class Peer:
    """A SIP user agent on 127.0.0.1 that answers or places one call at a time."""

    def __init__(self):
        self.sip = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sip.bind(("127.0.0.1", PEER_PORT))
        self.rtp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.rtp.bind(("127.0.0.1", PEER_RTP))
        self.program = ("127.0.0.1", PROGRAM_PORT)

    def receive(self, deadline, accept):
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None, None
            self.sip.settimeout(left)
            try:
                data, sender = self.sip.recvfrom(65536)
            except socket.timeout:
                return None, None
            moment = time.monotonic()
            message = Message(data)
            if message.method == "BYE":
                self.reply(message, sender, 200, "OK")
                continue
            if accept(message):
                return message, moment

    def send(self, text, to=None):
        self.sip.sendto(text.encode(), to or self.program)

    def reply(self, request, to, code, reason, extra="", body=""):
        lines = [f"SIP/2.0 {code} {reason}"]
        lines += [f"Via: {v}" for v in request.all("via")]
        to_header = request.header("to")
        if "tag=" not in to_header:
            to_header += ";tag=peer"
        lines += [f"From: {request.header('from')}", f"To: {to_header}",
                  f"Call-ID: {request.header('call-id')}", f"CSeq: {request.header('cseq')}"]
        if extra:
            lines.append(extra)
        if body:
            lines.append("Content-Type: application/sdp")
        lines.append(f"Content-Length: {len(body.encode())}")
        self.send("\r\n".join(lines) + "\r\n\r\n" + body, to)

    def drain_rtp(self):
        self.rtp.setblocking(False)
        try:
            while True:
                self.rtp.recvfrom(2048)
        except BlockingIOError:
            pass
        self.rtp.setblocking(True)

    def rtp_after(self, start):
        """The first RTP packet's time (None when none came within 5 s) and the
        packets of the first second after `start`."""
        first = None
        count = 0
        while True:
            now = time.monotonic()
            end = start + 1.0 if first is not None else start + 5.0
            if now >= end:
                return first, count
            self.rtp.settimeout(end - now)
            try:
                self.rtp.recvfrom(2048)
            except socket.timeout:
                return first, count
            moment = time.monotonic()
            if first is None:
                first = moment
            if moment < start + 1.0:
                count += 1

    def request(self, method, call, cseq, body=""):
        lines = [f"{method} {call['target']} SIP/2.0",
                 f"Via: SIP/2.0/UDP 127.0.0.1:{PEER_PORT};branch=z9hG4bK{token()};rport",
                 "Max-Forwards: 70", f"From: {call['local']}", f"To: {call['remote']}",
                 f"Call-ID: {call['id']}", f"CSeq: {cseq} {method}",
                 f"Contact: <sip:peer@127.0.0.1:{PEER_PORT}>"]
        if body:
            lines.append("Content-Type: application/sdp")
        lines.append(f"Content-Length: {len(body.encode())}")
        self.send("\r\n".join(lines) + "\r\n\r\n" + body)

    def hang_up(self, call, cseq):
        self.request("BYE", call, cseq)
        self.receive(time.monotonic() + 3,
                     lambda m: m.status >= 200 and m.cseq_method == "BYE")

    def call_program(self):
        """Calls the program; seconds from its 200 OK to its first RTP packet."""
        call = {"target": f"sip:bench@127.0.0.1:{PROGRAM_PORT}",
                "local": f"<sip:peer@127.0.0.1:{PEER_PORT}>;tag={token()}",
                "remote": f"<sip:bench@127.0.0.1:{PROGRAM_PORT}>",
                "id": token() + "@bench"}
        self.drain_rtp()
        self.request("INVITE", call, 1, sdp(PEER_RTP))
        ok, ok_at = self.receive(time.monotonic() + 10,
                                 lambda m: m.status >= 200 and m.cseq_method == "INVITE")
        if not ok or ok.status != 200:
            return None
        call["remote"] = ok.header("to")
        contact = re.search(r"<([^>]+)>", ok.header("contact"))
        if contact:
            call["target"] = contact.group(1)
        self.request("ACK", call, 1)
        rtp_at, count = self.rtp_after(ok_at)
        self.hang_up(call, 2)
        return None if rtp_at is None else (rtp_at - ok_at, count)

    def answer_program(self, dial):
        """Has the program call it; seconds from the ACK to the program's first RTP packet."""
        self.drain_rtp()
        dial()
        invite, _ = self.receive(time.monotonic() + 10, lambda m: m.method == "INVITE")
        if not invite:
            return None
        sender = self.program
        to_tag = token()
        invite.headers = [(k, v + f";tag={to_tag}" if k == "to" else v)
                          for k, v in invite.headers]
        self.reply(invite, sender, 180, "Ringing")
        time.sleep(0.2)
        self.reply(invite, sender, 200, "OK", f"Contact: <sip:peer@127.0.0.1:{PEER_PORT}>",
                   sdp(PEER_RTP, answer=True))
        _, ack_at = self.receive(time.monotonic() + 5, lambda m: m.method == "ACK")
        if ack_at is None:
            return None
        rtp_at, count = self.rtp_after(ack_at)
        contact = re.search(r"<([^>]+)>", invite.header("contact"))
        call = {"target": contact.group(1) if contact else f"sip:127.0.0.1:{PROGRAM_PORT}",
                "local": invite.header("to"), "remote": invite.header("from"),
                "id": invite.header("call-id")}
        self.hang_up(call, 1)
        return None if rtp_at is None else (rtp_at - ack_at, count)

    def close(self):
        self.sip.close()
        self.rtp.close()


def describe(name, results, calls, target):
    if not results:
        return [f"{name}: no packet in any of {calls} calls"]
    first_ms = [1000 * first for first, _ in results]
    counts = [count for _, count in results]
    return [f"{name} -> first RTP: median {statistics.median(first_ms):.0f} ms,"
            f" max {max(first_ms):.0f} ms ({len(results)} of {calls} calls; target <= {target} ms)",
            f"  RTP packets in its first second: median {statistics.median(counts):.0f},"
            f" fewest {min(counts)} (50 when the media flows from the start)"]


def stop_program(owner, exe, folder, env):
    """Ends the running program with `tallux /exit`, killing it when that does not."""
    if owner.poll() is not None:
        return
    subprocess.run([exe, "/exit"], cwd=folder, env=env, timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        owner.wait(timeout=30)
    except subprocess.TimeoutExpired:
        owner.kill()
        owner.wait()


def default_pjsua():
    cache = os.environ.get("TALLUX_CACHE", os.path.expanduser("~/.cache/tallux"))
    return os.path.join(cache, "bin", "pjsua")


def write_tone(path, hz=1000, seconds=2, rate=16000):
    import math
    import struct
    import wave
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * hz * i / rate)))
                               for i in range(seconds * rate)))


def codec_call_cost(exe, pjsua, server, folder, codec, seconds):
    """The program's CPU seconds over `seconds` of one call with `codec`; None on failure."""
    program_dir = os.path.join(folder, "codec-" + codec.split("/")[0])
    os.makedirs(program_dir)
    program = os.path.join(program_dir, "tallux")
    shutil.copy(exe, program)
    write_settings(program_dir, False, codec)
    tone = os.path.join(program_dir, "tone.wav")
    write_tone(tone)
    env = dict(server.env, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=program_dir,
               XDG_CONFIG_HOME=program_dir, XDG_DATA_HOME=program_dir)
    console = open(os.path.join(program_dir, "pjsua.txt"), "wb")
    # Its console line by line, so that the answer shows at once.
    peer = subprocess.Popen(
        ["stdbuf", "-oL", pjsua, "--null-audio", f"--local-port={PJSUA_PORT}", "--ip-addr=127.0.0.1",
         "--bound-addr=127.0.0.1", f"--rtp-port={PJSUA_RTP}", "--no-tcp", "--auto-answer=200",
         "--max-calls=1", "--no-color", "--log-level=3", "--app-log-level=3",
         f"--play-file={tone}", "--auto-play", "--duration=120"],
        stdin=subprocess.PIPE, stdout=console, stderr=subprocess.STDOUT, cwd=program_dir)
    output = open(os.path.join(program_dir, "output.txt"), "wb")
    owner = subprocess.Popen([program], cwd=program_dir, env=env, stdout=output, stderr=output)
    try:
        if not wait_for(lambda: udp_port_bound(PROGRAM_PORT) and udp_port_bound(PJSUA_PORT),
                        time.time() + 20):
            return None
        time.sleep(1.0)
        subprocess.run([program, f"sip:bench@127.0.0.1:{PJSUA_PORT}"], cwd=program_dir, env=env,
                       timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def confirmed():
            with open(os.path.join(program_dir, "pjsua.txt"), "rb") as f:
                return b"state changed to CONFIRMED" in f.read()
        if not wait_for(confirmed, time.time() + 15):
            return None
        time.sleep(1.0)  # the sound device and the streams settle
        cpu0, t0 = cpu_seconds(owner.pid), time.time()
        time.sleep(seconds)
        cpu1, t1 = cpu_seconds(owner.pid), time.time()
        subprocess.run([program, "/hangupall"], cwd=program_dir, env=env, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return (cpu1 - cpu0) / (t1 - t0)
    finally:
        stop_program(owner, program, program_dir, env)
        try:
            peer.communicate(b"q\n", timeout=5)
        except subprocess.TimeoutExpired:
            peer.kill()
            peer.wait()
        console.close()
        output.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("exe", nargs="?", default=default_exe())
    parser.add_argument("--calls", type=int, default=5, help="calls each way")
    parser.add_argument("--idle", type=float, default=20.0, help="idle seconds measured")
    parser.add_argument("--busy-sink", action="store_true",
                        help="keep the sinks running at a low latency (as a sound card)")
    parser.add_argument("--log", action="store_true",
                        help="turn on the program's log and keep the folder")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    parser.add_argument("--shared-net", action="store_true",
                        help="stay in this network namespace (the program takes 5060)")
    parser.add_argument("--codec-seconds", type=float, default=10.0,
                        help="talk measured per codec (0: no codec costs)")
    parser.add_argument("--pjsua", default=default_pjsua(),
                        help="the pjsua console peer for the codec costs")
    args = parser.parse_args()

    if not args.shared_net and os.environ.get(NETNS_MARK) != "1":
        code = rerun_in_own_network()
        if code is not None:
            return code
        print("no network namespace of our own: running on the shared one", file=sys.stderr)
    if os.environ.get(NETNS_MARK) == "1":
        bring_loopback_up()

    folder = tempfile.mkdtemp(prefix="tallux-media-")
    server = SoundServer(os.path.join(folder, "sound"))
    if args.busy_sink:
        server.keep_busy("speakers")
        server.keep_busy("ringer")
    program_dir = os.path.join(folder, "program")
    os.makedirs(program_dir)
    exe = os.path.join(program_dir, "tallux")
    shutil.copy(args.exe, exe)
    write_settings(program_dir, args.log)
    env = dict(server.env, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=program_dir,
               XDG_CONFIG_HOME=program_dir, XDG_DATA_HOME=program_dir)
    output = open(os.path.join(program_dir, "output.txt"), "wb")
    owner = subprocess.Popen([exe], cwd=program_dir, env=env, stdout=output, stderr=output)
    peer = None
    try:
        if not wait_for(lambda: udp_port_bound(PROGRAM_PORT), time.time() + 20):
            print("the program did not come up within 20 s", file=sys.stderr)
            return 1
        time.sleep(1.0)
        peer = Peer()

        def dial():
            subprocess.Popen([exe, f"sip:bench@127.0.0.1:{PEER_PORT}"], cwd=program_dir,
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        incoming, outgoing = [], []
        for _ in range(args.calls):
            time.sleep(2.0)  # the sound device closes a second after the last call
            value = peer.call_program()
            if value is not None:
                incoming.append(value)
            time.sleep(2.0)
            value = peer.answer_program(dial)
            if value is not None:
                outgoing.append(value)

        time.sleep(2.0)
        streams = server.our_streams(owner.pid)
        cpu0, switches0, t0 = cpu_seconds(owner.pid), context_switches(owner.pid), time.time()
        time.sleep(args.idle)
        cpu1, switches1, t1 = cpu_seconds(owner.pid), context_switches(owner.pid), time.time()

        sinks = "sinks kept running at 20 ms" if args.busy_sink else "idle null sinks"
        print(f"media start through the sound server ({sinks}):")
        for line in describe("answered call, 200 OK", incoming, args.calls, 200) + \
                describe("placed call, ACK", outgoing, args.calls, 200):
            print("  " + line)
        print(f"idle after the calls: {streams} stream(s) of the program on the sound server")
        print(f"  CPU over {t1 - t0:.0f} s: {cpu1 - cpu0:.3f} s;"
              f" wake-ups: {(switches1 - switches0) / (t1 - t0):.2f} per second")
        sys.stdout.flush()
        if args.codec_seconds > 0:
            # The first program leaves the port to the next ones.
            stop_program(owner, exe, program_dir, env)
            print(f"one call against the pjsua peer, the program's CPU over"
                  f" {args.codec_seconds:.0f} s of talk:")
            for codec in CODECS:
                share = None
                if os.access(args.pjsua, os.X_OK):
                    share = codec_call_cost(args.exe, args.pjsua, server, folder, codec,
                                            args.codec_seconds)
                print(f"  {codec}: " + ("no call" if share is None
                                        else f"{100 * share:.1f} % of one core"))
    finally:
        if peer:
            peer.close()
        stop_program(owner, exe, program_dir, env)
        output.close()
        server.close()
        if args.keep or args.log:
            print(f"kept {folder}")
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
