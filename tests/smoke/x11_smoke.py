#!/usr/bin/env python3
"""The built application on an X server, driven from outside as a person would.

Run by CTest under support/on_x_server.sh (an Xvfb of its own) and
dbus-run-session (a session bus of its own):

    x11_smoke.py PYRELLO_EXECUTABLE SOURCE_FOLDER

With a throw-away home folder it starts a keyring, the loopback identity
provider and sync API stand-ins (127.0.0.1, free ports, each ending by itself
after a bounded time), and `pyrello` configured for them. Then, with xdotool's
pointer and keys only: finds a recipe by typing, plans it for 19:00 through
the timing plan sheet's time picker, saves, and reads the stored serving time
from the database file in the home's Documents folder; signs in from the
settings (a stand-in of the system browser completes the provider's scripted
login) and exports the account through the save dialog, typing the path, and
checks the ZIP archive is there.

Each step waits for what the one before it did, as the screen shows it (read
from the X server): changed, then holding still, a text caret's blink and a
turning progress indicator aside; nothing waits a fixed time.

The pointer goes to places of the 1280 x 800 window as laid out in English:
a change of those screens may move them (the journeys in tests/journeys_x11_dbus
find their widgets by name instead).

Exit status 0 passed, 1 failed, 77 skipped (something it needs is missing).
"""

import ctypes
import ctypes.util
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.request
import zipfile
from datetime import datetime

SKIP = 77
WHOLE_RUN_SECONDS = 110
SERVER_LIFETIME_SECONDS = 150

started = time.monotonic()
children = []


class Failed(Exception):
    pass


def log(text):
    print(f"[{time.monotonic() - started:6.1f}s] {text}", flush=True)


def skip(reason):
    print(f"SKIPPED: {reason}", flush=True)
    sys.exit(SKIP)


def remaining():
    return WHOLE_RUN_SECONDS - (time.monotonic() - started)


def wait_for(what, condition, seconds=20.0):
    """Polls `condition` until it returns something true, within `seconds`
    and the whole run's time."""
    deadline = time.monotonic() + min(seconds, max(remaining(), 0))
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed(f"timed out waiting for {what}")
        time.sleep(0.1)


def start(arguments, **options):
    process = subprocess.Popen(arguments, **options)
    children.append(process)
    return process


def start_node_server(script, environment):
    """Starts a loopback stand-in; returns its process and announcement."""
    name = os.path.basename(os.path.dirname(script))
    errors = tempfile.TemporaryFile(mode="w+")
    process = start(["node", script, "--lifetime-seconds", str(SERVER_LIFETIME_SECONDS)],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errors,
                    env=environment, text=True)
    # Its one line, or nothing when it ended first (it then says why).
    line = process.stdout.readline()
    if not line:
        process.wait()
        errors.seek(0)
        raise Failed(f"{name} ended with {process.returncode} before announcing itself: {errors.read().strip()}")
    return process, json.loads(line)


def xdotool(*arguments):
    subprocess.run(["xdotool", *map(str, arguments)], check=True, timeout=20)


