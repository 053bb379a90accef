"""The reader of a program's source: what its comments say, read in whole.

A program's file is its handout. Its comments are, in this notation:

  opening     // text          what the program shows, in at most five lines
              //               of prose; then its run as a transcript, in
              //   $ ./a.out   cram's notation: the command, the lines as they
              //   70 (no-eol) appear, (no-eol) after a last line with no
              //   [1]         newline, [N] a status other than 0
  notes       // Not for your own code: text.
              // Not needed for the lesson: text.
                               each one line, right above code that is the
                               lesson's form, which the program's page shows
                               what to write instead of, or that the lesson
                               does not need; it names some of that code (the
                               declaration or statement that starts below it)

A run writes to standard output only ("$ ./a.out"), or to both streams
("$ ./a.out 2>/dev/null", then "$ ./a.out >/dev/null"), each shown apart.
Prose explains: it states no result, quotes only the program's code, states
no number but one that its code writes, holds no marker (Try it:, Instead:,
With it:) anywhere, and names nothing but its code (no file, tool, target,
platform or test): each of its plain words is a name of the code or a word
of words.txt. The comment lines other than the transcript are fewer than the
lines of code.

read_source() reads one program's file, or raises Rejected saying why.
Rendering what it read gives back every comment line byte for byte, so a
line misread or passed over is rejected. Its experiments and its forms are
on its page, which documents.py reads.
"""

import os
import re

import cxxlex

HERE = os.path.dirname(os.path.abspath(__file__))
ERRORS_TABLE = os.path.join(HERE, "compile_errors.txt")
TERMINATE_TABLE = os.path.join(HERE, "terminate.txt")
WORDS_TABLE = os.path.join(HERE, "words.txt")
TERMINATE_FIELDS = ("runtime", "launcher", "stderr", "ends", "shell", "status", "system", "platform", "where")
# The systems whose shells a row may quote, as Python's platform.system() names them.
SHELL_SYSTEMS = ("Linux", "Darwin")
MAX_COLUMNS = 110
MAX_OPENING = 5
# The two notes, each in one wording.
NOTES = ("Not for your own code: ", "Not needed for the lesson: ")
FOR_YOUR_OWN_CODE = NOTES[0]


class Rejected(Exception):
    """Why the reader rejects a program's comments."""


class Run:
    """What a run writes to each stream, and the status it ends with."""

    def __init__(self, out="", err="", status=0):
        self.out = out
        self.err = err
        self.status = status

    def __eq__(self, other):
        return (self.out, self.err, self.status) == (other.out, other.err, other.status)

    def __repr__(self):
        return f"Run({self.out!r}, {self.err!r}, {self.status})"


class Outcome:
    """What an edit leads to: a run, a compile error at code for a reason,
    or an exception of a type that leaves main."""

    def __init__(self, kind, run=None, code="", reason="", type_name=""):
        self.kind = kind
        self.run = run
        self.code = code
        self.reason = reason
        self.type = type_name



class Source:
    """A program's file, read: its run, what its opening says, and its notes."""

    def __init__(self, name, path, text):
        self.name = name
        self.path = path
        self.text = text
        self.run = None
        self.opening = ""  # the opening's prose, as one line
        self.notes = []  # (line number, the note's wording, its text)
        self.comments = {}  # line number: (indent, what follows the //)
        self.texts = ""  # every text its transcript shows, each followed by a newline

    def code(self):
        """The code, each comment line left empty."""
        return code_of(self.text, self.comments)


def code_of(text, comments=None):
    """The text with each line that is a comment alone left empty, so that
    the lines keep their numbers."""
    if comments is None:
        comments = comment_lines(text)
    return "".join(("" if number in comments else line) + "\n"
                   for number, line in enumerate(text.split("\n")[:-1], 1))


