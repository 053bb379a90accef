"""What the checks are built on: README's cells, BUILDING's table of
std::terminate's endings, the faults' table and its fixtures, what the build
is configured with, and the launcher that records a copy's compile."""

import json
import os
import platform
import subprocess
import sys
import tempfile
import unittest

import claims
import record


class Readme(unittest.TestCase):
    def test_a_cell_quotes_code_as_a_table_needs(self):
        cases = [("plain", "`plain`"), ("a|b", "`a\\|b`"), ("x`y", "`` x`y ``")]
        for text, cell in cases:
            with self.subTest(text=text):
                self.assertEqual(claims.span(text), cell)

    def test_a_cell_says_what_a_run_writes_and_how_it_ends(self):
        cases = [
            (claims.reader.Run("70", "", 0), "`70` (no newline)"),
            (claims.reader.Run("a\n", "", 0), "`a` and a newline"),
            (claims.reader.Run("a\nb\n", "", 0), "`a`, `b`, each on a line of its own"),
            (claims.reader.Run("a\nb", "", 0), "`a`, `b`: lines of their own, the last with no newline"),
            (claims.reader.Run("", "e\n", 1), "nothing on standard output; `e` and a newline on standard error; "
                                              "exit status 1"),
            (claims.reader.Run("o", "e", 0), "`o` (no newline) on standard output; `e` (no newline) on standard error"),
        ]
        for run, cell in cases:
            with self.subTest(run=run):
                self.assertEqual(claims.run_cell(run), cell)

    def test_names_each_way_std_terminate_ends_a_program_with_its_platforms(self):
        endings = claims.terminate_endings()
        self.assertEqual(endings[0], ("Linux, Linux under qemu, libc++ and macOS", "SIGABRT"))
        self.assertIn(("MSVC and clang-cl", "exit status 0xC0000409"), endings)
        self.assertEqual(len({how for _, how in endings}), len(endings))
        for row in claims.reader.terminate_rows():
            self.assertEqual(set(row) - {"shell", "status", "system"},
                             {"runtime", "launcher", "stderr", "ends", "platform", "where"})


    def test_building_s_table_of_endings_is_made_between_its_marks(self):
        begin, end = claims.BUILDING_MARKS
        old = "# Building\n\n" + begin + "| stale |\n|---|\n" + end + "\nText.\n"
        text = claims.building_text(old)
        self.assertIn("| Where | How `std::terminate` ends a program |\n|---|---|\n"
                      "| Linux, Linux under qemu, libc++ and macOS | SIGABRT |\n", text)
        self.assertTrue(text.endswith(end + "\nText.\n"))
        self.assertEqual(claims.building_text(text), text)
        for broken in (old.replace(end, ""), old + begin):
            with self.subTest(broken=broken):
                with self.assertRaises(claims.ReadmeFailed):
                    claims.building_text(broken)

    def test_a_document_keeps_no_table_by_hand(self):
        begin, end = claims.BUILDING_MARKS
        second = "| Where | Status |\n|---|---|\n| Linux | exit status 1 |\n"
        old = "# Building\n\n" + begin + "| stale |\n|---|\n" + end + "\n" + second
        with self.assertRaises(claims.ReadmeFailed) as error:
            claims.building_text(old)
        self.assertIn("line 11: a table stands where none is made from tests/claims/terminate.txt: | Where | Status |",
                      str(error.exception))
        with self.assertRaises(claims.ReadmeFailed) as error:
            claims.check_tables(claims.documents.parse("HACKING.md", "# Hacking\n\n" + second), None, "")
        self.assertIn("line 3: a table stands where none is made: | Where | Status |", str(error.exception))


