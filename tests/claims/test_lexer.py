"""The lexer: where comments and literals are, across lines as the compiler reads them."""

import unittest

import cxxlex


def kinds(text):
    return [(t.kind, t.text, t.line, t.column) for t in cxxlex.lex(text)
            if t.kind not in (cxxlex.IDENTIFIER, cxxlex.PUNCTUATION)]


class Tokens(unittest.TestCase):
    def test_finds_each_comment_and_literal(self):
        cases = [
            ("a // b\n", [(cxxlex.LINE_COMMENT, "// b", 1, 3)]),
            ("a /* b\nc */ d\n", [(cxxlex.BLOCK_COMMENT, "/* b\nc */", 1, 3)]),
            ('"//" // c\n', [(cxxlex.STRING, '"//"', 1, 1), (cxxlex.LINE_COMMENT, "// c", 1, 6)]),
            ("'\"' // c\n", [(cxxlex.CHARACTER, "'\"'", 1, 1), (cxxlex.LINE_COMMENT, "// c", 1, 5)]),
            ('"a\\"//" x\n', [(cxxlex.STRING, '"a\\"//"', 1, 1)]),
            ("'\\'' // c\n", [(cxxlex.CHARACTER, "'\\''", 1, 1), (cxxlex.LINE_COMMENT, "// c", 1, 6)]),
            ('u8"//" L\'/\' U"x" u"y"\n', [(cxxlex.STRING, 'u8"//"', 1, 1), (cxxlex.CHARACTER, "L'/'", 1, 8),
                                          (cxxlex.STRING, 'U"x"', 1, 13), (cxxlex.STRING, 'u"y"', 1, 18)]),
            ('R"(a // )" // c\n', [(cxxlex.RAW_STRING, 'R"(a // )"', 1, 1), (cxxlex.LINE_COMMENT, "// c", 1, 12)]),
            ('R"x(a )" b)x" // c\n', [(cxxlex.RAW_STRING, 'R"x(a )" b)x"', 1, 1), (cxxlex.LINE_COMMENT, "// c", 1, 15)]),
            ('u8R"(\n// no comment\n)" // c\n', [(cxxlex.RAW_STRING, 'u8R"(\n// no comment\n)"', 1, 1),
                                                 (cxxlex.LINE_COMMENT, "// c", 3, 4)]),
            ("x = 1'000'000; // c\n", [(cxxlex.NUMBER, "1'000'000", 1, 5), (cxxlex.LINE_COMMENT, "// c", 1, 16)]),
            ("x = 0x1p+3 + .5e-2;\n", [(cxxlex.NUMBER, "0x1p+3", 1, 5), (cxxlex.NUMBER, ".5e-2", 1, 14)]),
            ("#include <a//b>\n", [(cxxlex.HEADER_NAME, "<a//b>", 1, 10)]),
            ("if (a < b) // c >\n", [(cxxlex.LINE_COMMENT, "// c >", 1, 12)]),
            ('"a"s // c\n', [(cxxlex.STRING, '"a"s', 1, 1), (cxxlex.LINE_COMMENT, "// c", 1, 6)]),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(kinds(text), expected)

    def test_a_splice_joins_lines_wherever_it_stands(self):
        # A comment goes on to the next line; so do a string and a name.
        self.assertEqual(kinds("a // b\\\nc\nd\n"), [(cxxlex.LINE_COMMENT, "// b\\\nc", 1, 3)])
        self.assertEqual(kinds('"a\\\nb" // c\n'), [(cxxlex.STRING, '"a\\\nb"', 1, 1), (cxxlex.LINE_COMMENT, "// c", 2, 4)])
        self.assertEqual([t.text for t in cxxlex.lex("ab\\\ncd\n")], ["ab\\\ncd"])
        # A splice between the slashes makes them one comment.
        self.assertEqual(kinds("a /\\\n/ b\n"), [(cxxlex.LINE_COMMENT, "/\\\n/ b", 1, 3)])
        # In a raw string a splice is the string's own.
        self.assertEqual(kinds('R"(a\\\n)" // c\n'), [(cxxlex.RAW_STRING, 'R"(a\\\n)"', 1, 1),
                                                      (cxxlex.LINE_COMMENT, "// c", 2, 4)])

    def test_rejects_what_the_compiler_would_not_read(self):
        cases = [
            ('"a\n"\n', 1, 1, "a string literal is not closed on its line"),
            ("'a\n", 1, 1, "a character literal is not closed on its line"),
            ("x /* a\n", 1, 3, "a /* comment is not closed"),
            ('x R"(a\n', 1, 3, "a raw string is not closed"),
            ('R"abc def(x)abc def"\n', 1, 1, "a raw string's delimiter is not followed by ("),
            ("#include <a\n", 1, 10, "an #include's <header> is not closed on its line"),
            ("a ??/\nb\n", 1, 3, "??/ is a trigraph"),
        ]
        for text, line, column, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(cxxlex.LexError) as error:
                    cxxlex.lex(text)
                self.assertEqual((error.exception.line, error.exception.column), (line, column))
                self.assertIn(message, error.exception.message)


if __name__ == "__main__":
    unittest.main()