def code_only(text):
    """The code without its comment lines, and without a blank line that
    follows another or ends the file."""
    comments = comment_lines(text)
    lines = []
    for number, line in enumerate(text.split("\n")[:-1], 1):
        if number in comments or (line == "" and (not lines or lines[-1] == "")):
            continue
        lines.append(line)
    while lines and lines[-1] == "":
        lines.pop()
    return "".join(line + "\n" for line in lines)


def count(text, piece):
    return text.count(piece) if piece else 0


def place_at(code, at, piece):
    """The line, and the first and last column, of the piece that stands at
    offset at in the code, from 1."""
    line = code.count("\n", 0, at) + 1
    column = at - (code.rfind("\n", 0, at) + 1) + 1
    return line, column, column + len(piece) - 1


def read_table(table):
    """A table of tests/claims, as it stands; raises Rejected where a line
    ends in CR LF, which reading it by lines would pass over."""
    with open(table, encoding="utf-8", newline="") as f:
        text = f.read()
    try:
        check_line_ends(text)
    except Rejected as error:
        raise Rejected(f"tests/claims/{os.path.basename(table)}: {error}") from None
    return text


def reasons(table=ERRORS_TABLE):
    """The reasons that compile_errors.txt words, in order; raises Rejected
    where it words one twice."""
    found = []
    for line in read_table(table).split("\n"):
        if line.startswith("reason: "):
            reason = line[len("reason: "):]
            if reason in found:
                raise Rejected(f"tests/claims/compile_errors.txt words the reason \"{reason}\" twice")
            found.append(reason)
    return found


def terminate_rows(table=TERMINATE_TABLE):
    """The rows of terminate.txt, each a dict of its fields; raises Rejected
    at a line that is not one of its fields."""
    rows = []
    for number, line in enumerate(read_table(table).split("\n"), 1):
        field = re.fullmatch(r"([a-z]+): ?(.*)", line)
        if line.startswith("#"):
            continue
        if line == "":
            if rows and rows[-1]:
                rows.append({})
            continue
        if not field or field.group(1) not in TERMINATE_FIELDS:
            raise Rejected(f"tests/claims/terminate.txt: line {number}: a field is one of "
                           f"{', '.join(TERMINATE_FIELDS)}, then a colon: {line}")
        if not rows:
            rows.append({})
        if field.group(1) in rows[-1]:
            raise Rejected(f"tests/claims/terminate.txt: line {number}: a row gives {field.group(1)} twice")
        rows[-1][field.group(1)] = field.group(2)
    rows = [row for row in rows if row]
    for row in rows:
        missing = [name for name in ("runtime", "launcher", "stderr", "ends", "platform", "where") if name not in row]
        if missing:
            raise Rejected(f"tests/claims/terminate.txt: the row for {row.get('runtime', '?')} lacks {missing[0]}")
        if not ("shell" in row) == ("status" in row) == ("system" in row):
            raise Rejected(f"tests/claims/terminate.txt: the row for {row['runtime']} gives a shell's words, "
                           "status and system together, or none of them")
        if "system" in row and row["system"] not in SHELL_SYSTEMS:
            raise Rejected(f"tests/claims/terminate.txt: the row for {row['runtime']} quotes the shell of "
                           f"{row['system']}, which is none of {', '.join(SHELL_SYSTEMS)}")
    return rows


def at_a_terminal(type_name, table=TERMINATE_TABLE):
    """What a learner sees at a terminal when an exception of the type leaves
    main: the words that follow its outcome, made from the one row of
    terminate.txt that says what the shell then says."""
    rows = [row for row in terminate_rows(table) if "shell" in row]
    if len(rows) != 1:
        raise Rejected(f"tests/claims/terminate.txt: {len(rows)} rows say what the shell says, not one")
    row = rows[0]
    signal = re.fullmatch(r"signal (SIG[A-Z]+)", row["ends"])
    status = row["status"]
    if (not signal or not status.isdigit() or not 128 < int(status) < 256 or row["launcher"] != "native" or not row["stderr"].endswith("\\n")
            or "\\n" in row["stderr"][:-2]):
        raise Rejected("tests/claims/terminate.txt: the row that says what the shell says is a native run that ends "
                       "with a signal, writes one line, and gives the status a shell then has (128 and more)")
    written = row["stderr"][:-2].replace("<type>", type_name)
    return (f"At a terminal on {row['platform']}, built with g++, it writes \"{written}\" and aborts: the shell "
            f"says \"{row['shell']}\" (or \"{row['shell']} (core dumped)\" where core files are on), and `echo $?` "
            f"prints {status}, which is 128 plus {int(status) - 128}, the number of {signal.group(1)}.")