class Terminal(unittest.TestCase):
    def table(self, directory, text):
        path = os.path.join(directory, "terminate.txt")
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_says_what_a_terminal_shows_from_the_one_row_that_has_it(self):
        with tempfile.TemporaryDirectory() as directory:
            row = "runtime: r\nlauncher: native\nstderr: <type> left\\n\nends: signal SIGABRT\nplatform: P\nwhere: w\n"
            shown = row.replace("ends:", "shell: Gone\nstatus: 134\nsystem: Linux\nends:")
            path = self.table(directory, shown + "\n" + row)
            said = claims.reader.at_a_terminal("T", path)
            self.assertIn("on P, built with g++, it writes \"T left\" and aborts: the shell says \"Gone\"", said)
            self.assertTrue(said.endswith("`echo $?` prints 134, which is 128 plus 6, the number of SIGABRT."))
            for table in (row, row.replace("ends:", "shell: Gone\nstatus: 120\nsystem: Linux\nends:"),
                          # A system that the checks never run on turns the shell's check off.
                          row.replace("ends:", "shell: Gone\nstatus: 134\nsystem: linux\nends:"),
                          row.replace("ends:", "shell: Gone\nends:"),
                          row.replace("ends:", "shell: Gone\nstatus: 134\nends:"), row + "colour: red\n",
                          row + "runtime: twice\n"):
                with self.subTest(table=table):
                    with self.assertRaises(claims.reader.Rejected):
                        claims.reader.at_a_terminal("T", self.table(directory, table))

    def test_a_table_whose_lines_end_in_cr_lf_is_rejected(self):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "terminate.txt")
            with open(claims.reader.TERMINATE_TABLE, encoding="utf-8", newline="") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text.replace("\n", "\r\n"))
            for read in (claims.reader.terminate_rows, claims.reader.reasons, claims.reader.prose_words):
                with self.subTest(read=read.__name__):
                    with self.assertRaises(claims.reader.Rejected) as error:
                        read(path)
                    self.assertIn("tests/claims/terminate.txt: line 1 ends in CR LF", str(error.exception))
            with self.assertRaises(claims.CheckFailed):
                claims.reason_words("the class is abstract", "gnu", path)
            with self.assertRaises(SystemExit) as error:
                claims.read_faults(path)
            self.assertIn("line 1 ends in CR LF", str(error.exception))

    class Said:
        def say(self, text):
            self.said = text

    @staticmethod
    def shell_row():
        return next(row for row in claims.reader.terminate_rows() if "shell" in row)

    @unittest.skipUnless(os.name == "posix" and platform.system() == next(
        row for row in claims.reader.terminate_rows() if "shell" in row)["system"],
        "the table quotes the shell of another system")
    def test_a_shell_says_its_words_only_for_a_program_that_aborts(self):
        row = self.shell_row()
        with tempfile.TemporaryDirectory() as directory:
            cases = [("printf 'left\\n' >&2; kill -ABRT $$", row, True),
                     ("printf 'left\\n' >&2; exit 134", row, False),
                     ("printf 'other\\n' >&2; kill -ABRT $$", row, False),
                     ("printf 'left\\n' >&2; kill -TERM $$", row, False),
                     # Words that this system's shell does not say: macOS's.
                     ("printf 'left\\n' >&2; kill -ABRT $$", dict(row, shell="Abort trap: 6"), False),
                     # A status that is not 128 plus the signal that the row names.
                     ("printf 'left\\n' >&2; kill -ABRT $$", dict(row, ends="signal SIGSEGV"), False)]
            for number, (script, claimed, aborts) in enumerate(cases):
                exe = os.path.join(directory, f"program{number}")
                with open(exe, "w") as f:
                    f.write("#!/bin/sh\n" + script + "\n")
                os.chmod(exe, 0o755)
                with self.subTest(script=script, shell=claimed["shell"], ends=claimed["ends"]):
                    said = self.Said()
                    if aborts:
                        claims.Checker.expect_shell(said, "it", exe, claimed, b"left\n")
                        self.assertIn(f"/bin/dash and /bin/bash then say {row['shell']}, and the status is "
                                      f"{row['status']}", said.said)
                    else:
                        with self.assertRaises(claims.CheckFailed):
                            claims.Checker.expect_shell(said, "it", exe, claimed, b"left\n")

    @unittest.skipUnless(os.name == "posix", "the stand-in shells are sh scripts")
    def test_reads_the_words_in_each_shell_s_form(self):
        # Stand-ins for /bin/sh that write what each shell writes after the
        # program's own line: dash, bash as sh on Linux, and bash 3.2 as sh on
        # macOS; then the status, as echo $? does.
        row = dict(self.shell_row(), system="Tried")
        forms = [
            ("Aborted", "Aborted", True),
            ('sh: line 1:  4242 Aborted                 "$0"', "Aborted", True),
            ('sh: line 1:  4242 Abort trap: 6           "$0"', "Abort trap: 6", True),
            ('sh: line 1:  4242 Abort trap: 6           "$0"', "Aborted", False),
            ("Aborted (core dumped)", "Aborted", False),
            ("", "Aborted", False),
        ]
        with tempfile.TemporaryDirectory() as directory:
            for number, (words, claimed, read) in enumerate(forms):
                shell = os.path.join(directory, f"shell{number}")
                with open(shell, "w") as f:
                    f.write(f"#!/bin/sh\nprintf 'left\\n%s\\n' '{words}' >&2\necho 134\n")
                os.chmod(shell, 0o755)
                with self.subTest(words=words, claimed=claimed):
                    said = self.Said()
                    expect = lambda: claims.Checker.expect_shell(said, "it", "program", dict(row, shell=claimed),
                                                                 b"left\n", shells=[shell], system="Tried")
                    if read:
                        expect()
                        self.assertIn(f"{shell} then say {claimed}", said.said)
                    else:
                        with self.assertRaises(claims.CheckFailed):
                            expect()

    def test_checks_the_shell_only_on_the_system_it_is_quoted_for(self):
        said = self.Said()
        claims.Checker.expect_shell(said, "it", "no-such-program", dict(self.shell_row(), system="Linux"), b"",
                                    shells=["no-such-shell"], system="Darwin")
        self.assertIn("claimed for Linux, and this is Darwin", said.said)


