#!/usr/bin/env python3
"""The programs' claims, read and checked: what each source's opening shows,
and what its page's experiments and forms say.

  claims.py read <source>...        reads each program and its page, and says
                                    what they claim, or why they are rejected
  claims.py documents [--check]     writes the documents' generated tables
                                    (README's programs, BUILDING's endings),
                                    or fails where a document differs, or is
                                    not read in whole
  claims.py diffs <directory>       writes each diff of the pages as a patch,
                                    for git apply and patch (.ci)
  claims.py cram <directory>        writes each transcript as a test for cram
  claims.py configure <options>     what the build needs: the copies to build,
                                    the tests, the output test's table
  claims.py check <build> <test>    checks one claim, when ctest runs it
  claims.py unit                    runs the reader's own unit tests
  claims.py blocks, listed          reads the documents' blocks (documents.py)
  claims.py run, script             runs one on its hosted job, or shows how

A check builds nothing of its own: the build makes every copy that a claim is
about (a program with an experiment's change, or with forms to write
instead), and records what its compiler said (record.py); a check reads the
record, runs what was built and compares. Where the build cannot record
(Visual Studio's and Xcode's generators take no launcher), a check builds its
copy itself, one at a time.
"""

import argparse
import hashlib
import json
import os
import platform
import re
import signal
import subprocess
import sys

import diagnostics
import documents
import reader

