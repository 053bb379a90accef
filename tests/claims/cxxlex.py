"""A C++ lexer, as far as the reader of the comments needs one.

It finds every comment and every literal that could hide one, across lines
as the compiler reads them: line splices (a backslash that ends a line joins
it to the next), string and character literals with their encoding prefixes,
raw strings (which keep their splices), numbers with digit separators, and
the header name of an #include. It reads no further than that: the rest of
the code is identifiers and punctuation.
"""

import bisect
import re


class LexError(Exception):
    """Text that the compiler would not read as tokens, at a line and column."""

    def __init__(self, line, column, message):
        super().__init__(f"line {line}, column {column}: {message}")
        self.line = line
        self.column = column
        self.message = message


class Token:
    """One token: its kind, where it starts and ends in the text (end is one
    past its last character), and the line and column where it starts, from 1."""

    __slots__ = ("kind", "start", "end", "line", "column", "text")

    def __init__(self, kind, start, end, line, column, text):
        self.kind = kind
        self.start = start
        self.end = end
        self.line = line
        self.column = column
        self.text = text

    def __repr__(self):
        return f"Token({self.kind!r}, {self.text!r}, line {self.line}, column {self.column})"


# The kinds of token.
LINE_COMMENT = "line comment"
BLOCK_COMMENT = "block comment"
STRING = "string"
CHARACTER = "character"
RAW_STRING = "raw string"
NUMBER = "number"
IDENTIFIER = "identifier"
HEADER_NAME = "header name"
PUNCTUATION = "punctuation"

ENCODING_PREFIXES = {"u8", "u", "U", "L"}
RAW_PREFIXES = {"R", "u8R", "uR", "UR", "LR"}
IDENTIFIER_START = re.compile(r"[A-Za-z_]")
IDENTIFIER_PART = re.compile(r"[A-Za-z0-9_]")
# The characters that a raw string's delimiter may not hold, and its length.
RAW_DELIMITER = re.compile(r'[^ ()\\\t\v\f\n"]{0,16}')
# C++11 and C++14 read these as other characters (??/ as a backslash); C++17 has none.
TRIGRAPH = re.compile(r"\?\?[=/'()!<>-]")


def lex(text):
    """The tokens of the text, in order; raises LexError where a comment or a
    literal is not closed, or the text holds a trigraph."""
    return _Lexer(text).tokens()


