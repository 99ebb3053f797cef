#!/usr/bin/env python3
"""Starts HKL on the headless desktop with hostile files in the places of its
own (a profile linked to /dev/zero, FIFOs, an endless or huge window-position
file, a huge profile) and reports, for each, how the run ended, how long it
took and its peak resident memory.

    bench/hostile_files.py [BIN_DIR]      (default build/bin)

Each run has a program folder and a configuration folder of its own, is
ended after 10 seconds, and may write files of at most 1 GB (a program that
copies an endless file ends there, with SIGXFSZ). A person runs it; the
tests do not.
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

BIN = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bin")
LIMIT = 10
FILE_LIMIT = 1 << 30


def limit_files():
    resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_LIMIT, FILE_LIMIT))


def huge_positions(path):
    with open(path, "w") as f:
        f.write("HKL\tWinSwp\t40 50 320 200 normal\n")
        # In pieces: a large parent would count in the child's peak, which
        # includes what it shared with the parent before its exec.
        block = ("x" * 99 + "\n") * 10000
        for _ in range(67 * 1024 * 1024 // len(block)):
            f.write(block)


def huge_profile(path):
    entry = ("Filename: /opt/apps/program\r\nDirectory: /opt/apps\r\nParameters: -n 1\r\n"
             "Switch_List_Text: Program\r\nList_Box_Text: Program\r\nSwitch_List_Length: 7\r\n"
             "Session_Type: 3\r\nHot_Key: P\r\n\r\n")
    with open(path, "w", newline="") as f:
        f.write("HKL BEGIN PROFILE\r\n")
        block = entry * 1000
        for _ in range(67 * 1024 * 1024 // len(block)):
            f.write(block)
        f.write("HKL END PROFILE\r\n")


START = 'expect window "Quintelbarrow" active\n'
MANUAL = START + 'choose "Help/User\'s Manual..."\nexpect window "Quintelbarrow - Help" active\nanswer "Ok"\n'
SAVE = START + 'choose "File/New Entry..."\ntype "Clock"\nanswer "Ok"\nanswer "Ok"\n'

CASES = [
    ("no files", None, START),
    ("HKL.DAT -> /dev/zero, start", lambda p, c: os.symlink("/dev/zero", p + "/HKL.DAT"), START),
    ("HKL.DAT -> /dev/zero, save", lambda p, c: os.symlink("/dev/zero", p + "/HKL.DAT"), SAVE),
    ("HKL.DAT a FIFO", lambda p, c: os.mkfifo(p + "/HKL.DAT"), START),
    ("HKL.DOC a FIFO, manual", lambda p, c: (os.remove(p + "/HKL.DOC"), os.mkfifo(p + "/HKL.DOC")), MANUAL),
    ("windowpos a FIFO", lambda p, c: os.mkfifo(c + "/windowpos"), START),
    ("windowpos -> /dev/zero", lambda p, c: os.symlink("/dev/zero", c + "/windowpos"), START),
    ("windowpos of 67 MB", lambda p, c: huge_positions(c + "/windowpos"), START),
    ("HKL.DAT of 67 MB", lambda p, c: huge_profile(p + "/HKL.DAT"), START),
]


def run(name, make, script):
    root = tempfile.mkdtemp(prefix="hostile-")
    program, config = root + "/program", root + "/config"
    os.makedirs(program)
    os.makedirs(config)
    shutil.copy(BIN + "/HKL", program)
    for lib in os.listdir(BIN):
        if lib.endswith(".so"):
            os.symlink(BIN + "/" + lib, program + "/" + lib)
    os.symlink(BIN + "/HKL.DOC", program + "/HKL.DOC")
    if make:
        make(program, config)
    with open(root + "/run.hks", "w") as f:
        f.write(script)
    env = dict(os.environ, PMLINUX_PRESENTER="headless", PMLINUX_SCRIPT=root + "/run.hks",
               PMLINUX_CONFIG_HOME=config, LIBPATH="")
    # GNU time (Debian's time) reads the peak of HKL alone; the fallback, the
    # rusage of this process's children, also counts what a fork shared.
    timed = os.path.exists("/usr/bin/time")
    command = ["/usr/bin/time", "-f", "%M", "-o", root + "/peak", program + "/HKL"] if timed else [program + "/HKL"]
    start = time.monotonic()
    child = subprocess.Popen(command, env=env, cwd=root,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=limit_files)
    try:
        child.wait(timeout=LIMIT)
        ended = ("status %d" % child.returncode if child.returncode >= 0
                 else "killed by signal %d" % -child.returncode)
    except subprocess.TimeoutExpired:
        # Only the child started here: GNU time passes the signal on to HKL.
        child.terminate()
        try:
            child.wait(timeout=5)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
        ended = "hung, killed after %d s" % LIMIT
    seconds = time.monotonic() - start
    # The largest child so far: each run is measured in a process of its own.
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    if timed and os.path.exists(root + "/peak"):
        with open(root + "/peak") as f:
            lines = f.read().split()
            peak = int(lines[-1]) if lines and lines[-1].isdigit() else peak
    shutil.rmtree(root, ignore_errors=True)
    return ended, seconds, peak


def main():
    if len(sys.argv) > 2 and sys.argv[2] == "--one":
        index = int(sys.argv[3])
        ended, seconds, peak = run(*CASES[index])
        print("%-32s %-26s %8.3f s %8.1f MB" % (CASES[index][0], ended, seconds, peak / 1024))
        return
    for index in range(len(CASES)):
        subprocess.run([sys.executable, __file__, BIN, "--one", str(index)], check=False)


main()