class Faults(unittest.TestCase):
    def test_each_fixture_is_a_fault_s_and_is_there(self):
        faults = claims.read_faults()
        used = set()
        for fault in faults:
            with self.subTest(fault=fault.name):
                for path in fault.files().values():
                    self.assertTrue(os.path.isfile(path), path)
                    used.add(os.path.basename(path))
        in_directory = {name for name in os.listdir(claims.FAULTS_DIR) if not name.startswith(".")}
        self.assertEqual(in_directory, used)

    def test_no_fault_reads_a_program(self):
        # So that no change to a program breaks a fault test.
        programs = {os.path.join(claims.ROOT, name) for name in claims.program_names()}
        for fault in claims.read_faults():
            for path in fault.files().values():
                self.assertFalse(any(path.startswith(p + os.sep) for p in programs), path)
                self.assertTrue(path.startswith(claims.FAULTS_DIR + os.sep), path)

    def test_a_check_is_named_as_a_test_is(self):
        cases = [("comment", ("comment", 0)), ("try_it.2", ("try_it", 2)), ("instead.1", ("instead", 1)),
                 ("instead.all", ("forms", 0))]
        for name, kind in cases:
            with self.subTest(name=name):
                self.assertEqual(claims.check_kind(name), kind)
        for name in ("try_it", "instead.x", "comments"):
            with self.subTest(name=name):
                with self.assertRaises(SystemExit):
                    claims.check_kind(name)


class Configure(unittest.TestCase):
    def configure(self, msvc):
        """The copies that each test of two fixtures is built from, for a
        compiler with MSVC's options or not: {test: {role: standard}}."""
        with tempfile.TemporaryDirectory() as directory:
            source = os.path.join(directory, "source")
            for name in ("a_misspelt_form", "a_need_not_said", "a_form_that_needs_more_than_it_says"):
                os.makedirs(os.path.join(source, name))
                with open(os.path.join(claims.FAULTS_DIR, name + ".cpp")) as f, \
                        open(os.path.join(source, name, name + ".cpp"), "w") as copy:
                    copy.write(f.read())
                # Its page, as a program's: its diffs of the program's file from the root.
                with open(os.path.join(claims.FAULTS_DIR, name + ".md")) as f, \
                        open(os.path.join(source, name, "README.md"), "w") as copy:
                    copy.write(f.read().replace(f"tests/claims/faults/{name}.cpp", f"{name}/{name}.cpp"))
            binary = os.path.join(directory, "binary")
            os.makedirs(binary)
            arguments = ["configure", "--source-dir", source, "--binary-dir", binary, "--build-dir", directory,
                         "--cmake", "cmake", "--compiler", "msvc" if msvc else "gnu", "--msvc", "ON" if msvc else "OFF",
                         "--runtime", "msvc", "--launch", "native", "--library-checks=", "--asan", "OFF",
                         "--windows", "OFF", "--system", "Linux", "--recorded", "ON", "--programs", "a_misspelt_form",
                         "a_need_not_said", "a_form_that_needs_more_than_it_says"]
            with open(os.devnull, "w") as quiet:
                stdout = sys.stdout
                sys.stdout = quiet
                try:
                    self.assertEqual(claims.main(arguments), 0)
                finally:
                    sys.stdout = stdout
            with open(os.path.join(binary, "tests.json")) as f:
                made = json.load(f)
        standards = {}
        for name, test in made["tests"].items():
            claim = test.get("claim", test)
            standards[name] = {role: made["copies"][target]["standard"] for role, target in claim["builds"].items()} \
                if "builds" in claim else {}
        return standards

    def test_chooses_the_standards_by_the_compiler_s_options(self):
        gnu = self.configure(msvc=False)
        self.assertEqual(gnu["a_misspelt_form.instead.1"], {"copy": "17", "copy_11": "11"})
        self.assertEqual(gnu["a_misspelt_form.instead.all"]["oldest"], "11")
        self.assertEqual(gnu["a_need_not_said.instead.1"], {"copy": "17", "copy_11": "11"})
        self.assertEqual(gnu["a_form_that_needs_more_than_it_says.instead.1"],
                         {"copy": "17", "copy_11": "11", "copy_14": "14"})
        self.assertEqual(gnu["a_form_that_needs_more_than_it_says.instead.all"]["oldest"], "14")
        # cl and clang-cl take no C++11: nothing is built as C++11 for them.
        msvc = self.configure(msvc=True)
        self.assertEqual(msvc["a_misspelt_form.instead.1"], {"copy": "17"})
        self.assertNotIn("oldest", msvc["a_misspelt_form.instead.all"])
        self.assertEqual(msvc["a_form_that_needs_more_than_it_says.instead.1"], {"copy": "17", "copy_14": "14"})
        self.assertEqual(msvc["a_form_that_needs_more_than_it_says.instead.all"]["oldest"], "14")
        self.assertTrue(all("11" not in roles.values() for roles in msvc.values()))
        # A fault that needs C++11 is shown where the compiler has it, and only there.
        self.assertEqual(gnu["claims.fault.a_need_not_said"], {"copy": "17", "copy_11": "11"})
        self.assertNotIn("claims.fault.a_need_not_said", msvc)