class _Lexer:
    def __init__(self, text):
        self.text = text
        # The text as the compiler reads it after splicing: each character
        # with its offset in the text.
        self.chars = []
        self.offsets = []
        i = 0
        while i < len(text):
            if text.startswith("\\\n", i):
                i += 2
                continue
            self.chars.append(text[i])
            self.offsets.append(i)
            i += 1
        self.offsets.append(len(text))
        self.line_starts = [0] + [m.end() for m in re.finditer("\n", text)]

    def where(self, offset):
        line = bisect.bisect_right(self.line_starts, offset)
        return line, offset - self.line_starts[line - 1] + 1

    def fail(self, index, message):
        line, column = self.where(self.offsets[min(index, len(self.chars))])
        raise LexError(line, column, message)

    def at(self, i):
        return self.chars[i] if i < len(self.chars) else ""

    def token(self, kind, first, last):
        """A token from the spliced characters first to last (one past)."""
        start = self.offsets[first]
        end = self.offsets[last - 1] + 1 if last > first else start
        line, column = self.where(start)
        return Token(kind, start, end, line, column, self.text[start:end])

    def tokens(self):
        found = TRIGRAPH.search(self.text)
        if found:
            line, column = self.where(found.start())
            raise LexError(line, column, f"{found.group()} is a trigraph, which C++11 and C++14 read as another character")
        out = []
        i = 0
        # Whether the tokens so far on this line are "#" and "include".
        directive = []
        while i < len(self.chars):
            c = self.chars[i]
            if c == "\n":
                directive = []
                i += 1
                continue
            if c in " \t\v\f\r":
                i += 1
                continue
            if c == "/" and self.at(i + 1) == "/":
                j = i
                while j < len(self.chars) and self.chars[j] != "\n":
                    j += 1
                out.append(self.token(LINE_COMMENT, i, j))
                i = j
                continue
            if c == "/" and self.at(i + 1) == "*":
                j = i + 2
                while j < len(self.chars) and not (self.chars[j] == "*" and self.at(j + 1) == "/"):
                    j += 1
                if j >= len(self.chars):
                    self.fail(i, "a /* comment is not closed")
                out.append(self.token(BLOCK_COMMENT, i, j + 2))
                i = j + 2
                continue
            if c == "<" and [t.text for t in directive] in (["#", "include"], ["#", "include_next"]):
                j = i + 1
                while j < len(self.chars) and self.chars[j] not in ">\n":
                    j += 1
                if self.at(j) != ">":
                    self.fail(i, "an #include's <header> is not closed on its line")
                out.append(self.token(HEADER_NAME, i, j + 1))
                directive.append(out[-1])
                i = j + 1
                continue
            if c.isdigit() or (c == "." and self.at(i + 1).isdigit()):
                j = i + 1
                while j < len(self.chars):
                    d = self.chars[j]
                    if d in "eEpP" and self.at(j + 1) in ("+", "-"):
                        j += 2
                    elif IDENTIFIER_PART.match(d) or d == ".":
                        j += 1
                    elif d == "'" and IDENTIFIER_PART.match(self.at(j + 1) or " "):
                        j += 2
                    else:
                        break
                out.append(self.token(NUMBER, i, j))
                i = j
                continue
            if IDENTIFIER_START.match(c):
                j = i + 1
                while j < len(self.chars) and IDENTIFIER_PART.match(self.chars[j]):
                    j += 1
                word = "".join(self.chars[i:j])
                if word in RAW_PREFIXES and self.at(j) == '"':
                    i = self.raw_string(i, j, out)
                elif word in ENCODING_PREFIXES and self.at(j) in ('"', "'"):
                    i = self.quoted(i, j, out)
                else:
                    out.append(self.token(IDENTIFIER, i, j))
                    i = j
                directive.append(out[-1])
                continue
            if c in "\"'":
                i = self.quoted(i, i, out)
                directive.append(out[-1])
                continue
            out.append(self.token(PUNCTUATION, i, i + 1))
            directive.append(out[-1])
            i += 1
        return out

    def suffix(self, j):
        """Past a literal's user-defined suffix, if it has one."""
        if j < len(self.chars) and IDENTIFIER_START.match(self.chars[j]):
            while j < len(self.chars) and IDENTIFIER_PART.match(self.chars[j]):
                j += 1
        return j

    def quoted(self, first, quote_at, out):
        quote = self.chars[quote_at]
        j = quote_at + 1
        while True:
            if j >= len(self.chars) or self.chars[j] == "\n":
                what = "string" if quote == '"' else "character"
                self.fail(first, f"a {what} literal is not closed on its line")
            if self.chars[j] == "\\":
                j += 2
                continue
            if self.chars[j] == quote:
                break
            j += 1
        j = self.suffix(j + 1)
        out.append(self.token(STRING if quote == '"' else CHARACTER, first, j))
        return j

    def raw_string(self, first, quote_at, out):
        # Splices stay in a raw string: its delimiter and its end are read
        # from the text itself.
        opening = self.offsets[quote_at] + 1
        delimiter = RAW_DELIMITER.match(self.text, opening).group()
        if not self.text.startswith("(", opening + len(delimiter)):
            self.fail(first, "a raw string's delimiter is not followed by (")
        closing = self.text.find(")" + delimiter + '"', opening + len(delimiter) + 1)
        if closing < 0:
            self.fail(first, "a raw string is not closed")
        end = closing + len(delimiter) + 2
        j = bisect.bisect_left(self.offsets, end)
        j = self.suffix(j)
        out.append(self.token(RAW_STRING, first, j))
        return j
