# SPDX-License-Identifier: GPL-2.0-or-later
"""A PulseAudio daemon of a benchmark's own, as the tests run one
(tests/integration/support/SoundServer.h): null sinks "speakers" (the
default) and "ringer", a null source "mic", on a socket in a folder of its
own, never touching a user's setup."""
import os
import re
import subprocess
import time


class SoundServer:
    """A PulseAudio daemon in a folder of its own (see tests/integration/support/SoundServer.h)."""

    def __init__(self, folder):
        self.folder = folder
        self.socket_path = os.path.join(folder, "native")
        for name in ("home", "run"):
            os.makedirs(os.path.join(folder, name), mode=0o700, exist_ok=True)
        env = dict(os.environ, HOME=os.path.join(folder, "home"),
                   XDG_RUNTIME_DIR=os.path.join(folder, "run"))
        self.env = dict(os.environ, PULSE_SERVER="unix:" + self.socket_path,
                        PULSE_COOKIE=os.path.join(folder, "cookie"))
        self.log = open(os.path.join(folder, "daemon.log"), "wb")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
             "--realtime=no", "--high-priority=no", "--use-pid-file=no", "--disable-shm=yes",
             "--log-target=stderr",
             "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + self.socket_path,
             "-L", "module-null-sink sink_name=speakers channels=2 "
                   "sink_properties=device.description=Speakers",
             "-L", "module-null-sink sink_name=ringer channels=1 "
                   "sink_properties=device.description=Ringer",
             "-L", "module-null-source source_name=mic channels=1 description=Microphone"],
            env=env, cwd=folder, stdout=self.log, stderr=subprocess.STDOUT)
        self.keepers = []
        deadline = time.time() + 10
        while time.time() < deadline and self.process.poll() is None:
            if os.path.exists(self.socket_path) and self.pactl("info") is not None:
                break
            time.sleep(0.05)
        self.pactl("set-default-sink", "speakers")
        self.pactl("set-default-source", "mic")

    def pactl(self, *arguments):
        result = subprocess.run(["pactl", *arguments], env=self.env, capture_output=True,
                                text=True, timeout=10)
        return result.stdout if result.returncode == 0 else None

    def keep_busy(self, sink):
        """A silent stream of another client at a low latency, as a desktop's sound card runs."""
        self.keepers.append(subprocess.Popen(
            ["pacat", "--playback", "--raw", "--format=s16le", "--rate=8000", "--channels=1",
             "--latency-msec=20", "-d", sink, "/dev/zero"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def our_streams(self, pid):
        """The program's playback and capture streams on the server."""
        out = self.pactl("list", "sink-inputs") or ""
        out += self.pactl("list", "source-outputs") or ""
        return len(re.findall(rf'application\.process\.id = "{pid}"', out))

    def close(self):
        for keeper in self.keepers:
            keeper.terminate()
            keeper.wait()
        self.process.terminate()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
