"""The documents' blocks, read: every fenced block of README.md, BUILDING.md
and HACKING.md, what each is, and, for each block that runs here, the script
that runs it as a reader would (.ci/steps/docs.sh runs them).

A fence is ``` at the start of its line; its info string names the block's
language, then words key=value:
  id=<name>          other blocks may need this one
  needs=<name>       runs after that block, in its clone and in the
                     directory that it ended in; else a block runs alone,
                     in a fresh clone of its own
  platform=<name>    macos or windows: run by the hosted workflows there
  here=no            CI itself (bash .ci/run and its steps), and nothing
                     else
The languages: sh (commands), bat (Windows' commands, platform=windows),
output (what the sh block right before it prints, both streams as a
terminal shows them: lines as they appear, (no-eol) after a last line that
no newline ends, [N] for a status other than 0) and text (neither commands
nor output). Every block is one of these, and no code block is indented:
a block that this reader does not know fails, rather than be passed over.

In an sh block, a line that installs (sudo apt-get install and packages,
alone or joined by &&) is compared with .ci/packages.txt and never run; each
other line runs, and must end with 0, where no output block follows; a
block that an output block follows is one command, whose output and status
it shows. A line goes on with no backslash, and starts no job in the
background; sudo is dropped; each <word> is a path of its own, which does
not exist yet, the same for every block of a clone.
"""

import os
import re
import shlex

DOCUMENTS = ("README.md", "BUILDING.md", "HACKING.md")
LANGUAGES = ("sh", "bat", "output", "text")
WORDS = ("id", "needs", "platform", "here")
PACKAGE_TOOL = re.compile(r"(^|[^a-z0-9_.-])(apt-get|apt|aptitude|dpkg)([^a-z0-9_.-]|$)")
INSTALL = re.compile(r"sudo apt(-get)? install( [a-z0-9][a-z0-9.+-]*)+")
PLACEHOLDER = re.compile(r"<([a-z][a-z-]*)>")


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
            self.words[key] = value
        self.lines = []
        self.kind = None  # run, output, marked, install or text
        self.reason = ""  # why a block is not run here
        self.clone = None  # the block whose clone it runs in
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
    lists, joined by &&; False where it names no package tool."""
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


def ci_line(line, steps, where):
    """A line of a here=no block: CI itself, with steps that it has."""
    try:
        command = shlex.split(line, comments=True)
    except ValueError as error:
        raise DocumentError(f"{where}: {error}: {line}") from None
    if command[:2] != ["bash", ".ci/run"]:
        raise DocumentError(f"{where}: here=no marks CI itself, and the block runs more: {line}")
    for word in command[2:]:
        if word != "--list" and word not in steps:
            raise DocumentError(f"{where}: .ci/run has no step {word} (bash .ci/run --list names them)")


def read(texts, steps, packages):
    """The documents' blocks, each with its kind; raises DocumentError where a
    block is none that this reader knows."""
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
        if block.lang == "bat" and block.words != {"platform": "windows"}:
            raise DocumentError(f"{where}: a bat block is marked platform=windows, and nothing else")
        platform = block.words.get("platform")
        if platform is not None and platform not in ("macos", "windows"):
            raise DocumentError(f"{where}: platform={platform} is none of macos, windows")
        if block.words.get("here", "no") != "no":
            raise DocumentError(f"{where}: here={block.words['here']} is not here=no")
        if "id" in block.words:
            ids[block.words["id"]] = n
        if platform is not None:
            block.kind = "marked"
            block.reason = f"run by the hosted workflow on {platform}"
            continue
        if "here" in block.words:
            for line in block.lines:
                if line.strip():
                    ci_line(line, steps, where)
            block.kind = "marked"
            block.reason = "CI itself, or the mutation test, which needs root and most of an hour"
            continue
        commands = [line for line in block.lines if not re.match(r"\s*(#|$)", line)]
        if all(install_line(line, packages, where) for line in commands):
            block.kind = "install"
            block.reason = "it only installs, packages that .ci/packages.txt lists"
            continue
        block.kind = "run"
        if "needs" in block.words:
            need = ids.get(block.words["needs"])
            if need is None:
                raise DocumentError(f"{where}: the block needs {block.words['needs']}, which no block before it is "
                                    f"(id={block.words['needs']})")
            block.clone = blocks[need].clone
        else:
            block.clone = n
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


def plan(out, root, clones, steps, packages, baseline_root=None):
    """Writes, in out, what .ci/steps/docs.sh runs: plan.txt, a line for each
    block that runs ("<n> <clone> <last> <where>": last is 1 where no later
    block runs in its clone), and for each, <n>.sh (its script), <n>.check
    (the block for shellcheck) and, where an output block follows,
    <n>.expected and <n>.status; and not-run.txt, each block that is not run
    here, and why."""
    blocks = read(read_files(root), steps, packages)
    baseline = None
    if baseline_root is not None:
        baseline = read(read_files(baseline_root), steps, packages)
    chosen = wanted(blocks, baseline)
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
                        if block.kind in ("marked", "install", "text") and n in chosen))
    return blocks


def marked(root):
    """The blocks marked for a platform: [(where, platform, lines)], for the
    workflows' lint."""
    blocks = split(read_files(root))
    return [(block.where, block.words["platform"], [line.strip() for line in block.lines if line.strip()])
            for block in blocks if "platform" in block.words]
