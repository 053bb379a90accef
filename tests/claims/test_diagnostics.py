"""The first error about a copy, read from what each compiler printed: g++ 12
and 16 (whose notes nest under the error), clang 14 and 19, recorded here; cl
and clang-cl, directly and through MSBuild, as they print (written from their
documented forms, as no compiler here prints them)."""

import os
import re
import unittest

import claims
import diagnostics

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "diagnostics")

# <output file>: the line and column of the first error about the copy (None
# where the compiler gives no column), and the reason of compile_errors.txt
# that its words give, or None for an error that gives none of them.
CASES = {
    "gcc12-abstract.txt": (6, 30, "the class is abstract"),
    "gcc16-abstract.txt": (6, 30, "the class is abstract"),
    "clang14-abstract.txt": (6, 24, "the class is abstract"),
    "clang19-abstract.txt": (6, 24, "the class is abstract"),
    "msvc-abstract.txt": (6, None, "the class is abstract"),
    "gcc12-private.txt": (8, 46, "the member is private"),
    "gcc16-private.txt": (8, 46, "the member is private"),
    "clang14-private.txt": (8, 46, "the member is private"),
    "clang19-private.txt": (8, 46, "the member is private"),
    "msvc-private.txt": (8, 46, "the member is private"),
    "clangcl-private.txt": (8, 46, "the member is private"),
    "gcc12-temporary.txt": (13, 15, "a temporary cannot bind a non-const reference"),
    "gcc16-temporary.txt": (13, 15, "a temporary cannot bind a non-const reference"),
    "clang14-temporary.txt": (13, 15, "a temporary cannot bind a non-const reference"),
    "clang19-temporary.txt": (13, 15, "a temporary cannot bind a non-const reference"),
    "msvc-temporary.txt": (13, 15, "a temporary cannot bind a non-const reference"),
    "gcc12-pointer.txt": (8, 19, "it is a pointer, not an object"),
    "gcc16-pointer.txt": (8, 19, "it is a pointer, not an object"),
    "clang14-pointer.txt": (8, 18, "it is a pointer, not an object"),
    "clang19-pointer.txt": (8, 18, "it is a pointer, not an object"),
    "msbuild_cl-pointer.txt": (8, 18, "it is a pointer, not an object"),
    "gcc12-member.txt": (9, 19, ("the class has no such member", "std::unique_ptr has no such member")),
    "gcc16-member.txt": (9, 19, ("the class has no such member", "std::unique_ptr has no such member")),
    "clang14-member.txt": (9, 18, ("the class has no such member", "std::unique_ptr has no such member")),
    "clang19-member.txt": (9, 18, ("the class has no such member", "std::unique_ptr has no such member")),
    "msbuild_clangcl-member.txt": (9, 18, ("the class has no such member", "std::unique_ptr has no such member")),
    # The words of a reason stand only in the source line that the compiler echoes.
    "gcc12-echo.txt": (3, 12, None),
    "gcc16-echo.txt": (3, 12, None),
    "clang14-echo.txt": (3, 12, None),
    "clang19-echo.txt": (3, 12, None),
    # A warning made an error comes first, and is no error of the code.
    "gcc12-warning.txt": (4, 5, None),
    "gcc16-warning.txt": (4, 5, None),
    "clang14-warning.txt": (4, 5, None),
    "clang19-warning.txt": (4, 5, None),
    "msvc-warning.txt": (4, 5, None),
}

COMPILERS = {"gcc12": "gnu", "gcc16": "gnu", "clang14": "clang", "clang19": "clang", "clangcl": "clang",
             "msbuild_clangcl": "clang", "msvc": "msvc", "msbuild_cl": "msvc"}


def first_error(output):
    case = output.split("-", 1)[1][: -len(".txt")]
    with open(os.path.join(HERE, case + ".cpp"), encoding="utf-8") as f:
        source = f.read()
    with open(os.path.join(HERE, output), encoding="utf-8") as f:
        log = f.read()
    return diagnostics.first_error(log, case + ".cpp", source)


class FirstError(unittest.TestCase):
    def test_every_output_recorded_has_its_case(self):
        outputs = {name for name in os.listdir(HERE) if name.endswith(".txt")}
        self.assertEqual(outputs, set(CASES))

    def test_stands_where_the_compiler_says_with_the_words_of_its_reason(self):
        reasons = claims.reader.reasons()
        for output, (line, column, reason) in CASES.items():
            with self.subTest(output=output):
                error = first_error(output)
                self.assertIsNotNone(error)
                self.assertEqual((error.line, error.column), (line, column))
                compiler = COMPILERS[output.split("-")[0]]
                said = [r for r in reasons if re.search(claims.reason_words(r, compiler), "\n".join(error.words))]
                expected = [] if reason is None else [reason] if isinstance(reason, str) else list(reason)
                self.assertEqual(said, expected)

    def test_none_where_no_error_is_about_the_copy(self):
        with open(os.path.join(HERE, "gcc12-private.txt"), encoding="utf-8") as f:
            log = f.read()
        self.assertIsNone(diagnostics.first_error(log, "other.cpp", ""))
        self.assertIsNone(diagnostics.first_error("ninja: build stopped\n", "private.cpp", ""))

    def test_reads_each_form_of_a_line(self):
        cases = [
            ("a/b/x.cpp:3:7: error: words", ("a/b/x.cpp", 3, 7, "error", "words")),
            ("x.cpp:3: error: words", ("x.cpp", 3, None, "error", "words")),
            (r"C:\a\x.cpp:3:7: fatal error: words", (r"C:\a\x.cpp", 3, 7, "fatal error", "words")),
            ("x.cpp(3,7): error C2248: words", ("x.cpp", 3, 7, "error", "C2248: words")),
            ("x.cpp(3): note: words", ("x.cpp", 3, None, "note", "words")),
            (r"  C:\a\x.cpp(3,7): error : words [C:\b\x.vcxproj]", (r"C:\a\x.cpp", 3, 7, "error", "words")),
            ("x.cpp:3:7: error: words [-Werror=unused]", ("x.cpp", 3, 7, "error", "words [-Werror=unused]")),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                found = diagnostics.parse(line)
                self.assertEqual((found.file, found.line, found.column, found.category, found.words), expected)
        for line in ("  • there are 2 candidates", "   13 |     std::cout << x;", "In file included from x.h:1,"):
            with self.subTest(line=line):
                self.assertIsNone(diagnostics.parse(line))


if __name__ == "__main__":
    unittest.main()