def loose(text):
    """Which marker a prose line seems to give, in any case or spacing:
    try, instead, with, compile, terminate, or nothing."""
    lower = re.sub(r"[ \t]+", " ", text.lower())
    if re.search(r"try[ _-]*it", lower):
        return "try"
    if re.match(r" ?instead", lower):
        return "instead"
    if re.match(r" ?with it", lower):
        return "with"
    if re.search(r"does ?not ?compile", lower):
        return "compile"
    if re.search(r"terminate[^.]* ends? (it|the)", lower):
        return "terminate"
    return ""


def marker_in(text):
    """Which marker the text seems to give at its start, as loose() finds
    them, or anywhere in it as "Instead:" or "With it:"."""
    found = re.search(r"(?<![a-z])(instead|with it) ?:", re.sub(r"[ \t]+", " ", text.lower()))
    if found:
        return "instead" if found.group(1) == "instead" else "with"
    return loose(text)


def read_transcript(lines):
    """A transcript's lines, without their comment and indent, as a Run; raises
    ValueError where it is not one."""
    out = {"out": "", "err": ""}
    status = first_status = 0
    runs = 0
    split = False
    state = "none"
    stream = "out"
    for line in lines:
        command = re.fullmatch(r"\$ (.*)", line)
        if command:
            command = command.group(1)
            runs += 1
            if runs == 1 and command == "./a.out":
                stream = "out"
            elif runs == 1 and command == "./a.out 2>/dev/null":
                split = True
                stream = "out"
            elif runs == 2 and split and command == "./a.out >/dev/null":
                stream = "err"
                first_status = status
            else:
                raise ValueError("a transcript runs `./a.out`, or `./a.out 2>/dev/null` then `./a.out >/dev/null`, "
                                 f"and nothing else: `{command}`")
            status = 0
            state = "lines"
        elif state == "none":
            raise ValueError(f"a transcript starts with its command: {line}")
        elif state == "done":
            raise ValueError(f"only the next command follows a run's status: {line}")
        elif re.fullmatch(r"\[([0-9]+)\]", line):
            status = int(line[1:-1])
            if not re.fullmatch(r"[1-9][0-9]*", line[1:-1]) or status > 255:
                raise ValueError(f"an exit status is shown from [1] to [255], and 0 not at all: {line}")
            state = "done"
        elif state == "closed":
            raise ValueError(f"(no-eol) marks a run's last line, and a line follows it: {line}")
        elif line.startswith("> "):
            raise ValueError(f"a line that starts with \"> \" would go on the command before it, as cram reads it: {line}")
        elif re.search(r" \((re|glob|esc)\)$", line):
            raise ValueError(f"a transcript's lines are literal, with no ({line.rsplit('(', 1)[1]}: {line}")
        elif re.fullmatch(r"(.+) \(no-eol\)", line):
            out[stream] += line[: -len(" (no-eol)")]
            state = "closed"
        elif "no-eol" in line:
            raise ValueError(f"(no-eol) ends a line, after one space: {line}")
        else:
            out[stream] += line + "\n"
    if runs == 0:
        raise ValueError("a transcript starts with its command")
    if split and runs == 1:
        raise ValueError("`./a.out 2>/dev/null` is followed by `./a.out >/dev/null`")
    if runs == 2 and first_status != status:
        raise ValueError(f"both runs of one program end alike, and these show [{first_status}] and [{status}]")
    return Run(out["out"], out["err"], status)


