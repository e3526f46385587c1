"""The real Zorva programs on 127.0.0.1 for the web remote's browser tests,
benchmarks and pictures: zorva-player with gen_Zorva on the clock engine,
ZorvaLauncher, a temporary settings store, free ports, and headless Chromium
through Selenium. Every process is stopped by its own process id."""

import hashlib
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

ZORVA_KEY = r"HKCU\Software\Oskavel\Zorva"
PLAYER_KEY = r"HKCU\Software\Winamp"
# The machine's network is closed: without these Chromium floods it with
# refused connections.
CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--hide-scrollbars", "--disable-dev-shm-usage"]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def verifier(token):
    return "sha256:" + hashlib.sha256(bytes.fromhex(token)).hexdigest()


def chromium_available():
    return shutil.which("chromedriver") is not None or os.path.exists("/usr/bin/chromedriver")


class World:
    """A settings store, a demo playlist and the programs that use them."""

    def __init__(self, bin_dir, playlist_size=None):
        self.bin = os.path.abspath(bin_dir)
        self.dir = tempfile.mkdtemp(prefix="zorva-web-")
        self.token = os.urandom(16).hex()
        self.native_port = free_port()
        self.web_port = free_port()
        self.env = dict(os.environ)
        for name in ("XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "HOME"):
            self.env[name] = self.dir
        os.chmod(self.dir, 0o700)
        self.env.update({
            "ZORVA_REGISTRY": os.path.join(self.dir, "registry.db"),
            "QT_QPA_PLATFORM": "offscreen",
            "ZORVA_ENGINE": "clock",
            "ZORVA_SYSTEM_POWER": "record",
            "ZORVA_SYSTEM_POWER_LOG": os.path.join(self.dir, "power.log"),
        })
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.music = os.path.join(self.dir, "music")
        if playlist_size:
            self.music = self.long_playlist(playlist_size)
        else:
            self.run("zorva-make-demo", self.music)
        for name, kind, value in [
                ("FirstRun", "dword", "0"), ("ActiveSyncModeOff", "dword", "1"),
                ("ServerPort", "dword", str(self.native_port)), ("RemoteHost", "sz", "127.0.0.1"),
                ("WebRemote", "dword", "1"), ("WebPort", "dword", str(self.web_port)),
                ("WebToken", "sz", verifier(self.token))]:
            self.run("zorva-reg", "set", ZORVA_KEY, name, kind, value)
        self.run("zorva-reg", "set", PLAYER_KEY, "", "sz", self.bin)
        self.processes = []
        self.driver = None

    def long_playlist(self, count):
        """An .m3u of `count` entries: symbolic links to one untagged demo
        file, whose names the player shows as their titles."""
        sample = os.path.join(self.dir, "sample")
        self.run("zorva-make-demo", sample)
        untagged = next(f for f in sorted(os.listdir(sample)) if "Ohne Etikett" in f)
        folder = os.path.join(self.dir, "long")
        os.mkdir(folder)
        playlist = os.path.join(self.dir, "long.m3u")
        with open(playlist, "w", encoding="utf-8") as out:
            for i in range(count):
                name = os.path.join(folder, f"{i:06d} Interpret {i % 997} - Titel {i}.wav")
                os.symlink(os.path.join(sample, untagged), name)
                out.write(name + "\n")
        return playlist

    def run(self, program, *arguments):
        return subprocess.run([os.path.join(self.bin, program), *arguments], env=self.env,
                              check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout

    def start(self, program, *arguments):
        with open(os.path.join(self.dir, program + ".log"), "ab") as log:
            process = subprocess.Popen([os.path.join(self.bin, program), *arguments], env=self.env,
                                       stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def start_player(self):
        return self.start("zorva-player", "--headless", "--engine", "clock", self.music)

    def start_launcher(self):
        return self.start("ZorvaLauncher")

    def children_of(self, process):
        """Processes the given one started (the launcher's player)."""
        found = []
        task_dir = f"/proc/{process.pid}/task"
        for task in os.listdir(task_dir) if os.path.isdir(task_dir) else []:
            try:
                with open(f"{task_dir}/{task}/children") as children:
                    found += [int(pid) for pid in children.read().split()]
            except OSError:
                pass
        return found

    def stop(self, process, timeout=10):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    @staticmethod
    def stop_pid(pid, timeout=10):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                return
            time.sleep(0.05)
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def zorvactl(self, *arguments):
        return self.run("zorvactl", "--host", "127.0.0.1", "--port", str(self.native_port), *arguments)

    def status(self):
        return json.loads(self.zorvactl("status", "--json"))

    def wait_for_port(self, port, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with socket.socket() as probe:
                probe.settimeout(0.5)
                if probe.connect_ex(("127.0.0.1", port)) == 0:
                    return True
            time.sleep(0.05)
        return False

    def browser(self, width=390, height=844, mobile=True):
        options = webdriver.ChromeOptions()
        for flag in CHROMIUM_FLAGS + ["--user-data-dir=" + tempfile.mkdtemp(dir=self.dir),
                                      f"--window-size={width},{height}"]:
            options.add_argument(flag)
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
        return self.driver

    def page_url(self, with_token=True):
        url = f"http://127.0.0.1:{self.web_port}/"
        return url + "#" + self.token if with_token else url

    def wait(self, condition, timeout=20):
        return WebDriverWait(self.driver, timeout, poll_frequency=0.02).until(condition)

    def close(self):
        if self.driver:
            self.driver.quit()
            self.driver = None
        for process in reversed(self.processes):
            for child in self.children_of(process) if process.poll() is None else []:
                self.stop_pid(child)
            self.stop(process)
        shutil.rmtree(self.dir, ignore_errors=True)
