"""The reader's rules, each on texts of its own: transcripts, prose, the forms'
lines and what they make, and the file of every form together. The faults of
faults.txt show the rest on fixtures."""

import unittest

import reader

PROGRAM = """// A number, and a form to write instead.
//
//   $ ./a.out
//   7 (no-eol)
//
// Try it: change `return 7;` to `return 8;`.
// Another number:
//
//   $ ./a.out
//   8 (no-eol)

#include <cstdio>

// Not for your own code: value is not const.
//
// Instead:
//
//     -int value() {
//     -    return 7;
//     -}
//     -
//     +int value() const { return 7; }
//
//     -Number number;
//     +const Number number{};
struct Number {
    int value() {
        return 7;
    }

    int other() { return 1; }
};

int main() {
    Number number;
    std::printf("%d", number.value());
    return 0;
}
"""


def read(text):
    return reader.read_program("fixture.cpp", name="fixture", text=text)


class Transcripts(unittest.TestCase):
    def test_reads_a_run_and_renders_it_back(self):
        cases = [
            (["$ ./a.out", "70 (no-eol)"], reader.Run("70", "", 0)),
            (["$ ./a.out", "a", "", "b"], reader.Run("a\n\nb\n", "", 0)),
            (["$ ./a.out"], reader.Run("", "", 0)),
            (["$ ./a.out", "x", "[3]"], reader.Run("x\n", "", 3)),
            (["$ ./a.out 2>/dev/null", "[1]", "$ ./a.out >/dev/null", "oops", "[1]"], reader.Run("", "oops\n", 1)),
            (["$ ./a.out", "two  spaces  (no-eol)"], reader.Run("two  spaces ", "", 0)),
        ]
        for lines, run in cases:
            with self.subTest(lines=lines):
                self.assertEqual(reader.read_transcript(lines), run)
                self.assertEqual(reader.render_transcript(run).splitlines(), lines)

    def test_rejects_what_is_not_a_run(self):
        cases = [
            (["70"], "starts with its command"),
            (["$ ./a.out --help"], "and nothing else"),
            (["$ ./a.out", "[0]"], "from [1] to [255]"),
            (["$ ./a.out", "[256]"], "from [1] to [255]"),
            (["$ ./a.out", "[1]", "more"], "only the next command follows"),
            (["$ ./a.out", "a (no-eol)", "b"], "a line follows it"),
            (["$ ./a.out", "a(no-eol)"], "ends a line, after one space"),
            (["$ ./a.out", "> a"], "would go on the command before it"),
            (["$ ./a.out", "a* (glob)"], "literal"),
            (["$ ./a.out", "\\x00 (esc)"], "literal"),
            (["$ ./a.out 2>/dev/null", "x"], "is followed by `./a.out >/dev/null`"),
            (["$ ./a.out 2>/dev/null", "[1]", "$ ./a.out >/dev/null", "e", "[2]"], "end alike"),
            (["$ ./a.out >/dev/null"], "and nothing else"),
        ]
        for lines, message in cases:
            with self.subTest(lines=lines):
                with self.assertRaises(ValueError) as error:
                    reader.read_transcript(lines)
                self.assertIn(message, str(error.exception))


class Prose(unittest.TestCase):
    def test_states_no_result(self):
        code = "int main() { std::printf(\"%d\", 7); }\n"
        printed = "7\n\n"
        cases = [
            ("It adds one.", ""),
            ("It prints a number.", "says what a run does"),
            ("Its exit status is 1.", "says what a run does"),
            ("Nothing goes to stderr.", "says what a run does"),
            ("On standard error, a line.", "says what a run does"),
            ("It returns 7 then.", "says what a run does"),
            ("The blueprint is plain.", ""),
            ("`std::printf` writes it.", ""),
            ("It is `7`.", "which a run prints"),
            ("It is `fprintf`.", "neither the program's code"),
            ("It is ``.", "quotes nothing"),
            ("It is `main.", "nothing closes"),
        ]
        for text, fault in cases:
            with self.subTest(text=text):
                found = reader.prose_fault(text, code, printed)
                if fault:
                    self.assertIn(fault, found)
                else:
                    self.assertEqual(found, "")

    def test_knows_a_marker_in_any_case_or_spacing(self):
        cases = [("Try it: x", "try"), ("TRY  IT", "try"), ("try_it", "try"), ("Instead:", "instead"),
                 (" instead (C++14)", "instead"), ("With it, x", "with"), ("does not compile at", "compile"),
                 ("DoesNot Compile", "compile"), ("std::terminate ends it.", "terminate"),
                 ("terminate, which then ends the run", "terminate"), ("It is instead plain.", ""), ("", "")]
        for text, marker in cases:
            with self.subTest(text=text):
                self.assertEqual(reader.loose(text), marker)