def shot(name):
    """Saves the screen as NAME.png in the folder PYRELLO_SMOKE_SHOTS names,
    when it names one (ImageMagick's import takes it)."""
    folder = os.environ.get("PYRELLO_SMOKE_SHOTS")
    if folder and shutil.which("import"):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], timeout=20)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """What the X server shows, read as any other program reads it (Xlib's
    XGetImage of the root window), a list of pixel rows."""

    def __init__(self):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            raise Failed("no connection to the X server")
        self.root = x11.XDefaultRootWindow(self.display)
        self.size = (x11.XDisplayWidth(self.display, 0), x11.XDisplayHeight(self.display, 0))
        self.pixel_bytes = 4

    def grab(self):
        all_planes, z_pixmap = (1 << 64) - 1, 2
        image = self.x11.XGetImage(self.display, self.root, 0, 0, *self.size, all_planes, z_pixmap)
        if not image:
            raise Failed("the screen could not be read")
        try:
            line = image.contents.bytes_per_line
            self.pixel_bytes = max(image.contents.bits_per_pixel // 8, 1)
            data = ctypes.string_at(image.contents.data, line * image.contents.height)
            return [data[y * line:(y + 1) * line] for y in range(image.contents.height)]
        finally:
            self.x11.XDestroyImage(image)

    def changed(self, before, after):
        """Whether more differs between two grabs than what moves by itself
        while a screen waits: a text caret's blink, a progress indicator's
        turn. Each run of differing rows is one change; one wider than a
        caret and larger than a progress indicator counts."""
        rows = [y for y in range(len(before)) if before[y] != after[y]]
        runs = []
        for y in rows:
            if runs and runs[-1][-1] == y - 1:
                runs[-1].append(y)
            else:
                runs.append([y])
        for run in runs:
            left = min(_first_difference(before[y], after[y]) for y in run)
            right = max(_last_difference(before[y], after[y]) for y in run)
            width = (right - left) // self.pixel_bytes + 1
            if width > CARET_WIDTH and max(width, len(run)) > INDICATOR_SIZE:
                return True
        return False


def _first_difference(a, b):
    """The index of the first byte where `a` and `b` (of one length, not equal) differ."""
    same, differs = 0, len(a)
    while differs - same > 1:
        middle = (same + differs) // 2
        if a[:middle] == b[:middle]:
            same = middle
        else:
            differs = middle
    return same


def _last_difference(a, b):
    """The index of the last byte where `a` and `b` (of one length, not equal) differ."""
    same, differs = len(a), 0
    while same - differs > 1:
        middle = (same + differs) // 2
        if a[middle:] == b[middle:]:
            same = middle
        else:
            differs = middle
    return differs


# The changes, in pixels, that a screen makes by itself while it waits: a
# text caret's blink (however tall), a progress indicator's turn.
CARET_WIDTH = 3
INDICATOR_SIZE = 24
# How long the screen holds still before the next step is taken.
STILL_SECONDS = 0.6

screen = None


def settle(what, before=None):
    """Waits until the screen shows what the last step did: changed from
    `before` (when given) and then holding still, so the next click finds
    the place it aims at."""
    if before is not None:
        wait_for(f"the screen to change after {what}", lambda: screen.changed(before, screen.grab()))
    last = screen.grab()
    since = time.monotonic()

    def still():
        nonlocal last, since
        now = screen.grab()
        if screen.changed(last, now):
            last, since = now, time.monotonic()
        return time.monotonic() >= since + STILL_SECONDS
    wait_for(f"the screen to hold still after {what}", still)


def click(x, y, what, changes=True):
    """Clicks at x, y and waits for what the click changed on the screen
    (when it `changes` something there)."""
    log(f"click {what} at {x},{y}")
    before = screen.grab()
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", "1")
    settle(what, before if changes else None)


def wheel(x, y, notches):
    """Turns the wheel `notches` times over x, y (a page's margin): down
    when positive, up when negative."""
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", "--repeat", abs(notches), "--delay", 30, "5" if notches > 0 else "4")
    settle("the wheel")


def type_text(text, changes=False):
    """Types `text`; waits for what it changed on the screen when it
    `changes` something there that the next click needs (keys that follow
    it come after it anyway)."""
    before = screen.grab()
    xdotool("type", "--delay", "40", text)
    if changes:
        settle(f"typing {text}", before)


def key(*names, changes=True):
    before = screen.grab()
    xdotool("key", "--delay", "60", *names)
    settle(f"the key {' '.join(names)}", before if changes else None)


def rows(database, sql, parameters=()):
    if not os.path.exists(database):
        return []
    connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True, timeout=5)
    try:
        return connection.execute(sql, parameters).fetchall()
    except sqlite3.OperationalError:
        return []
    finally:
        connection.close()


BROWSER = """#!/usr/bin/env python3
# The system browser of this run: follows the provider's redirects (keeping
# its cookies) to the app's loopback page, as the scripted login lets it.
import http.cookiejar, sys, urllib.request
opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))
with open(sys.argv[0] + ".log", "a") as log:
    for url in sys.argv[1:]:
        try:
            with opener.open(url, timeout=20) as answer:
                log.write(f"{answer.status} {answer.url}\\n")
        except Exception as error:
            log.write(f"failed {error}\\n")
"""


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    binary, source = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool", "node", "gnome-keyring-daemon", "dbus-send"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (scripts/install-deps.sh installs it)")
    if os.environ.get("QT_QPA_PLATFORM") != "xcb" or not os.environ.get("DISPLAY"):
        skip("no X server: run under tests/support/on_x_server.sh")
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        skip("no session bus: run under dbus-run-session")
    provider_script = os.path.join(source, "tests/support/identity_provider/server.js")
    if not os.path.isdir(os.path.join(source, "tests/support/identity_provider/node_modules")):
        skip("the identity provider's packages are not installed (npm ci --prefix tests/support/identity_provider)")

    home = tempfile.mkdtemp(prefix="pyrello-smoke-")
    try:
        run(binary, source, home, provider_script)
    except Failed:
        shot("failure")
        raise
    finally:
        for process in reversed(children):
            if process.poll() is None:
                process.terminate()
        for process in reversed(children):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=5)
        shutil.rmtree(home, ignore_errors=True)
    return 0