def render_stream(text):
    """A stream's text as transcript lines, each ending with a newline."""
    lines = ""
    for line in text.splitlines(True):
        lines += line if line.endswith("\n") else line + " (no-eol)\n"
    return lines


def render_transcript(run):
    """The transcript of a run, each line ending with a newline."""
    shown = f"[{run.status}]\n" if run.status != 0 else ""
    if run.err == "":
        return "$ ./a.out\n" + render_stream(run.out) + shown
    return ("$ ./a.out 2>/dev/null\n" + render_stream(run.out) + shown +
            "$ ./a.out >/dev/null\n" + render_stream(run.err) + shown)


def numbers_of(code):
    """The numbers that the code writes, as its tokens have them."""
    numbers = set()
    for line in code.split("\n"):
        try:
            numbers |= {t.text for t in cxxlex.lex(line + "\n") if t.kind == cxxlex.NUMBER}
        except cxxlex.LexError:
            continue
    return numbers


def prose_fault(text, code, printed):
    """Why a paragraph of prose states a result, or "": it may not say print,
    status, exit or a stream; what it quotes in backticks must stand in the
    code and in none of the printed texts; a number outside backticks is one
    that the code writes; and no line that a run prints, with a number or
    more than one word, stands in it."""
    lower = re.sub(r" +", " ", text.lower())
    said = re.search(r"(^|[^a-z])(print|prints|printed|printing|status|exit|exits|exited|stdout|stderr)([^a-z]|$)", lower)
    if said:
        said = said.group(2)
    else:
        said = re.search(r"standard (output|error)|(writes|returns|gives) [0-9]", lower)
        said = said.group(0) if said else ""
    if said:
        return f"prose says what a run does (\"{said}\"); a transcript shows it: {text}"
    rest = text
    while True:
        quoted = re.match(r"[^`]*`([^`]*)`(.*)", rest)
        if not quoted:
            break
        piece, rest = quoted.group(1), quoted.group(2)
        if piece == "":
            return f"prose quotes nothing between two backticks: {text}"
        if piece in printed:
            return f"prose quotes `{piece}`, which a run prints; a transcript shows it: {text}"
        if piece not in code:
            return f"prose quotes `{piece}`, which is neither the program's code nor an edit's: {text}"
    if "`" in rest:
        return f"prose has a backtick that nothing closes: {text}"
    outside = re.sub(r"`[^`]*`", " ", text)
    numbers = numbers_of(code)
    for number in re.findall(r"(?<![A-Za-z0-9_])[0-9](?:[0-9A-Za-z_]|[.'](?=[0-9A-Za-z_]))*", outside):
        if number not in numbers:
            return (f"prose states the number {number}, which is not a number that the program's code or an edit "
                    f"writes; a transcript shows a result: {text}")
    # A printed line of one word alone may be a word of the prose.
    for line in printed.split("\n"):
        line = line.strip()
        if re.search(r"[0-9]|[A-Za-z].* ", line) and re.search(
                rf"(?<![A-Za-z0-9_]){re.escape(line)}(?![A-Za-z0-9_])", outside):
            return f"prose says \"{line}\", which a run prints; a transcript shows it: {text}"
    return ""


def check_line_ends(text):
    """Raises Rejected where a line ends in CR LF, saying how to mend it."""
    if "\r" in text:
        line = text.count("\n", 0, text.index("\r")) + 1
        raise Rejected(f"line {line} ends in CR LF, and every line must end in LF alone: git checks the "
                       "repository out so (.gitattributes); convert a copy made some other way, with dos2unix "
                       "or your editor's line-end setting")


