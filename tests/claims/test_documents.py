"""The markdown reader: a document read in whole, the documents' blocks (what
each is, what is rejected, and the scripts that run them), diffs applied at
the lines they name and merged, and a program's page."""

import os
import subprocess
import sys
import tempfile
import unittest

import documents
import reader

PACKAGES = {"cmake": "base", "g++": "base", "wine64": "targets", "qemu-user": "targets"}
STEPS = ["presets", "closed"]
JOBS = ["presets", "checks"]


def read(text, name="README.md"):
    return documents.read({name: text}, STEPS, PACKAGES, JOBS)


class Kinds(unittest.TestCase):
    def test_names_what_each_block_is(self):
        blocks = read("A\n\n```sh id=one\nmake one\n```\n```output\n1 (no-eol)\n```\n\n```sh needs=one\nls\n```\n\n"
                      "```sh\nsudo apt-get install cmake g++\n```\n\n```sh platform=macos\nbrew\n```\n\n"
                      "```bat platform=windows\ndir\n```\n\n```sh here=no\nbash .ci/run presets  # one step\n```\n\n"
                      "```text\nlayout\n```\n")
        self.assertEqual([b.kind for b in blocks], ["run", "output", "run", "install", "marked", "marked", "marked",
                                                    "text"])
        self.assertIs(blocks[0].output, blocks[1])
        self.assertEqual(blocks[2].clone, blocks[0].clone)
        self.assertEqual(documents.expected(blocks[1]), ("1", 0))

    def test_rejects_a_block_it_does_not_know(self):
        cases = [
            ("```\nls\n```\n", "names no language"),
            ("```bash\nls\n```\n", "a block of bash"),
            ("Text\n\n    make\n", "an indented code block"),
            ("\tmake\n", "not printable ASCII (a tab"),
            ("  ```sh\nls\n  ```\n", "a fence is ``` at the start of its line"),
            ("~~~sh\nls\n~~~\n", "a fence is ``` at the start of its line"),
            ("```sh\nls\n", "is not closed"),
            ("```sh nedds=x\nls\n```\n", "holds nedds=x"),
            ("```sh needs=x\nls\n```\n", "needs x, which no block before it is"),
            ("```sh platform=linux\nls\n```\n", "platform=linux is none of"),
            ("```bat\ndir\n```\n", "a bat block is marked platform=windows"),
            ("```text id=x\nls\n```\n", "a text block is marked"),
            ("```output\n1\n```\n", "an output block follows no block that runs here"),
            ("```sh\nls\n```\n\n```output\n1\n```\n", "an output block follows no block that runs here"),
            ("```sh\nsudo apt-get install cmake g++\n```\n```output\n1\n```\n", "follows no block that runs here"),
            ("```sh\nls\nls\n```\n```output\n1\n```\n", "the output of one command, and the block before it runs 2"),
            ("```sh here=no\nbash .ci/run presets closd\n```\n", ".ci/run has no step closd"),
            ("```sh here=no\nbash .ci/run --job routes\n```\n", ".ci/run has no job routes"),
            ("```sh here=no\nbash .ci/run --job\n```\n", ".ci/run has no job (none named)"),
            ("```sh here=no\nmake\n```\n", "here=no marks CI itself, and the line runs another command"),
            ("```sh here=no\nbash tests/output/mutate.sh\n```\n", "here=no marks CI itself, and the line runs another"),
            ("```sh here=yes\nmake\n```\n", "here=yes is not here=no"),
            ("```sh\nsudo apt-get install cmake g++ clang-99\n```\n", "installs clang-99, which .ci/packages.txt lacks"),
            ("```sh\nsudo apt-get install cmake\n```\n", "installs packages of the group base of .ci/packages.txt, "
                                                        "but not g++"),
            ("```sh\nsudo apt-get install cmake g++ wine64\n```\n", "of the group targets of .ci/packages.txt, "
                                                                  "but not qemu-user"),
            ("```sh id=Two\nls\n```\n", "id=Two is not a name"),
            ("```sh id=one\nls\n```\n\n```sh id=one\nls\n```\n", "id=one is the id of README.md:1 too"),
            ("```bat platform=windows id=a\ndir\n```\n\n```sh needs=a\nls\n```\n", "needs a, which no block "
                                                                                  "before it is (id=a) that runs"),
            ("```sh id=a\nls\n```\n\n```bat platform=windows needs=a\ndir\n```\n", "which no block before it "
                                                                                  "marked platform=windows is"),
            ("```sh\napt-get install cmake g++\n```\n", "a line that installs is sudo apt-get install and packages"),
            ("```sh\nsudo apt-get install cmake g++ && make\n```\n", "a line that installs is sudo apt-get install"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(documents.DocumentError) as error:
                    read(text)
                self.assertIn(message, str(error.exception))

    def test_reads_ci_steps_and_jobs_as_written(self):
        read('```sh here=no\nbash .ci/run --list\nbash .ci/run --jobs\nbash .ci/run --job checks\n'
             'bash .ci/run presets closed  # two\n```\n')

    def test_a_here_no_line_is_one_command_that_the_reader_knows(self):
        cases = [
            ('MUTATE_ONLY="12 40" bash tests/output/mutate.sh && rm -rf build', "one command, and this one runs more"),
            ("bash .ci/run presets && rm -rf build", "one command, and this one runs more"),
            ("bash .ci/run presets; rm -rf build", "one command, and this one runs more"),
            ("bash .ci/run presets | tee log", "one command, and this one runs more"),
            ("bash .ci/run presets >log", "one command, and this one runs more"),
            ("bash .ci/run presets & rm -rf build", "one command, and this one runs more"),
            ("bash .ci/run $(rm -rf build)", "one command, and this one runs more"),
            ("bash .ci/run `rm -rf build`", "one command, and this one runs more"),
            ("CI=true bash .ci/run presets", "bash .ci/run reads no variable CI"),
            ("bash .ci/run --list presets", ".ci/run has no step --list"),
            ("sh .ci/run presets", "the line runs another command"),
            ("bash -c 'rm -rf build'", "the line runs another command"),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                with self.assertRaises(documents.DocumentError) as error:
                    read(f"```sh here=no\n{line}\n```\n")
                self.assertIn(message, str(error.exception))


# The shell that docs-test runs the blocks' scripts with, by full path: on
# Windows a bare "bash" may be WSL's launcher, and no block runs there.
BASH = "/bin/bash"


@unittest.skipUnless(os.path.exists(BASH), "docs-test runs the blocks with /bin/bash, which this system lacks")
class Scripts(unittest.TestCase):
    def run_block(self, text):
        """Runs the first block's script in a directory of its own: (status, output)."""
        block = read(text)[0]
        with tempfile.TemporaryDirectory() as directory:
            cwd = os.path.join(directory, "cwd")
            with open(cwd, "w") as f:
                f.write(directory)
            script = documents.script(block, PACKAGES, directory, cwd)
            done = subprocess.run([BASH, "-c", script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            return done.returncode, done.stdout.decode()

    def test_every_command_ends_with_0_where_no_output_is_shown(self):
        cases = [
            ("echo a\n", 0, "a\n"),
            ("false && echo passed\necho after\n", 1, "command 1 of the block ended with status 1"),
            ("false; echo after\n", 1, ""),
            ("false | cat\n", 1, ""),
            ("echo a\nfalse\n", 1, "a\n"),
        ]
        for lines, status, output in cases:
            with self.subTest(lines=lines):
                got_status, got_output = self.run_block(f"```sh\n{lines}```\n")
                self.assertEqual(got_status, status)
                self.assertIn(output, got_output)
                self.assertNotIn("after", got_output)

    def test_a_block_with_an_output_ends_as_its_command_does(self):
        self.assertEqual(self.run_block("```sh\nfalse && echo passed\n```\n```output\n[1]\n```\n"), (1, ""))

    def test_runs_as_a_reader_types_but_sudo_and_placeholders(self):
        block = read("```sh\nsudo make <dir>\n```\n")[0]
        self.assertEqual(documents.commands_of(block, PACKAGES, "/t"), ["make /t/dir"])
        self.assertEqual(documents.for_shellcheck(block), "sudo make /tmp/dir\n")
        for line, message in (("echo a \\", "goes on with a backslash"), ("sleep 1 &", "a job in the background")):
            with self.subTest(line=line):
                with self.assertRaises(documents.DocumentError) as error:
                    documents.commands_of(read(f"```sh\n{line}\n```\n")[0], PACKAGES, "/t")
                self.assertIn(message, str(error.exception))
        block = read("```sh\nmake 2>&1 && make >&2 &>/dev/null\n```\n")[0]
        self.assertEqual(len(documents.commands_of(block, PACKAGES, "/t")), 1)

    def test_an_output_block_shows_bytes_and_a_status(self):
        cases = [(["a", "b (no-eol)"], ("a\nb", 0)), (["a", "[3]"], ("a\n", 3)), ([], ("", 0)), (["[1]"], ("", 1))]
        for lines, shown in cases:
            with self.subTest(lines=lines):
                block = documents.Block("README.md", 1, "output", True)
                block.lines = lines
                self.assertEqual(documents.expected(block), shown)
        block = documents.Block("README.md", 1, "output", True)
        block.lines = ["a (no-eol)", "b"]
        with self.assertRaises(documents.DocumentError):
            documents.expected(block)


def documents_in(directory, building):
    for name in documents.DOCUMENTS:
        with open(os.path.join(directory, name), "w", encoding="utf-8") as f:
            f.write(building if name == "BUILDING.md" else f"# {name}\n")


class Hosted(unittest.TestCase):
    def block(self, text):
        return documents.split({"BUILDING.md": text})[0]

    def test_each_line_is_one_command(self):
        cases = [
            ("sh", "make && make install"), ("sh", "make; make install"), ("sh", "make | tee log"),
            ("sh", "make >log"), ("sh", "make 2>&1"), ("sh", "make &"), ("sh", "echo $(make)"),
            ("sh", "echo `make`"), ("sh", "make \\"), ("sh", "sudo make"), ("sh", "ls <dir>"),
            ("bat", "cmake -S . -B build && ctest"), ("bat", "ctest || exit"), ("bat", "cmake > log"),
            ("bat", "(cmake)"), ("bat", "echo ^&"), ("bat", "@cmake"), ("bat", "rem cmake"), ("bat", ":: cmake"),
        ]
        for lang, line in cases:
            with self.subTest(line=line):
                with self.assertRaises(documents.DocumentError) as error:
                    documents.hosted_lines(self.block(f"```{lang} platform=windows\n{line}\n```\n"))
                self.assertIn("each line of the block is one command", str(error.exception))
        block = self.block("```sh\n# a comment\ncmake --workflow --preset run   # and another\n\nctest\n```\n")
        self.assertEqual(documents.hosted_lines(block), ["cmake --workflow --preset run   # and another", "ctest"])

    def test_a_cmd_script_checks_each_status_as_a_number(self):
        script = documents.hosted_script(self.block("```bat platform=windows\nvcpkg install gtest\nctest\n```\n"))
        check = ("@if %ERRORLEVEL% neq 0 (echo BUILDING.md:1: line {} ended with status %ERRORLEVEL% 1>&2 & "
                 "exit /b %ERRORLEVEL%)")
        self.assertEqual(script.split("\r\n"), ["vcpkg install gtest", check.format(1), "ctest", check.format(2),
                                                "@exit /b 0", ""])
        # errorlevel 1 is true for 1 and more, and so false for a negative status.
        self.assertNotIn("errorlevel", script)

    def test_an_sh_script_stops_at_the_first_line_that_fails(self):
        shells = [shell for shell in ("/bin/sh", "/bin/dash", "/bin/bash") if os.path.exists(shell)]
        if not shells:
            self.skipTest("no POSIX shell here")
        block = self.block("```sh\necho one\nfalse one\necho two\n```\n")
        for shell in shells:
            with self.subTest(shell=shell), tempfile.TemporaryDirectory() as directory:
                path = os.path.join(directory, "block.sh")
                with open(path, "w") as f:
                    f.write(documents.hosted_script(block))
                done = subprocess.run([shell, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual((done.returncode, done.stdout.decode()), (1, "one\n"))
                self.assertIn("BUILDING.md:1: line 2 ended with status 1", done.stderr.decode())

    def test_runs_a_chain_of_this_system_and_what_it_needs(self):
        text = ("```sh id=first\ntouch first\n```\n\n```sh id=second needs=first\ntest -f first\ntouch second\n```\n"
                "\n```sh id=failing needs=first\nfalse\ntouch third\n```\n\n"
                "```bat platform=windows id=win\ndir\n```\n\n```sh platform=macos id=mac\nls\n```\n\n"
                "```sh id=shown\nls\n```\n```output\nx\n```\n\n```sh here=no id=ci\nbash .ci/run\n```\n")
        with tempfile.TemporaryDirectory() as directory:
            documents_in(directory, text)
            self.assertEqual([b.words["id"] for b in documents.hosted_chain(directory, "second")], ["first", "second"])
            if os.name == "posix":
                self.assertEqual(documents.run_hosted(directory, "second"), 0)
                self.assertTrue(os.path.exists(os.path.join(directory, "second")))
                self.assertEqual(documents.run_hosted(directory, "failing"), 1)
                self.assertFalse(os.path.exists(os.path.join(directory, "third")))
            cases = [("nosuch", "no block of README.md, BUILDING.md, HACKING.md has id=nosuch"),
                     ("shown", "an output block follows it"), ("ci", "is not one of commands that runs")]
            if os.name == "posix":
                cases.append(("win", "marked platform=windows, and this is"))
                cases.append(("mac" if sys.platform != "darwin" else "win", "marked platform="))
            for name, message in cases:
                with self.subTest(name=name):
                    with self.assertRaises(documents.DocumentError) as error:
                        documents.hosted_chain(directory, name)
                    self.assertIn(message, str(error.exception))

    @unittest.skipIf(os.name == "nt", "cmd is the shell there")
    def test_a_bat_block_runs_in_cmd_alone(self):
        with self.assertRaises(documents.DocumentError) as error:
            documents.hosted_shell(self.block("```bat platform=windows\ndir\n```\n"))
        self.assertIn("a bat block runs in cmd", str(error.exception))


class Baseline(unittest.TestCase):
    def test_runs_what_differs_and_what_it_needs(self):
        old = read("```sh id=one\nmake\n```\n\n```sh needs=one\nls\n```\n\n```sh\necho\n```\n")
        new = read("```sh id=one\nmake\n```\n\n```sh needs=one\nls -l\n```\n\n```sh\necho\n```\n")
        self.assertEqual(documents.wanted(new, old), {0, 1})
        self.assertEqual(documents.wanted(new, None), {0, 1, 2})


class Markdown(unittest.TestCase):
    DOCUMENT = ("# Title\n\nA paragraph\non two lines, with `code`.\n\n- an item\n  that goes on\n- another\n\n"
                "1. first\n   goes on\n\n<!-- a comment -->\n| a | b |\n|---|---|\n| 1 | `x\\|y` |\n<!-- end -->\n\n"
                "```sh\nls\n```\n```output\nREADME.md\n```\n")

    def test_reads_each_block_and_renders_it_back(self):
        blocks = documents.parse("README.md", self.DOCUMENT)
        self.assertEqual([b.kind for b in blocks], ["heading", "paragraph", "item", "item", "item", "comment", "table",
                                                    "comment", "fence", "fence"])
        self.assertEqual(blocks[6].rows, [["a", "b"], ["1", "`x\\|y`"]])
        self.assertEqual(blocks[3].body, ["another"])
        self.assertEqual(blocks[4].body, ["first", "goes on"])

    def test_finds_a_table_by_its_delimiter_row(self):
        for table in ("a | b\n--- | ---\n1 | 2\n", "| a | b\n|:--|--:|\n| 1 | 2\n", "a|\n-|\n"):
            with self.subTest(table=table):
                blocks = documents.read_blocks("README.md", table)
                self.assertEqual([b.kind for b in blocks], ["table"])
                with self.assertRaises(documents.DocumentError) as error:
                    documents.check_round_trip("README.md", table, blocks)
                self.assertIn("read back, the line would be", str(error.exception))
        self.assertEqual([b.kind for b in documents.parse("README.md", "a | b, in prose\n")], ["paragraph"])

    def test_a_line_of_prose_starts_as_prose_does(self):
        cases = [("Text", True), ("3.25, as", True), ("`code`", True), ("`` a`b ``", True), ("(a note)", True),
                 ("\"quoted\"", True), ("[a link](b)", True), ("**Bold**", True),
                 ("12. twelve", False), ("1) one", False), ("```sh", False), ("~~~sh", False), ("> a", False),
                 ("- a", False), ("* a", False), ("+ a", False), ("***", False), ("| a |", False), (":--", False),
                 ("<b>", False), ("[a]: b", False), (" indented", False), ("# heading", False), ("===", False)]
        for line, prose in cases:
            with self.subTest(line=line):
                self.assertEqual(documents.prose_line(line), prose)

    def test_rejects_a_line_that_it_does_not_read(self):
        cases = [
            ("# A\n\n\nText\n", "README.md:3: a blank line too many"),
            ("Text\n\n", "ends with one newline"),
            ("Text", "ends with one newline"),
            ("Text \n", "ends with white space"),
            ("Text\r\n", "README.md: line 1 ends in CR LF, and every line must end in LF alone"),
            ("Caf\u00e9\n", "not printable ASCII"),
            ("#Title\n", "a heading is one to six #"),
            ("Title\n=====\n", "a paragraph ends with a blank line"),
            ("---\n", "none of a heading, a paragraph"),
            ("> a quote\n", "none of a heading, a paragraph"),
            ("* a star\n", "none of a heading, a paragraph"),
            ("<p>html</p>\n", "none of a heading, a paragraph"),
            (" Indented\n", "none of a heading, a paragraph"),
            ("Text\n# Heading\n", "a paragraph ends with a blank line"),
            ("Text\n- item\n", "a paragraph ends with a blank line"),
            ("- item\n  - nested\n", "holds no list or block of its own"),
            ("- item\n    more\n", "goes on at the indent of its text"),
            ("- item\nlazy\n", "a blank line comes before it"),
            ("# A\n```sh\nls\n```\n", "a blank line comes before it"),
            ("| a | b |\n|---|---|\n| 1 |\n", "a table's row has 1 cells"),
            ("| a | b |\n|---|\n", "a cell for each of its header's"),
            ("| a  |  b |\n|---|---|\n", "read back, the line would be \"| a | b |\""),
            ("Text with `code\n", "a backtick that nothing closes"),
            # What GitHub reads as another block, even in the middle of a paragraph or an item.
            ("Text\n~~~console\n$ ./a.out\n~~~\n", "a paragraph ends with a blank line before anything else begins: ~~~"),
            ("Text\n> | a | b |\n> |---|---|\n", "a paragraph ends with a blank line before anything else begins: > |"),
            ("> | a | b |\n> |---|---|\n", "none of a heading, a paragraph"),
            ("Text\n* a star\n", "a paragraph ends with a blank line"),
            ("Text\n+ a plus\n", "a paragraph ends with a blank line"),
            ("Text\n1) one\n", "a paragraph ends with a blank line"),
            ("Text\n<div>\n", "a paragraph ends with a blank line"),
            ("Text\n| a | b |\n", "a paragraph ends with a blank line"),
            ("- item\n  | a | b |\n  |---|---|\n", "a list item goes on at the indent of its text"),
            ("- item\n  > a quote\n", "a list item goes on at the indent of its text"),
            ("- > a quote\n", "a list item's text starts as prose does"),
            ("- ~~~sh\n  ls\n", "a list item's text starts as prose does"),
            ("[a]: https://example.com\n", "none of a heading, a paragraph"),
            ("***\n", "none of a heading, a paragraph"),
            ("<!-- a --> shown <!-- b -->\n", "none of a heading, a paragraph"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(documents.DocumentError) as error:
                    documents.parse("README.md", text)
                self.assertIn(message, str(error.exception))


SOURCE = "".join(f"line {n}\n" for n in range(1, 21))


def hunk_body(*lines):
    return ["--- a/p/p.cpp", "+++ b/p/p.cpp"] + list(lines)


class Diffs(unittest.TestCase):
    def diff(self, *lines, text=SOURCE):
        return documents.read_diff(hunk_body(*lines), "p/p.cpp", text, "p/README.md", 10)

    def test_applies_each_hunk_at_the_lines_its_header_names(self):
        diff = self.diff("@@ -2,7 +2,7 @@", " line 2", " line 3", " line 4", "-line 5", "+five", " line 6", " line 7",
                         " line 8", "@@ -13,6 +13,7 @@", " line 13", " line 14", " line 15", "+fifteen and a half",
                         " line 16", " line 17", " line 18")
        self.assertEqual([(e.a, e.b, e.new) for e in diff.edits], [(4, 5, ["five"]), (15, 15, ["fifteen and a half"])])
        made = diff.apply(SOURCE).split("\n")
        self.assertEqual(made[4], "five")
        self.assertEqual(made[15:17], ["fifteen and a half", "line 16"])

    def test_renders_a_change_as_git_writes_it(self):
        cases = [
            ([documents.Edit(0, 1, ["one"])], ["@@ -1,4 +1,4 @@", "-line 1", "+one", " line 2", " line 3", " line 4"]),
            ([documents.Edit(20, 20, ["21"])], ["@@ -18,3 +18,4 @@", " line 18", " line 19", " line 20", "+21"]),
            ([documents.Edit(4, 5, []), documents.Edit(11, 12, ["x"])],
             ["@@ -2,14 +2,13 @@"] + [" line 2", " line 3", " line 4", "-line 5"] + [f" line {n}" for n in range(6, 12)]
             + ["-line 12", "+x", " line 13", " line 14", " line 15"]),
            ([documents.Edit(4, 5, []), documents.Edit(12, 13, ["x"])],
             ["@@ -2,7 +2,6 @@", " line 2", " line 3", " line 4", "-line 5", " line 6", " line 7", " line 8",
              "@@ -10,7 +9,7 @@", " line 10", " line 11", " line 12", "-line 13", "+x", " line 14", " line 15",
              " line 16"]),
        ]
        for edits, body in cases:
            with self.subTest(edits=edits):
                self.assertEqual(documents.render_diff("p/p.cpp", SOURCE, edits), hunk_body(*body))
                self.assertEqual(documents.read_diff(hunk_body(*body), "p/p.cpp", SOURCE, "p", 1).apply(SOURCE),
                                 documents.apply_edits(SOURCE, edits))
        empty = "a\n\nb\n"
        self.assertEqual(documents.render_diff("p/p.cpp", empty, [documents.Edit(2, 3, ["c"])]),
                         hunk_body("@@ -1,3 +1,3 @@", " a", "", "-b", "+c"))

    def test_rejects_a_diff_that_does_not_apply_as_it_stands(self):
        good = ["@@ -2,7 +2,7 @@", " line 2", " line 3", " line 4", "-line 5", "+five", " line 6", " line 7", " line 8"]
        cases = [
            ({0: "@@ -3,7 +3,7 @@"}, "p/README.md:13: the diff does not apply: line 3 of p/p.cpp is \"line 3\", not "
                                    "\"line 2\""),
            ({4: "-line 50"}, "p/README.md:16: the diff does not apply: line 5 of p/p.cpp is"),
            ({0: "@@ -2,7 +3,7 @@"}, "the header puts the hunk at line 3 of the changed file"),
            ({0: "@@ -2,6 +2,7 @@"}, "the header counts 6 lines of the file and 7 of the change"),
            ({0: "@@ -2 +2 @@"}, "the header counts 1 lines"),
            ({0: "@@ -2,7 +2,7 @@ int main() {"}, "a hunk opens with its header"),
            ({1: "line 2"}, "a diff's line is a line of context"),
            ({1: " "}, "a diff's line is a line of context"),
            ({5: "+line 5"}, "a change whose + lines change nothing"),
            ({1: " line 2", 2: " line 3"}, None),
        ]
        for put, message in cases:
            lines = [put.get(i, line) for i, line in enumerate(good)]
            with self.subTest(put=put):
                if message is None:
                    self.diff(*lines)
                    continue
                with self.assertRaises(documents.DocumentError) as error:
                    self.diff(*lines)
                self.assertIn(message, str(error.exception))
        with self.assertRaises(documents.DocumentError) as error:
            self.diff("@@ -1,6 +1,6 @@", " line 1", " line 2", " line 3", "-line 4", "-line 5", "+line 4", "+five",
                      " line 6")
        self.assertIn("show it as a line of context", str(error.exception))
        with self.assertRaises(documents.DocumentError) as error:
            self.diff("@@ -2,6 +2,6 @@", " line 2", " line 3", " line 4", " line 5", " line 6", " line 7")
        self.assertIn("a hunk whose lines change nothing", str(error.exception))
        with self.assertRaises(documents.DocumentError) as error:
            self.diff("@@ -3,6 +3,6 @@", " line 3", " line 4", "-line 5", "+five", " line 6", " line 7", " line 8")
        self.assertIn("read back, the diff's line would be \"@@ -2,7 +2,7 @@\"", str(error.exception))
        with self.assertRaises(documents.DocumentError) as error:
            documents.read_diff(["--- a/q/q.cpp", "+++ b/q/q.cpp"] + good, "p/p.cpp", SOURCE, "p", 1)
        self.assertIn("a diff opens with \"--- a/p/p.cpp\"", str(error.exception))
        with self.assertRaises(documents.DocumentError) as error:
            self.diff("@@ -2,7 +2,7 @@", " line 2", " line 3", " line 4", "-line 5", "+x; // a note", " line 6", " line 7",
                      " line 8")
        self.assertIn("holds a comment", str(error.exception))

    def test_a_change_changes_the_code_not_only_its_spacing_or_its_comments(self):
        text = "".join(f"int v{n} = {n};\n" for n in range(1, 8)) + "// A note.\nconst char *s = \"a b\";\n"
        cases = [
            ([documents.Edit(3, 4, ["int v4  =  4;"])], False),
            ([documents.Edit(3, 4, ["int  v4 = 4;", "int v5 = 5;"]), documents.Edit(4, 5, [])], False),
            ([documents.Edit(7, 8, [])], False),
            ([documents.Edit(3, 4, ["int v4 = 5;"])], True),
            ([documents.Edit(8, 9, ["const char *s = \"a  b\";"])], True),
        ]
        for edits, changes in cases:
            with self.subTest(edits=edits):
                body = documents.render_diff("p/p.cpp", text, edits)
                if changes:
                    documents.read_diff(body, "p/p.cpp", text, "p", 1)
                    continue
                with self.assertRaises(documents.DocumentError) as error:
                    documents.read_diff(body, "p/p.cpp", text, "p", 1)
                self.assertIn("a change that changes no code", str(error.exception))

    def test_merges_changes_and_fails_where_two_differ_on_a_line(self):
        first = [documents.Edit(3, 3, ["a"]), documents.Edit(6, 7, ["b"])]
        second = [documents.Edit(3, 3, ["c"]), documents.Edit(6, 7, ["b"]), documents.Edit(9, 10, [])]
        merged = documents.merge([("form 1", first), ("form 2", second)])
        self.assertEqual([(e.a, e.b, e.new) for e in merged], [(3, 3, ["a"]), (3, 3, ["c"]), (6, 7, ["b"]), (9, 10, [])])
        for other in ([documents.Edit(6, 7, ["d"])], [documents.Edit(5, 8, [])], [documents.Edit(6, 6, ["e"]),
                                                                              documents.Edit(6, 8, [])]):
            with self.subTest(other=other):
                with self.assertRaises(documents.Conflict) as error:
                    documents.merge([("form 1", first), ("form 2", other)])
                self.assertIn("form 1 and form 2 both change line", str(error.exception))
        # Lines put in before a line that another changes go in first, whichever comes first.
        before = documents.merge([("form 1", [documents.Edit(6, 7, ["b"])]), ("form 2", [documents.Edit(6, 6, ["a"])])])
        self.assertEqual([(e.a, e.b) for e in before], [(6, 6), (6, 7)])

    def test_rebases_a_change_made_after_another(self):
        base = [documents.Edit(2, 2, ["new"]), documents.Edit(5, 6, ["x", "y"])]
        cases = [
            ([documents.Edit(0, 1, ["one"])], [(0, 1)]),
            ([documents.Edit(4, 5, ["four"])], [(3, 4)]),
            ([documents.Edit(9, 10, [])], [(7, 8)]),
            ([documents.Edit(4, 4, ["z"])], [(3, 3)]),
            ([documents.Edit(2, 3, ["z"])], None),
            ([documents.Edit(3, 3, ["z"])], None),
            ([documents.Edit(5, 7, [])], None),
        ]
        for edits, rebased in cases:
            with self.subTest(edits=edits):
                made = documents.rebase(edits, base, 20)
                self.assertEqual(None if made is None else [(e.a, e.b) for e in made], rebased)


PAGE_SOURCE = """// A number.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

// Not for your own code: value is not const.
struct Number {
    int value() { return 7; }
};

int main() {
    Number number;
    std::printf("%d", number.value());
    return 0;
}
"""

PAGE = """# p

[`p.cpp`](p.cpp) is the program. How to try each change below:
[README](../README.md#try-it).

## Try it

Another number:

```diff
--- a/p/p.cpp
+++ b/p/p.cpp
@@ -12,6 +12,6 @@

 int main() {
     Number number;
-    std::printf("%d", number.value());
+    std::printf("%d", number.value() + 1);
     return 0;
 }
```

```console
$ ./a.out
8 (no-eol)
```

## Instead

Make `value` const:

```diff
--- a/p/p.cpp
+++ b/p/p.cpp
@@ -5,9 +5,8 @@

 #include <cstdio>

-// Not for your own code: value is not const.
 struct Number {
-    int value() { return 7; }
+    int value() const { return 7; }
 };

 int main() {
```

With it, another number still:

```diff
--- a/p/p.cpp
+++ b/p/p.cpp
@@ -11,6 +11,6 @@

 int main() {
     Number number;
-    std::printf("%d", number.value());
+    std::printf("%d", number.value() + 1);
     return 0;
 }
```

Does not compile at `number.value() + 1`: the class is abstract.
"""


class Pages(unittest.TestCase):
    def read(self, text):
        source = reader.read_source("p/p.cpp", name="p", text=PAGE_SOURCE)
        return documents.read_page("p/README.md", text, source, "p/p.cpp", "p.cpp")

    def test_reads_experiments_forms_and_what_they_do_with_each_other(self):
        page = self.read(PAGE)
        self.assertEqual([e.outcome.kind for e in page.experiments], ["run"])
        self.assertEqual(page.experiments[0].outcome.run, reader.Run("8", "", 0))
        self.assertEqual(len(page.forms), 1)
        self.assertIn("int value() const { return 7; }", page.forms[0].text)
        self.assertIn("number.value() + 1", page.forms[0].withs[1][1])
        self.assertEqual(sorted(page.forms[0].withs), [1])
        self.assertEqual(page.forms[0].withs[1][2].reason, "the class is abstract")

    def test_rejects_what_a_page_does_not_hold(self):
        cases = [
            ("# p\n", "# q\n", "a page opens with its heading and a link"),
            ("## Try it", "## Experiments", "not written as its marker"),
            ("## Instead", "## Instead of it", "not written as its marker"),
            ("Another number:", "Another number: it prints 8.", "says what a run does"),
            ("Another number:", "Another `numbers`:", "neither the program's code nor an edit's"),
            ("Another number:", "Another `8`:", "which a run prints"),
            ("```console\n$ ./a.out\n8 (no-eol)\n```\n", "```console\n$ ./a.out\n8 (no-eol)\n```\n\n```console\n$ ./a.out\n"
             "8 (no-eol)\n```\n", "a fence that the page does not hold here"),
            ("```console\n$ ./a.out\n8 (no-eol)\n```\n", "```output\n8 (no-eol)\n```\n", "the outcome of the change"),
            ("```console\n$ ./a.out\n8 (no-eol)\n```\n", "```console\n$ ./a.out\n8(no-eol)\n```\n",
             "(no-eol) ends a line"),
            ("```console\n$ ./a.out\n8 (no-eol)\n```\n", "Does not compile at `number`: the class is abstract.\n",
             "`number` stands 2 times"),
            ("```console\n$ ./a.out\n8 (no-eol)\n```\n", "Does not compile at `main`: it is abstract.\n",
             "words no such reason"),
            ("```console\n$ ./a.out\n8 (no-eol)\n```\n", "It does not compile, at `main`.\n", "not written as its marker"),
            ("```console\n$ ./a.out\n8 (no-eol)\n```\n", "`Overflow` leaves `main`, and std::terminate ends it.\n",
             "the program has no `Overflow`"),
            ("With it, another number still:", "With it, another number, still", None),
            ("With it, another number still:", "with it, another number still:", "not written as its marker"),
            ("+    std::printf(\"%d\", number.value() + 1);\n     return 0;\n }\n```\n\nDoes",
             "+    std::printf(\"%d\", number.value() + 2);\n     return 0;\n }\n```\n\nDoes", "no experiment makes this change"),
            ("Make `value` const:", "Make `value` const, which needs C++14:", "not written as its marker"),
        ]
        for find, put, message in cases:
            with self.subTest(put=put):
                self.assertEqual(PAGE.count(find), 1, find)
                if message is None:
                    self.read(PAGE.replace(find, put))
                    continue
                with self.assertRaises(documents.DocumentError) as error:
                    self.read(PAGE.replace(find, put))
                self.assertIn(message, str(error.exception))


if __name__ == "__main__":
    unittest.main()
