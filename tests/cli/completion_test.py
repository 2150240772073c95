#!/usr/bin/python3
"""The completions of tavrix-cli in bash, zsh and fish, as each shell runs them: the options, the
orders of --sort, the run ids of `tavrix-cli --runs` after --undo, and folders for FOLDER (nothing
after --runs). bash and fish are asked directly (the completion function, `complete -C`); zsh is
typed into on a pseudo-terminal, with TAB, since its completion runs only inside the line editor.

Usage: completion_test.py TAVRIX_CLI SOURCE_FOLDER   (skips, 77, a shell that is not installed)
"""
import os
import re
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time


def main(cli, source):
    cli = os.path.abspath(cli)
    completions = os.path.join(os.path.abspath(source), "src", "cli")
    problems = []
    skipped = []
    work = tempfile.mkdtemp(prefix="tavrix-completion-")
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(work, "state"), LC_ALL="C.UTF-8",
               LANGUAGE="", PATH=os.path.dirname(cli) + os.pathsep + os.environ["PATH"],
               HOME=work)
    tree = os.path.join(work, "tree")
    for folder in ("photos", "papers", "photos/old"):
        os.makedirs(os.path.join(tree, folder))
    open(os.path.join(tree, "a.txt"), "w").close()
    for new in ("{$1}.ini", "{$1}.txt"):
        subprocess.run([cli, "-q", tree, "*.*", new], env=env, check=True,
                       stdout=subprocess.DEVNULL)
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    for name in ("jpegs", "photos"):
        subprocess.run([cli, "--save-preset", name, "*.jpeg", "{$1}.jpg"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
    presets = ["jpegs", "photos"]
    ids = [line.split()[0] for line in subprocess.run(
        [cli, "--runs"], env=env, check=True, stdout=subprocess.PIPE, text=True).stdout.splitlines()]
    assert len(ids) == 2, ids
    os.chdir(tree)

    def need(shell, words, got, wanted, exact=False):
        ok = sorted(got) == sorted(wanted) if exact else set(wanted) <= set(got)
        if not ok:
            problems.append("%s: %r offers %r, not %r" % (shell, words, got, wanted))

    # bash: the completion function with the words of the line.
    def bash(words):
        script = ('source "$1"; COMP_WORDS=("${@:2}"); COMP_CWORD=$(($# - 2)); _tavrix_cli; '
                  'printf "%s\\n" "${COMPREPLY[@]}"')
        out = subprocess.run(["bash", "-c", script, "bash",
                              os.path.join(completions, "tavrix-cli.bash"), cli] + words,
                             env=env, stdout=subprocess.PIPE, text=True, check=True).stdout
        return [w for w in out.split("\n") if w]

    need("bash", ["--ver"], bash(["--ver"]), ["--verbose", "--version"], exact=True)
    need("bash", ["--sort", ""], bash(["-x", "--sort", ""]), ["name", "mtime", "size", "date"],
         exact=True)
    need("bash", ["--undo", ""], bash(["--undo", ""]), ids, exact=True)
    need("bash", ["--undo", ids[0][:4]], bash(["--undo", ids[0][:4]]), ids, exact=True)
    need("bash", ["-r", "p"], bash(["-r", "p"]), ["papers", "photos"], exact=True)
    need("bash", ["--runs", ""], bash(["--runs", ""]), [], exact=True)
    need("bash", ["--preset", ""], bash(["--preset", ""]), presets, exact=True)
    need("bash", ["--delete-preset", "j"], bash(["--delete-preset", "j"]), ["jpegs"], exact=True)
    need("bash", ["--again", ""], bash(["--again", ""]), ids, exact=True)
    need("bash", ["--preset", "jpegs", "p"], bash(["--preset", "jpegs", "p"]),
         ["papers", "photos"], exact=True)
    need("bash", ["--pre"], bash(["--pre"]), ["--preset", "--presets"], exact=True)
    # Every long option that --help names is offered.
    helped = sorted(set(re.findall(r"^ +(?:-\w, )?(--[a-z][a-z-]*)", subprocess.run(
        [cli, "--help"], env=env, stdout=subprocess.PIPE, text=True).stdout, re.M)))
    assert len(helped) > 20, helped
    need("bash", ["--"], bash(["--"]), helped)
    need("bash", ["--on-conflict", ""], bash(["--on-conflict", ""]), ["skip", "suffix"], exact=True)
    need("bash", ["photos", "*.jpg", ""], bash(["photos", "*.jpg", ""]), [], exact=True)

    # fish: complete -C on the whole line.
    if shutil.which("fish"):
        def fish(line):
            out = subprocess.run(["fish", "--no-config", "-c",
                                  'source $argv[1]; complete -C $argv[2]',
                                  os.path.join(completions, "tavrix-cli.fish"), line],
                                 env=env, stdout=subprocess.PIPE, text=True, check=True).stdout
            return [w.split("\t")[0] for w in out.split("\n") if w]

        need("fish", "--ver", fish("tavrix-cli --ver"), ["--verbose", "--version"], exact=True)
        need("fish", "--sort ", fish("tavrix-cli -x --sort "), ["name", "mtime", "size", "date"],
             exact=True)
        need("fish", "--undo ", fish("tavrix-cli --undo "), ids, exact=True)
        need("fish", "p", fish("tavrix-cli -r p"), ["papers/", "photos/"], exact=True)
        need("fish", "--runs ", fish("tavrix-cli --runs "), [], exact=True)
        need("fish", "--", fish("tavrix-cli --"), helped)
        need("fish", "--preset ", fish("tavrix-cli --preset "), presets, exact=True)
        need("fish", "--again ", fish("tavrix-cli --again "), ids, exact=True)
    else:
        skipped.append("fish")

    # zsh: typed on a terminal; what TAB lists (or puts into the line) is on the screen.
    if shutil.which("zsh"):
        def zsh(line):
            pid, fd = pty.fork()
            if pid == 0:
                os.execvpe("zsh", ["zsh", "-f", "-i"], dict(env, TERM="dumb", PS1="> "))
            screen = b""

            def read(seconds):
                nonlocal screen
                end = time.time() + seconds
                while time.time() < end:
                    if select.select([fd], [], [], 0.05)[0]:
                        try:
                            screen += os.read(fd, 65536)
                        except OSError:
                            return
            setup = ("fpath=(%s $fpath); autoload -Uz compinit; compinit -u -D; "
                     "zstyle ':completion:*' list-prompt ''; unsetopt beep; LISTMAX=0\n"
                     % completions)
            os.write(fd, setup.encode())
            read(1.5)
            screen = b""
            os.write(fd, line.encode() + b"\t")
            read(1.5)
            os.write(fd, b"\t")
            read(1.0)
            os.write(fd, b"\x03\x04")
            read(0.3)
            os.close(fd)
            os.waitpid(pid, 0)
            return screen.decode("utf-8", "replace")

        for line, wanted in (("tavrix-cli --undo ", ids), ("tavrix-cli -x --sort=", ["mtime", "size"]),
                             ("tavrix-cli --verb", ["--verbose"]), ("tavrix-cli -r p", ["papers", "photos"]),
                             ("tavrix-cli --preset=", presets), ("tavrix-cli --", helped)):
            screen = zsh(line)
            missing = [w for w in wanted if w not in screen]
            if missing:
                problems.append("zsh: %r does not offer %r; the terminal showed %r"
                                % (line, missing, screen[-600:]))
    else:
        skipped.append("zsh")

    shutil.rmtree(work)
    for p in problems:
        print("completion_test: " + p)
    if problems:
        return 1
    if skipped:
        print("completion_test: bash checked; not installed here: " + ", ".join(skipped))
        return 77
    print("completion_test: bash, zsh and fish offer the options, the sort keys, the run ids and "
          "the folders")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
