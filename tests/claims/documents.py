"""The reader of the project's markdown: README.md, BUILDING.md, HACKING.md
and each program's page, <program>/README.md. It reads a document in whole,
each line as one of these, and rejects any line that it cannot:

  heading     "# Title", "## Section": one to six #, a space, the title
  paragraph   lines of text, each starting as prose does (prose_line)
  list item   "- text" or "1. text", its next lines indented to its text,
              each line of its text starting as prose does
  table       a header row, then the delimiter row that makes it a table
              (cells of dashes between pipes, "|---|---|"), then its rows,
              each "| cell | cell |"
  fence       ``` and a language, the block's lines, and ``` again
  comment     "<!-- text -->" on a line of its own, the text holding no --

Blocks stand one blank line apart, but for a fence right after a fence (a
command and its output), a table right after or before a comment (README's
generated tables), and the items of one list. Rendering what was read gives
the document back byte for byte, so a line passed over or misread fails.

The documents' fenced blocks (block_kinds): sh (commands), bat (Windows'
commands, platform=windows), output (what the sh block right before it
prints, both streams as a terminal shows them: lines as they appear,
(no-eol) after a last line that no newline ends, [N] for a status other
than 0) and text (neither commands nor output); an info string holds the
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
  here=no            each line one command that this reader knows, CI
                     itself (bash .ci/run and its steps or a job), and
                     nothing else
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

A program's page (read_page) holds, in this order:

  # <program>
  [`<program>.cpp`](<program>.cpp) is the program. How to try each change
  below: [README](../README.md#try-it).
  ## Try it          its experiments: each a paragraph of why, its change
                     as a diff, and its outcome
  ## Instead         the forms to write instead, where it has any: each a
                     paragraph of why and its diff, then "Needs C++14, for
                     `<code>`." where it does, then each experiment whose
                     outcome it changes: a paragraph that opens "With it, ",
                     the experiment's change as a diff made after the
                     form's, and its outcome there

A diff is a unified diff of the program's file from the repository's root
(--- a/<path>, +++ b/<path>, then its hunks), with three lines of context, an
empty line for an empty line of context, as `git apply` and `patch -p1` take
it. It applies at the very lines that each hunk's header names, every line of
context and every - line as the file has it, and changes the file's code: its
tokens, not only its white space or its comments. An outcome is the run as a
transcript in a ```console block, in the source's notation ($ ./a.out, then
the lines; see reader.py), or one of
  Does not compile at `<code>`: <reason>.
  `<type>` leaves `main`, and std::terminate ends it.
where the second goes on to say what a terminal shows, in the words that
reader.at_a_terminal() makes from terminate.txt. Prose explains: it states no
result, and quotes only code, of the program or of a change.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

import cxxlex
import reader

DOCUMENTS = ("README.md", "BUILDING.md", "HACKING.md")
LANGUAGES = ("sh", "bat", "output", "text")
PAGE_LANGUAGES = ("diff", "console")
WORDS = ("id", "needs", "platform", "here")
PACKAGE_TOOL = re.compile(r"(^|[^a-z0-9_.-])(apt-get|apt|aptitude|dpkg)([^a-z0-9_.-]|$)")
INSTALL = re.compile(r"sudo apt(-get)? install( [a-z0-9][a-z0-9.+-]*)+")
PLACEHOLDER = re.compile(r"<([a-z][a-z-]*)>")
NAME = re.compile(r"[a-z][a-z0-9-]*")
# What a here=no line may run: CI itself.
HERE_NO = ("bash", ".ci/run")
# How long a block may run on its hosted job: within the jobs' 60 minutes.
HOSTED_DEADLINE = 50 * 60
CONTEXT = 3
# How a line of prose starts: with a letter, a number that is no list's
# marker, a code span that is no fence, a parenthesis, a quote, a link, or
# bold text. GitHub starts another block at most other starts, even in the
# middle of a paragraph: a fence of ~~~, a quote, a list, a table, HTML.
PROSE_START = re.compile(r"[A-Za-z(\"]|(?![0-9]+[.)]( |$))[0-9]|`(?!``)|\[[^\]]*\]\(|\*\*[^ *]")


class DocumentError(Exception):
    """Why a document is rejected."""


# -- Markdown: the blocks of a document, read in whole --------------------------

class Markdown:
    """A block of a document: its kind, its first line's number, the lines it
    stands on, and what was read of them."""

    def __init__(self, kind, first, after_blank):
        self.kind = kind  # heading, paragraph, item, table, fence, comment
        self.first = first
        self.after_blank = after_blank
        self.lines = []  # as written
        self.level = 0  # a heading's
        self.text = ""  # a heading's title; a comment's line
        self.marker = ""  # a list item's "- " or "1. "
        self.rows = []  # a table's cells, row by row, the delimiter row left out
        self.info = ""  # a fence's
        self.body = []  # a fence's lines; a paragraph's or an item's text, line by line

    def render(self):
        if self.kind == "heading":
            return ["#" * self.level + " " + self.text]
        if self.kind in ("paragraph", "comment"):
            return list(self.body)
        if self.kind == "item":
            indent = " " * len(self.marker)
            return [self.marker + self.body[0]] + [indent + line for line in self.body[1:]]
        if self.kind == "table":
            def row(cells):
                return "|" + "|".join(f" {cell} " if cell else " " for cell in cells) + "|"
            return [row(self.rows[0]), "|" + "|".join("---" for _ in self.rows[0]) + "|"] + \
                [row(cells) for cells in self.rows[1:]]
        return ["```" + self.info] + self.body + ["```"]

    def words(self):
        """The block's text as one line."""
        if self.kind == "table":
            return " ".join(" ".join(cells) for cells in self.rows)
        return " ".join(self.body if self.kind != "heading" else [self.text])