def check_text(text):
    """Raises Rejected where the text is not one the reader reads: a source is
    printable ASCII in lines that end with a newline."""
    if not text.endswith("\n"):
        raise Rejected("the source does not end with a newline")
    check_line_ends(text)
    for line in text.split("\n"):
        if re.search(r"[^ -~]", line):
            raise Rejected(f"a line holds a byte that is not printable ASCII (a tab, or another encoding's): {line}")


def comment_lines(text):
    """The numbers, from 1, of the lines that are a comment alone, each with
    its indent and what follows the //; raises Rejected where a comment stands
    anywhere else, or a line goes on to the next."""
    try:
        tokens = cxxlex.lex(text)
    except cxxlex.LexError as error:
        raise Rejected(str(error)) from None
    lines = text.split("\n")
    found = {}
    raw = []
    for token in tokens:
        if token.kind == cxxlex.RAW_STRING:
            raw.append((token.start, token.end))
        if token.kind not in (cxxlex.LINE_COMMENT, cxxlex.BLOCK_COMMENT):
            continue
        line = lines[token.line - 1]
        if token.kind == cxxlex.BLOCK_COMMENT or line[: token.column - 1].strip() != "":
            raise Rejected(f"line {token.line}: a comment stands on lines of its own, never after code or in /* */: {line}")
        if "\n" in token.text:
            raise Rejected(f"line {token.line}: a comment line ends with a backslash, which joins the next line to it")
        found[token.line] = (line[: token.column - 1], line[token.column + 1:])
    offset = 0
    for number, line in enumerate(lines, 1):
        end = offset + len(line)
        if line.endswith("\\") and not any(start <= end - 1 < stop for start, stop in raw):
            raise Rejected(f"line {number}: a line ends with a backslash, which joins the next line to it: {line}")
        offset = end + 1
    return found


def names_below(tokens, line):
    """The names (identifiers and keywords) of the declaration or statement
    that starts on the line after the given one: up to its ; or its closing
    }, or, for a directive, its line."""
    names = set()
    depth = 0
    below = [t for t in tokens if t.line > line]
    for token in below:
        if below[0].text == "#" and token.line != below[0].line:
            break
        if token.kind == cxxlex.IDENTIFIER:
            names.add(token.text)
        if token.text in "([{":
            depth += 1
        elif token.text in ")]}":
            depth -= 1
        if depth == 0 and token.text in (";", "}"):
            break
    return names


def prose_words(table=WORDS_TABLE):
    """The plain words of words.txt; raises Rejected at a line that is not one."""
    words = set()
    lines = read_table(table).split("\n")
    if lines[-1] == "":
        lines.pop()
    for number, line in enumerate(lines, 1):
        if line.startswith("#"):
            continue
        if not re.fullmatch(r"[a-z]+", line):
            raise Rejected(f"tests/claims/words.txt: line {number}: a line is a word in lower case, or a comment: {line}")
        words.add(line)
    return words


def name_fault(text, code, words=None):
    """Why a paragraph of a source's prose names something other than its
    code, or "": a word that is not a plain word of the language (lower case,
    or capitalised where a sentence begins, or a number) stands in the code,
    and each part of a plain word is a name of the code or a word of
    words.txt, which holds no name of a file, a tool, a target or a test."""
    if words is None:
        words = prose_words()
    names = {t.text for t in cxxlex.lex(code) if t.kind == cxxlex.IDENTIFIER}
    said = text.split()
    for i, word in enumerate(said):
        bare = re.sub(r"'s$", "", word.strip(".,;:!?()\"'`"))
        if not re.search(r"[A-Za-z0-9]", bare):
            continue
        opens = i == 0 or said[i - 1].endswith((".", "!", "?"))
        plain = (re.fullmatch(r"[a-z]+(-[a-z]+)*", bare) or re.fullmatch(r"[0-9]+", bare)
                 or (opens and re.fullmatch(r"[A-Z][a-z]*(-[a-z]+)*", bare)))
        if not plain and bare not in code:
            return f"prose names `{bare}`, which is not the program's code: a source names no file, tool or platform: {text}"
        for part in bare.split("-") if plain and not bare.isdigit() else []:
            if part not in names and part.lower() not in names | words:
                return (f"prose says `{part}`, which is neither a name of the program's code nor a word of "
                        f"tests/claims/words.txt, where no file, tool, target or test is named: {text}")
    return ""