class Forms(unittest.TestCase):
    def test_a_form_replaces_its_lines_at_their_indent(self):
        program = read(PROGRAM)
        form = program.forms[0]
        self.assertEqual([(h.removed, h.added) for h in form.hunks],
                         [(["int value() {", "    return 7;", "}", ""], ["int value() const { return 7; }"]),
                          (["Number number;"], ["const Number number{};"])])
        code = reader.code_only(form.code)
        self.assertIn("struct Number {\n    int value() const { return 7; }\n    int other() { return 1; }\n", code)
        self.assertIn("\n    const Number number{};\n", code)
        self.assertEqual(reader.code_only(program.combined), code)

    def test_the_file_of_every_form_is_code_under_one_comment(self):
        program = read(PROGRAM)
        text = reader.combined_file(program, "fixture.cpp")
        reader.read_plain(text, "fixture")
        self.assertNotIn("Not for your own code", text)
        self.assertNotIn("\n\n\n", text)
        self.assertTrue(text.startswith("// fixture as you would write it"))
        self.assertIn("#include <cstdio>\n\nstruct Number {", text)
        with self.assertRaises(reader.Rejected):
            reader.read_plain(text.replace("struct Number {", "// The lesson's words.\nstruct Number {"), "fixture")
        with self.assertRaises(reader.Rejected):
            reader.read_plain(text.replace("as you would write it", "as you would write it, Try it"), "fixture")
        with self.assertRaises(reader.Rejected):
            reader.read_plain("int main() {}\n", "fixture")

    def test_rejects_lines_that_make_no_change_as_shown(self):
        cases = [
            ("//     -Number number;\n", "//     -    Number number;\n", "without the indent they share"),
            ("//     -Number number;\n//     +const Number number{};\n",
             "//     -Number number;\n//     +const Number number{}; /* a note */\n", "holds a comment"),
            ("//     +const Number number{};\n", "//     +const Number number{\"};\n", "not code as written"),
            ("//     -}\n//     -\n", "//     -}\n//     -\n//     -\n", "stand 0 times"),
            ("//     +int value() const { return 7; }\n//\n", "//\n//     +int value() const { return 7; }\n//\n",
             "follow the - lines"),
        ]
        for find, put, message in cases:
            with self.subTest(put=put):
                self.assertEqual(PROGRAM.count(find), 1)
                with self.assertRaises(reader.Rejected) as error:
                    read(PROGRAM.replace(find, put))
                self.assertIn(message, str(error.exception))

    def test_an_edit_stands_once(self):
        self.assertEqual(reader.edit("a b a", "b", "c"), "a c a")
        for find in ("a", "x", ""):
            with self.subTest(find=find):
                with self.assertRaises(ValueError):
                    reader.edit("a b a", find, "c")


class Source(unittest.TestCase):
    def test_every_claim_stands_in_a_comment_on_lines_of_its_own(self):
        cases = [
            ("int x; // a\n", "never after code"),
            ("/* a */\n", "never after code or in /* */"),
            ("// a \\\nint x;\n", "ends with a backslash"),
            ("int x = 1 \\\n+ 2;\n", "a line ends with a backslash"),
            ('auto s = R"(a\\\n)";\n', None),
            ('auto s = "a // b";\n', None),
            ("  // indented\n", None),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                if message is None:
                    reader.comment_lines(text)
                    continue
                with self.assertRaises(reader.Rejected) as error:
                    reader.comment_lines(text)
                self.assertIn(message, str(error.exception))

    def test_holds_out_comments_from_the_code_that_edits_touch(self):
        program = read(PROGRAM)
        self.assertEqual(program.restore(program.code), PROGRAM)
        self.assertNotIn("Not for your own code", reader.code_only(program.code))
        # A number of a comment line's place is no digit of the code.
        self.assertEqual(reader.count(program.code, "7"), 1)

    def test_a_line_that_ends_in_cr_lf_is_named_with_how_to_mend_it(self):
        # As a checkout made with core.autocrlf=true writes the file, where
        # .gitattributes does not reach it.
        text = PROGRAM.replace("#include <cstdio>\n", "#include <cstdio>\r\n")
        with self.assertRaises(reader.Rejected) as error:
            read(text)
        message = str(error.exception)
        self.assertIn("fixture: line 12 ends in CR LF", message)
        self.assertIn("dos2unix", message)
        read(PROGRAM)


if __name__ == "__main__":
    unittest.main()