def prose_line(line):
    """Whether a line of a paragraph, or of a list item's text, starts as
    prose does, and so goes on the paragraph or the item as GitHub reads it."""
    return PROSE_START.match(line) is not None


def cells_of(line):
    """A table row's cells, split at each pipe that no backslash escapes."""
    text = line.strip()
    if text.startswith("|"):
        text = text[1:]
    if text.endswith("|") and not text.endswith("\\|"):
        text = text[:-1]
    return [cell.strip() for cell in re.split(r"(?<!\\)\|", text)]


def is_delimiter(line):
    """Whether the line is a table's delimiter row: cells of dashes, with a colon
    at either end for alignment, between pipes."""
    return "|" in line and all(re.fullmatch(r":?-+:?", cell) for cell in cells_of(line))


def read_blocks(name, text):
    """The blocks of a document, each read; raises DocumentError at the first
    line that is none of the grammar's."""
    if not text.endswith("\n") or text.endswith("\n\n"):
        raise DocumentError(f"{name}: a document ends with one newline, after its last line")
    try:
        reader.check_line_ends(text)
    except reader.Rejected as error:
        raise DocumentError(f"{name}: {error}") from None
    lines = text.split("\n")[:-1]
    for number, line in enumerate(lines, 1):
        if re.search(r"[^ -~]", line):
            raise DocumentError(f"{name}:{number}: a line holds a byte that is not printable ASCII (a tab, or another "
                                f"encoding's): {line}")
        if line.endswith(" "):
            raise DocumentError(f"{name}:{number}: a line ends with white space: {line}")
    blocks = []
    i = 0
    blank = True
    while i < len(lines):
        line = lines[i]
        number = i + 1
        where = f"{name}:{number}"
        if line == "":
            if blank:
                raise DocumentError(f"{where}: a blank line too many: blocks stand one blank line apart")
            blank = True
            i += 1
            continue
        if re.match(r" +```| *~~~", line):
            raise DocumentError(f"{where}: a fence is ``` at the start of its line")
        if blank and re.match(r"( {4}|\t)", line):
            raise DocumentError(f"{where}: an indented code block, which is run by no one: fence it as ```sh or "
                                f"```text: {line}")
        if line.startswith("```"):
            block = Markdown("fence", number, blank)
            block.info = line[3:]
            i += 1
            while i < len(lines) and lines[i] != "```":
                if re.match(r" *```", lines[i]):
                    raise DocumentError(f"{name}:{i + 1}: a fence is ``` at the start of its line")
                block.body.append(lines[i])
                i += 1
            if i == len(lines):
                raise DocumentError(f"a block opened at {where} is not closed")
            i += 1
        elif re.fullmatch(r"<!-- .* -->", line) and "--" not in line[4:-3]:
            block = Markdown("comment", number, blank)
            block.body = [line]
            i += 1
        elif line.startswith("#"):
            heading = re.fullmatch(r"(#{1,6}) ([^ #].*)", line)
            if not heading:
                raise DocumentError(f"{where}: a heading is one to six #, a space and its title: {line}")
            block = Markdown("heading", number, blank)
            block.level = len(heading.group(1))
            block.text = heading.group(2)
            i += 1
        elif i + 1 < len(lines) and is_delimiter(lines[i + 1]):
            block = Markdown("table", number, blank)
            width = len(cells_of(line))
            if len(cells_of(lines[i + 1])) != width:
                raise DocumentError(f"{where}: a table's delimiter row has a cell for each of its header's")
            block.rows.append(cells_of(line))
            i += 2
            while i < len(lines) and lines[i] != "" and not lines[i].startswith("<!--"):
                cells = cells_of(lines[i])
                if len(cells) != width:
                    raise DocumentError(f"{name}:{i + 1}: a table's row has {len(cells)} cells, and its header "
                                        f"{width}: {lines[i]}")
                block.rows.append(cells)
                i += 1
        elif re.match(r"(- |[0-9]\. )", line):
            block = Markdown("item", number, blank)
            block.marker = re.match(r"(- |[0-9]\. )", line).group(1)
            block.body.append(line[len(block.marker):])
            if not prose_line(block.body[0]):
                raise DocumentError(f"{where}: a list item's text starts as prose does, and holds no block of its "
                                    f"own: {line}")
            i += 1
            indent = " " * len(block.marker)
            while i < len(lines) and lines[i].startswith(indent) and lines[i].strip():
                rest = lines[i][len(indent):]
                if not prose_line(rest):
                    raise DocumentError(f"{name}:{i + 1}: a list item goes on at the indent of its text, and holds "
                                        f"no list or block of its own: {lines[i]}")
                block.body.append(rest)
                i += 1
        else:
            if not prose_line(line):
                raise DocumentError(f"{where}: a line that is none of a heading, a paragraph, a list item, a table, a "
                                    f"fenced block or a comment on a line of its own: {line}")
            block = Markdown("paragraph", number, blank)
            while i < len(lines) and lines[i] != "":
                if not prose_line(lines[i]) or (i + 1 < len(lines) and is_delimiter(lines[i + 1])):
                    raise DocumentError(f"{name}:{i + 1}: a paragraph ends with a blank line before anything else "
                                        f"begins: {lines[i]}")
                block.body.append(lines[i])
                i += 1
        if not block.after_blank:
            previous = blocks[-1].kind if blocks else ""
            if (previous, block.kind) not in (("fence", "fence"), ("comment", "table"), ("table", "comment"),
                                              ("item", "item")):
                raise DocumentError(f"{where}: a blank line comes before it, after the {previous} before it")
        blocks.append(block)
        blank = False
    for block in blocks:
        if block.kind in ("paragraph", "item", "heading", "table"):
            quoted = re.sub(r"`[^`]*`", "", block.words())
            if "`" in quoted:
                raise DocumentError(f"{name}:{block.first}: a backtick that nothing closes: {block.words()}")
    return blocks