def read_source(path, name=None, text=None):
    """Reads the program at path (or its text, where given), and returns its
    Source; raises Rejected, saying why, where it cannot."""
    if name is None:
        name = os.path.splitext(os.path.basename(path))[0]
    if text is None:
        with open(path, encoding="ascii", errors="surrogateescape", newline="") as source:
            text = source.read()
    try:
        return _read(path, name, text)
    except Rejected as error:
        raise Rejected(f"{name}: {error}") from None


def _read(path, name, text):
    check_text(text)
    comments = comment_lines(text)
    source = Source(name, path, text)
    source.comments = comments
    lines = text.split("\n")[:-1]
    code = source.code()
    for number in comments:
        if len(lines[number - 1]) > MAX_COLUMNS:
            raise Rejected(f"line {number}: a comment line is longer than clang-format's {MAX_COLUMNS} columns, "
                           "so it would be rewrapped")
        if re.search(r"[ \t]$", lines[number - 1]):
            raise Rejected(f"line {number}: a comment line ends with white space, which clang-format strips")
    if 1 not in comments or comments[1][0] != "":
        raise Rejected("the file opens with no comment")

    # The opening: prose, a blank comment line, the transcript.
    number = 1
    prose = []
    while number in comments and comments[number][0] == "" and re.fullmatch(r" [^ ].*", comments[number][1]):
        prose.append(comments[number][1][1:])
        number += 1
    if not prose:
        raise Rejected("line 1: the file opens with what it shows, in prose (// text)")
    if len(prose) > MAX_OPENING:
        raise Rejected(f"line {MAX_OPENING + 1}: the opening says what the program shows in at most {MAX_OPENING} "
                       "lines, then shows its run")
    if number not in comments or comments[number] != ("", ""):
        rest = "//" + comments[number][1] if number in comments else lines[number - 1]
        raise Rejected(f"line {number}: a blank comment line comes between the opening's prose and its transcript: "
                       f"{rest}")
    number += 1
    transcript_at = number
    shown = []
    while number in comments and comments[number][0] == "" and comments[number][1].startswith("   "):
        if comments[number][1].startswith("    "):
            raise Rejected(f"line {number}: after //, three spaces begin a transcript's line: //{comments[number][1]}")
        shown.append(comments[number][1][3:])
        number += 1
    if not shown:
        raise Rejected(f"line {transcript_at}: the opening shows the program's run, as a transcript after its prose")
    if number in comments and comments[number][0] == "":
        raise Rejected(f"line {number}: the opening ends with its transcript: a source holds its run and its notes "
                       "alone, and its experiments and forms are on its page: //" + comments[number][1])
    try:
        source.run = read_transcript(shown)
    except ValueError as error:
        raise Rejected(f"line {transcript_at}: {error}") from None
    source.texts = source.run.out + "\n" + source.run.err + "\n"
    source.opening = " ".join(prose)
    for at, said in enumerate(prose + [source.opening], 1):
        if marker_in(said):
            raise Rejected(f"line {min(at, len(prose))}: a source holds no marker: its experiments and forms are on "
                           f"its page: {said}")
    rendered = {n + 1: ("", " " + line) for n, line in enumerate(prose)}
    rendered[len(prose) + 1] = ("", "")
    for n, line in enumerate(render_transcript(source.run).splitlines()):
        rendered[transcript_at + n] = ("", "   " + line)
    opening_end = transcript_at + len(shown)

    # The notes: a line each, right above the code that each names.
    tokens = [t for t in cxxlex.lex(text) if t.kind not in (cxxlex.LINE_COMMENT, cxxlex.BLOCK_COMMENT)]
    for number in sorted(comments):
        if number < opening_end:
            continue
        indent, rest = comments[number]
        if number - 1 in comments or number + 1 in comments:
            raise Rejected(f"line {number}: a note is one line, where code stands: //{rest}")
        note = next((n for n in NOTES if rest.startswith(" " + n)), None)
        said = rest[1:]
        if note is None:
            raise Rejected(f"line {number}: a comment after the opening is a note, in one of its two wordings: "
                           f"\"// {NOTES[0]}...\" or \"// {NOTES[1]}...\", not: //{rest}")
        said = rest[1 + len(note):]
        if not re.fullmatch(r"[^ ].*\.", said):
            raise Rejected(f"line {number}: a note is a sentence of prose after its wording: //{rest}")
        if marker_in(said):
            raise Rejected(f"line {number}: a source holds no marker: its experiments and forms are on its page: "
                           f"//{rest}")
        if number == len(lines) or not lines[number].strip():
            raise Rejected(f"line {number}: a note stands right above the code that it is about: //{rest}")
        below = names_below(tokens, number)
        if not set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", said)) & below:
            raise Rejected(f"line {number}: a note names some of the code that it stands above, and this one names "
                           f"nothing of \"{lines[number].strip()}\" and what it opens: //{rest}")
        source.notes.append((number, note, said))
        rendered[number] = (indent, " " + note + said)
    for number, (indent, rest) in sorted(comments.items()):
        back = rendered.get(number)
        if back != (indent, rest):
            raise Rejected(f"line {number}: read back, the comment would be \"{back[0] if back else ''}//"
                           f"{back[1] if back else ''}\", not \"{indent}//{rest}\"")
    for said in [source.opening] + [said for _, _, said in source.notes]:
        fault = prose_fault(said, code, source.texts) or name_fault(said, code)
        if fault:
            raise Rejected(fault)
    code_lines = sum(1 for line in code.split("\n") if line.strip())
    other = len(comments) - len(shown)
    if other >= code_lines:
        raise Rejected(f"its comment lines other than the transcript are {other}, and its lines of code {code_lines}: "
                       "a handout holds more code than comment")
    return source


