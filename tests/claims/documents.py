"""The documents' blocks, read: every fenced block of README.md, BUILDING.md
and HACKING.md, what each is, and, for each block that runs here, the script
that runs it as a reader would (.ci/steps/docs.sh runs them).

A fence is ``` at the start of its line; its info string names the block's
language, then words key=value:
  id=<name>          other blocks may need this one, and a step of CI may
                     run it and those that need it (a chain of blocks, in
                     the clone of the first, named by its id)
  needs=<name>       runs after that block, in its clone and in the
                     directory that it ended in; else a block runs alone,
                     in a fresh clone of its own
  platform=<name>    macos or windows: run on the hosted job there, by this
                     reader (claims.py run <id>), in the shell that the
                     block's language names
  here=no            each line one command that this reader knows: CI
                     itself (bash .ci/run and its steps) or the mutation
                     test (tests/output/mutate.sh), and nothing else
The languages: sh (commands), bat (Windows' commands, platform=windows),
output (what the sh block right before it prints, both streams as a
terminal shows them: lines as they appear, (no-eol) after a last line that
no newline ends, [N] for a status other than 0) and text (neither commands
nor output). Every block is one of these, and no code block is indented:
a block that this reader does not know fails, rather than be passed over.

In an sh block, a line that installs (sudo apt-get install and packages,
alone or joined by &&) is compared with .ci/packages.txt and never run: a
block of such lines names every package of each group of .ci/packages.txt
that it installs any of, as the steps that need the group install it; each
other line runs, and must end with 0, where no output block follows; a
block that an output block follows is one command, whose output and status
it shows. A line goes on with no backslash, and starts no job in the
background; sudo is dropped; each <word> is a path of its own, which does
not exist yet, the same for every block of a clone.

On its hosted job, claims.py run <id> runs a block marked for that
platform, after the block it needs, in the checkout: each line is one
command, with no operator, redirection or job of the shell's (an sh line
may end in a comment), and its status is checked right after it, so that
no line's failure goes unseen: for cmd, "if %ERRORLEVEL% neq 0", as "if
errorlevel 1" is false for a negative status such as 0xC0000409. A bat
block runs in cmd (COMSPEC, by its full path), an sh block in /bin/sh, or
on Windows in the sh of Git for Windows, beside git.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

DOCUMENTS = ("README.md", "BUILDING.md", "HACKING.md")
LANGUAGES = ("sh", "bat", "output", "text")
WORDS = ("id", "needs", "platform", "here")
PACKAGE_TOOL = re.compile(r"(^|[^a-z0-9_.-])(apt-get|apt|aptitude|dpkg)([^a-z0-9_.-]|$)")
INSTALL = re.compile(r"sudo apt(-get)? install( [a-z0-9][a-z0-9.+-]*)+")
PLACEHOLDER = re.compile(r"<([a-z][a-z-]*)>")
NAME = re.compile(r"[a-z][a-z0-9-]*")
# What a here=no line may be: one command of these, each with the
# environment variables that it reads before it.
HERE_NO = {
    ("bash", ".ci/run"): (),
    ("bash", "tests/output/mutate.sh"): ("MUTATE_JOBS", "MUTATE_ONLY"),
}
# How long a block may run on its hosted job: within the jobs' 60 minutes.
HOSTED_DEADLINE = 50 * 60


class DocumentError(Exception):
    """Why the documents are rejected."""


class Block:
    def __init__(self, file, line, info, follows):
        self.where = f"{file}:{line}"
        self.file = file
        self.info = info
        self.follows = follows  # it opens on the line after the one before it closes
        words = info.split()
        self.lang = words[0] if words else ""
        self.words = {}
        for word in words[1:]:
            key, _, value = word.partition("=")
            if key not in WORDS or not value:
                raise DocumentError(f"{self.where}: a block's info string holds {word}, which is none of id=, "
                                    "needs=, platform=macos, platform=windows or here=no")
            if key in ("id", "needs") and not NAME.fullmatch(value):
                raise DocumentError(f"{self.where}: {key}={value} is not a name of lower-case letters, digits "
                                    "and hyphens, starting with a letter")
            self.words[key] = value
        self.lines = []
        self.kind = None  # run, output, marked, install or text
        self.reason = ""  # why a block is not run here
        self.clone = None  # the chain it runs in: the id of its first block, or that block's number
        self.output = None  # the output block after it


def split(texts):
    """The fenced blocks of the documents, in order: {name: text}."""
    blocks = []
    for name, text in texts.items():
        lines = text.split("\n")
        block = None
        closed = -1
        previous_blank = True
        for number, line in enumerate(lines, 1):
            if block is None:
                if re.match(r" +```| *~~~", line):
                    raise DocumentError(f"{name}:{number}: a fence is ``` at the start of its line")
                if line.startswith("```"):
                    block = Block(name, number, line[3:], closed == number - 1)
                    blocks.append(block)
                    continue
                if previous_blank and re.match(r"( {4}|\t)", line) and line.strip():
                    raise DocumentError(f"{name}:{number}: an indented code block, which is run by no one: fence it "
                                        f"as ```sh or ```text: {line}")
                previous_blank = not line.strip()
                continue
            if line == "```":
                block = None
                closed = number
                previous_blank = False
                continue
            if re.match(r" *```", line):
                raise DocumentError(f"{name}:{number}: a fence is ``` at the start of its line")
            block.lines.append(line)
        if block is not None:
            raise DocumentError(f"a block opened at {block.where} is not closed")
    return blocks


def install_line(line, packages, where):
    """Whether the line installs: True where it installs alone, with sudo
    apt-get install (or sudo apt install) and packages that .ci/packages.txt
    lists (packages: each name's group), joined by &&; False where it names
    no package tool."""
    if not PACKAGE_TOOL.search(line):
        return False
    for part in line.split(" && "):
        if not INSTALL.fullmatch(part):
            raise DocumentError(f"{where}: a line that installs is sudo apt-get install and packages, alone or "
                                f"joined by &&: {line}")
        for package in part.split(" install ", 1)[1].split():
            if package not in packages:
                raise DocumentError(f"{where} installs {package}, which .ci/packages.txt lacks: {line}")
    return True


def installed_groups(block, packages):
    """Checks that a block that installs names each group of .ci/packages.txt
    whole where it names any of its packages: a reader who installs what the
    block says has what the steps that need the group have."""
    named = set()
    for line in block.lines:
        if PACKAGE_TOOL.search(line):
            for part in line.split(" && "):
                named.update(part.split(" install ", 1)[1].split())
    for group in sorted({packages[name] for name in named}):
        missing = [name for name, of in packages.items() if of == group and name not in named]
        if missing:
            raise DocumentError(f"{block.where}: the block installs packages of the group {group} of "
                                f".ci/packages.txt, but not {' '.join(missing)}, which the group holds")


def words_of(line, where):
    """The words of an sh line, with each of the shell's operators a word of
    its own and a comment left out."""
    lexer = shlex.shlex(line, posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    lexer.commenters = "#"
    try:
        return list(lexer)
    except ValueError as error:
        raise DocumentError(f"{where}: {error}: {line}") from None


def operator(word):
    return word != "" and all(c in "();<>|&" for c in word)


def ci_line(line, steps, jobs, where):
    """A line of a here=no block: exactly one command that HERE_NO lists,
    with only the variables it reads set before it: CI itself, with steps
    or a job that it has, or the mutation test."""
    command = words_of(line, where)
    if any(operator(word) for word in command) or "`" in line or "$(" in line:
        raise DocumentError(f"{where}: a here=no line is one command, and this one runs more: {line}")
    settings = []
    while command and re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*=.*", command[0]):
        settings.append(command.pop(0).split("=", 1)[0])
    known = HERE_NO.get(tuple(command[:2]))
    if known is None:
        raise DocumentError(f"{where}: here=no marks CI itself and the mutation test, and the line runs "
                            f"another command: {line}")
    for name in settings:
        if name not in known:
            raise DocumentError(f"{where}: {' '.join(command[:2])} reads no variable {name}: {line}")
    rest = command[2:]
    if command[1] == ".ci/run":
        if rest == ["--list"] or rest == ["--jobs"]:
            return
        if rest[:1] == ["--job"]:
            if len(rest) != 2 or rest[1] not in jobs:
                raise DocumentError(f"{where}: .ci/run has no job {' '.join(rest[1:]) or '(none named)'} "
                                    "(bash .ci/run --jobs names them)")
            return
        for word in rest:
            if word not in steps:
                raise DocumentError(f"{where}: .ci/run has no step {word} (bash .ci/run --list names them)")
        return
    if rest:
        raise DocumentError(f"{where}: {' '.join(command[:2])} takes no arguments: {line}")


def read(texts, steps, packages, jobs=()):
    """The documents' blocks, each with its kind; raises DocumentError where a
    block is none that this reader knows. steps and jobs are .ci/run's,
    packages each package's group in .ci/packages.txt."""
    blocks = split(texts)
    ids = {}
    for n, block in enumerate(blocks):
        where = block.where
        if block.lang not in LANGUAGES:
            named = f"a block of {block.lang}" if block.lang else "a block that names no language"
            raise DocumentError(f"{where}: {named}, which is none of {', '.join(LANGUAGES)}")
        if block.lang == "output":
            previous = blocks[n - 1] if n else None
            if not block.follows or previous is None or previous.kind != "run":
                raise DocumentError(f"{where}: an output block follows no block that runs here")
            if block.words:
                raise DocumentError(f"{where}: an output block is marked: {block.info}")
            block.kind = "output"
            previous.output = block
            commands = [line for line in previous.lines if line.strip() and not line.lstrip().startswith("#")]
            if len(commands) != 1:
                raise DocumentError(f"{where}: an output block shows the output of one command, and the block before "
                                    f"it runs {len(commands)}")
            continue
        if block.lang == "text":
            if block.words:
                raise DocumentError(f"{where}: a text block is marked: {block.info}")
            block.kind = "text"
            block.reason = "text, not a command"
            continue
        if block.lang == "bat" and (block.words.get("platform") != "windows" or "here" in block.words):
            raise DocumentError(f"{where}: a bat block is marked platform=windows, and may have an id= or needs=")
        platform = block.words.get("platform")
        if platform is not None and platform not in ("macos", "windows"):
            raise DocumentError(f"{where}: platform={platform} is none of macos, windows")
        if block.words.get("here", "no") != "no":
            raise DocumentError(f"{where}: here={block.words['here']} is not here=no")
        if "id" in block.words:
            if block.words["id"] in ids:
                raise DocumentError(f"{where}: id={block.words['id']} is the id of {blocks[ids[block.words['id']]].where} "
                                    "too")
            ids[block.words["id"]] = n
        if platform is not None:
            block.kind = "marked"
            block.reason = f"run on the hosted job on {platform}"
            if "needs" in block.words:
                need = ids.get(block.words["needs"])
                if need is None or blocks[need].words.get("platform") != platform:
                    raise DocumentError(f"{where}: the block needs {block.words['needs']}, which no block before "
                                        f"it marked platform={platform} is")
            continue
        if "here" in block.words:
            for line in block.lines:
                if line.strip():
                    ci_line(line, steps, jobs, where)
            block.kind = "marked"
            block.reason = "CI itself, or the mutation test, which needs root and most of an hour"
            continue
        commands = [line for line in block.lines if not re.match(r"\s*(#|$)", line)]
        if all(install_line(line, packages, where) for line in commands):
            installed_groups(block, packages)
            block.kind = "install"
            block.reason = "it only installs, packages that .ci/packages.txt lists"
            continue
        block.kind = "run"
        if "needs" in block.words:
            need = ids.get(block.words["needs"])
            if need is None or blocks[need].kind != "run":
                raise DocumentError(f"{where}: the block needs {block.words['needs']}, which no block before it is "
                                    f"(id={block.words['needs']}) that runs here")
            block.clone = blocks[need].clone
        else:
            block.clone = block.words.get("id", str(n))
    return blocks


def commands_of(block, packages, tmp):
    """The block's commands as they run: sudo dropped, each <word> a path in
    tmp; raises DocumentError where a line cannot run as written."""
    commands = []
    for line in block.lines:
        if re.match(r"\s*(#|$)", line) or install_line(line, packages, block.where):
            continue
        if line.endswith("\\"):
            raise DocumentError(f"{block.where}: a line goes on with a backslash: {line}")
        bare = re.sub(r"&&|[0-9]*>&[0-9-]*|&>", "", line)
        if "&" in bare:
            raise DocumentError(f"{block.where}: a line starts a job in the background: {line}")
        if line.startswith("sudo "):
            line = line[len("sudo "):]
        commands.append(PLACEHOLDER.sub(lambda m: f"{tmp}/{m.group(1)}", line))
    return commands


def script(block, packages, tmp, cwd):
    """The script that runs the block, starting in the directory that cwd
    names, and writing there the one it ends in. Each command runs as a
    reader types it; where no output block follows, each must end with 0,
    as a line whose && list fails does not end the script by itself."""
    lines = ["set -eo pipefail", "exec </dev/null", f"cd \"$(cat {shlex.quote(cwd)})\"",
             f"trap {shlex.quote('pwd >' + shlex.quote(cwd))} EXIT"]
    for number, command in enumerate(commands_of(block, packages, tmp), 1):
        lines.append(command)
        if block.output is None:
            told = shlex.quote(f"docs-test: command {number} of the block ended with status")
            lines.append(f"docs_status=$?; [ \"$docs_status\" = 0 ] || {{ echo {told} \"$docs_status\" >&2; "
                         "exit \"$docs_status\"; }")
    return "\n".join(lines) + "\n"


def for_shellcheck(block):
    """The block as sh reads it, each placeholder a path."""
    return "".join(PLACEHOLDER.sub(r"/tmp/\1", line) + "\n" for line in block.lines)


def expected(block):
    """What an output block shows: the bytes, and the status."""
    lines = list(block.lines)
    status = 0
    if lines and re.fullmatch(r"\[[1-9][0-9]*\]", lines[-1]):
        status = int(lines.pop()[1:-1])
    text = ""
    for i, line in enumerate(lines):
        if line.endswith(" (no-eol)"):
            if i != len(lines) - 1:
                raise DocumentError(f"{block.where}: (no-eol) ends only the last line: {line}")
            text += line[: -len(" (no-eol)")]
        else:
            text += line + "\n"
    return text, status


def key(block):
    return (block.info, "\n".join(block.lines))


def wanted(blocks, baseline):
    """The blocks that differ from the baseline's, and those they need, or
    every one where there is no baseline."""
    if baseline is None:
        return set(range(len(blocks)))
    old = {key(block) for block in baseline}
    chosen = set()
    for n in range(len(blocks) - 1, -1, -1):
        block = blocks[n]
        if key(block) in old and n not in chosen:
            continue
        chosen.add(n)
        if block.kind == "output":
            chosen.add(n - 1)
        if block.kind == "run" and block.clone is not None and "needs" in block.words:
            chosen.add(next(i for i, b in enumerate(blocks) if b.words.get("id") == block.words["needs"]))
    return chosen


def read_files(root):
    texts = {}
    for name in DOCUMENTS:
        with open(os.path.join(root, name), encoding="utf-8", newline="") as f:
            texts[name] = f.read()
    return texts


def plan(out, root, clones, steps, packages, baseline_root=None, jobs=(), only=None, others=()):
    """Writes, in out, what .ci/steps/docs.sh runs: plan.txt, a line for each
    block that runs ("<n> <clone> <last> <where>": clone names its chain,
    and last is 1 where no later block runs in its clone), and for each,
    <n>.sh (its script), <n>.check (the block for shellcheck) and, where an
    output block follows, <n>.expected and <n>.status; and not-run.txt,
    each block that is not run here, and why. Given only, the chains that it
    names alone; else every chain but those that others names (a step of
    their own runs them). Each of those must be a chain that runs here."""
    blocks = read(read_files(root), steps, packages, jobs)
    baseline = None
    if baseline_root is not None:
        baseline = read(read_files(baseline_root), steps, packages, jobs)
    chains = {block.clone for block in blocks if block.kind == "run"}
    for name in list(only or ()) + list(others):
        if name not in chains:
            raise DocumentError(f"no chain of blocks that runs here starts with a block id={name}")
    chosen = wanted(blocks, baseline)

    def chain_of(n):
        return blocks[n - 1].clone if blocks[n].kind == "output" else blocks[n].clone

    if only is not None:
        chosen = {n for n in chosen if chain_of(n) in only}
    else:
        chosen = {n for n in chosen if chain_of(n) not in others}
    runs = [n for n, block in enumerate(blocks) if block.kind == "run" and n in chosen]
    last = {}
    for n in runs:
        last[blocks[n].clone] = n
    os.makedirs(out, exist_ok=True)
    rows = []
    for n in runs:
        block = blocks[n]
        tmp = os.path.join(clones, f"clone-{block.clone}.tmp")
        with open(os.path.join(out, f"{n}.sh"), "w", encoding="utf-8") as f:
            f.write(script(block, packages, tmp, os.path.join(tmp, "cwd")))
        with open(os.path.join(out, f"{n}.check"), "w", encoding="utf-8") as f:
            f.write(for_shellcheck(block))
        if block.output is not None:
            text, status = expected(block.output)
            with open(os.path.join(out, f"{n}.expected"), "w", encoding="utf-8", newline="") as f:
                f.write(text)
            with open(os.path.join(out, f"{n}.status"), "w", encoding="utf-8") as f:
                f.write(f"{status}\n")
        rows.append(f"{n} {block.clone} {1 if last[block.clone] == n else 0} {block.where}\n")
    with open(os.path.join(out, "plan.txt"), "w", encoding="utf-8") as f:
        f.write("".join(rows))
    with open(os.path.join(out, "not-run.txt"), "w", encoding="utf-8") as f:
        f.write("".join(f"{block.where}: {block.reason}\n" for n, block in enumerate(blocks)
                        if block.kind in ("marked", "install", "text") and n in chosen and only is None))
    return blocks


def listed(root):
    """Every block of commands (sh and bat), for the workflows' lint: where
    it is, its language, its words, and its lines that run, each stripped
    and without a comment where it is sh."""
    blocks = split(read_files(root))
    result = []
    for block in blocks:
        if block.lang not in ("sh", "bat"):
            continue
        lines = []
        for line in block.lines:
            text = line.strip()
            if block.lang == "sh":
                text = re.sub(r"\s+#.*$", "", text) if not text.startswith("#") else ""
            if text:
                lines.append(text)
        result.append({"where": block.where, "lang": block.lang, "words": block.words, "lines": lines})
    return result


# ---- On a hosted job: a block, run from the document in its shell.

def hosted_lines(block):
    """The block's lines as its hosted job runs them, each one command whose
    status the script checks; raises DocumentError where a line is more."""
    lines = []
    for line in block.lines:
        if not line.strip() or (block.lang == "sh" and line.lstrip().startswith("#")):
            continue
        if block.lang == "sh":
            more = line.endswith("\\") or "`" in line or "$(" in line or any(
                operator(word) for word in words_of(line, block.where))
        else:
            more = re.search(r"[&|<>^()]", line) is not None or re.match(r"\s*(@|rem\b|::)", line, re.I) is not None
        if more or PLACEHOLDER.search(line) or line.startswith("sudo "):
            raise DocumentError(f"{block.where}: on its hosted job each line of the block is one command, as "
                                f"written, with no operator or redirection of the shell's: {line}")
        lines.append(line.strip())
    if not lines:
        raise DocumentError(f"{block.where}: the block has no command to run")
    return lines


def hosted_script(block):
    """The script that runs the block in its shell: each line, then a check
    of its status that ends the script with it."""
    lines = hosted_lines(block)
    out = []
    if block.lang == "bat":
        for number, line in enumerate(lines, 1):
            out.append(line)
            # %ERRORLEVEL% is read when cmd reads this line, after the one before it has run.
            out.append(f"@if %ERRORLEVEL% neq 0 (echo {block.where}: line {number} ended with status "
                       "%ERRORLEVEL% 1>&2 & exit /b %ERRORLEVEL%)")
        out.append("@exit /b 0")
        return "\r\n".join(out) + "\r\n"
    for number, line in enumerate(lines, 1):
        out.append(line)
        out.append(f'status=$?; if [ "$status" != 0 ]; then echo "{block.where}: line {number} ended with status '
                   '$status" >&2; exit "$status"; fi')
    return "\n".join(out) + "\n"


def hosted_shell(block):
    """The shell that the block's language names, by its full path."""
    if block.lang == "bat":
        comspec = os.environ.get("COMSPEC", "")
        if os.name != "nt" or not os.path.isabs(comspec) or os.path.basename(comspec).lower() != "cmd.exe":
            raise DocumentError(f"{block.where}: a bat block runs in cmd, and COMSPEC names no cmd.exe here: "
                                f"{comspec!r}")
        return [comspec, "/d", "/c"]
    if os.name != "nt":
        return ["/bin/sh"]
    # Windows has no POSIX shell of its own; Git for Windows brings one, in
    # bin beside the folder that holds git.
    git = shutil.which("git")
    folder = os.path.dirname(os.path.realpath(git)) if git else ""
    for _ in range(3):
        folder = os.path.dirname(folder)
        sh = os.path.join(folder, "bin", "sh.exe")
        if folder and os.path.isfile(sh):
            return [sh]
    raise DocumentError(f"{block.where}: an sh block runs in a POSIX shell, and no sh.exe of Git for Windows "
                        f"is beside git ({git})")


def hosted_chain(root, name, here=True):
    """The block with id=<name>, after those it needs, each one that its
    hosted job can run: a command block, marked for this system (where here
    is true) or for none, that no output block follows and that is not
    here=no."""
    blocks = split(read_files(root))
    by_id = {block.words["id"]: n for n, block in enumerate(blocks) if "id" in block.words}
    system = "windows" if os.name == "nt" else "macos" if sys.platform == "darwin" else "linux"
    chain = []
    while True:
        if name not in by_id:
            raise DocumentError(f"no block of {', '.join(DOCUMENTS)} has id={name}")
        n = by_id[name]
        block = blocks[n]
        if block.lang not in ("sh", "bat") or "here" in block.words:
            raise DocumentError(f"{block.where}: the block id={name} is not one of commands that runs")
        if here and block.words.get("platform", system) != system:
            raise DocumentError(f"{block.where}: the block is marked platform={block.words['platform']}, "
                                f"and this is {system}")
        if n + 1 < len(blocks) and blocks[n + 1].lang == "output" and blocks[n + 1].follows:
            raise DocumentError(f"{block.where}: an output block follows it, which its hosted job does not compare")
        chain.insert(0, block)
        if "needs" not in block.words:
            return chain
        name = block.words["needs"]


def run_hosted(root, name):
    """Runs the block id=<name> after those it needs, from the documents in
    root, in the checkout there: 0 where every line ended with 0, else 1."""
    chain = hosted_chain(root, name)
    for block in chain:
        hosted_lines(block)
    for block in chain:
        shell = hosted_shell(block)
        print(f"== {block.where}, in {shell[0]}:", flush=True)
        for line in hosted_lines(block):
            print(f"   {line}", flush=True)
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "block.cmd" if block.lang == "bat" else "block.sh")
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(hosted_script(block))
            try:
                done = subprocess.run(shell + [path], cwd=root, stdin=subprocess.DEVNULL, timeout=HOSTED_DEADLINE)
            except subprocess.TimeoutExpired:
                print(f"{block.where}: the block did not end within {HOSTED_DEADLINE} s", file=sys.stderr)
                return 1
        if done.returncode != 0:
            status = done.returncode & 0xFFFFFFFF if os.name == "nt" else done.returncode
            print(f"{block.where}: the block ended with status {status} ({status:#x})", file=sys.stderr)
            return 1
        print(f"== {block.where}: every line ended with 0", flush=True)
    return 0
