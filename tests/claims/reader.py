"""The reader of what a program's comments claim.

Every claim is written in one notation, and this reads each comment of the
program in whole:

  prose       // text            explains; it states no result
  transcript  //   $ ./a.out     a run, in cram's notation: the command, the
              //   70 (no-eol)   lines as they appear, (no-eol) after a last
              //   [1]           line with no newline, [N] a status not 0
  code        //     -text       in a form to write instead: a line of the
              //     +text       program that it replaces, and a line to write

The program's opening comment is prose, then its run as a transcript, then
its experiments. An experiment is a paragraph whose first line is its edit,
"Try it: change `A` to `B`." or "Try it: delete `A`.", then prose, and its
outcome: either a transcript after it, or its last line is one of
  Does not compile at `<code>`: <reason>.
  `<type>` leaves main, and std::terminate ends it.
The second may go on, on lines of its own, to say what a terminal shows,
in the words that at_a_terminal() makes from terminate.txt.
A form to write instead is a comment of its own: prose, then a paragraph
"Instead:" (or "Instead (C++14, for `<code>`):"), then the form's lines,
then, for an experiment whose outcome it changes, "With it, <the
experiment's edit>:" and the outcome there. A run writes to standard output
only ("$ ./a.out"), or to both streams ("$ ./a.out 2>/dev/null", then
"$ ./a.out >/dev/null"), each shown apart.

A form's lines are a change as a code review shows it: lines marked - are
consecutive lines of the program, shown without the indent they share, and
the lines marked + after them take their place, at the same indent. A line
to add is a + line alone, after the - and + lines of one it follows.

read_program() reads one program, or raises Rejected saying why. Rendering
what it read gives back every comment line byte for byte, so a line misread
or passed over is rejected.
"""

import os
import re

import cxxlex

HERE = os.path.dirname(os.path.abspath(__file__))
ERRORS_TABLE = os.path.join(HERE, "compile_errors.txt")
TERMINATE_TABLE = os.path.join(HERE, "terminate.txt")
TERMINATE_FIELDS = ("runtime", "launcher", "stderr", "ends", "shell", "status", "system", "platform", "where")

# A comment line's place in the code, while edits are made to the code alone:
# its number as one character of Unicode's private use area, between two
# control characters, none of which a source or an edit holds.
HOLE = "\x01"
HOLE_LINE = re.compile(HOLE + "([\ue000-\uf8ff])" + HOLE)
MAX_COLUMNS = 110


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


class Experiment:
    def __init__(self, number, kind, find, put, line):
        self.number = number
        self.kind = kind  # change or delete
        self.find = find
        self.put = put  # empty for a deletion
        self.line = line  # as written, "Try it: ..."
        self.outcome = None


class Hunk:
    """Lines of the program that a form replaces, shown without the indent
    they share, and the lines that take their place."""

    def __init__(self, removed, added, where):
        self.removed = removed
        self.added = added
        self.where = where
        self.closed = False


class Form:
    def __init__(self, number, cxx14, prose, where):
        self.number = number
        self.cxx14 = cxx14  # the code that needs C++14, or ""
        self.prose = prose
        self.where = where
        self.paragraphs = []  # its lines as shown, with their marks, in paragraphs
        self.hunks = []
        self.code = None  # the program's code with this form alone made
        self.withs = {}  # experiment number: outcome with this form


class Program:
    """A program's claims, read in whole."""

    def __init__(self, name, path):
        self.name = name
        self.path = path
        self.run = None
        self.experiments = []
        self.forms = []
        self.code = ""  # the code, each comment line held out as a hole
        self.comments = []  # the comment lines, in order, for restore()
        self.combined = None  # the code with every form made
        self.texts = ""  # every text a transcript shows, each followed by a newline
        self.puts = ""  # every code that an edit or a form puts in
        self.prose = []  # every paragraph of prose, as one line each

    def restore(self, code):
        """The code, edited or not, with the program's comments in their places."""
        return HOLE_LINE.sub(lambda m: self.comments[ord(m.group(1)) - 0xE000], code)

    def withs(self):
        """Each experiment whose outcome a form changes, with that form and outcome."""
        for form in self.forms:
            for number, outcome in sorted(form.withs.items()):
                yield number, form, outcome