def run(binary, source, home, provider_script):
    environment = dict(os.environ)
    runtime = os.path.join(home, "runtime")
    for folder in ("Documents", ".config", ".local/share", ".cache", "runtime", "bin", "exports"):
        os.makedirs(os.path.join(home, folder), exist_ok=True)
    os.chmod(runtime, 0o700)
    environment.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                       XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", LC_ALL="C.UTF-8")

    # The keyring the sign-in keeps its session in, unlocked with an empty password.
    keyring = start(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
                     f"--control-directory={runtime}/keyring"],
                    stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    keyring.stdin.write(b"\n")
    keyring.stdin.close()

    def keyring_ready():
        # Asked only once it owns its name: a call to the name before that
        # would start another keyring through the bus's service activation.
        owner = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                "string:org.freedesktop.secrets"], capture_output=True, text=True, timeout=5)
        if "boolean true" not in owner.stdout:
            return False
        answer = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                 "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.ReadAlias",
                                 "string:default"], capture_output=True, text=True, timeout=5)
        return answer.returncode == 0 and "/org/freedesktop/secrets/collection/" in answer.stdout
    wait_for("an unlocked keyring", keyring_ready)

    _, api = start_node_server(os.path.join(source, "tests/support/sync_server/server.js"), environment)
    _, provider = start_node_server(provider_script, environment)
    api_base = f"http://127.0.0.1:{api['port']}/"
    trust = urllib.request.Request(api_base + "__control/identity-provider", method="POST",
                                   data=json.dumps({"issuer": provider["issuer"], "audience": "pyrello-api"}).encode(),
                                   headers={"Content-Type": "application/json"})
    urllib.request.urlopen(trust, timeout=10).close()
    log(f"sync API at {api_base}, identity provider at {provider['issuer']}")

    # The system browser: what Qt and xdg-open start for a web address.
    browser = os.path.join(home, "bin", "xdg-open")
    with open(browser, "w") as script:
        script.write(BROWSER)
    os.chmod(browser, 0o755)
    environment.update(PATH=os.path.join(home, "bin") + os.pathsep + environment["PATH"], BROWSER=browser,
                       DEFAULT_BROWSER=browser, PYRELLO_OIDC_ISSUER=provider["issuer"],
                       PYRELLO_OIDC_CLIENT_ID="pyrello-rs256", PYRELLO_API_BASE_URL=api_base)

    global screen
    screen = Screen()
    app = start([binary, "--language", "en"], env=environment, stdout=subprocess.DEVNULL)
    window = wait_for("the window", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^Pyrello$"], capture_output=True, text=True).stdout.split())
    xdotool("windowmove", window[0], 0, 0)
    xdotool("windowsize", window[0], 1280, 800)
    database = os.path.join(home, "Documents", "pyrello_local_state.sqlite")
    wait_for("the database file", lambda: os.path.exists(database))
    # The first screen is built after the window's first frame.
    settle("the start")

    # A recipe found by typing, and its page.
    click(616, 558, "the search field")
    type_text("csirke", changes=True)
    click(459, 720, "the first recipe card")

    # Its timing plan sheet: tomorrow picked in the calendar with the arrow
    # key (19:00 today may have passed), 19:00 typed in the time picker (its
    # hours selected as it opens), Return for OK on each, then Save.
    click(633, 591, "Plan serving time")
    click(443, 240, "the serving date")
    key("Right")
    key("Return")
    click(823, 240, "the serving time")
    type_text("1900")
    key("Return")
    # The sheet scrolls: the wheel over its left edge brings Save into view.
    wheel(270, 500, 15)
    click(633, 740, "Save")

    plans = wait_for("a stored timing plan", lambda: rows(database, "SELECT recipe_id, serving_at_utc FROM timing_plans"))
    stored = datetime.fromtimestamp(int(plans[0][1]))
    log(f"stored plan for {plans[0][0]} serves at {stored:%Y-%m-%d %H:%M} local time")
    if stored.strftime("%H:%M") != "19:00":
        raise Failed(f"the stored serving time is {stored:%H:%M}, not the 19:00 chosen")

    # Signed in from the settings through the browser stand-in.
    click(28, 32, "Back")
    click(110, 356, "Settings")
    shot("settings")
    click(392, 239, "Sign in", changes=False)
    wait_for("the browser to land on the app's page", lambda: os.path.exists(browser + ".log")
             and open(browser + ".log").read().startswith("200"), 30)
    # The app then takes the account's session: this device's identity is
    # kept for the account, and the settings show it signed in.
    wait_for("the account on this device", lambda: rows(
        database, "SELECT 1 FROM app_metadata WHERE key = 'device_id' AND account_scope <> ''"), 30)
    settle("the sign-in")
    shot("signed-in")

    # The account exported through the save dialog: the path typed, Return.
    archive = os.path.join(home, "exports", "account.zip")
    wheel(280, 500, 60)
    wheel(280, 500, -3)
    shot("settings-export")
    windows = lambda: set(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], capture_output=True,
                                         text=True).stdout.split())
    before = windows()
    click(441, 101, "Create complete export", changes=False)
    # It refreshes, has the account confirmed through the browser, then asks where to save.
    dialog = wait_for("the save dialog", lambda: windows() - before, 30)
    log(f"the save dialog shows ({len(dialog)} new window(s))")
    settle("the save dialog's opening")
    shot("save-dialog")
    key("ctrl+a", changes=False)
    type_text(archive)
    key("Return")
    wait_for("the exported archive", lambda: os.path.exists(archive) and zipfile.is_zipfile(archive), 30)
    with zipfile.ZipFile(archive) as exported:
        entries = exported.namelist()
    log(f"exported {archive}: {', '.join(entries)}")
    if "manifest.json" not in entries or "server/server-canonical.json" not in entries:
        raise Failed("the archive is not a complete export")
    app.terminate()
    app.wait(timeout=20)
    log("passed")


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failed as failure:
        log(f"FAILED: {failure}")
        sys.exit(1)