def combined_file(name, text, source):
    """The program as you would write it: the text with every form made,
    under one comment that says what the file is, and none of the lesson's
    comments."""
    head = (f"// {name} as you would write it: every form to write instead that the\n"
            f"// page beside {source} shows, made, and none of its lesson's\n"
            f"// comments. The tests write this file; edit {source} instead.\n")
    return head + "\n" + code_only(text)


def read_plain(text, name="a file"):
    """Reads a file that holds no claim: its one comment opens it, and is
    prose that states no result. Raises Rejected where it holds more."""
    try:
        check_text(text)
        comments = comment_lines(text)
    except Rejected as error:
        raise Rejected(f"{name}: {error}") from None
    if 1 not in comments:
        raise Rejected(f"{name}: no comment opens it, to say what it is")
    paragraph = ""
    for number in sorted(comments):
        rest = comments[number][1]
        if number > 1 and number - 1 not in comments:
            raise Rejected(f"{name}: line {number}: a comment beyond the one that opens the file: //{rest}")
        if comments[number][0] != "":
            raise Rejected(f"{name}: line {number}: the opening comment is not indented: //{rest}")
        if rest == "":
            continue
        prose = re.fullmatch(r" ([^ ].*)", rest)
        if not prose or loose(prose.group(1)):
            raise Rejected(f"{name}: line {number}: holds a claim or a marker, where it holds prose alone: //{rest}")
        paragraph += " " + prose.group(1)
    code = "".join(line + "\n" for n, line in enumerate(text.split("\n")[:-1], 1) if n not in comments)
    fault = prose_fault(paragraph.strip(), code, "")
    if fault:
        raise Rejected(f"{name}: {fault}")