def check_round_trip(name, text, blocks):
    """Raises DocumentError where the blocks, rendered, are not the text."""
    lines = text.split("\n")[:-1]
    rendered = []
    for block in blocks:
        if block.after_blank and rendered:
            rendered.append("")
        rendered += block.render()
    for number, (line, back) in enumerate(zip(lines + ["(the end)"] * len(rendered),
                                              rendered + ["(the end)"] * len(lines)), 1):
        if line != back:
            raise DocumentError(f"{name}:{number}: read back, the line would be \"{back}\", not \"{line}\"")


def parse(name, text):
    """The blocks of a document, read in whole: each line one of the
    grammar's, and the blocks, rendered, the text as it stands; raises
    DocumentError at the first line where they are not."""
    blocks = read_blocks(name, text)
    check_round_trip(name, text, blocks)
    return blocks


# -- The documents' fenced blocks ------------------------------------------------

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
        for markdown in parse(name, text):
            if markdown.kind != "fence":
                continue
            block = Block(name, markdown.first, markdown.info, not markdown.after_blank)
            block.lines = list(markdown.body)
            blocks.append(block)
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
    """A line of a here=no block: exactly one command that the reader knows,
    CI itself (HERE_NO), with no variable set before it, and its options,
    steps or a job that it has."""
    command = words_of(line, where)
    if any(operator(word) for word in command) or "`" in line or "$(" in line:
        raise DocumentError(f"{where}: a here=no line is one command, and this one runs more: {line}")
    if command and re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*=.*", command[0]):
        raise DocumentError(f"{where}: {' '.join(HERE_NO)} reads no variable {command[0].split('=', 1)[0]}: "
                            f"{line}")
    if tuple(command[:2]) != HERE_NO:
        raise DocumentError(f"{where}: here=no marks CI itself, and the line runs another command: {line}")
    rest = command[2:]
    if rest in (["--list"], ["--jobs"]):
        return
    if rest[:1] == ["--job"]:
        if len(rest) != 2 or rest[1] not in jobs:
            raise DocumentError(f"{where}: .ci/run has no job {' '.join(rest[1:]) or '(none named)'} "
                                "(bash .ci/run --jobs names them)")
        return
    for word in rest:
        if word not in steps:
            raise DocumentError(f"{where}: .ci/run has no step {word} (bash .ci/run --list names them)")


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
            block.reason = "CI itself, which runs every other block"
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