class Record(unittest.TestCase):
    def test_finds_what_a_command_makes_and_reads(self):
        cases = [
            (["g++", "-c", "a.cpp", "-o", "a.o"], "-o", "Fo", "a.o"),
            (["cl", "/Foa.obj", "-c", "a.cpp"], "-o", "Fo", "a.obj"),
            (["cl", "-Foa.obj"], "-o", "Fo", "a.obj"),
            (["g++", "-c", "a.cpp"], "-c", "Tp", "a.cpp"),
            (["link", "/out:a.exe"], "-o", "out:", "a.exe"),
            (["g++", "a.o"], "-o", "out:", None),
        ]
        for command, gnu, msvc, value in cases:
            with self.subTest(command=command):
                self.assertEqual(record.option_value(command, gnu, msvc), value)

    def test_records_a_failed_compile_and_builds_on(self):
        with tempfile.TemporaryDirectory() as directory:
            source = os.path.join(directory, "copy.cpp")
            obj = os.path.join(directory, "copy.o")
            with open(source, "w") as f:
                f.write("int main() { return x; }\n")
            tool = os.path.join(directory, "tool.py")
            with open(tool, "w") as f:
                f.write("import sys\nprint('copy.cpp:1:21: error: no x')\nsys.exit(int(sys.argv[1]))\n")
            fails = [sys.executable, tool, "1"]
            status = subprocess.run([sys.executable, record.__file__, "compile"] + fails + ["-c", source, "-o", obj])
            self.assertEqual(status.returncode, 0)
            with open(obj + ".claims.json") as f:
                made = json.load(f)
            self.assertEqual(made["status"], 1)
            self.assertIn("error: no x", made["output"])
            self.assertEqual(os.path.getsize(obj), 0)
            program = os.path.join(directory, "copy")
            links = [sys.executable, tool, "9"]
            status = subprocess.run([sys.executable, record.__file__, "link"] + links + [obj, "-o", program])
            self.assertEqual(status.returncode, 0)
            with open(program + ".claims.json") as f:
                made = json.load(f)
            self.assertIsNone(made["link"])
            self.assertEqual(made["compile"]["status"], 1)
            self.assertEqual(os.path.getsize(program), 0)

    def test_fails_the_build_where_it_cannot_tell_what_a_step_makes(self):
        status = subprocess.run([sys.executable, record.__file__, "compile", "true"], stderr=subprocess.PIPE)
        self.assertEqual(status.returncode, 2)
        self.assertIn(b"no object", status.stderr)
        status = subprocess.run([sys.executable, record.__file__, "link", "true", "-o", "x"], stderr=subprocess.PIPE)
        self.assertEqual(status.returncode, 2)


if __name__ == "__main__":
    unittest.main()
