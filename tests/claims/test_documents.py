"""The documents' blocks: what each is, what is rejected, and the scripts that
run them."""

import os
import subprocess
import tempfile
import unittest

import documents

PACKAGES = ["cmake", "g++", "wine64"]
STEPS = ["test", "closed"]


def read(text, name="README.md"):
    return documents.read({name: text}, STEPS, PACKAGES)


class Kinds(unittest.TestCase):
    def test_names_what_each_block_is(self):
        blocks = read("A\n\n```sh id=one\nmake one\n```\n```output\n1 (no-eol)\n```\n\n```sh needs=one\nls\n```\n\n"
                      "```sh\nsudo apt-get install cmake g++\n```\n\n```sh platform=macos\nbrew\n```\n\n"
                      "```bat platform=windows\ndir\n```\n\n```sh here=no\nbash .ci/run test  # one step\n```\n\n"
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
            ("```sh\nsudo apt-get install cmake\n```\n```output\n1\n```\n", "follows no block that runs here"),
            ("```sh\nls\nls\n```\n```output\n1\n```\n", "the output of one command, and the block before it runs 2"),
            ("```sh here=no\nbash .ci/run test closd\n```\n", ".ci/run has no step closd"),
            ("```sh here=no\nmake\n```\n", "here=no marks CI itself, and the block runs more"),
            ("```sh here=no\nbash tests/output/mutate.sh\n```\n", "here=no marks CI itself, and the block runs more"),
            ("```sh here=yes\nmake\n```\n", "here=yes is not here=no"),
            ("```sh\nsudo apt-get install cmake clang-99\n```\n", "installs clang-99, which .ci/packages.txt lacks"),
            ("```sh\napt-get install cmake\n```\n", "a line that installs is sudo apt-get install and packages"),
            ("```sh\nsudo apt-get install cmake && make\n```\n", "a line that installs is sudo apt-get install"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(documents.DocumentError) as error:
                    read(text)
                self.assertIn(message, str(error.exception))

    def test_reads_ci_steps_as_written(self):
        read('```sh here=no\nbash .ci/run --list\nbash .ci/run test closed  # two\n```\n')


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


class Baseline(unittest.TestCase):
    def test_runs_what_differs_and_what_it_needs(self):
        old = read("```sh id=one\nmake\n```\n\n```sh needs=one\nls\n```\n\n```sh\necho\n```\n")
        new = read("```sh id=one\nmake\n```\n\n```sh needs=one\nls -l\n```\n\n```sh\necho\n```\n")
        self.assertEqual(documents.wanted(new, old), {0, 1})
        self.assertEqual(documents.wanted(new, None), {0, 1, 2})


if __name__ == "__main__":
    unittest.main()
