"""The reader's rules for a source, each on texts of its own: transcripts,
prose, the opening, the notes, and the file of every form together. The
faults of faults.txt show the rest on fixtures."""

import unittest

import reader

PROGRAM = """// A number, from a member function.
//
//   $ ./a.out
//   7 (no-eol)

#include <cstdio>

// Not for your own code: value is not const.
struct Number {
    int value() {
        // Not needed for the lesson: a note on return.
        return 7;
    }
};

int main() {
    Number number;
    std::printf("%d", number.value());
    return 0;
}
"""


def read(text):
    return reader.read_source("fixture.cpp", name="fixture", text=text)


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
        printed = "7\na line, said\nsaid\n\n"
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
            # A number outside backticks is one that the code writes, and no printed line stands in prose.
            ("Main passes the number 7 on.", "which a run prints"),
            ("It shows 8 and ends with 1.", "prose states the number 8, which is not a number that the program's"),
            ("The 7.5 of it.", "prose states the number 7.5"),
            ("It is 7, and 70 in all.", "prose states the number 70"),
            ("Version 7s.", "prose states the number 7s"),
            ("The C++11 way.", "prose states the number 11"),
            ("A number after `std::printf`.", ""),
            ("An int of x86 width.", ""),
            ("A word and a line, said.", "prose says \"a line, said\", which a run prints"),
            ("A word, said.", ""),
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

    def test_a_source_names_only_its_code(self):
        code = "int main() { std::printf(\"%d\", 7); }\n"
        words = {"a", "as", "built", "calls", "does", "explains", "it", "is", "more", "number", "on", "punctuation",
                 "that", "then", "two", "which", "words", "writes"}
        cases = [
            ("A main that writes 7.", ""),
            ("It calls std::printf, which main does.", ""),
            ("Two words: then more.", ""),
            ("A number, as README.md explains.", "`README.md`"),
            ("A number, on Linux.", "`Linux`"),
            ("Built as C++11.", "`C++11`"),
            ("It -> is punctuation.", ""),
            # A plain word is a name of the code or a word of the table.
            ("It calls printf.", ""),
            ("Main-like number.", "prose says `like`"),
            ("A number, as the readme explains.", "prose says `the`"),
            ("A number, as readme explains.", "prose says `readme`, which is neither a name of the program's code"),
            ("A test of main.", "prose says `test`"),
        ]
        for text, fault in cases:
            with self.subTest(text=text):
                found = reader.name_fault(text, code, words)
                if fault:
                    self.assertIn(fault, found)
                else:
                    self.assertEqual(found, "")