# -- Diffs: read, applied at the very lines they name, and merged ---------------

class Edit:
    """Lines a..b of a file (from 0, b excluded) replaced by new: where a is
    b, the new lines go in before line a."""

    def __init__(self, a, b, new):
        self.a = a
        self.b = b
        self.new = list(new)

    def same(self, other):
        return (self.a, self.b, self.new) == (other.a, other.b, other.new)

    def __repr__(self):
        return f"Edit({self.a}, {self.b}, {self.new!r})"


class Diff:
    """A diff of one file, as read: its hunks' edits, and where it stands."""

    def __init__(self, path, where, edits):
        self.path = path
        self.where = where
        self.edits = edits

    def apply(self, text):
        return apply_edits(text, self.edits)

    def added(self):
        return [line for edit in self.edits for line in edit.new]


def file_lines(text):
    return text.split("\n")[:-1]


def apply_edits(text, edits):
    """The text with the edits made, which are in order and apart."""
    lines = file_lines(text)
    made = []
    at = 0
    for edit in edits:
        made += lines[at:edit.a] + edit.new
        at = edit.b
    made += lines[at:]
    return "".join(line + "\n" for line in made)


def shown_range(start, count):
    """A hunk header's range: its first line from 1, or the line before an
    empty range, and its count where that is not 1."""
    first = start + 1 if count > 0 else start
    return f"{first}" if count == 1 else f"{first},{count}"


def render_diff(path, text, edits):
    """The diff that makes the edits, as git writes it: three lines of context,
    hunks whose context would touch made one, an empty line of context as an
    empty line."""
    lines = file_lines(text)
    groups = []
    for edit in edits:
        if groups and edit.a - groups[-1][-1].b <= 2 * CONTEXT:
            groups[-1].append(edit)
        else:
            groups.append([edit])
    out = [f"--- a/{path}", f"+++ b/{path}"]
    delta = 0
    for group in groups:
        start = max(0, group[0].a - CONTEXT)
        end = min(len(lines), group[-1].b + CONTEXT)
        body = []
        at = start
        for edit in group:
            body += [" " + line if line else "" for line in lines[at:edit.a]]
            body += ["-" + line for line in lines[edit.a:edit.b]]
            body += ["+" + line for line in edit.new]
            at = edit.b
        body += [" " + line if line else "" for line in lines[at:end]]
        old_count = end - start
        new_count = old_count + sum(len(edit.new) - (edit.b - edit.a) for edit in group)
        out.append(f"@@ -{shown_range(start, old_count)} +{shown_range(start + delta, new_count)} @@")
        out += body
        delta += new_count - old_count
    return out


def code_tokens(text):
    """The text's tokens as the compiler reads them, without its comments."""
    return [(t.kind, t.text) for t in cxxlex.lex(text) if t.kind not in (cxxlex.LINE_COMMENT, cxxlex.BLOCK_COMMENT)]


