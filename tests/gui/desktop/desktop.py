"""A desktop for one scenario: a private X server (Xvfb) with a window
manager (openbox), the demo (scripts/demo.sh: its peers over a freshly seeded
database, then the host window), real input through xdotool, and the host's
probe (VESTREL_HOST_PROBE) to see where widgets are and what they show.

A step that fails keeps a picture of the whole screen next to the scenario's
folder and names it in the failure."""

import contextlib
import json
import os
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import time


class StepFailed(Exception):
    pass


def center(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def inside(inner, outer):
    x, y, w, h = inner
    X, Y, W, H = outer
    return x >= X and y >= Y and x + w <= X + W and y + h <= Y + H


class Screen:
    """One answer of the probe: the windows and widgets on screen."""

    def __init__(self, data):
        self.data = data
        self.windows = data.get("windows", [])
        self.focus = data.get("focus", {})
        self.active = data.get("active", {})
        self.popup = data.get("popup", {})
        self.modal = data.get("modal", {})
        self.screen = data.get("screen")

    def window(self, name=None, cls=None, title=None):
        for w in self.windows:
            if name is not None and w.get("name") != name:
                continue
            if cls is not None and w.get("cls") != cls:
                continue
            if title is not None and not re.search(title, w.get("title", "")):
                continue
            return w
        return None

    def widgets(self, name=None, cls=None, text=None, window=None):
        found = []
        for w in self.windows:
            if window is not None and w is not window:
                continue
            for x in [w] + w["widgets"]:
                if name is not None and x.get("name") != name:
                    continue
                if cls is not None and x.get("cls") != cls:
                    continue
                if text is not None and x.get("text") != text:
                    continue
                found.append(x)
        return found

    def widget(self, **kw):
        found = self.widgets(**kw)
        return found[0] if found else None

    def menu(self):
        """The menu that is open, if any."""
        for w in self.windows:
            if w["cls"] == "QMenu":
                return w
        return None


class Desktop:
    def __init__(self, source, build, out, name, dms=2, size="1024x700"):
        self.source = source
        self.build = build
        self.name = name
        self.dir = os.path.join(out, name)
        self.out = out
        self.dms = dms
        self.size = size
        self.procs = []
        self.step_no = 0
        self.env = None

    # ------------------------------------------------------------ lifetime

    def _spawn(self, args, log, env=None, **kw):
        f = open(os.path.join(self.dir, log), "wb")
        p = subprocess.Popen(args, stdout=f, stderr=subprocess.STDOUT, env=env or self.env,
                             start_new_session=True, **kw)
        f.close()
        self.procs.append(p)
        return p

    def start(self):
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        for old in os.listdir(self.out):
            if old.startswith(self.name + "-step") and old.endswith(".png"):
                os.remove(os.path.join(self.out, old))
        run = os.path.join(self.dir, "run")
        os.makedirs(run, mode=0o700)
        env = dict(os.environ)
        env.update(QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=run,
                   VESTREL_HOST_PROBE=os.path.join(run, "probe"), VESTREL_DEMO_DIR=os.path.join(self.dir, "demo"),
                   VESTREL_DEMO_NO_SETUP="1", VESTREL_BUILD_DIR=self.build, DEMO_DMS=str(self.dms),
                   LANG="C.UTF-8", HOME=self.dir)
        for k in ("VESTREL_DIALOG_LOG", "QT_QPA_PLATFORMTHEME", "WAYLAND_DISPLAY", "VESTREL_ROOT"):
            env.pop(k, None)
        self.env = env
        self.probe_path = env["VESTREL_HOST_PROBE"]
        self.db = os.path.join(env["VESTREL_DEMO_DIR"], "vestrel.db")
        # Servers started at the same moment by other runs can race for a
        # display number: a server or window manager that does not come up
        # is started again.
        for attempt in range(4):
            try:
                self._start_x(attempt)
                break
            except StepFailed as e:
                said = []
                for log in ("xvfb.log", "openbox.log"):
                    with contextlib.suppress(OSError), open(os.path.join(self.dir, log), errors="replace") as f:
                        said.append("%s: %s" % (log, f.read()[-300:].strip()))
                print("desktop: %s (%s; %s), starting again" % (e, self.env.get("DISPLAY"), "; ".join(said)), flush=True)
                self.stop()
                if attempt == 3:
                    raise
        self.demo = self._spawn([os.path.join(self.source, "scripts", "demo.sh"), "--size", self.size], "demo.log")
        self.wait(lambda: self.screen().widget(cls="TFrmVestrel") is not None, 60, "the host window shows the module",
                  probe=False)
        # The module's form fills the host's window once the host passes its size on.
        self.wait(lambda s: s.widget(cls="TFrmVestrel")["rect"][2] >= s.window(cls="QMainWindow")["rect"][2] - 4, 20,
                  "the module fills the window")
        time.sleep(0.3)

    def _start_x(self, attempt):
        # A display number of this run's own (from its process id): servers
        # that scan for a free number at the same moment can end up sharing one.
        n = 100 + (os.getpid() * 7 + attempt * 131) % 800
        xvfb = self._spawn(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], "xvfb.log",
                           env=dict(os.environ))
        self.env["DISPLAY"] = ":%d" % n
        self.wait(lambda: xvfb.poll() is None and subprocess.run(["xprop", "-root", "-len", "0"], env=self.env,
                                                                 capture_output=True, timeout=5).returncode == 0,
                  10, "the X server answers", probe=False)
        time.sleep(0.2)
        if xvfb.poll() is not None:
            raise StepFailed("the X server on :%d stopped (see %s/xvfb.log)" % (n, self.dir))
        wm = self._spawn(["openbox"], "openbox.log")
        self.wait(lambda: wm.poll() is None and b"_NET_SUPPORTING_WM_CHECK(WINDOW)" in
                  self._out(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), 10, "the window manager runs", probe=False)

    def stop(self):
        for p in reversed(self.procs):
            with contextlib.suppress(ProcessLookupError):
                os.killpg(p.pid, signal.SIGTERM)
        for p in reversed(self.procs):
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        self.procs = []

    def _out(self, args):
        try:
            return subprocess.run(args, env=self.env, capture_output=True, timeout=10).stdout
        except subprocess.TimeoutExpired:
            return b""

    # --------------------------------------------------------------- seeing

    def screen(self):
        """What is on screen now, from the host's probe."""
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        s.settimeout(10)
        try:
            s.connect(self.probe_path)
            s.sendall(b"dump\n")
            data = b""
            while not data.endswith(b"\n"):
                chunk = s.recv(1 << 16)
                if not chunk:
                    break
                data += chunk
        finally:
            s.close()
        return Screen(json.loads(data))

    def wait(self, check, timeout, what, probe=True):
        """Polls check (given the screen, or nothing with probe=False) until it
        gives something true, and returns that."""
        deadline = time.time() + timeout
        last = None
        while True:
            try:
                got = check(self.screen()) if probe else check()
                if got:
                    return got
            except (OSError, ValueError) as e:
                last = e
            if time.time() > deadline:
                raise StepFailed("timed out waiting until %s%s" % (what, " (%s)" % last if last else ""))
            time.sleep(0.15)

    def shot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, capture_output=True, timeout=20)

    @contextlib.contextmanager
    def step(self, what):
        """A named step: when it fails, the screen is kept as a picture."""
        self.step_no += 1
        try:
            yield
        except Exception as e:
            slug = re.sub(r"[^A-Za-z0-9]+", "-", what).strip("-")[:50]
            path = os.path.join(self.out, "%s-step%02d-%s.png" % (self.name, self.step_no, slug))
            self.shot(path)
            raise StepFailed("step %d \"%s\" failed: %s\n  screenshot: %s" % (self.step_no, what, e, path)) from e

    # ---------------------------------------------------------------- input

    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True, timeout=30)

    def pointer(self):
        out = self._out(["xdotool", "getmouselocation", "--shell"]).decode()
        vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(vals["X"]), int(vals["Y"])

    def move(self, x, y, how="jump"):
        """Moves the pointer: at once (jump) or in small steps (glide)."""
        if how == "glide":
            x0, y0 = self.pointer()
            steps = 15
            for i in range(1, steps + 1):
                self.xdo("mousemove", x0 + (x - x0) * i // steps, y0 + (y - y0) * i // steps)
                time.sleep(0.02)
        else:
            self.xdo("mousemove", x, y)
        time.sleep(0.05)

    def click(self, where, button=1, how="jump", double=False):
        x, y = center(where) if len(where) == 4 else where
        self.move(x, y, how)
        if double:
            self.xdo("click", "--repeat", 2, "--delay", 80, button)
        else:
            self.xdo("click", button)
        time.sleep(0.1)

    def press(self, button=1):
        self.xdo("mousedown", button)

    def release(self, button=1):
        self.xdo("mouseup", button)

    def key(self, *keys):
        self.xdo("key", "--delay", 60, *keys)
        time.sleep(0.1)

    def type(self, text):
        self.xdo("type", "--delay", 40, text)
        time.sleep(0.1)

    # ------------------------------------------------------------- database

    def sql(self, query, *args):
        c = sqlite3.connect(self.db, timeout=10)
        try:
            return c.execute(query, args).fetchall()
        finally:
            c.close()
