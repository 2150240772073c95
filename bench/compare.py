#!/usr/bin/env python3
"""Renames 100,000 empty files "*.txt" -> "*.ini" with tavrix-cli (journaled, and with
--no-journal, for the journal's cost), a minimal C loop (the floor),
mmv and perl rename, in turns, on fresh copies of the same tree, pinned to CPU 0. Prints the
median time of each and its ratio to the floor, for a flat folder and for 1,000 folders of 100.
Then the peak resident size of tavrix-cli on 1,000 and on 100,000 files.

With --window, only the window (offscreen, driven by bench/WindowBench.cpp) on --files files plus
200 folders of 250: how long its event loop ever failed to answer while it chooses the folder,
previews, runs, undoes, is stopped and is closed mid-run, and the CPU time of its run and undo
against tavrix-cli -r and tavrix-cli --undo on the same tree, in turns.

With --against DIR, the tavrix-cli of a second build, say of an earlier commit, runs in the same
turns, so that a change can be measured against what it replaces.

With --journal, only tavrix-cli with and without its journal, in alternating order, wall time
and CPU time. With --preview, only the window's preview (bench/PreviewBench.cpp) against
tavrix-cli --dry-run, and the window's longest event-loop pauses during a preview and a run.

With --calibrate, only the floor, the floor with --work N rounds of dependent multiplications
after each rename (about 4N instructions a file, no memory touched), and tavrix-cli with and
without its journal: what user work a file costs against the kernel's share of a run.

Each ratio to the floor is the median of the rounds' ratios, with its quartiles and a 90%
interval for that median (bootstrap): on a machine whose rounds swing by 10% and more, the
interval says how many rounds a claim of a few percent needs.

Usage: bench/compare.py [--rounds N] [--files N] [--build DIR] [--against DIR] [--dir DIR] [--window]
                        [--journal] [--journal-memory] [--dry-run] [--preview]
                        [--calibrate [--work N] [--folders N]]
Needs: the project built (build/src/cli/tavrix-cli), gcc, mmv, rename, time (Debian packages).
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def ratio_summary(ratios):
    """The median of the rounds' ratios, their quartiles, and a 90% interval for that median
    (bootstrap, 2,000 resamples, a fixed seed): how far this machine's rounds let the median
    be trusted."""
    ratios = sorted(ratios)
    if len(ratios) < 4:
        return "%.3fx" % statistics.median(ratios)
    q = statistics.quantiles(ratios, n=4)
    rng = random.Random(25)
    medians = sorted(statistics.median(rng.choices(ratios, k=len(ratios))) for _ in range(2000))
    return "%.3fx [%.3f - %.3f; median within %.3f - %.3f]" % (
        statistics.median(ratios), q[0], q[2], medians[100], medians[1899])


def make_tree(root, files, folders):
    os.makedirs(root)
    per = files // folders
    for f in range(folders):
        d = root if folders == 1 else os.path.join(root, "d%04d" % f)
        os.makedirs(d, exist_ok=True)
        for i in range(per):
            os.close(os.open(os.path.join(d, "file%06d.txt" % i), os.O_CREAT | os.O_WRONLY, 0o644))


def count(root, suffix):
    return sum(1 for _, _, names in os.walk(root) for n in names if n.endswith(suffix))


def run_measured(cmd, cwd, stdin=None, cpu=None):
    """Runs cmd, returns its wall time in seconds; appends its user + system CPU seconds to
    cpu when given."""
    start = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, shell=isinstance(cmd, str))
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit("failed: %s" % (cmd,))
    if cpu is not None:
        cpu.append(usage.ru_utime + usage.ru_stime)
    return seconds


def compare_preview(args, work, cli, pin):
    """The window's preview against tavrix-cli --dry-run on the same folder, in alternating
    order, and the longest pause of the window's event loop during the preview and the run."""
    harness = os.path.abspath(os.path.join(args.build, "bench", "preview_bench"))
    if not os.access(harness, os.X_OK):
        sys.exit("build preview_bench first: " + harness)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    template = os.path.join(work, "template")
    make_tree(template, args.files, 1)
    keys = ("choose seconds", "choose longest pause ms", "preview seconds",
            "preview longest pause ms", "run seconds", "run longest pause ms")
    window = {k: [] for k in keys}
    dry = []
    for r in range(args.rounds):
        t = os.path.join(work, "t")
        subprocess.check_call(["cp", "-a", template, t])
        subprocess.check_call(["sync"])
        steps = ["dry", "window"] if r % 2 == 0 else ["window", "dry"]
        for step in steps:
            if step == "dry":
                dry.append(run_measured(pin + [cli, "-n", t, "*.txt", "{$1}.ini"], cwd=t))
            else:
                out = subprocess.run(pin + [harness, t, "*.txt", "{$1}.ini"], env=env, check=True,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True).stdout
                values = {}
                for line in out.splitlines():
                    for k in keys:
                        if line.startswith(k + " "):
                            values[k] = float(line.split()[-1])
                for k in keys:
                    window[k].append(values[k])
                # The run renamed the copy: the dry run after it sees the old names again.
                subprocess.check_call(["rm", "-rf", t])
                subprocess.check_call(["cp", "-a", template, t])
        shutil.rmtree(t)
    shutil.rmtree(template)
    base = statistics.median(dry)
    print("%d files in one folder, %d rounds, medians (longest pauses: the worst round)"
          % (args.files, args.rounds))
    print()
    print("| measure | value |")
    print("|---|---|")
    print("| tavrix-cli --dry-run, whole process | %.3f s |" % base)
    print("| window: preview, from its start to every row shown | %.3f s (%.2fx the dry run) |"
          % (statistics.median(window["preview seconds"]),
             statistics.median(window["preview seconds"]) / base))
    print("| window: longest event-loop pause during the preview | %.1f ms |"
          % max(window["preview longest pause ms"]))
    print("| window: the run (click on Execute to the finished box) | %.3f s |"
          % statistics.median(window["run seconds"]))
    print("| window: longest event-loop pause during the run | %.1f ms |"
          % max(window["run longest pause ms"]))
    print("| window: choosing the folder, until the tree and the file list show it | %.3f s |"
          % statistics.median(window["choose seconds"]))
    print("| window: longest event-loop pause while choosing | %.1f ms |"
          % max(window["choose longest pause ms"]))