def read_diff(body, path, text, where, first):
    """The diff that a fence holds, read and applied strictly to the text:
    each hunk at the lines its header names. body: the fence's lines; first:
    the number of its first line in the document, for what where names.
    Raises DocumentError, naming the document's line, where it does not."""
    lines = file_lines(text)

    def at(offset):
        return f"{where}:{first + offset}"

    if body[:2] != [f"--- a/{path}", f"+++ b/{path}"]:
        raise DocumentError(f"{at(0)}: a diff opens with \"--- a/{path}\" and \"+++ b/{path}\", the file from the "
                            "repository's root")
    edits = []
    done = 0  # the lines of the file before the next hunk
    delta = 0
    i = 2
    if i == len(body):
        raise DocumentError(f"{at(i - 1)}: the diff has no hunk")
    while i < len(body):
        header = re.fullmatch(r"@@ -([0-9]+)(?:,([0-9]+))? \+([0-9]+)(?:,([0-9]+))? @@", body[i])
        if not header:
            raise DocumentError(f"{at(i)}: a hunk opens with its header, \"@@ -<line>,<count> +<line>,<count> @@\": "
                                f"{body[i]}")
        old_count = int(header.group(2) if header.group(2) is not None else 1)
        new_count = int(header.group(4) if header.group(4) is not None else 1)
        old_start = int(header.group(1)) - (1 if old_count > 0 else 0)
        new_start = int(header.group(3)) - (1 if new_count > 0 else 0)
        if old_start < done:
            raise DocumentError(f"{at(i)}: the diff's hunks stand in the order of the file's lines, and none "
                                f"overlaps another: {body[i]}")
        if new_start != old_start + delta:
            raise DocumentError(f"{at(i)}: the header puts the hunk at line {header.group(3)} of the changed file, "
                                f"and its hunks before it put it at {old_start + delta + 1}: {body[i]}")
        header_at = i
        i += 1
        position = old_start
        run = None
        made = len(edits)
        seen = {"old": 0, "new": 0}
        while i < len(body) and not body[i].startswith("@@"):
            line = body[i]
            mark, shown = (" ", "") if line == "" else (line[0], line[1:])
            if mark not in (" ", "-", "+") or line == " ":
                raise DocumentError(f"{at(i)}: a diff's line is a line of context (a space, then the line; an empty "
                                    f"line for an empty one), a line it takes out (-) or one it puts in (+): {line}")
            if mark in (" ", "-"):
                if position >= len(lines):
                    raise DocumentError(f"{at(i)}: the diff does not apply: {path} has {len(lines)} lines, and the "
                                        f"hunk goes on beyond them: {line}")
                if lines[position] != shown:
                    raise DocumentError(f"{at(i)}: the diff does not apply: line {position + 1} of {path} is "
                                        f"\"{lines[position]}\", not \"{shown}\"")
            if mark == " ":
                run = None
                position += 1
                seen["old"] += 1
                seen["new"] += 1
            else:
                if run is None:
                    run = Edit(position, position, [])
                    edits.append(run)
                if mark == "-":
                    if run.new:
                        run = Edit(position, position, [])
                        edits.append(run)
                    position += 1
                    run.b = position
                    seen["old"] += 1
                else:
                    run.new.append(shown)
                    seen["new"] += 1
            i += 1
        if len(edits) == made:
            raise DocumentError(f"{at(header_at)}: a hunk whose lines change nothing: it has no - line and no + line")
        if (seen["old"], seen["new"]) != (old_count, new_count):
            raise DocumentError(f"{at(header_at)}: the header counts {old_count} lines of the file and {new_count} of "
                                f"the change, and the hunk shows {seen['old']} and {seen['new']}")
        done = position
        delta += new_count - old_count
    for edit in edits:
        removed = lines[edit.a:edit.b]
        if removed == edit.new:
            raise DocumentError(f"{where}:{first}: a change whose + lines change nothing: they put back the lines "
                                f"that its - lines take out, at line {edit.a + 1} of {path}")
        if removed and edit.new and (removed[0] == edit.new[0] or removed[-1] == edit.new[-1]):
            raise DocumentError(f"{where}:{first}: a change keeps a line that it shows as - and +, at line "
                                f"{edit.a + 1} of {path}: show it as a line of context")
        for line in edit.new:
            try:
                tokens = cxxlex.lex(line + "\n")
            except cxxlex.LexError as error:
                raise DocumentError(f"{where}:{first}: a line that the diff puts in is not code as written: "
                                    f"{error.message}: {line}") from None
            if any(t.kind in (cxxlex.LINE_COMMENT, cxxlex.BLOCK_COMMENT) for t in tokens):
                raise DocumentError(f"{where}:{first}: a line that the diff puts in is code, and holds a comment: "
                                    f"{line}")
    try:
        same = code_tokens(apply_edits(text, edits)) == code_tokens(text)
    except cxxlex.LexError as error:
        raise DocumentError(f"{where}:{first}: with the change made, {path} is not code as written: {error}") from None
    if same:
        raise DocumentError(f"{where}:{first}: a change that changes no code: with it made, the tokens of {path}, "
                            "its comments aside, are as they were")
    # Read back: the diff as git writes it for these changes.
    back = render_diff(path, text, edits)
    for offset, (line, again) in enumerate(zip(body + ["(the end)"] * len(back), back + ["(the end)"] * len(body))):
        if line != again:
            raise DocumentError(f"{at(offset)}: read back, the diff's line would be \"{again}\", not \"{line}\": a "
                                "diff shows three lines of context, and hunks whose context touches are one")
    return Diff(path, f"{where}:{first}", edits)