def code_only(code):
    """The code without its comment lines."""
    return "".join(line for line in code.splitlines(True) if not HOLE_LINE.fullmatch(line.rstrip("\n")))


def count(text, piece):
    return text.count(piece) if piece else 0


def edit(code, find, put):
    """The code with its one find replaced; raises ValueError where find
    does not stand exactly once."""
    times = count(code, find)
    if times != 1:
        raise ValueError(f"`{find}` stands {times} times in the code, not once")
    return code.replace(find, put)


def place_at(code, at, piece):
    """The line, and the first and last column, of the piece that stands at
    offset at in the code, from 1."""
    line = code.count("\n", 0, at) + 1
    column = at - (code.rfind("\n", 0, at) + 1) + 1
    return line, column, column + len(piece) - 1


def reasons(table=ERRORS_TABLE):
    """The reasons that compile_errors.txt words, in order; raises Rejected
    where it words one twice."""
    found = []
    with open(table, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("reason: "):
                reason = line[len("reason: "):].rstrip("\n")
                if reason in found:
                    raise Rejected(f"tests/claims/compile_errors.txt words the reason \"{reason}\" twice")
                found.append(reason)
    return found


def terminate_rows(table=TERMINATE_TABLE):
    """The rows of terminate.txt, each a dict of its fields; raises Rejected
    at a line that is not one of its fields."""
    rows = []
    with open(table, encoding="utf-8") as f:
        text = f.read()
    for number, line in enumerate(text.split("\n"), 1):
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


def prose_fault(text, code, printed):
    """Why a paragraph of prose states a result, or "": it may not say print,
    status, exit or a stream, and what it quotes in backticks must stand in the
    code and in none of the printed texts."""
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


class _Paragraph:
    def __init__(self, kind, where):
        self.kind = kind
        self.where = where
        self.lines = []


def read_program(path, name=None, text=None, errors_table=ERRORS_TABLE):
    """Reads the program at path (or its text, where given), and returns its
    Program; raises Rejected, saying why, where it cannot."""
    if name is None:
        name = os.path.splitext(os.path.basename(path))[0]
    if text is None:
        with open(path, encoding="ascii", errors="surrogateescape", newline="") as source:
            text = source.read()
    try:
        return _read(path, name, text, errors_table)
    except Rejected as error:
        raise Rejected(f"{name}: {error}") from None


def _read(path, name, text, errors_table):
    check_text(text)
    known_reasons = reasons(errors_table)
    comments = comment_lines(text)
    program = Program(name, path)

    # Comment lines are held out of the code as holes, so that no edit of the
    # code touches one; consecutive comment lines with one indent make a block.
    code = []
    blocks = []
    previous = None
    for number, line in enumerate(text.split("\n")[:-1], 1):
        if number not in comments:
            code.append(line + "\n")
            previous = None
            continue
        if len(line) > MAX_COLUMNS:
            raise Rejected(f"line {number}: a comment line is longer than clang-format's {MAX_COLUMNS} columns, "
                           "so it would be rewrapped")
        indent, rest = comments[number]
        code.append(f"{HOLE}{chr(0xE000 + len(program.comments))}{HOLE}\n")
        program.comments.append(line)
        if previous != indent:
            blocks.append({"indent": indent, "first": number, "lines": []})
        blocks[-1]["lines"].append(rest)
        previous = indent
    program.code = "".join(code)
    if not blocks or blocks[0]["first"] != 1 or blocks[0]["indent"] != "":
        raise Rejected("the file opens with no comment")

    prose = []
    for index, block in enumerate(blocks):
        _read_block(program, block, index == 0, known_reasons, prose)
    if not program.experiments:
        raise Rejected("the opening comment offers no experiment: \"Try it: ...\"")
    _check_claims(program, prose)
    return program


def _paragraphs(block):
    paragraphs = []
    kind = ""
    for offset, rest in enumerate(block["lines"]):
        where = f"line {block['first'] + offset}"
        if re.search(r"[ \t]$", rest):
            raise Rejected(f"{where}: a comment line ends with white space, which clang-format strips")
        if rest == "":
            kind = ""
            continue
        for line_kind, pattern in (("P", r" ([^ ].*)"), ("T", r"   ([^ ].*)"), ("K", r"     (.*)")):
            match = re.fullmatch(pattern, rest)
            if match:
                break
        else:
            raise Rejected(f"{where}: after //, one space begins prose, three a transcript and five code: //{rest}")
        if line_kind != kind:
            if kind != "":
                raise Rejected(f"{where}: a blank line comes between prose, a transcript and code")
            paragraphs.append(_Paragraph(line_kind, where))
            kind = line_kind
        paragraphs[-1].lines.append((where, match.group(1)))
    return paragraphs


def _read_block(program, block, opening, known_reasons, prose):
    paragraphs = _paragraphs(block)
    rendered = []
    state = "opening" if opening else "prose"
    awaits = None
    block_prose = []
    for p, paragraph in enumerate(paragraphs):
        where = paragraph.where
        if p > 0:
            rendered.append("")
        lines = [text for _, text in paragraph.lines]

        if paragraph.kind == "T":
            if state == "opening" and p > 0:
                awaits = "program"
            elif awaits is None:
                raise Rejected(f"{where}: a transcript stands after the program's opening prose, after an experiment, "
                               "or after \"With it, ...:\"")
            try:
                run = read_transcript(lines)
            except ValueError as error:
                raise Rejected(f"{where}: {error}") from None
            rendered += ["   " + line for line in render_transcript(run).splitlines()]
            program.texts += run.out + "\n" + run.err + "\n"
            if awaits == "program":
                program.run = run
                state = "experiments"
            else:
                awaits(Outcome("run", run=run))
            awaits = None
            continue
        if awaits is not None:
            raise Rejected(f"{where}: the outcome's transcript comes here")

        if paragraph.kind == "K":
            # A form's lines may stand in paragraphs: a change ends with its own.
            if state != "code" and not (state == "with" and paragraphs[p - 1].kind == "K"):
                raise Rejected(f"{where}: code to write stands only under \"Instead:\"")
            form = program.forms[-1]
            form.paragraphs.append([])
            for line_where, line in paragraph.lines:
                rendered.append("     " + line)
                form.paragraphs[-1].append((line_where, line))
            state = "with"
            continue

        # Prose. Its first line may be a marker: "Try it:" opens an
        # experiment, "Instead" a form, "With it," an outcome under a form.
        first = lines[0]
        rest = lines[1:]
        marker = loose(first)
        outcome_of = None
        with_of = None
        if marker == "try" and state == "experiments":
            number = len(program.experiments) + 1
            change = re.fullmatch(r"Try it: change `([^`]+)` to `([^`]+)`\.", first)
            delete = re.fullmatch(r"Try it: delete `([^`]+)`\.", first)
            if change:
                experiment = Experiment(number, "change", change.group(1), change.group(2), first)
                rendered.append(f" Try it: change `{experiment.find}` to `{experiment.put}`.")
            elif delete:
                experiment = Experiment(number, "delete", delete.group(1), "", first)
                rendered.append(f" Try it: delete `{experiment.find}`.")
            else:
                raise Rejected(f"{where}: not written as its marker: an experiment is one edit, on a line of its own: "
                               "\"Try it: change `code` to `code`.\" or \"Try it: delete `code`.\", not: " + first)
            program.experiments.append(experiment)

            def outcome_of(outcome, experiment=experiment):
                experiment.outcome = outcome
        elif marker == "instead" and state == "prose":
            cxx14 = re.fullmatch(r"Instead \(C\+\+14, for `([^`]+)`\):", first)
            if first == "Instead:":
                form = Form(len(program.forms) + 1, "", list(block_prose), where)
                rendered.append(" Instead:")
            elif cxx14:
                form = Form(len(program.forms) + 1, cxx14.group(1), list(block_prose), where)
                rendered.append(f" Instead (C++14, for `{form.cxx14}`):")
            else:
                raise Rejected(f"{where}: not written as its marker: a form to write instead opens with \"Instead:\" "
                               "or \"Instead (C++14, for `code`):\", not: " + first)
            if rest:
                raise Rejected(f"{where}: \"{first}\" is a paragraph of its own, and the code to write follows it")
            program.forms.append(form)
            state = "code"
            continue
        elif marker == "with" and state == "with":
            change = re.fullmatch(r"With it, change `([^`]+)` to `([^`]+)`:", first)
            delete = re.fullmatch(r"With it, delete `([^`]+)`:", first)
            if change:
                edit_line = f"Try it: change `{change.group(1)}` to `{change.group(2)}`."
                rendered.append(f" With it, change `{change.group(1)}` to `{change.group(2)}`:")
            elif delete:
                edit_line = f"Try it: delete `{delete.group(1)}`."
                rendered.append(f" With it, delete `{delete.group(1)}`:")
            else:
                raise Rejected(f"{where}: not written as its marker: \"With it,\" is followed by an experiment's edit "
                               "and a colon, not: " + first)
            matched = [e for e in program.experiments if e.line == edit_line]
            if not matched:
                raise Rejected(f"{where}: no experiment of the program makes this edit: {first}")
            number = matched[0].number
            if any(number in f.withs for f in program.forms):
                raise Rejected(f"{where}: two forms give an outcome to the same experiment")
            form = program.forms[-1]
            with_of = number

            def outcome_of(outcome, form=form, number=number):
                form.withs[number] = outcome
            form.withs[number] = None
        elif marker:
            raise Rejected(f"{where}: not written as its marker, or where no marker stands: {first}. \"Try it: \" "
                           "opens an experiment after the program's transcript, \"Instead:\" a form in a comment of "
                           "its own, \"With it, \" an experiment's outcome under a form's code; \"Does not compile "
                           "at\" or \"`type` leaves main, and std::terminate ends it.\" ends an experiment.")
        elif state not in ("opening", "prose"):
            raise Rejected(f"{where}: this prose must open an experiment, a form or an outcome: {first}")
        else:
            rest = lines

        # The rest: prose, and last, for an experiment or an outcome, perhaps
        # its fixed outcome, which no transcript then follows.
        fixed = ""
        terminal = []
        if outcome_of is not None and rest and loose(rest[-1]) in ("compile", "terminate"):
            fixed = rest[-1]
            rest = rest[:-1]
        elif outcome_of is not None:
            # A terminate outcome may go on to say what a terminal shows.
            at = [i for i, line in enumerate(rest) if loose(line) == "terminate"]
            if at:
                fixed, terminal, rest = rest[at[-1]], rest[at[-1] + 1:], rest[:at[-1]]
        if with_of is not None and rest:
            raise Rejected(f"{where}: \"With it, ...:\" is followed by its outcome alone")
        paragraph_text = ""
        for line in rest:
            rendered.append(" " + line)
            if loose(line):
                raise Rejected(f"{where}: not written as its marker, or where no marker stands: {line}")
            paragraph_text += " " + line
        if paragraph_text:
            prose.append(paragraph_text)
            block_prose.append(paragraph_text)
        if outcome_of is None:
            continue
        compile_outcome = re.fullmatch(r"Does not compile at `([^`]+)`: (.+)\.", fixed)
        terminate_outcome = re.fullmatch(r"`([A-Za-z_][A-Za-z0-9_:]*)` leaves main, and std::terminate ends it\.", fixed)
        if fixed == "":
            awaits = outcome_of
        elif compile_outcome:
            reason = compile_outcome.group(2)
            if reason not in known_reasons:
                raise Rejected(f"{where}: tests/claims/compile_errors.txt words no such reason "
                               f"(it has: {'; '.join(known_reasons)}): {fixed}")
            outcome_of(Outcome("compile", code=compile_outcome.group(1), reason=reason))
            rendered.append(f" Does not compile at `{compile_outcome.group(1)}`: {reason}.")
        elif terminate_outcome:
            outcome_of(Outcome("terminate", type_name=terminate_outcome.group(1)))
            rendered.append(f" `{terminate_outcome.group(1)}` leaves main, and std::terminate ends it.")
            if terminal:
                said = " ".join(terminal)
                shown = at_a_terminal(terminate_outcome.group(1))
                if said != shown:
                    raise Rejected(f"{where}: after its outcome, the experiment says what a terminal shows as "
                                   f"tests/claims/terminate.txt has it:\n  {shown}\nnot:\n  {said}")
                rendered += [" " + line for line in terminal]
        else:
            raise Rejected(f"{where}: not written as its marker: an outcome is written \"Does not compile at `code`: "
                           f"reason.\" or \"`type` leaves main, and std::terminate ends it.\", not: {fixed}")
    end = f"line {block['first'] + len(block['lines'])}"
    if awaits is not None:
        raise Rejected(f"{end}: the outcome's transcript comes here")
    if state == "code":
        raise Rejected(f"{end}: \"Instead:\" is followed by the code to write")
    if state == "opening":
        raise Rejected(f"{end}: the opening comment shows the program's run, as a transcript after its prose")

    # The round trip: what was read, rendered, is the block as it stands.
    for offset, (line, back) in enumerate(zip(block["lines"] + ["(the end)"] * len(rendered),
                                              rendered + ["(the end)"] * len(block["lines"]))):
        if line != back:
            raise Rejected(f"line {block['first'] + offset}: read back, the comment would be \"//{back}\", "
                           f"not \"//{line}\"")


def _hunks(form):
    """The form's lines as hunks; raises Rejected where they are not - lines
    each followed by + lines, or a + line holds a comment."""
    hunks = []
    lines = []
    for paragraph in form.paragraphs:
        lines += [(None, None)] + paragraph
    for where, line in lines:
        if where is None:
            # A new paragraph: a new change.
            if hunks:
                hunks[-1].closed = True
            continue
        mark, shown = line[:1], line[1:]
        if mark not in ("-", "+"):
            raise Rejected(f"{where}: a form's line starts with - (a line of the program that it replaces) or + "
                           f"(a line to write): {line}")
        if mark == "+":
            if not hunks or hunks[-1].closed:
                raise Rejected(f"{where}: a form's + lines follow the - lines that they replace: {line}")
            try:
                tokens = cxxlex.lex(shown + "\n")
            except cxxlex.LexError as error:
                raise Rejected(f"{where}: a form's line is not code as written: {error.message}: {line}") from None
            if any(t.kind in (cxxlex.LINE_COMMENT, cxxlex.BLOCK_COMMENT) for t in tokens):
                raise Rejected(f"{where}: a form's line is code, and holds a comment: {line}")
            hunks[-1].added.append(shown)
        elif not hunks or hunks[-1].added or hunks[-1].closed:
            hunks.append(Hunk([shown], [], where))
        else:
            hunks[-1].removed.append(shown)
    for hunk in hunks:
        indents = [len(s) - len(s.lstrip(" ")) for s in hunk.removed if s.strip()]
        if not indents:
            raise Rejected(f"{hunk.where}: a form's - lines show at least one line of code")
        if min(indents) != 0:
            raise Rejected(f"{hunk.where}: a form's lines are shown without the indent they share: "
                           f"-{hunk.removed[0]}")
    return hunks


def _indent_of(line):
    return line[: len(line) - len(line.lstrip(" "))]


def apply_hunks(code, hunks, what):
    """The code with the hunks made, each where its - lines stand, once, in
    the order of the code; raises Rejected, naming what, where one does not."""
    lines = code.splitlines(True)
    places = []
    for hunk in hunks:
        first = next(s for s in hunk.removed if s.strip())
        offset = hunk.removed.index(first)
        found = []
        for start in range(len(lines) - len(hunk.removed) + 1):
            anchor = lines[start + offset].rstrip("\n")
            if not anchor.endswith(first.lstrip(" ")) or len(_indent_of(anchor)) < len(_indent_of(first)):
                continue
            base = _indent_of(anchor)[: len(_indent_of(anchor)) - len(_indent_of(first))]
            if all(lines[start + k].rstrip("\n") == (base + shown if shown else "")
                   for k, shown in enumerate(hunk.removed)):
                found.append((start, base))
        if len(found) != 1:
            raise Rejected(f"{what}: the lines it replaces stand {len(found)} times in the code, not once: "
                           f"-{hunk.removed[0]}")
        places.append(found[0] + (hunk,))
    for (start, _, hunk), (next_start, _, _) in zip(places, places[1:]):
        if next_start < start + len(hunk.removed):
            raise Rejected(f"{what}: its changes are shown in the order of the code's lines, and none overlaps "
                           f"another: -{hunk.removed[0]}")
    for start, base, hunk in reversed(places):
        lines[start: start + len(hunk.removed)] = [(base + s if s else "") + "\n" for s in hunk.added]
    return "".join(lines)


def _check_claims(program, prose):
    """What the claims name is there: each experiment's code stands once in the
    program's code, each form's lines stand where it says, and prose states no
    result."""
    code = program.code
    puts = []
    for e in program.experiments:
        try:
            copy = edit(code, e.find, e.put)
        except ValueError as error:
            raise Rejected(f"Try it {e.number} is stale: {error}") from None
        if e.outcome.kind == "compile" and count(copy, e.outcome.code) != 1:
            raise Rejected(f"Try it {e.number}: `{e.outcome.code}` stands {count(copy, e.outcome.code)} times in its "
                           "copy's code, not once")
        if e.outcome.kind == "terminate" and count(code, e.outcome.type) == 0:
            raise Rejected(f"Try it {e.number}: the program has no `{e.outcome.type}`")
        puts.append(e.put)

    combined = code
    for form in program.forms:
        form.hunks = _hunks(form)
        form.code = apply_hunks(code, form.hunks, f"form {form.number}")
        combined = apply_hunks(combined, form.hunks, f"every form together: form {form.number}")
        if form.cxx14 and count(form.code, form.cxx14) == 0:
            raise Rejected(f"form {form.number} needs C++14 for `{form.cxx14}`, which it does not write")
        puts += [s.strip() for hunk in form.hunks for s in hunk.added]
    program.combined = combined if program.forms else None
    for number, form, outcome in program.withs():
        e = program.experiments[number - 1]
        try:
            copy = edit(combined, e.find, e.put)
        except ValueError as error:
            raise Rejected(f"a form gives Try it {number} an outcome, but with every form made {error}") from None
        if outcome.kind == "compile" and count(copy, outcome.code) != 1:
            raise Rejected(f"Try it {number} with every form: `{outcome.code}` stands {count(copy, outcome.code)} "
                           "times in its copy, not once")
    program.puts = "".join(p + "\n" for p in puts)
    program.prose = prose
    for paragraph in prose:
        fault = prose_fault(paragraph, code + "\n" + program.puts, program.texts)
        if fault:
            raise Rejected(fault)


def combined_file(program, source):
    """The program as you would write it: its code with every form made, under
    one comment that says what the file is, and none of the lesson's comments."""
    lines = []
    for line in code_only(program.combined).splitlines():
        if line == "" and (not lines or lines[-1] == ""):
            continue
        lines.append(line)
    while lines and lines[-1] == "":
        lines.pop()
    head = (f"// {program.name} as you would write it: every form to write instead that the\n"
            f"// comments of {source} show, made, and none of its lesson's\n"
            f"// comments. The tests write this file; edit {source} instead.\n")
    return head + "\n" + "\n".join(lines) + "\n"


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
