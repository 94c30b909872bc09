#!/usr/bin/env python3
"""Records a broad session of use of the app under callgrind and writes the
app's code layout from it (src/app/code_layout.ld), see README.md.

usage: tools/code_layout/record_use.py [BUILD_DIR]   (default build/bench)

BUILD_DIR must hold the app (src/pyrello) and the benchmarks' hand
(bench/libbench_hand.so): a Release build with benchmarks on, built with
cmake --build BUILD_DIR --target pyrello bench_hand. Needs valgrind. Takes a
few minutes; then build the app again to link it with the new list.
"""
import os
import select
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# The session: the start (up to the library's content, then a short settle),
# then use: every destination of the navigation once, back to the library, a
# search typed, a recipe page opened from the results, its favorite toggled on
# and off, a cook started there (its checklist, then the cook). Each step waits
# for the hand's answer, then lets the app finish what the step started.
SESSION = [
    ("pick 1", ("picked", "no destination")),
    ("pick 2", ("picked", "no destination")),
    ("pick 3", ("picked", "no destination")),
    ("pick 4", ("picked", "no destination")),
    ("pick 0", ("picked", "no destination")),
    ("type a", ("typed", "no field")),
    ("press RecipeSummaryCard", ("pressed", "no")),
    ("press recipe-detail-favorite", ("pressed", "no")),
    ("press recipe-detail-favorite", ("pressed", "no")),
    ("press recipe-detail-start-cook", ("pressed", "no")),
    ("press cook-preflight-start", ("pressed", "no")),
]
SETTLE_SECONDS = 20  # the start's deferred work, under callgrind's slowdown
GLANCE_SECONDS = 6


def read_until(process, answers, timeout):
    end, seen = time.time() + timeout, b""
    while time.time() < end:
        ready, _, _ = select.select([process.stdout], [], [], 1)
        if not ready:
            continue
        chunk = os.read(process.stdout.fileno(), 4096)
        if not chunk:
            raise RuntimeError("the app ended")
        seen += chunk
        for line in seen.decode(errors="replace").splitlines():
            if line.startswith(answers):
                return line
    raise RuntimeError(f"no answer among {answers}")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bench"))
    app = os.path.join(build, "src", "pyrello")
    hand = os.path.join(build, "bench", "libbench_hand.so")
    # callgrind does not take the code of a program already laid out
    # (.text.used) as the program's: its profiles would name almost none of it
    # and the list written from them would place almost nothing.
    sections = subprocess.run(["readelf", "-SW", app], check=True, capture_output=True, text=True).stdout
    if ".text.used" in sections:
        sys.exit(app + " is laid out already: record from a build configured with -DPYRELLO_CODE_LAYOUT=OFF")
    work = tempfile.mkdtemp(prefix="code-layout-")
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "XDG_"))}
    # The program's pages stay as they are: released at the settle, they would
    # no longer be named as the program's in the profiles.
    env.update(QT_QPA_PLATFORM="offscreen", HOME=home, XDG_RUNTIME_DIR=home, LD_PRELOAD=hand,
               PYRELLO_BENCH_KEEP_PROGRAM_PAGES="1")
    profile = os.path.join(work, "callgrind.out")
    process = subprocess.Popen(
        ["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + profile, app, "--content-probe", "--keep-open"],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, bufsize=0)
    try:
        read_until(process, ("content",), 600)
        time.sleep(SETTLE_SECONDS)
        subprocess.run(["callgrind_control", "-d", str(process.pid)], check=True, capture_output=True)
        subprocess.run(["callgrind_control", "-z", str(process.pid)], check=True, capture_output=True)
        for command, answers in SESSION:
            process.stdin.write((command + "\n").encode())
            print(command, "->", read_until(process, answers, 600), flush=True)
            time.sleep(GLANCE_SECONDS)
        subprocess.run(["callgrind_control", "-d", str(process.pid)], check=True, capture_output=True)
    finally:
        process.terminate()
        process.wait()
    start, use = profile + ".1", profile + ".2"
    print("profiles:", start, use, flush=True)
    subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "make_layout.py"), app,
                    os.path.join(ROOT, "src", "app", "code_layout.ld"), use, "--", start], check=True)


if __name__ == "__main__":
    main()