class Conflict(Exception):
    """Two changes to the same lines of a file, made differently."""


def merge(changes):
    """One list of edits that makes every change: changes is [(name, edits)],
    in order. Lines that two changes put in at one place go in both, in
    order; an edit that two make alike is made once. Raises Conflict where
    two change the same line differently."""
    placed = []
    for order, (name, edits) in enumerate(changes):
        for edit in edits:
            placed.append((edit.a, edit.b > edit.a, order, edit, name))
    placed.sort(key=lambda item: item[:3])
    merged = []
    owners = []
    for a, _, order, edit, name in placed:
        if merged and edit.a < edit.b and merged[-1].same(edit):
            continue
        if merged and edit.a < merged[-1].b:
            first, second = sorted([owners[-1], (order, name)])
            raise Conflict(f"{first[1]} and {second[1]} both change line {edit.a + 1}, differently")
        merged.append(edit)
        owners.append((order, name))
    return merged


def rebase(edits, base_edits, base_length):
    """The edits, made to a file after base_edits, as edits of the file
    before them; None where one touches a line that base_edits made, or a
    place beside one."""
    origin = []  # for each line after base_edits, its line before them, or None
    at = 0
    for edit in base_edits:
        origin += list(range(at, edit.a)) + [None] * len(edit.new)
        at = edit.b
    origin += list(range(at, base_length))
    rebased = []
    for edit in edits:
        if edit.a < edit.b:
            span = origin[edit.a:edit.b]
            if None in span or span != list(range(span[0], span[0] + len(span))):
                return None
            rebased.append(Edit(span[0], span[-1] + 1, edit.new))
            continue
        after = origin[edit.a] if edit.a < len(origin) else base_length
        before = origin[edit.a - 1] if edit.a > 0 else -1
        if after is None or before is None or before != after - 1:
            return None
        rebased.append(Edit(after, after, edit.new))
    return rebased


# -- A program's page ------------------------------------------------------------

class Experiment:
    def __init__(self, number, why, diff, text):
        self.number = number
        self.why = why
        self.diff = diff
        self.text = text  # the program's file with the change made
        self.outcome = None


class Form:
    def __init__(self, number, why, diff, text):
        self.number = number
        self.why = why
        self.diff = diff
        self.text = text  # the program's file with the form made
        self.cxx14 = ""  # the code that needs C++14, or ""
        self.withs = {}  # experiment number: (its diff after the form, the file with both, its outcome there)


class Page:
    """A program's page, read in whole: its experiments and its forms."""

    def __init__(self, name, path):
        self.name = name
        self.path = path
        self.experiments = []
        self.forms = []
        self.texts = ""  # every text that a transcript of the page shows, each followed by a newline
        self.puts = ""  # every line that a change puts in
        self.prose = []  # each paragraph of why, as one line


def opening_of(name, source_link):
    return [f"# {name}", f"[`{os.path.basename(source_link)}`]({source_link}) is the program. How to try each change "
            "below: [README](../README.md#try-it)."]