class Opening(unittest.TestCase):
    def test_reads_what_it_shows_its_run_and_its_notes(self):
        source = read(PROGRAM)
        self.assertEqual(source.opening, "A number, from a member function.")
        self.assertEqual(source.run, reader.Run("7", "", 0))
        self.assertEqual([(n, note) for n, note, _ in source.notes],
                         [(8, reader.NOTES[0]), (11, reader.NOTES[1])])
        self.assertEqual(source.notes[0][2], "value is not const.")

    def test_rejects_a_source_that_is_not_a_handout(self):
        cases = [
            ("// A number, from a member function.\n", "// A number.\n// More.\n// And.\n// Yet.\n// Five.\n// Six.\n",
             "at most 5 lines"),
            ("//\n//   $ ./a.out\n", "//   $ ./a.out\n", "a blank comment line comes between"),
            ("//   7 (no-eol)\n", "//   7 (no-eol)\n//\n// Try it: change `7` to `8`.\n", "the opening ends with its transcript"),
            ("// A number, from a member function.", "// A number. Try it: change `7` to `8`.", "holds no marker"),
            ("// Not for your own code: value is not const.", "// Not for the lesson: value is not const.",
             "in one of its two wordings"),
            ("// Not for your own code: value is not const.", "// Not for your own code: value is not const\n// on two.",
             "a note is one line"),
            ("// Not for your own code: value is not const.", "// Not for your own code: value prints 7.",
             "says what a run does"),
            ("// Not for your own code: value is not const.", "// Not for your own code:  value is not const.",
             "a sentence of prose after its wording"),
            ("        // Not needed for the lesson: a note on return.",
             "        //   Not needed for the lesson: a note on return.", "in one of its two wordings"),
            ("// A number, from a member function.", "// A number, from value, as HACKING.md says.",
             "names `HACKING.md`"),
            # A marker anywhere, and a note right above the code that it names.
            ("// A number, from a member function.", "// A number, from a member function. With it: eight.",
             "line 1: a source holds no marker"),
            ("// Not for your own code: value is not const.",
             "// Not for your own code: value is not const. Instead: make it so.", "line 8: a source holds no marker"),
            ("// Not for your own code: value is not const.\n", "// Not for your own code: value is not const.\n\n",
             "line 8: a note stands right above the code that it is about"),
            ("// Not for your own code: value is not const.", "// Not for your own code: it is not const.",
             "line 8: a note names some of the code that it stands above, and this one names nothing of "
             "\"struct Number {\""),
            ("        // Not needed for the lesson: a note on return.", "        // Not needed for the lesson: a note on value.",
             "line 11: a note names some of the code that it stands above"),
            ("// A number, from a member function.", "// A number, from a member function, as the readme says.",
             "prose says `readme`, which is neither a name of the program's code nor a word of tests/claims/words.txt"),
        ]
        for find, put, message in cases:
            with self.subTest(put=put):
                self.assertEqual(PROGRAM.count(find), 1)
                with self.assertRaises(reader.Rejected) as error:
                    read(PROGRAM.replace(find, put))
                self.assertIn(message, str(error.exception))

    def test_holds_more_code_than_comment(self):
        lean = "// A number.\n//\n//   $ ./a.out\n\nint main() {\n    return 0;\n}\n"
        read(lean)
        with self.assertRaises(reader.Rejected) as error:
            read(lean.replace("int main() {\n", "// Not needed for the lesson: a note on main.\nint main() {\n"))
        self.assertIn("are 3, and its lines of code 3", str(error.exception))


class Code(unittest.TestCase):
    def test_leaves_each_comment_line_empty_and_the_lines_in_their_places(self):
        source = read(PROGRAM)
        code = source.code()
        self.assertEqual(code.count("\n"), PROGRAM.count("\n"))
        self.assertNotIn("Not for your own code", code)
        self.assertEqual(code.split("\n")[9], "    int value() {")
        self.assertEqual(reader.count(code, "7"), 1)

    def test_a_note_is_about_the_declaration_or_statement_below_it(self):
        text = ("// a\n#include <cstdio>\nint x;\n// b\nstruct Number {\n    int value;\n};\nint y;\n// c\n"
                "int add(int a, int b) { return a + b; }\nint z;\n// d\nif (x) {\n    y = [] { return 1; }();\n}\nz = 0;\n")
        tokens = [t for t in reader.cxxlex.lex(text) if t.kind != reader.cxxlex.LINE_COMMENT]
        cases = [(1, {"include"}), (4, {"struct", "Number", "int", "value"}), (9, {"int", "add", "a", "b", "return"}),
                 (12, {"if", "x", "y", "return"})]
        for line, names in cases:
            with self.subTest(line=line):
                self.assertEqual(reader.names_below(tokens, line), names)

    def test_the_file_of_every_form_is_code_under_one_comment(self):
        text = reader.combined_file("fixture", PROGRAM, "fixture.cpp")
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

    def test_a_line_that_ends_in_cr_lf_is_named_with_how_to_mend_it(self):
        # As a checkout made with core.autocrlf=true writes the file, where
        # .gitattributes does not reach it.
        text = PROGRAM.replace("#include <cstdio>\n", "#include <cstdio>\r\n")
        with self.assertRaises(reader.Rejected) as error:
            read(text)
        message = str(error.exception)
        self.assertIn("fixture: line 6 ends in CR LF", message)
        self.assertIn("dos2unix", message)
        read(PROGRAM)


if __name__ == "__main__":
    unittest.main()