def compare_dry_run(args, work, cli, other, pin):
    """tavrix-cli --dry-run of this build against that of --against (when given), in turns, on
    one flat and one nested tree, the plan written to /dev/null."""
    builds = [("tavrix-cli -n", cli)] + ([("tavrix-cli -n (--against)", other)] if other else [])
    print("%d files, %d rounds, dry runs, medians in seconds" % (args.files, args.rounds))
    print()
    print("| tree | build | median s | ratio to the first |")
    print("|---|---|---|---|")
    for label, folders in [("flat, 1 folder", 1), ("1,000 folders of %d" % (args.files // 1000), 1000)]:
        t = os.path.join(work, "dry")
        make_tree(t, args.files, folders)
        times = {name: [] for name, _ in builds}
        for r in range(args.rounds):
            for name, program in builds[r % len(builds):] + builds[:r % len(builds)]:
                cmd = " ".join(pin + [program, "-n"] + (["-r"] if folders > 1 else []) +
                               [t, "'*.txt'", "'{$1}.ini'"]) + " >/dev/null"
                times[name].append(run_measured(cmd, cwd=t))
        base = statistics.median(times[builds[0][0]])
        for name, _ in builds:
            m = statistics.median(times[name])
            print("| %s | %s | %.3f | %.2fx |" % (label, name, m, m / base))
        shutil.rmtree(t)


def compare_journal_memory(args, work, cli, other):
    """Peak resident size of --runs among 21 journals of 8.7 MB each, and of --undo of a run of
    args.files files, for this build and that of --against (each with journals of its own
    format, each in a state folder of its own)."""
    builds = [("this build", cli)] + ([("--against", other)] if other else [])
    print("21 journals of about 8.7 MB; an undo of %d files; peak resident size" % args.files)
    print()
    print("| build | --runs | --undo ID |")
    print("|---|---|---|")

    def peak(program, options, env):
        r = subprocess.run(["/usr/bin/time", "-f", "%M", program] + options, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        return int(r.stderr.strip().splitlines()[-1]) / 1024

    for name, program in builds:
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state-" + str(len(name))))
        t = os.path.join(work, "undo")
        make_tree(t, args.files, 1)
        subprocess.run([program, "-q", t, "*.txt", "{$1}.ini"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        runs = os.path.join(env["XDG_STATE_HOME"], "tavrix", "runs")
        real = sorted(os.listdir(runs))[-1]
        run_id = real[:-len(".journal")]
        with open(os.path.join(runs, real), "rb") as f:
            text = f.read()
        head, body = text.split(b"\n\n", 1)
        moves = b"".join(line + b"\n" for line in body.split(b"\n") if line[:2] == b"+ ")
        filler = moves * (8_700_000 // len(moves) + 1)
        for i in range(20):
            fake = "20200101-000000-%06d" % i
            lines = [b"id " + fake.encode() if l.startswith(b"id ") else l
                     for l in head.split(b"\n")]
            with open(os.path.join(runs, fake + ".journal"), "wb") as f:
                f.write(b"\n".join(lines) + b"\n\nD ./\n" + filler)
        runs_mib = peak(program, ["--runs"], env)
        undo_mib = peak(program, ["-q", "--undo", run_id], env)
        print("| %s | %.1f MiB | %.1f MiB |" % (name, runs_mib, undo_mib))
        shutil.rmtree(t)


def compare_journal(args, work, cli, pin):
    """The journal's cost alone: tavrix-cli with and without its journal, alternating which
    goes first, on fresh copies; wall time and the process's CPU time (user + system), which
    the machine's I/O noise touches less."""
    modes = {"journal on": [], "journal off": ["--no-journal"]}
    print("%d files, %d rounds, tavrix-cli with and without its journal" % (args.files, args.rounds))
    print()
    print("| tree | journal | median wall s | median CPU s | on/off wall, median of rounds | "
          "on/off CPU, median of rounds |")
    print("|---|---|---|---|---|---|")
    for label, folders in (("flat, 1 folder", 1), ("1,000 folders of %d" % (args.files // 1000), 1000)):
        template = os.path.join(work, "template")
        make_tree(template, args.files, folders)
        wall = {m: [] for m in modes}
        cpu = {m: [] for m in modes}
        names = list(modes)
        for r in range(args.rounds):
            for mode in (names if r % 2 == 0 else names[::-1]):
                t = os.path.join(work, "t")
                subprocess.check_call(["cp", "-a", template, t])
                subprocess.check_call(["sync"])
                cmd = pin + [cli] + modes[mode] + (["-r"] if folders > 1 else []) + [t, "*.txt", "{$1}.ini"]
                wall[mode].append(run_measured(cmd, cwd=t, cpu=cpu[mode]))
                if count(t, ".ini") != args.files:
                    sys.exit("%s renamed %d of %d" % (mode, count(t, ".ini"), args.files))
                shutil.rmtree(t)
        wall_ratio = statistics.median(a / b for a, b in zip(wall["journal on"], wall["journal off"]))
        cpu_ratio = statistics.median(a / b for a, b in zip(cpu["journal on"], cpu["journal off"]))
        for mode in modes:
            print("| %s | %s | %.3f | %.3f | %s | %s |" % (
                label, mode, statistics.median(wall[mode]), statistics.median(cpu[mode]),
                "%.3fx" % wall_ratio if mode == "journal on" else "",
                "%.3fx" % cpu_ratio if mode == "journal on" else ""))
        shutil.rmtree(template)


def compare_calibrate(args, work, cli, floor, pin):
    """What user work a file costs against the kernel's share: the floor, the floor with
    --work rounds of dependent multiplications after each rename (about 4 instructions each, no
    memory touched), and tavrix-cli with and without its journal, in turns on fresh copies of a
    flat folder (--folders N: N folders that share the files);
    each one's CPU time against the same round's floor, the median of the rounds."""
    walk = ["-r"] if args.folders > 1 else []
    tools = {
        "floor": pin + [floor],
        "floor -w %d (about %d instructions a file more)" % (args.work, 4 * args.work):
            pin + [floor, "-w", str(args.work)],
        "tavrix-cli": pin + [cli] + walk,
        "tavrix-cli --no-journal": pin + [cli, "--no-journal"] + walk,
    }
    names = list(tools)
    template = os.path.join(work, "template")
    make_tree(template, args.files, args.folders)
    cpu = {name: [] for name in names}
    for r in range(args.rounds):
        for name in names[r % len(names):] + names[:r % len(names)]:
            t = os.path.join(work, "t")
            subprocess.check_call(["cp", "-a", template, t])
            subprocess.check_call(["sync"])
            extra = [] if name.startswith("floor") else ["*.txt", "{$1}.ini"]
            run_measured(tools[name] + [t] + extra, cwd=t, cpu=cpu[name])
            if count(t, ".ini") != args.files:
                sys.exit("%s renamed %d of %d" % (name, count(t, ".ini"), args.files))
            shutil.rmtree(t)
    shutil.rmtree(template)
    print("%d files in %s, %d rounds; CPU time (user + system), and its ratio to the same "
          "round's floor, the median of the rounds [first - third quartile; 90%% interval of that "
          "median]" % (args.files, "one folder" if args.folders == 1 else
                       "%d folders" % args.folders, args.rounds))
    print()
    print("| program | median CPU s | CPU ratio to floor [quartiles; 90% interval of the median] |")
    print("|---|---|---|")
    for name in names:
        ratios = [a / b for a, b in zip(cpu[name], cpu["floor"])]
        print("| %s | %.3f | %s |" % (name, statistics.median(cpu[name]), ratio_summary(ratios)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--files", type=int, default=100_000)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--against", help="a second build folder to measure in the same turns")
    ap.add_argument("--dir", help="where the trees and journals are made (default: a temporary "
                    "folder; /dev/shm for tmpfs)")
    ap.add_argument("--window", action="store_true",
                    help="time only the window's steps (pauses, CPU) against tavrix-cli")
    ap.add_argument("--journal", action="store_true",
                    help="time only tavrix-cli with and without its journal")
    ap.add_argument("--journal-memory", action="store_true",
                    help="peak memory of --runs among big journals and of an --undo")
    ap.add_argument("--calibrate", action="store_true",
                    help="time only the floor, the floor with --work more rounds of user work a "
                         "file, and tavrix-cli with and without its journal")
    ap.add_argument("--folders", type=int, default=1,
                    help="with --calibrate: the files spread over this many folders")
    ap.add_argument("--work", type=int, default=300,
                    help="with --calibrate: rounds of dependent multiplications a file")
    ap.add_argument("--dry-run", action="store_true",
                    help="time only tavrix-cli --dry-run, of this build and of --against")
    ap.add_argument("--preview", action="store_true",
                    help="time only the window's preview against tavrix-cli --dry-run")
    args = ap.parse_args()

    cli = os.path.abspath(os.path.join(args.build, "src", "cli", "tavrix-cli"))
    if not os.access(cli, os.X_OK):
        sys.exit("build tavrix-cli first: " + cli)
    for tool in ("mmv", "rename", "gcc", "taskset"):
        if shutil.which(tool) is None:
            sys.exit("missing: %s (apt-get install mmv rename gcc util-linux)" % tool)
    if not os.access("/usr/bin/time", os.X_OK):
        sys.exit("missing: /usr/bin/time (apt-get install time)")

    work = tempfile.mkdtemp(prefix="tavrix-bench-", dir=args.dir)
    floor = os.path.join(work, "floor")
    subprocess.check_call(["gcc", "-O2", "-o", floor, os.path.join(HERE, "floor.c")])
    pin = ["taskset", "-c", "0"]

    other = None
    if args.against:
        other = os.path.abspath(os.path.join(args.against, "src", "cli", "tavrix-cli"))
        if not os.access(other, os.X_OK):
            sys.exit("build tavrix-cli there first: " + other)

    def cli_command(program, options=()):
        return lambda t, nested: (pin + [program] + list(options) + (["-r"] if nested else []) +
                                  [t, "*.txt", "{$1}.ini"])

    # The journals of the runs stay in the work folder, on the file system of the trees.
    os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")

    tools = {
        "floor (openat+readdir+renameat2)": lambda t, nested: pin + [floor, t],
        "tavrix-cli": cli_command(cli),
        "tavrix-cli --no-journal": cli_command(cli, ["--no-journal"]),
        "mmv": lambda t, nested: " ".join(pin) + (" mmv ';*.txt' '#1#2.ini'" if nested else " mmv '*.txt' '#1.ini'"),
        "perl rename": lambda t, nested: "find . -name '*.txt' -print0 | " + " ".join(pin) + " rename -0 's/\\.txt$/.ini/'",
    }
    if other:
        tools["tavrix-cli (--against)"] = cli_command(other)
    trees = [("flat, 1 folder", 1), ("1,000 folders of %d" % (args.files // 1000), 1000)]

    try:
        if args.journal:
            compare_journal(args, work, cli, pin)
            return
        if args.preview:
            compare_preview(args, work, cli, pin)
            return
        if args.journal_memory:
            compare_journal_memory(args, work, cli, other)
            return
        if args.dry_run:
            compare_dry_run(args, work, cli, other, pin)
            return
        if args.window:
            compare_window(args, work, cli, pin)
            return
        if args.calibrate:
            compare_calibrate(args, work, cli, floor, pin)
            return
        print("%d files, %d rounds, medians in seconds; CPU: the process's user + system time, "
              "and each round's ratio to the same round's floor, the median of the rounds "
              "[first - third quartile; 90%% interval of that median]" % (args.files, args.rounds))
        print()
        print("| tree | tool | median s | ratio to floor | median CPU s | CPU ratio to floor |")
        print("|---|---|---|---|---|---|")
        for label, folders in trees:
            template = os.path.join(work, "template")
            make_tree(template, args.files, folders)
            times = {name: [] for name in tools}
            cpus = {name: [] for name in tools}
            names = list(tools)
            for r in range(args.rounds):
                # Each round starts with another tool, so that none always runs right after
                # the same neighbour's clean-up (the file system's journal is still busy then).
                for name in names[r % len(names):] + names[:r % len(names)]:
                    make_cmd = tools[name]
                    t = os.path.join(work, "t")
                    subprocess.check_call(["cp", "-a", template, t])
                    subprocess.check_call(["sync"])
                    seconds = run_measured(make_cmd(t, folders > 1), cwd=t, cpu=cpus[name])
                    if count(t, ".ini") != args.files:
                        sys.exit("%s renamed %d of %d" % (name, count(t, ".ini"), args.files))
                    times[name].append(seconds)
                    shutil.rmtree(t)
            floor_name = "floor (openat+readdir+renameat2)"
            base = statistics.median(times[floor_name])
            for name in tools:
                m = statistics.median(times[name])
                # The machine drifts between rounds more than between the tools of one round.
                ratios = [a / b for a, b in zip(cpus[name], cpus[floor_name])]
                print("| %s | %s | %.3f | %.2fx | %.3f | %s |" % (
                    label, name, m, m / base, statistics.median(cpus[name]),
                    ratio_summary(ratios)))
            # The journal's cost: each round's journaled run against the same round's run
            # without, so that both met the same state of the machine.
            ratios = [a / b for a, b in zip(times["tavrix-cli"], times["tavrix-cli --no-journal"])]
            print("| %s | journal on / off, median of the rounds | | %.3fx | | |"
                  % (label, statistics.median(ratios)))
            shutil.rmtree(template)

        print()
        print("| files | tavrix-cli peak resident size |")
        print("|---|---|")
        for n in (1000, args.files):
            t = os.path.join(work, "mem")
            make_tree(t, n, 1)
            # GNU time reports the program's own peak; wait4 here would include this Python
            # process, whose memory the child inherits until it execs.
            r = subprocess.run(["/usr/bin/time", "-f", "%M", cli, t, "*.txt", "{$1}.ini"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               check=True)
            kib = int(r.stderr.strip().splitlines()[-1])
            print("| %d | %.1f MiB |" % (n, kib / 1024))
            shutil.rmtree(t)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def make_mixed_tree(root, files, folders, per_folder):
    """files flat in root, plus folders subfolders of per_folder files each."""
    make_tree(root, files, 1)
    for f in range(folders):
        d = os.path.join(root, "d%04d" % f)
        os.makedirs(d)
        for i in range(per_folder):
            os.close(os.open(os.path.join(d, "sub%06d.txt" % i), os.O_CREAT | os.O_WRONLY, 0o644))


def compare_window(args, work, cli, pin):
    """The window (bench/WindowBench.cpp) through choose, preview, run, undo, stop and close on
    args.files files plus 200 folders of 250, against tavrix-cli -r and tavrix-cli --undo on the
    same tree, in alternating order: the longest pause of the window's event loop in each step,
    and the CPU time of the window's run and undo over tavrix-cli's."""
    harness = os.path.abspath(os.path.join(args.build, "bench", "window_bench"))
    if not os.access(harness, os.X_OK):
        sys.exit("build window_bench first: " + harness)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    template = os.path.join(work, "template")
    make_mixed_tree(template, args.files, 200, 250)
    total = args.files + 200 * 250
    steps = ["choose", "preview", "run", "undo", "stop", "close"]
    pauses = {k: [] for k in steps}
    cpu = {"window run": [], "window undo": [], "cli run": [], "cli undo": []}
    wall = {"window run": [], "cli run": []}
    close_ms = []
    for r in range(args.rounds):
        for name in (["cli", "window"] if r % 2 == 0 else ["window", "cli"]):
            t = os.path.join(work, "t")
            subprocess.check_call(["cp", "-a", template, t])
            subprocess.check_call(["sync"])
            if name == "cli":
                used = []
                wall["cli run"].append(
                    run_measured(pin + [cli, "-r", t, "*.txt", "{$1}.ini"], cwd=t, cpu=used))
                if count(t, ".ini") != total:
                    sys.exit("tavrix-cli renamed %d of %d" % (count(t, ".ini"), total))
                run_measured(pin + [cli, "--undo"], cwd=t, cpu=used)
                if count(t, ".txt") != total:
                    sys.exit("tavrix-cli --undo restored %d of %d" % (count(t, ".txt"), total))
                cpu["cli run"].append(used[0])
                cpu["cli undo"].append(used[1])
            else:
                out = subprocess.run(pin + [harness, t, "*.txt", "{$1}.ini", "--subfolders"],
                                     env=env, check=True, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True).stdout
                values = {}
                for line in out.splitlines():
                    key, _, value = line.rpartition(" ")
                    try:
                        values[key] = float(value)
                    except ValueError:
                        pass
                if ("box: Finished! Found and Renamed %d files." % total) not in out:
                    sys.exit("the window did not rename everything:\n" + out)
                for k in steps:
                    pauses[k].append(values[k + " longest pause ms"])
                cpu["window run"].append(values["run cpu seconds"])
                cpu["window undo"].append(values["undo cpu seconds"])
                wall["window run"].append(values["run seconds"])
                close_ms.append(values["close took ms"])
            shutil.rmtree(t)
    shutil.rmtree(template)
    print("%d files plus 200 folders of 250 (%d entries to rename), %d rounds in turns"
          % (args.files, total, args.rounds))
    print()
    print("| step in the window | longest event-loop pause, worst round | median of rounds |")
    print("|---|---|---|")
    for k in steps:
        print("| %s | %.1f ms | %.1f ms |" % (k, max(pauses[k]), statistics.median(pauses[k])))
    print("| close mid-run: how long close() held the window | %.1f ms | %.1f ms |"
          % (max(close_ms), statistics.median(close_ms)))
    print()
    print("| CPU time (user + system, every thread) | median s | over tavrix-cli |")
    print("|---|---|---|")
    for what in ("run", "undo"):
        w = statistics.median(cpu["window " + what])
        c = statistics.median(cpu["cli " + what])
        print("| tavrix-cli %s | %.3f | 1.00x |" % (what, c))
        print("| window %s | %.3f | %.2fx |" % (what, w, w / c))
    print()
    print("each round's run, window CPU / tavrix-cli CPU: " + " ".join(
        "%.2f" % (w / c) for w, c in zip(cpu["window run"], cpu["cli run"])))
    print("wall, median: window run %.3f s, tavrix-cli -r %.3f s (whole process)"
          % (statistics.median(wall["window run"]), statistics.median(wall["cli run"])))


if __name__ == "__main__":
    main()
