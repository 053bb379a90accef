"""What a compiler says about a copy, as it prints it, or as a build tool
passes it on: the first error about the copy, where it stands, and the words
that come with it.

The forms read:
  g++ and clang   file:line:column: error: words, and notes after it, each
                  "file:line:column: note: words"; g++ 16 nests what goes
                  with an error under it, each item on a line of its own
                  that an indent and a bullet open
  cl              file(line,column): error C2248: words, or file(line): ...
  clang-cl        file(line,column): error: words
  MSBuild         either of the last two, indented, with " : " for ": "
                  after clang-cl's category, and " [project]" at the end
"""

import re

ESCAPE = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")
GNU = re.compile(r"\s*(?P<file>.+?):(?P<line>[0-9]+):(?:(?P<column>[0-9]+):)? "
                 r"(?P<category>fatal error|error|warning|note): (?P<words>.*)")
MSVC = re.compile(r"\s*(?P<file>.+?)\((?P<line>[0-9]+)(?:,(?P<column>[0-9]+))?\)\s?:\s"
                  r"(?P<category>fatal error|error|warning|note|message)\s?(?P<code>C[0-9]+)?\s?:\s(?P<words>.*)")
# What goes with a g++ 16 error, nested under it.
BULLET = re.compile(r"\s+[\u2022*] (?P<words>.*)")
# g++'s echo of a source line, and its caret line, after the line's number.
GUTTER = re.compile(r"\s*[0-9]* \|")
# MSBuild's project at the end of each line, as distinct from a compiler's
# own brackets there, such as g++'s [-Werror=unused-variable].
PROJECT = re.compile(r" \[[^]]*\.[a-z]*proj\]$")


class Diagnostic:
    def __init__(self, file, line, column, category, words):
        self.file = file
        self.line = line
        self.column = column  # or None, where the compiler gives none
        self.category = category
        self.words = words

    def is_error(self):
        return self.category.endswith("error")


class FirstError:
    """The first error about the copy: its line and column, from 1 (the column
    None where the compiler gives none), and its words, then those of what the
    compiler says with it, one item a line."""

    def __init__(self, line, column, words):
        self.line = line
        self.column = column
        self.words = words

    def __repr__(self):
        return f"FirstError({self.line}, {self.column}, {self.words!r})"


def parse(line):
    """The diagnostic that a line of output is, or None."""
    line = PROJECT.sub("", line)
    for pattern in (MSVC, GNU):
        match = pattern.fullmatch(line)
        if match:
            words = match.group("words")
            code = match.groupdict().get("code")
            if code:
                words = f"{code}: {words}"
            column = match.group("column")
            return Diagnostic(match.group("file").strip(), int(match.group("line")),
                              int(column) if column else None, match.group("category"), words)
    return None


def names(path, name):
    """Whether a diagnostic's file is the copy, named name."""
    return re.split(r"[/\\]", path)[-1] == name


def first_error(log, name, source):
    """The compiler's first error about the file called name, whose text is
    source, in the log; or None where it gives none. A warning made an error
    is no error of the code. The copy's own lines, which clang echoes as they
    are and g++ after a line number, are not read: text in them that looks
    like a diagnostic is none."""
    echoes = {line.strip() for line in source.splitlines() if line.strip()}
    found = None
    words = []
    leads = False
    for line in ESCAPE.sub("", log.replace("\r", "")).splitlines():
        if line.strip() in echoes or GUTTER.match(line):
            continue
        diagnostic = parse(line)
        if found is not None:
            bullet = BULLET.fullmatch(line) if diagnostic is None else None
            if bullet:
                words.append(bullet.group("words"))
                continue
            if diagnostic is None:
                continue
            # What the compiler says with its first error: its notes, and an
            # error that a note leads up to ("conversion of argument 2 would
            # be ill-formed:"), as g++ gives a candidate's reason; any other
            # error or warning is the next one.
            is_note = diagnostic.category in ("note", "message")
            if not is_note and not leads:
                break
            leads = is_note and diagnostic.words.endswith(":")
            words.append(diagnostic.words)
            continue
        if (diagnostic is not None and diagnostic.is_error() and names(diagnostic.file, name)
                and "[-Werror" not in diagnostic.words and not diagnostic.words.startswith("C2220:")):
            found = diagnostic
            words = [diagnostic.words]
            leads = False
    if found is None:
        return None
    return FirstError(found.line, found.column, words)
