"""The documents' blocks: what each is, what is rejected, and the scripts that
run them."""

import os
import subprocess
import sys
import tempfile
import unittest

import documents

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
            ("\tmake\n", "an indented code block"),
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
            ("```sh here=no\nmake\n```\n", "here=no marks CI itself and the mutation test"),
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

    def test_reads_the_mutation_test_and_ci_steps_as_written(self):
        read('```sh here=no\nbash .ci/run --list\nbash .ci/run --jobs\nbash .ci/run --job checks\n'
             'bash .ci/run presets closed  # two\nMUTATE_ONLY="12 40" bash tests/output/mutate.sh  # two\n```\n')

    def test_a_here_no_line_is_one_command_that_the_reader_knows(self):
        cases = [
            ('MUTATE_ONLY="12 40" bash tests/output/mutate.sh && rm -rf build', "one command, and this one runs more"),
            ("bash .ci/run presets; rm -rf build", "one command, and this one runs more"),
            ("bash .ci/run presets | tee log", "one command, and this one runs more"),
            ("bash .ci/run presets >log", "one command, and this one runs more"),
            ("bash .ci/run presets & rm -rf build", "one command, and this one runs more"),
            ("bash .ci/run $(rm -rf build)", "one command, and this one runs more"),
            ("bash .ci/run `rm -rf build`", "one command, and this one runs more"),
            ("CC=cc bash tests/output/mutate.sh", "reads no variable CC"),
            ("MUTATE_JOBS=2 bash .ci/run presets", "reads no variable MUTATE_JOBS"),
            ("bash tests/output/mutate.sh --all", "takes no arguments"),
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
            f.write(building if name == "BUILDING.md" else "")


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


if __name__ == "__main__":
    unittest.main()