def outcome_of(block, where):
    """The outcome that a block after a diff states, or None where it states
    none: a console block's run, or the paragraph of a compile error or of
    std::terminate."""
    if block.kind == "fence" and block.info == "console":
        try:
            run = reader.read_transcript(block.body)
        except ValueError as error:
            raise DocumentError(f"{where}: {error}") from None
        rendered = reader.render_transcript(run).splitlines()
        if rendered != block.body:
            raise DocumentError(f"{where}: read back, the transcript would be:\n" + "\n".join(rendered))
        return reader.Outcome("run", run=run)
    if block.kind != "paragraph":
        return None
    first = block.body[0]
    compile_outcome = re.fullmatch(r"Does not compile at `([^`]+)`: (.+)\.", first)
    terminate = re.fullmatch(r"`([A-Za-z_][A-Za-z0-9_:]*)` leaves `main`, and std::terminate ends it\.", first)
    if compile_outcome:
        if len(block.body) > 1:
            raise DocumentError(f"{where}: \"Does not compile at\" is a paragraph of one line")
        return reader.Outcome("compile", code=compile_outcome.group(1), reason=compile_outcome.group(2))
    if terminate:
        outcome = reader.Outcome("terminate", type_name=terminate.group(1))
        said = " ".join(block.body[1:])
        if said:
            shown = reader.at_a_terminal(terminate.group(1))
            if said != shown:
                raise DocumentError(f"{where}: after its outcome, the experiment says what a terminal shows as "
                                    f"tests/claims/terminate.txt has it:\n  {shown}\nnot:\n  {said}")
        return outcome
    if reader.loose(block.words()) in ("compile", "terminate"):
        raise DocumentError(f"{where}: not written as its marker: an outcome is written \"Does not compile at `code`: "
                            "reason.\" or \"`type` leaves `main`, and std::terminate ends it.\", not: " + first)
    return None