sys.path.append(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import runner  # noqa: E402  tests/runner.py, which runs every program

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FAULTS_TABLE = os.path.join(HERE, "faults.txt")
FAULTS_DIR = os.path.join(HERE, "faults")


class CheckFailed(Exception):
    """A claim that a build or a run shows false, and why."""


def sha256(text):
    return hashlib.sha256(text.encode("ascii", "surrogateescape")).hexdigest()


def write_if_changed(path, text):
    """Writes the file unless it holds the text already, so that what is
    built from it is not built again."""
    try:
        with open(path, encoding="ascii", errors="surrogateescape", newline="") as old:
            if old.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", errors="surrogateescape", newline="") as new:
        new.write(text)


def program_names(root=ROOT):
    """The programs, in the order of their add_program lines."""
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as lists:
        return re.findall(r"^add_program\(([a-z_]+) ", lists.read(), re.M)


# -- A program: its source and its page, read together ---------------------------

class Program:
    """A program's claims: its run, from its source; its experiments and its
    forms, from its page; every form together, and each experiment with
    them."""

    def __init__(self, source, page, source_name):
        self.name = source.name
        self.source = source
        self.page = page
        self.source_name = source_name  # from the repository's root
        self.run = source.run
        self.experiments = page.experiments
        self.forms = page.forms
        self.texts = source.texts + page.texts
        self.code = source.code()
        self.combined = None  # the text with every form made, comments and all
        self.with_every_form = {}  # experiment number: the text with it and every form made, or None

    def withs(self):
        """Each experiment whose outcome a form changes: (number, form, outcome)."""
        for form in self.forms:
            for number, (_, _, outcome) in sorted(form.withs.items()):
                yield number, form, outcome


def page_of(source_path):
    """The page of a program: README.md beside it; a fixture's, beside it with
    its name."""
    directory, base = os.path.split(source_path)
    name = os.path.splitext(base)[0]
    if os.path.basename(directory) == name:
        return os.path.join(directory, "README.md")
    return os.path.join(directory, name + ".md")


def read_program(source_path, name=None, errors_table=reader.ERRORS_TABLE, root=ROOT):
    """Reads a program's source and its page, and what every form together
    makes; raises reader.Rejected, saying why, where they cannot be read."""
    source = reader.read_source(source_path, name=name)
    page_path = page_of(source_path)
    relative = os.path.relpath(os.path.abspath(source_path), os.path.abspath(root)).replace(os.sep, "/")
    shown_page = os.path.relpath(os.path.abspath(page_path), os.path.abspath(root)).replace(os.sep, "/")
    try:
        with open(page_path, encoding="ascii", errors="surrogateescape", newline="") as f:
            text = f.read()
    except FileNotFoundError:
        raise reader.Rejected(f"{source.name}: it has no page, {shown_page}") from None
    try:
        page = documents.read_page(shown_page, text, source, relative, os.path.basename(source_path), errors_table)
    except documents.DocumentError as error:
        raise reader.Rejected(f"{source.name}: {error}") from None
    program = Program(source, page, relative)
    notes = {number for number, note, _ in source.notes if note == reader.FOR_YOUR_OWN_CODE}
    made = set()
    for form in program.forms:
        taken = {n + 1 for edit in form.diff.edits for n in range(edit.a, edit.b)}
        if not taken & notes:
            raise reader.Rejected(f"{source.name}: {form.diff.where}: a form takes out the note \"// "
                                  f"{reader.FOR_YOUR_OWN_CODE}...\" above the code that it replaces")
        made |= taken & notes
    if notes - made:
        raise reader.Rejected(f"{source.name}: line {min(notes - made)}: a note \"{reader.FOR_YOUR_OWN_CODE}...\" that "
                              "no form of its page takes out, with the code that it replaces")
    if program.forms:
        try:
            edits = documents.merge([(f"form {f.number}", f.diff.edits) for f in program.forms])
        except documents.Conflict as error:
            raise reader.Rejected(f"{source.name}: every form together: {error}") from None
        program.combined = documents.apply_edits(source.text, edits)
        withs = {number: form for number, form, _ in program.withs()}
        for e in program.experiments:
            changes = [(f"form {f.number}", f.diff.edits) for f in program.forms] + [(f"Try it {e.number}",
                                                                                      e.diff.edits)]
            try:
                program.with_every_form[e.number] = documents.apply_edits(source.text, documents.merge(changes))
            except documents.Conflict:
                if e.number in withs:
                    raise reader.Rejected(f"{source.name}: form {withs[e.number].number} gives Try it {e.number} an "
                                          "outcome, and with every form made its change does not apply") from None
                program.with_every_form[e.number] = None
    return program


# -- The copies that each claim is about --------------------------------------

class Copy:
    """A program's code, made into a file of its own and built with a
    standard ("" for the programs' own), with warnings as errors or not, with
    the C++ library's checks of its preconditions or not, and, where it is
    every form together (whole), with every warning that the lesson's own
    build leaves out."""

    def __init__(self, text, standard, errors, checks, program, whole=False):
        self.text = text
        self.standard = standard
        self.errors = errors
        self.checks = checks
        self.program = program
        self.whole = whole

    def key(self):
        return (self.text, self.standard, self.errors, self.checks, self.whole)


class Texts:
    """Each copy a program's claims are about, by test and role, with the code
    and the line offset that its outcome is placed in."""

    def __init__(self, program, msvc):
        self.program = program
        self.msvc = msvc

    def combined(self, text=None):
        """The program as you would write it: every form made, and the
        experiment's change too where text has it."""
        return reader.combined_file(self.program.name, self.program.combined if text is None else text,
                                    self.program.source_name)

    def body_offset(self):
        """How many lines the combined file's opening comment and its blank
        line take."""
        return self.combined().split("\n\n", 1)[0].count("\n") + 2

    def copies(self, kind, index):
        """The copies of one test, by role: each a (Copy, code, line offset)
        where code is what the outcome's code is looked for in."""
        p = self.program
        found = {}
        if kind == "try_it":
            e = p.experiments[index - 1]
            found["copy"] = (Copy(e.text, "", False, False, p.name), reader.code_of(e.text), 0)
        elif kind == "instead":
            form = p.forms[index - 1]
            code = reader.code_of(form.text)
            found["copy"] = (Copy(form.text, "17", True, True, p.name), code, 0)
            if not self.msvc:
                found["copy_11"] = (Copy(form.text, "11", not form.cxx14, True, p.name), code, 0)
            if form.cxx14:
                found["copy_14"] = (Copy(form.text, "14", True, True, p.name), code, 0)
            for number, (_, text, _) in sorted(form.withs.items()):
                found[f"with_{number}"] = (Copy(text, "17", False, True, p.name), reader.code_of(text), 0)
        elif kind == "forms":
            head, body = self.split_combined()
            found["copy"] = (Copy(head + body, "17", True, True, p.name, True), body, self.body_offset())
            oldest = self.oldest()
            if oldest is not None:
                found["oldest"] = (Copy(head + body, oldest, True, True, p.name, True), body, self.body_offset())
            for e in p.experiments:
                text = p.with_every_form.get(e.number)
                if text is None:
                    continue
                head, body = self.split_combined(text)
                found[f"experiment_{e.number}"] = (Copy(head + body, "17", False, True, p.name, True), body,
                                                   self.body_offset())
        elif kind == "comment":
            pass
        return found

    def split_combined(self, text=None):
        head, body = self.combined(text).split("\n\n", 1)
        return head + "\n\n", body

    def oldest(self):
        """The oldest standard that every form together is built as, beside
        C++17: C++14 where a form needs it, C++11 where the compiler has it."""
        if any(f.cxx14 for f in self.program.forms):
            return "14"
        return None if self.msvc else "11"


def tests_of(program):
    """The tests of a program's claims: (name, kind, index)."""
    tests = [(f"{program.name}.comment", "comment", 0)]
    tests += [(f"{program.name}.try_it.{e.number}", "try_it", e.number) for e in program.experiments]
    tests += [(f"{program.name}.instead.{f.number}", "instead", f.number) for f in program.forms]
    if program.forms:
        tests.append((f"{program.name}.instead.all", "forms", 0))
    return tests


# -- Faults: fixtures that a check must fail ----------------------------------

class Fault:
    """A fault test: a fixture (a program of its own and its page, with the
    fault planted) and the check that must fail it, saying caught (a regular
    expression), or, for the reader, accept it where caught is "accepted"."""

    def __init__(self, name, fixture, check, needs, caught):
        self.name = name
        self.fixture = fixture
        self.check = check
        self.caught = caught
        self.needs = needs  # the builds it runs in: all, not-msvc, library-checks, asan, posix, linux

    def files(self):
        """The fixture's files: its program and its page, a table of its own
        and a unit test where it has them; for README's check, its README and
        the programs that it is of, each with its page."""
        base = os.path.join(FAULTS_DIR, self.fixture)
        if self.check.startswith("readme:"):
            found = {"readme": base + ".md"}
            for name in self.check.split(":")[1].split(","):
                found["source:" + name] = os.path.join(FAULTS_DIR, name + ".cpp")
                found["page:" + name] = os.path.join(FAULTS_DIR, name + ".md")
            return found
        found = {"source": base + ".cpp"}
        if self.check != "plain":
            found["page"] = base + ".md"
        if os.path.exists(base + ".errors.txt"):
            found["errors"] = base + ".errors.txt"
        if self.check == "unit":
            found["unit"] = base + "_test.cpp"
        return found

    def builds(self):
        """Whether its check builds and runs the fixture, or only reads it."""
        return not (self.check in ("reader", "plain") or self.check.startswith("readme:"))


def read_faults(table=FAULTS_TABLE):
    """The faults of the table: a line each, "<test> <fixture> <check> <needs> <caught>"."""
    faults = []
    try:
        lines = reader.read_table(table).split("\n")
    except reader.Rejected as error:
        raise SystemExit(str(error)) from None
    for number, line in enumerate(lines, 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split(" ", 4)
        if len(fields) != 5 or fields[3] not in ("all", "not-msvc", "library-checks", "asan", "posix", "linux"):
            raise SystemExit(f"{table}:{number}: not \"<test> <fixture> <check> <needs> <caught>\": {line}")
        faults.append(Fault(*fields))
    names = [f.name for f in faults]
    for name in names:
        if names.count(name) > 1:
            raise SystemExit(f"{table}: the fault test {name} stands twice")
    return faults


def fault_applies(fault, build):
    return (fault.needs == "all" or (fault.needs == "not-msvc" and not build["msvc"])
            or (fault.needs == "library-checks" and build["library_checks"])
            or (fault.needs == "asan" and build["asan"])
            or (fault.needs == "posix" and not build["windows"])
            or (fault.needs == "linux" and build["system"] == "Linux"))


def fixture_program(fault):
    files = fault.files()
    return read_program(files["source"], name=fault.fixture, errors_table=files.get("errors", reader.ERRORS_TABLE))


def check_kind(check):
    """A check's kind and index, from its name: comment, try_it.2, instead.1, instead.all, unit."""
    match = re.fullmatch(r"(comment|unit)|(try_it|instead)\.([0-9]+)|instead\.all", check)
    if not match:
        raise SystemExit(f"no check named {check}")
    if match.group(1):
        return match.group(1), 0
    if match.group(2):
        return match.group(2), int(match.group(3))
    return "forms", 0


# -- configure ------------------------------------------------------------------

def target_name(prefix, kind, index, role, copy):
    """The target of a copy, named for what it is: <program>_try_it_2,
    _instead_1, _instead_1_11, _instead_1_try_it_2, _instead, _instead_14,
    _instead_try_it_1."""
    if kind == "try_it":
        return f"{prefix}_try_it_{index}"
    base = f"{prefix}_instead_{index}" if kind == "instead" else f"{prefix}_instead"
    if role == "copy":
        return base
    if role in ("copy_11", "copy_14", "oldest"):
        return f"{base}_{copy.standard}"
    return f"{base}_try_it_{role.rsplit('_', 1)[1]}"


def cmake_string(text):
    return "[==[" + text + "]==]"


def configure(options):
    """Writes what the build needs, in the binary directory: each copy to
    build, the tests (tests.cmake, for tests/claims/CMakeLists.txt), what
    each test checks (tests.json), the output test's table, and each program
    as you would write it (instead/<program>.cpp, with instead/programs.txt
    naming those that have forms, for their unit tests); and prints the files
    it read."""
    out = options.binary_dir
    build = {
        "build_dir": options.build_dir,
        "cmake": options.cmake,
        "launcher": options.launcher,
        "windows": options.windows == "ON",
        "compiler": options.compiler,
        "msvc": options.msvc == "ON",
        "runtime": options.runtime,
        "launch": options.launch,
        "library_checks": options.library_checks,
        "asan": options.asan == "ON",
        "recorded": options.recorded == "ON",
        "source_dir": options.source_dir,
        "system": options.system,
    }
    read = [os.path.join(HERE, name) for name in ("reader.py", "cxxlex.py", "documents.py", "claims.py",
                                                  "compile_errors.txt", "terminate.txt", "faults.txt", "words.txt")]
    copies = {}  # key: target
    targets = {}  # target: its copy's settings
    tests = {}
    programs_made = []  # fixtures built as programs: (target, source)
    units_made = []  # fixtures' unit tests: (target, test source, directory of the program it includes, lesson)

    def add_copy(target, copy):
        if copy.key() in copies:
            return copies[copy.key()]
        copies[copy.key()] = target
        path = os.path.join(out, "copies", target, copy.program + ".cpp")
        write_if_changed(path, copy.text)
        targets[target] = {"file": path, "standard": copy.standard, "errors": copy.errors, "checks": copy.checks,
                           "whole": copy.whole, "sha256": sha256(copy.text)}
        return target

    def add_tests(program, source, selected, prefix, extra):
        texts = Texts(program, build["msvc"])
        for name, kind, index in tests_of(program):
            if selected is not None and (kind, index) != selected:
                continue
            builds = {}
            for role, (copy, _, _) in texts.copies(kind, index).items():
                builds[role] = add_copy(target_name(prefix, kind, index, role, copy), copy)
            settings = {"kind": kind, "index": index, "program": program.name, "source": source,
                        "builds": builds, "exe": extra.get("exe", "")}
            if "test" in extra:
                tests[extra["test"]] = dict(extra, claim=dict(settings, fault=True))
            else:
                tests[name] = settings

    rows = []
    combined = []
    for name in options.programs:
        source = os.path.join(options.source_dir, name, name + ".cpp")
        read += [source, page_of(source)]
        try:
            program = read_program(source, root=options.source_dir)
        except reader.Rejected as error:
            print(f"{name}/{name}.cpp and its page are not read in whole:\n{error}", file=sys.stderr)
            return 1
        rows.append({"name": name, "out": program.run.out, "err": program.run.err, "status": program.run.status})
        add_tests(program, source, None, name, {"exe": name})
        if program.forms:
            write_if_changed(os.path.join(out, "instead", name + ".cpp"), Texts(program, build["msvc"]).combined())
            combined.append(name)
    write_if_changed(os.path.join(out, "instead", "programs.txt"), "".join(name + "\n" for name in combined))

    faults = [f for f in read_faults() if fault_applies(f, build)]
    for fault in faults:
        files = fault.files()
        read += list(files.values())
        settings = {"kind": "fault", "check": fault.check, "caught": fault.caught, "files": files,
                    "fixture": fault.fixture, "test": fault.name}
        missing = [path for path in files.values() if not os.path.isfile(path)]
        if missing:
            print(f"The fault {fault.name} has no fixture {missing[0]}", file=sys.stderr)
            return 1
        if not fault.builds():
            tests[fault.name] = settings
            continue
        try:
            program = fixture_program(fault)
        except reader.Rejected as error:
            print(f"The fault {fault.name}'s fixture is not read in whole:\n{error}", file=sys.stderr)
            return 1
        kind, index = check_kind(fault.check)
        target = "fault_" + fault.fixture
        if kind == "unit":
            if not program.forms:
                print(f"The fault {fault.name}'s fixture has no form, whose unit tests could fail", file=sys.stderr)
                return 1
            directory = os.path.join(out, "faults", fault.fixture)
            write_if_changed(os.path.join(directory, fault.fixture + ".cpp"),
                             Texts(program, build["msvc"]).combined())
            units_made += [(target + "_lesson", files["unit"], FAULTS_DIR, 1), (target, files["unit"], directory, 0)]
            tests[fault.name] = dict(settings, exes=[target + "_lesson", target])
            continue
        if kind == "comment":
            programs_made.append((target, files["source"]))
        add_tests(program, files["source"], (kind, index), target, dict(settings, exe=target))

    with open(os.path.join(out, "tests.json"), "w", encoding="utf-8") as f:
        json.dump({"build": build, "copies": targets, "tests": tests}, f, indent=1, sort_keys=True)
    lines = [f"claims_program({t} {cmake_string(s)})\n" for t, s in programs_made]
    lines += [f"claims_unit({t} {cmake_string(s)} {cmake_string(d)} {lesson})\n" for t, s, d, lesson in units_made]
    for target, copy in sorted(targets.items()):
        flags = " ".join("ON" if copy[flag] else "OFF" for flag in ("errors", "checks", "whole"))
        lines.append(f"claims_copy({target} {cmake_string(copy['file'])} \"{copy['standard']}\" {flags})\n")
    for name, settings in tests.items():
        claim = settings.get("claim", settings)
        needs = sorted(set(claim.get("builds", {}).values()) | ({claim["exe"]} if claim.get("exe") else set())
                       | set(settings.get("exes", [])))
        lines.append(f"claims_test({name} {' '.join(needs)})\n")
    write_if_changed(os.path.join(out, "tests.cmake"), "".join(lines))
    write_if_changed(os.path.join(out, "generated", "program_texts.json"), json.dumps(rows, indent=1) + "\n")
    print("\n".join(read))
    return 0


# -- check ----------------------------------------------------------------------

# The shells that say what a terminal's shell says, by full path: dash, and
# bash started by that name. Started as sh, bash 5 says nothing of a signal,
# so /bin/sh, which may be either, is not one of them.
SHELLS = ("/bin/dash", "/bin/bash")


def written(text, windows):
    """The bytes that a program writes for the text: on Windows each newline
    reaches the pipe as CR LF."""
    return (text.replace("\n", "\r\n") if windows else text).encode("ascii", "surrogateescape")


class Checker:
    """Checks the claims of one build: what it was configured with, and the
    files its configuration (CONFIG) built."""

    def __init__(self, settings_file, config):
        with open(settings_file, encoding="utf-8") as f:
            settings = json.load(f)
        self.build = settings["build"]
        self.copies = settings["copies"]
        self.tests = settings["tests"]
        self.config = config
        self.settings_dir = os.path.dirname(settings_file)
        files = os.path.join(self.settings_dir, "targets", config or "none", "files.json")
        with open(files, encoding="utf-8") as f:
            self.files = json.load(f)
        self.log = []
        self.whole = False
        self.target = runner.Target.of_build(os.path.join(self.build["build_dir"], "tests",
                                                          f"runner-{config or 'none'}.json"))

    def say(self, text):
        self.log.append(text)

    # Running what was built.

    def run(self, exe):
        """Runs what was built as a transcript shows it run: from a terminal
        that nobody types at."""
        environment = dict(os.environ)
        if self.whole:
            # What a reader is to write frees everything it makes.
            environment["LSAN_OPTIONS"] = "print_suppressions=0"
        try:
            done = self.target.run(exe, runner.TERMINAL, env=environment)
        except runner.RunFailed as failure:
            raise CheckFailed(str(failure)) from None
        how = done.ending.words()
        text = (f"it ended with {how}, and wrote\nto standard output:\n[{done.out.decode('ascii', 'replace')}]\n"
                f"to standard error:\n[{done.err.decode('ascii', 'replace')}]\n"
                f"(in hex: {done.out.hex()} and {done.err.hex()})")
        return how, done.out, done.err, text

    def expect_run(self, what, exe, run):
        how, out, err, text = self.run(exe)
        windows = self.build["windows"]
        if how != f"exit {run.status}" or out != written(run.out, windows) or err != written(run.err, windows):
            raise CheckFailed(f"{what} does not do what its transcript shows:\n{reader.render_transcript(run)}\n"
                              f"but {text}")
        self.say(f"{what} runs as its transcript shows")

    def expect_terminate(self, what, exe, type_name):
        rows = reader.terminate_rows()
        how, out, err, text = self.run(exe)
        shown = []
        for row in rows:
            if row["runtime"] != self.build["runtime"] or self.build["launch"] not in row["launcher"].split():
                continue
            stderr = row["stderr"].replace("<type>", type_name).replace("\\n", "\n")
            ends = row["ends"]
            hexadecimal = re.fullmatch(r"exit (0x[0-9a-fA-F]+)", ends)
            if hexadecimal:
                ends = f"exit {int(hexadecimal.group(1), 16)}"
            shown.append(f"[{stderr}] and {ends}")
            if how == ends and out == b"" and err == written(stderr, self.build["windows"]):
                self.say(f"{what}: {type_name} leaves main, and std::terminate ends it")
                if "shell" in row:
                    self.expect_shell(what, exe, row, err)
                return
        if not shown:
            raise CheckFailed(f"tests/claims/terminate.txt has no row for the runtime {self.build['runtime']} and "
                              f"the launcher {self.build['launch']}")
        raise CheckFailed(f"{what}: std::terminate does not end it as tests/claims/terminate.txt says for "
                          f"{self.build['runtime']}, {self.build['launch']}: nothing on standard output, and on "
                          "standard error\n" + "\n".join(shown) + f"\nbut {text}")

    def expect_shell(self, what, exe, row, err, shells=SHELLS, system=None):
        """What a shell says after the program aborts, and the status it
        then has: the shell's own words after the program's, on a line of
        their own, as dash writes them or bash does. Checked on the system
        whose shells the row quotes, by each of those shells that it has;
        elsewhere a shell says it in words that no claim gives."""
        system = system or platform.system()
        if system != row["system"]:
            self.say(f"{what}: what a shell then says is claimed for {row['system']}, and this is {system}")
            return
        name = row["ends"][len("signal "):]
        found = [shell for shell in shells if os.path.exists(shell)]
        if int(row["status"]) - 128 != getattr(signal, name, None) or not found:
            raise CheckFailed(f"{what}: tests/claims/terminate.txt says what a shell says on {row['platform']}, "
                              f"and this is not it: none of {', '.join(shells)}, or another number for {name}")
        words = re.escape(row["shell"])
        for shell in found:
            try:
                done = runner.run([shell, "-c", '"$0"; echo $?', exe])
            except runner.RunFailed as failure:
                raise CheckFailed(f"{shell} running {exe}: {failure}") from None
            said = done.err[len(err):].decode("ascii", "replace")
            if (done.ending != runner.exits(0) or done.out != f"{row['status']}\n".encode()
                    or not done.err.startswith(err)
                    or not re.fullmatch(rf"({words}|[^\n]*: line 1: +[0-9]+ {words} +\"\$0\")\n", said)):
                raise CheckFailed(f"{what}: run by {shell}, which then echoes $?, it does not end as "
                                  f"tests/claims/terminate.txt says: {row['shell']} and {row['status']}, but it ended "
                                  f"with {done.ending.words()}, and wrote to standard output:\n"
                                  f"[{done.out.decode('ascii', 'replace')}]\n"
                                  f"to standard error:\n[{done.err.decode('ascii', 'replace')}]")
        self.say(f"{what}: {' and '.join(found)} then say {row['shell']}, and the status is {row['status']}")

    # What the build made of a copy.

    def built(self, target, copy):
        """Whether the copy built, and what its compiler and linker said."""
        settings = self.copies[target]
        if settings["sha256"] != sha256(copy.text):
            raise CheckFailed(f"the copy {settings['file']} was made from an older source than the program's as it "
                              "now stands: build again (cmake --build) before the tests")
        exe = self.files[target]
        if not self.build["recorded"]:
            done = subprocess.run([self.build["cmake"], "--build", self.build["build_dir"], "--config",
                                   self.config, "--target", target], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=300)
            return done.returncode == 0, done.stdout.decode("utf-8", "replace"), exe
        record = exe + ".claims.json"
        try:
            with open(record, encoding="utf-8") as f:
                made = json.load(f)
        except FileNotFoundError:
            raise CheckFailed(f"{target} was not built: no {record} (cmake --build first)") from None
        if made.get("sha256") != settings["sha256"]:
            raise CheckFailed(f"{record} is of an older copy than {settings['file']}: build again (cmake --build)")
        log = made["compile"]["output"] + (made["link"]["output"] if made["link"] else "")
        ok = made["compile"]["status"] == 0 and made["link"] is not None and made["link"]["status"] == 0
        return ok, log, exe

    def expect_no_compile(self, what, target, copy, code, offset, piece, reason):
        ok, log, _ = self.built(target, copy)
        if ok:
            raise CheckFailed(f"{what} compiled, and it should not have:\n{log}")
        name = copy.program + ".cpp"
        error = diagnostics.first_error(log, name, copy.text)
        if error is None:
            raise CheckFailed(f"{what}: its build failed, with no error of the compiler's about {name}:\n{log}")
        places = []
        at = code.find(piece)
        while at >= 0:
            line, first, last = reader.place_at(code, at, piece)
            places.append((line + offset, first, last))
            at = code.find(piece, at + 1)
        if not any(error.line == line and (error.column is None or first <= error.column <= last)
                   for line, first, last in places):
            line, first, last = places[0]
            at = f"line {error.line}, column {error.column}" if error.column is not None else f"line {error.line}"
            raise CheckFailed(f"{what}: the compiler's first error is at {at}, not within `{piece}` (line {line}, "
                              f"columns {first} to {last}):\n{log}")
        if not reason:
            self.say(f"{what} does not compile at `{piece}`")
            return
        words = reason_words(reason, self.build["compiler"])
        if not re.search(words, "\n".join(error.words)):
            raise CheckFailed(f"{what}: the compiler's first error and its notes do not say \"{reason}\" "
                              f"({self.build['compiler']}: {words}):\n" + "\n".join(error.words) +
                              f"\nThe whole build:\n{log}")
        self.say(f"{what} does not compile at `{piece}`: {reason}")

    def expect_outcome(self, what, outcome, target, copy, code, offset):
        if outcome.kind == "compile":
            self.expect_no_compile(what, target, copy, code, offset, outcome.code, outcome.reason)
            return
        ok, log, exe = self.built(target, copy)
        if not ok:
            raise CheckFailed(f"{what} does not build:\n{log}")
        if outcome.kind == "terminate":
            self.expect_terminate(what, exe, outcome.type)
        else:
            self.expect_run(what, exe, outcome.run)

    def expect_builds_and_runs(self, what, target, copy, run):
        ok, log, exe = self.built(target, copy)
        if not ok:
            raise CheckFailed(f"{what} does not build warning-free as C++{copy.standard}:\n{log}")
        self.expect_run(what, exe, run)

    # The checks.

    def check(self, settings, program):
        kind, index = settings["kind"], settings["index"]
        self.whole = kind == "forms"
        builds = settings["builds"]
        texts = Texts(program, self.build["msvc"])
        if kind == "comment":
            self.expect_run("the program", self.files[settings["exe"]], program.run)
            return
        if kind == "try_it" and index > len(program.experiments):
            raise CheckFailed(f"its page offers {len(program.experiments)} experiments, and the build has a test "
                              f"for {index}: configure again")
        if kind == "instead" and index > len(program.forms):
            raise CheckFailed(f"its page shows {len(program.forms)} forms, and the build has a test for {index}: "
                              "configure again")
        copies = texts.copies(kind, index)
        if set(copies) != set(builds):
            raise CheckFailed(f"the build has copies {sorted(builds)} for this test, and its claims need "
                              f"{sorted(copies)}: configure again")

        def outcome_of(role, what, outcome):
            copy, code, offset = copies[role]
            self.expect_outcome(what, outcome, builds[role], copy, code, offset)

        if kind == "try_it":
            e = program.experiments[index - 1]
            outcome_of("copy", f"Try it {index} ({e.diff.where})", e.outcome)
        elif kind == "instead":
            form = program.forms[index - 1]
            copy = copies["copy"][0]
            self.expect_builds_and_runs(f"form {index}", builds["copy"], copy, program.run)
            if "copy_11" in copies:
                copy, code, _ = copies["copy_11"]
                if not form.cxx14:
                    ok, log, _ = self.built(builds["copy_11"], copy)
                    if not ok:
                        raise CheckFailed(f"form {index} does not build warning-free as C++11, and its page does "
                                          f"not say that it needs C++14:\n{log}")
                    self.expect_builds_and_runs(f"form {index} as C++11", builds["copy_11"], copy, program.run)
                else:
                    self.expect_no_compile(f"form {index} as C++11", builds["copy_11"], copy, code, 0, form.cxx14, "")
            if "copy_14" in copies:
                ok, log, _ = self.built(builds["copy_14"], copies["copy_14"][0])
                if not ok:
                    raise CheckFailed(f"form {index} does not build warning-free as C++14, as its page says it "
                                      f"does:\n{log}")
                self.expect_builds_and_runs(f"form {index} as C++14", builds["copy_14"], copies["copy_14"][0],
                                            program.run)
            for number, (_, _, outcome) in sorted(form.withs.items()):
                outcome_of(f"with_{number}", f"Try it {number} with form {index}", outcome)
        elif kind == "forms":
            self.check_written(settings, program, texts)
            self.expect_builds_and_runs("every form together", builds["copy"], copies["copy"][0], program.run)
            if "oldest" in copies:
                oldest = copies["oldest"][0]
                ok, log, _ = self.built(builds["oldest"], oldest)
                if not ok:
                    raise CheckFailed(f"every form together does not build warning-free as C++{oldest.standard}, "
                                      f"the oldest standard that the forms' page says they need:\n{log}")
                self.expect_builds_and_runs(f"every form together as C++{oldest.standard}", builds["oldest"],
                                            oldest, program.run)
            withs = {number: outcome for number, _, outcome in program.withs()}
            for e in program.experiments:
                role = f"experiment_{e.number}"
                if role not in copies:
                    self.say(f"Try it {e.number} does not apply with every form: a form changes its lines")
                    continue
                outcome_of(role, f"Try it {e.number} with every form", withs.get(e.number, e.outcome))

    def check_written(self, settings, program, texts):
        """What a reader opens is the program as you would write it, as the
        program now stands, and it holds no claim."""
        if settings.get("fault"):
            return
        path = os.path.join(self.settings_dir, "instead", program.name + ".cpp")
        try:
            with open(path, encoding="ascii", errors="surrogateescape", newline="") as f:
                text = f.read()
        except FileNotFoundError:
            raise CheckFailed(f"{path}, the program as you would write it, is not written: configure again") from None
        if text != texts.combined():
            raise CheckFailed(f"{path} is not the program with every form made, as it now stands: configure again")
        try:
            reader.read_plain(text, path)
        except reader.Rejected as error:
            raise CheckFailed(f"the program as you would write it holds more than code: {error}") from None

    def expect_units(self, what, exes, caught):
        """The unit tests pass on the program as the lesson writes it (exes[0]),
        and fail on it with every form made (exes[1]), saying caught."""
        how, out, err, text = self.run(self.files[exes[0]])
        if how != "exit 0":
            raise CheckFailed(f"{what}: the unit tests do not pass on the program as written: {text}")
        how, out, err, text = self.run(self.files[exes[1]])
        said = out.decode("ascii", "replace") + err.decode("ascii", "replace")
        if how == "exit 0":
            raise CheckFailed(f"{what}: the unit tests pass on the program with every form made")
        if not re.search(caught, said):
            raise CheckFailed(f"{what}: the unit tests failed on the program with every form made, but without "
                              f"saying \"{caught}\": {text}")
        self.say(f"{what}: the unit tests fail on the program with every form made, saying \"{caught}\":\n{said}")


def reason_words(reason, compiler, table=reader.ERRORS_TABLE):
    """The regular expression that compile_errors.txt gives this compiler for the reason."""
    current = None
    try:
        lines = reader.read_table(table).split("\n")
    except reader.Rejected as error:
        raise CheckFailed(str(error)) from None
    for line in lines:
        if line.startswith("reason: "):
            current = line[len("reason: "):]
        elif current == reason and line.startswith(compiler + ": "):
            return line[len(compiler) + 2:]
    raise CheckFailed(f"tests/claims/compile_errors.txt gives no words of {compiler} for: {reason}")


def check(options):
    checker = Checker(options.settings, options.config)
    settings = checker.tests.get(options.test)
    if settings is None:
        print(f"the build has no claims test {options.test}: configure again", file=sys.stderr)
        return 1
    try:
        if settings["kind"] == "fault":
            run_fault(checker, settings)
        else:
            try:
                program = read_program(settings["source"], root=checker.build["source_dir"])
            except reader.Rejected as error:
                raise CheckFailed(f"its source or its page is rejected: {error}") from None
            checker.check(settings, program)
    except CheckFailed as failure:
        print("\n".join(checker.log))
        print(f"{settings.get('program', settings.get('fixture'))}: {failure}", file=sys.stderr)
        return 1
    print("\n".join(checker.log))
    return 0


def run_fault(checker, settings):
    """The fault's check must fail its fixture, saying what caught names; the
    reader's must accept it, where caught is "accepted"."""
    files = settings["files"]
    caught = settings["caught"]
    check_name = settings["check"]
    errors = files.get("errors", reader.ERRORS_TABLE)
    if check_name == "unit":
        # Not caught below: a failure of the program as written is no catch.
        if caught == "accepted":
            raise CheckFailed("the unit tests' fault is one that they catch: \"accepted\" is for the reader")
        checker.expect_units(settings["test"], settings["exes"], caught)
        return
    try:
        if check_name == "reader":
            read_program(files["source"], name=settings["fixture"], errors_table=errors)
        elif check_name == "plain":
            with open(files["source"], encoding="ascii", errors="surrogateescape", newline="") as f:
                reader.read_plain(f.read(), files["source"])
        elif check_name.startswith("readme:"):
            names = check_name.split(":")[1].split(",")
            readme(files["readme"], check=True, programs=[(name, files["source:" + name]) for name in names])
        else:
            program = read_program(files["source"], name=settings["fixture"], errors_table=errors)
            checker.check(settings["claim"], program)
    except (reader.Rejected, CheckFailed) as failure:
        message = str(failure)
        if caught == "accepted":
            raise CheckFailed(f"the {check_name} rejects what it must accept:\n{message}") from None
        if not re.search(caught, message):
            raise CheckFailed(f"it failed, but without saying \"{caught}\":\n{message}") from None
        checker.say(f"caught, as \"{caught}\":\n{message}")
        return
    if caught != "accepted":
        raise CheckFailed("it passed with the fault planted:\n" + "\n".join(checker.log))
    checker.say("accepted")


# -- The documents' generated tables ---------------------------------------------

README_MARKS = ("<!-- The output column: made by tests/claims/claims.py from each program's opening comment. -->\n",
                "<!-- End of the programs. -->\n")
BUILDING_MARKS = ("<!-- Made by tests/claims/claims.py from tests/claims/terminate.txt. -->\n",
                  "<!-- End of the endings. -->\n")


def span(text):
    """The text as a code span in a table's cell: one that holds a backtick
    between two, and a | escaped, as a table's cell needs."""
    text = f"`` {text} ``" if "`" in text else f"`{text}`"
    return text.replace("|", "\\|")


def spans(text):
    """A stream's text as code spans, one a line."""
    lines = text.split("\n")
    ends = ""
    if lines[-1] == "":
        lines.pop()
    else:
        ends = " (no newline)"
    joined = ", ".join(span(line) for line in lines)
    if not ends and len(lines) == 1:
        return joined + " and a newline"
    if not ends:
        return joined + ", each on a line of its own"
    if len(lines) > 1:
        return joined + ": lines of their own, the last with no newline"
    return joined + ends


def run_cell(run):
    """What a run writes, and how it ends."""
    cell = spans(run.out) if run.out else "nothing on standard output"
    if run.err:
        if run.out:
            cell += f" on standard output; {spans(run.err)} on standard error"
        else:
            cell += f"; {spans(run.err)} on standard error"
    if run.status:
        cell += f"; exit status {run.status}"
    return cell


def terminate_endings():
    """How std::terminate ends a program: [(platforms, how)], each way it ends
    with the platforms that end so, in the order of terminate.txt."""
    ways = {}
    for row in reader.terminate_rows():
        way = re.sub(r"^signal ", "", row["ends"])
        way = re.sub(r"^exit ", "exit status ", way)
        platforms = ways.setdefault(way, [])
        if row["platform"] not in platforms:
            platforms.append(row["platform"])
    return [(", ".join(platforms), way) for way, platforms in ways.items()]


class ReadmeFailed(Exception):
    pass


def marked_table(old, marks, made, what):
    """The text with the table between the marks made anew."""
    for mark in marks:
        if old.count(mark) != 1:
            raise ReadmeFailed(f"the line {mark.strip()} stands {old.count(mark)} times, not once")
    start = old.index(marks[0]) + len(marks[0])
    if old.index(marks[1]) < start:
        raise ReadmeFailed(f"the end of {what} stands before its start")
    return old[:start] + made + old[old.index(marks[1]):]


def check_tables(blocks, begin, source):
    """Raises ReadmeFailed at a table that is not the one made from source
    right after its mark, the comment begin: a document keeps no table by
    hand, and where begin is None, none at all."""
    for n, block in enumerate(blocks):
        if block.kind == "table" and not (begin and n > 0 and blocks[n - 1].kind == "comment"
                                          and blocks[n - 1].body[0] + "\n" == begin):
            made = f" from {source}" if source else ""
            raise ReadmeFailed(f"line {block.first}: a table stands where none is made{made}: {block.render()[0]}")


def readme_text(old, programs):
    """README's text with its programs' table as the programs now make it.
    programs: (name, Program) in order. What README says of a program is
    said in its row, which quotes code that only that program has, or in an
    item, which names its programs first; each quotes the code of its
    programs as they stand. Its paragraphs and headings name no program."""
    named = dict(programs)

    def prose_of(where, text, names):
        for name in names:
            p = named[name]
            fault = reader.prose_fault(text, p.code, p.texts)
            if fault:
                raise ReadmeFailed(f"{where}, of {name}: {fault}")

    def names_in(text):
        return {name for name in named if re.search(rf"(?<![A-Za-z0-9_]){name}(?![A-Za-z0-9_])", text)}

    begin, end = README_MARKS
    table = old[old.index(begin) + len(begin): old.index(end)] if begin in old and end in old else ""
    made = "| Program | What it shows | Output, exactly |\n|---|---|---|\n"
    for name, p in programs:
        link = f"[`{name}`]({name}/README.md)"
        row = re.search(rf"^\| {re.escape(link)} \| ([^|\n]*) \|[^\n]*\|$", table, re.M)
        if not row:
            raise ReadmeFailed(f"the programs' table has no row for {name} that links to its page: | {link} | ...")
        where = f"the programs' table, the row of {name}"
        prose_of(where, row.group(1), [name])
        others = [q.code for other, q in programs if other != name]
        if not any(all(piece not in code for code in others) for piece in re.findall(r"`([^`]*)`", row.group(1))):
            raise ReadmeFailed(f"{where}: it quotes no code that {name} alone has, so that it could not stand in "
                               f"another program's row: {row.group(1)}")
        made += f"| {link} | {row.group(1)} | {run_cell(p.run)} |\n"
    text = marked_table(old, README_MARKS, made, "the programs")

    try:
        blocks = documents.read_blocks("README.md", text)
    except documents.DocumentError as error:
        raise ReadmeFailed(str(error)) from None
    check_tables(blocks, begin, "the programs")
    for block in blocks:
        if block.kind in ("paragraph", "heading"):
            words = block.words()
            spans = set(re.findall(r"`([^`]*)`", words))
            said = (spans & set(named)) | names_in(re.sub(r"`[^`]*`", " ", words))
            if said:
                raise ReadmeFailed(f"line {block.first}: a {block.kind} names {min(said)}: what README says of a "
                                   "program stands in its row of the programs' table, or in an item that names it "
                                   f"first: {words}")
        if block.kind != "item":
            continue
        item = block.words()
        head = re.fullmatch(r"((?:`[a-z_]+`(?:, | and )?)+): (.*)", item)
        quoted = names_in(item)
        if head is None:
            if quoted:
                raise ReadmeFailed(f"line {block.first}: an item that names a program names its programs first, "
                                   f"then a colon: {item}")
            raise ReadmeFailed(f"line {block.first}: an item of README is about programs, and names them first, then "
                               f"a colon: {item}")
        names = re.findall(r"`([^`]*)`", head.group(1))
        for name in names:
            if name not in named:
                raise ReadmeFailed(f"line {block.first}: `{name}` is no program")
        if quoted - set(names):
            raise ReadmeFailed(f"line {block.first}: an item that names a program names its programs first, then a "
                               f"colon, and {min(quoted - set(names))} is not among them: {item}")
        prose_of(f"line {block.first}", head.group(2), names)
    try:
        documents.check_round_trip("README.md", text, blocks)
    except documents.DocumentError as error:
        raise ReadmeFailed(str(error)) from None
    return text


def building_text(old):
    """BUILDING.md's text with its table of std::terminate's endings as
    terminate.txt makes it."""
    made = "| Where | How `std::terminate` ends a program |\n|---|---|\n"
    made += "".join(f"| {platforms} | {how} |\n" for platforms, how in terminate_endings())
    text = marked_table(old, BUILDING_MARKS, made, "the endings")
    try:
        blocks = documents.parse("BUILDING.md", text)
    except documents.DocumentError as error:
        raise ReadmeFailed(str(error)) from None
    check_tables(blocks, BUILDING_MARKS[0], "tests/claims/terminate.txt")
    return text


def write_document(path, old, text, check):
    if text == old:
        return f"{path} is as tests/claims/claims.py writes it"
    if check:
        old_lines, new_lines = old.split("\n"), text.split("\n")
        line = next(i for i, (a, b) in enumerate(zip(old_lines + [""], new_lines + [""])) if a != b)
        raise CheckFailed(f"{path} is not as tests/claims/claims.py writes it: run `python3 tests/claims/claims.py "
                          f"documents` to write it. Line {line + 1} is\n  {old_lines[line]}\nand would be\n  "
                          f"{new_lines[line]}")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return f"wrote {path}"


def readme(path, check, programs=None):
    """Writes README's programs' table, or with check fails where it differs.
    programs: (name, source) in order; the nine by default."""
    if programs is None:
        programs = [(name, os.path.join(ROOT, name, name + ".cpp")) for name in program_names()]
    read = [(name, read_program(source, name=name)) for name, source in programs]
    with open(path, encoding="utf-8", newline="") as f:
        old = f.read()
    try:
        reader.check_line_ends(old)
        text = readme_text(old, read)
    except (ReadmeFailed, reader.Rejected) as error:
        raise CheckFailed(f"{path}, {error}") from None
    return write_document(path, old, text, check)


def documents_check(root, check):
    """README's and BUILDING's tables made, or checked, and every document
    read in whole: README, BUILDING and HACKING here, each program's page at
    configure."""
    said = [readme(os.path.join(root, "README.md"), check)]
    path = os.path.join(root, "BUILDING.md")
    with open(path, encoding="utf-8", newline="") as f:
        old = f.read()
    try:
        reader.check_line_ends(old)
        said.append(write_document(path, old, building_text(old), check))
    except (ReadmeFailed, reader.Rejected) as error:
        raise CheckFailed(f"{path}, {error}") from None
    with open(os.path.join(root, "HACKING.md"), encoding="utf-8", newline="") as f:
        try:
            check_tables(documents.parse("HACKING.md", f.read()), None, "")
        except documents.DocumentError as error:
            raise CheckFailed(str(error)) from None
        except ReadmeFailed as error:
            raise CheckFailed(f"HACKING.md, {error}") from None
    said.append("HACKING.md is read in whole")
    return "\n".join(said)


# -- The diffs, for git apply and patch ------------------------------------------

def write_diffs(out):
    """Writes each diff of the programs' pages as a patch, <n>.patch, and
    list.txt: a line "<n> <the patch it applies after, or -> <where>"."""
    import shutil
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    rows = []

    def patch(diff, text, needs="-"):
        name = f"{len(rows) + 1}"
        # The diff as its page shows it: read back from its edits.
        lines = documents.render_diff(diff.path, text, diff.edits)
        with open(os.path.join(out, name + ".patch"), "w", encoding="ascii", newline="") as f:
            f.write("".join(line + "\n" for line in lines))
        rows.append(f"{name} {needs} {diff.where}\n")
        return name

    for name in program_names():
        p = read_program(os.path.join(ROOT, name, name + ".cpp"))
        for e in p.experiments:
            patch(e.diff, p.source.text)
        for form in p.forms:
            made = patch(form.diff, p.source.text)
            for _, (diff, _, _) in sorted(form.withs.items()):
                patch(diff, form.text, made)
    with open(os.path.join(out, "list.txt"), "w", encoding="utf-8") as f:
        f.write("".join(rows))
    return len(rows)


# -- cram -----------------------------------------------------------------------

def cram(out):
    """Writes each transcript of the programs and their pages as a test for
    cram, beside the source it is the run of: the program itself, each
    experiment whose outcome is a run, and the same with every form to write
    instead made. Each test builds its source as a reader does, with c++
    -std=c++17, then runs the transcript's commands. cram merges the two
    streams, so it sees what a reader's terminal shows."""
    import shutil
    shutil.rmtree(out, ignore_errors=True)
    count = 0

    def test(name, program, text, run):
        nonlocal count
        write_if_changed(os.path.join(out, name, program + ".cpp"), text)
        transcript = "".join("  " + line + "\n" for line in reader.render_transcript(run).splitlines())
        write_if_changed(os.path.join(out, name, name + ".t"),
                         f"The run that {program}'s page and source show, built as a reader builds it.\n\n"
                         f"  $ c++ -std=c++17 \"$TESTDIR/{program}.cpp\"\n{transcript}")
        count += 1

    for name in program_names():
        p = read_program(os.path.join(ROOT, name, name + ".cpp"))
        test(name, name, p.source.text, p.run)
        texts = Texts(p, False)
        if p.forms:
            test(f"{name}.instead", name, texts.combined(), p.run)
        withs = {number: outcome for number, _, outcome in p.withs()}
        for e in p.experiments:
            if e.outcome.kind == "run":
                test(f"{name}.try_it.{e.number}", name, e.text, e.outcome.run)
            outcome = withs.get(e.number, e.outcome)
            if p.with_every_form.get(e.number) is not None and outcome.kind == "run":
                test(f"{name}.instead.try_it.{e.number}", name, texts.combined(p.with_every_form[e.number]),
                     outcome.run)
    return count


# -- read -----------------------------------------------------------------------

def describe(program):
    """What a program claims, in words."""
    def outcome(o):
        if o.kind == "run":
            return "runs:\n" + "".join("      " + line + "\n" for line in reader.render_transcript(o.run).splitlines())
        if o.kind == "compile":
            return f"does not compile at `{o.code}`: {o.reason}\n"
        return f"`{o.type}` leaves main, and std::terminate ends it\n"

    lines = [f"{program.name}: its run\n" + "".join("    " + line + "\n"
                                                     for line in reader.render_transcript(program.run).splitlines())]
    for e in program.experiments:
        lines.append(f"  Try it {e.number} ({e.diff.where}): " + outcome(e.outcome))
    for f in program.forms:
        need = f" (needs C++14 for `{f.cxx14}`)" if f.cxx14 else ""
        removed = sum(edit.b - edit.a for edit in f.diff.edits)
        added = sum(len(edit.new) for edit in f.diff.edits)
        lines.append(f"  form {f.number} ({f.diff.where}){need}: {removed} lines replaced by {added}\n")
        for number, (_, _, o) in sorted(f.withs.items()):
            lines.append(f"    with it, Try it {number} " + outcome(o))
    for e in program.experiments:
        if program.forms and program.with_every_form.get(e.number) is None:
            lines.append(f"  Try it {e.number} does not apply with every form\n")
    return "".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    p = commands.add_parser("read", help="read programs, and say what they claim")
    p.add_argument("sources", nargs="+")
    p = commands.add_parser("documents", help="write the documents' tables, or check them, and read them in whole")
    p.add_argument("--check", action="store_true")
    p = commands.add_parser("diffs", help="write each diff of the pages as a patch")
    p.add_argument("directory")
    p = commands.add_parser("cram", help="write the transcripts as tests for cram")
    p.add_argument("directory")
    p = commands.add_parser("configure", help="what the build needs (run by tests/claims/CMakeLists.txt)")
    for option in ("source-dir", "binary-dir", "build-dir", "cmake", "compiler", "msvc", "runtime", "launch",
                   "library-checks", "asan", "windows", "recorded", "system"):
        p.add_argument("--" + option, required=option not in ("library-checks",), default="")
    p.add_argument("--programs", nargs="+", required=True)
    p.add_argument("--launcher", action="append", default=[], help="a word of the launcher")
    commands.add_parser("unit", help="run the reader's own unit tests (test_*.py)")
    p = commands.add_parser("blocks", help="read the documents' blocks, and write the scripts of those that run")
    p.add_argument("directory")
    p.add_argument("root")
    p.add_argument("--clones", required=True)
    p.add_argument("--baseline")
    p.add_argument("--steps", nargs="+", required=True)
    p.add_argument("--jobs", nargs="+", required=True)
    p.add_argument("--packages", nargs="+", required=True, help="<group>:<package>, for each of .ci/packages.txt")
    p.add_argument("--only", nargs="+", help="the chains of blocks with these ids alone")
    p.add_argument("--others", nargs="+", default=[], help="every chain but those with these ids")
    p = commands.add_parser("listed", help="the documents' blocks of commands, as JSON")
    p.add_argument("root")
    p = commands.add_parser("run", help="run a block on its hosted job, after those it needs, in its shell")
    p.add_argument("id")
    p.add_argument("--root", default=ROOT)
    p = commands.add_parser("script", help="the script that run runs for a block")
    p.add_argument("id")
    p.add_argument("--root", default=ROOT)
    p = commands.add_parser("check", help="check one claim (run by ctest)")
    p.add_argument("settings")
    p.add_argument("test")
    p.add_argument("--config", default="")
    options = parser.parse_args(argv)

    if options.command == "read":
        status = 0
        for source in options.sources:
            try:
                print(describe(read_program(source)), end="")
            except reader.Rejected as error:
                print(f"rejected: {error}", file=sys.stderr)
                status = 1
        return status
    said = {
        "documents": lambda: documents_check(ROOT, options.check),
        "diffs": lambda: f"{write_diffs(options.directory)} diffs in {options.directory}",
        "cram": lambda: f"{cram(options.directory)} cram tests in {options.directory}",
    }.get(options.command)
    if said is not None:
        try:
            print(said())
        except (CheckFailed, reader.Rejected) as error:
            print(error, file=sys.stderr)
            return 1
        return 0
    if options.command == "configure":
        return configure(options)
    if options.command in ("blocks", "listed", "run", "script"):
        try:
            if options.command == "listed":
                print(json.dumps(documents.listed(options.root)))
            elif options.command == "run":
                return documents.run_hosted(options.root, options.id)
            elif options.command == "script":
                chain = documents.hosted_chain(options.root, options.id, here=False)
                sys.stdout.buffer.write(documents.hosted_script(chain[-1]).encode())
            else:
                packages = {}
                for pair in options.packages:
                    group, _, name = pair.partition(":")
                    packages[name] = group
                documents.plan(options.directory, options.root, options.clones, options.steps, packages,
                               options.baseline, options.jobs, options.only, options.others)
        except documents.DocumentError as error:
            print(error, file=sys.stderr)
            return 1
        return 0
    if options.command == "unit":
        import unittest
        suite = unittest.defaultTestLoader.discover(HERE, pattern="test_*.py")
        # A suite that finds no test would otherwise pass, having run nothing.
        if suite.countTestCases() == 0:
            print(f"no unit test found in {HERE}", file=sys.stderr)
            return 1
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        return 0 if result.wasSuccessful() else 1
    return check(options)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