def read_page(page_path, text, source, source_path, source_link, errors_table=reader.ERRORS_TABLE):
    """Reads a program's page against its source (a reader.Source), whose file
    is source_path from the repository's root and source_link from the page;
    returns its Page, or raises DocumentError saying why and where."""
    name = source.name
    blocks = parse(page_path, text)
    known_reasons = reader.reasons(errors_table)
    page = Page(name, page_path)
    opening = opening_of(name, source_link)
    if (len(blocks) < 2 or blocks[0].render() != opening[:1] or blocks[1].kind != "paragraph"
            or " ".join(blocks[1].body) != opening[1]):
        raise DocumentError(f"{page_path}:1: a page opens with its heading and a link to its program, as:\n"
                            + "\n".join(opening))
    code = source.code()
    position = 2

    def where_of(block):
        return f"{page_path}:{block.first}"

    def take(kind, info=None):
        nonlocal position
        if position < len(blocks) and blocks[position].kind == kind and (info is None or blocks[position].info == info):
            position += 1
            return blocks[position - 1]
        return None

    def expect_diff(base_text):
        block = take("fence", "diff")
        if block is None:
            at = where_of(blocks[position]) if position < len(blocks) else f"{page_path}: the end"
            raise DocumentError(f"{at}: the change comes here, after its paragraph of why, as a ```diff block")
        return read_diff(block.body, source_path, base_text, page_path, block.first + 1)

    def expect_outcome(diff_text):
        if position >= len(blocks):
            raise DocumentError(f"{page_path}: the end: the outcome of the change comes here")
        block = blocks[position]
        outcome = outcome_of(block, where_of(block))
        if outcome is None:
            raise DocumentError(f"{where_of(block)}: the outcome of the change comes here, after its diff: a "
                                "```console block of its run, or \"Does not compile at `code`: reason.\", or "
                                "\"`type` leaves `main`, and std::terminate ends it.\"")
        take(block.kind)
        if outcome.kind == "run":
            page.texts += outcome.run.out + "\n" + outcome.run.err + "\n"
        if outcome.kind == "compile":
            if outcome.reason not in known_reasons:
                raise DocumentError(f"{where_of(block)}: tests/claims/compile_errors.txt words no such reason (it has: "
                                    f"{'; '.join(known_reasons)}): {outcome.reason}")
            times = reader.count(reader.code_of(diff_text), outcome.code)
            if times != 1:
                raise DocumentError(f"{where_of(block)}: `{outcome.code}` stands {times} times in the code with the "
                                    "change made, not once")
        if outcome.kind == "terminate" and reader.count(code, outcome.type) == 0:
            raise DocumentError(f"{where_of(block)}: the program has no `{outcome.type}`")
        return outcome

    def why(block, opens=""):
        if block is None or not block.body[0].startswith(opens) or (not opens and block.body[0].startswith("With it")):
            return None
        marker = reader.loose(block.words()[len(opens):])
        if re.search(r"C\+\+ ?[0-9]", block.words()):
            raise DocumentError(f"{where_of(block)}: not written as its marker: a form that needs a newer standard "
                                "says so after its diff, \"Needs C++14, for `code`.\", and a paragraph of why names "
                                f"none: {block.words()}")
        if marker:
            raise DocumentError(f"{where_of(block)}: not written as its marker, or where no marker stands: "
                                f"{block.words()}")
        page.prose.append((where_of(block), block.words()))
        return block.words()

    def next_why(opens=""):
        """The next paragraph of why, opening so, taken; or None."""
        nonlocal position
        if position == len(blocks) or blocks[position].kind != "paragraph":
            return None
        said = why(blocks[position], opens)
        if said is not None:
            position += 1
        return said

    if take("heading") is None or blocks[position - 1].render() != ["## Try it"]:
        at = blocks[position - 1] if position - 1 < len(blocks) else blocks[-1]
        raise DocumentError(f"{where_of(at)}: not written as its marker: the page's experiments come under "
                            f"\"## Try it\", after its opening, not: {at.render()[0]}")
    while True:
        said = next_why()
        if said is None:
            break
        diff = expect_diff(source.text)
        experiment = Experiment(len(page.experiments) + 1, said, diff, diff.apply(source.text))
        experiment.outcome = expect_outcome(experiment.text)
        page.experiments.append(experiment)
    if not page.experiments:
        at = where_of(blocks[position]) if position < len(blocks) else f"{page_path}: the end"
        raise DocumentError(f"{at}: under \"## Try it\", each experiment is a paragraph of why, its diff and its "
                            "outcome, and the page has at least one")

    if position < len(blocks) and blocks[position].kind == "heading":
        heading = blocks[position]
        if heading.render() != ["## Instead"]:
            raise DocumentError(f"{where_of(heading)}: not written as its marker: the forms to write instead come "
                                f"under \"## Instead\", not: {heading.render()[0]}")
        position += 1
        while True:
            said = next_why()
            if said is None:
                break
            diff = expect_diff(source.text)
            form = Form(len(page.forms) + 1, said, diff, diff.apply(source.text))
            needs = take("paragraph")
            if needs is not None:
                cxx14 = re.fullmatch(r"Needs C\+\+14, for `([^`]+)`\.", " ".join(needs.body))
                if cxx14:
                    form.cxx14 = cxx14.group(1)
                    if reader.count(reader.code_of(form.text), form.cxx14) == 0:
                        raise DocumentError(f"{where_of(needs)}: form {form.number} needs C++14 for "
                                            f"`{form.cxx14}`, which it does not write")
                else:
                    position -= 1
            while True:
                paragraph = blocks[position] if position < len(blocks) else None
                said = next_why("With it, ")
                if said is None:
                    break
                with_diff = expect_diff(form.text)
                with_text = with_diff.apply(form.text)
                rebased = rebase(with_diff.edits, form.diff.edits, len(file_lines(source.text)))
                matched = [e for e in page.experiments if rebased is not None and len(rebased) == len(e.diff.edits)
                           and all(r.same(x) for r, x in zip(rebased, e.diff.edits))]
                if not matched:
                    raise DocumentError(f"{where_of(paragraph)}: \"With it, \" opens an experiment of the page made "
                                        "after the form, and no experiment makes this change")
                number = matched[0].number
                if any(number in f.withs for f in page.forms + [form]):
                    raise DocumentError(f"{where_of(paragraph)}: two forms give an outcome to the same experiment")
                form.withs[number] = (with_diff, with_text, expect_outcome(with_text))
            page.forms.append(form)
        if not page.forms:
            at = where_of(blocks[position]) if position < len(blocks) else f"{page_path}: the end"
            raise DocumentError(f"{at}: under \"## Instead\", each form is a paragraph of why and its diff")
    if position < len(blocks):
        block = blocks[position]
        raise DocumentError(f"{where_of(block)}: a {block.kind} that the page does not hold here: after an outcome "
                            "comes the next experiment's paragraph of why, \"## Instead\", or the page's end: "
                            + block.render()[0])

    page.puts = "".join(line + "\n" for e in page.experiments for line in e.diff.added())
    page.puts += "".join(line + "\n" for f in page.forms for line in f.diff.added())
    printed = source.texts + page.texts
    for where, said in page.prose:
        fault = reader.prose_fault(said, code + "\n" + page.puts, printed)
        if fault:
            raise DocumentError(f"{where}: {fault}")
    return page
