#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the man page from the plain-text manual, which is the one written by hand.

manpage.py MANUAL VERSION OUTPUT

The manual's layout is what this reads: a heading at the left edge, a subheading indented by
two, text indented by four. Lines indented by four just above lines indented by eight are
terms (options, status lines) with their description; a line beginning "- " starts a bullet;
a paragraph with columns lined up by runs of blanks is a table, kept as it is. Under EXAMPLES
the lines indented by eight are commands, kept as they are.
"""
import re
import sys

BODY, TERM_TEXT = 4, 8
WORD_START = " \t([{\"'/-"


def escape(text):
    """Roff's escapes; a hyphen that starts a word (an option) is a minus sign."""
    text = text.replace("\\", "\\e")
    out = []
    for i, c in enumerate(text):
        if c == "-" and (i == 0 or text[i - 1] in WORD_START):
            out.append("\\-")
        else:
            out.append(c)
    text = "".join(out)
    return "\\&" + text if text[:1] in (".", "'") else text


def option_term(term):
    """Options in bold and placeholders in italics, in a term of OPTIONS."""
    words = re.split(r"(, | )", term)
    shown = []
    for word in words:
        if re.match(r"^(--?|/)[A-Za-z?]", word) and "<" not in word:
            shown.append("\\fB" + escape(word) + "\\fR")
        else:
            shown.append(re.sub(r"(<[^>]*>)", r"\\fI\1\\fR", escape(word)))
    return "".join(shown)


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def is_table(paragraph):
    return any(re.search(r"\S {2,}\S", line) for line in paragraph)


def paragraphs(lines):
    block = []
    for line in lines:
        if line.strip():
            block.append(line.rstrip())
        elif block:
            yield block
            block = []
    if block:
        yield block


class Writer:
    def __init__(self):
        self.out = []
        self.in_term = False  # inside a term's description (.TP)

    def emit(self, *lines):
        self.out.extend(lines)

    def paragraph(self):
        """A new paragraph; a heading starts one already."""
        if not self.out[-1].startswith((".SH", ".SS")):
            self.emit(".PP")

    def heading(self, text):
        self.in_term = False
        self.emit(".SH " + (f'"{text}"' if " " in text else text))

    def subheading(self, text):
        self.in_term = False
        self.emit(".SS " + (f'"{text}"' if " " in text else text))

    def literal(self, lines, base):
        self.emit(".nf", *(escape(line[base:]) for line in lines), ".fi")

    def section(self, name, lines):
        for paragraph in paragraphs(lines):
            if indent_of(paragraph[0]) == 2:
                self.subheading(paragraph[0].strip())
                paragraph = paragraph[1:]
                if not paragraph:
                    continue
            if is_table(paragraph):
                self.paragraph()
                self.literal(paragraph, BODY)
                self.in_term = False
            elif name == "EXAMPLES":
                self.example(paragraph)
            elif indent_of(paragraph[0]) >= TERM_TEXT and self.in_term:
                self.emit(".IP")
                self.items(paragraph, TERM_TEXT, nested=True)
            elif indent_of(paragraph[0]) == BODY and any(indent_of(line) >= TERM_TEXT for line in paragraph):
                self.terms(paragraph, bold=name == "OPTIONS")
            else:
                self.prose(paragraph)

    def example(self, paragraph):
        said = [line for line in paragraph if indent_of(line) < TERM_TEXT]
        commands = [line for line in paragraph if indent_of(line) >= TERM_TEXT]
        self.paragraph()
        self.emit(*(escape(line.strip()) for line in said))
        self.emit(".RS 4")
        self.literal(commands, TERM_TEXT)
        self.emit(".RE")

    def terms(self, paragraph, bold):
        """Terms one to a line, each group followed by its description."""
        start = 0
        while start < len(paragraph):
            text = next(i for i in range(start, len(paragraph)) if indent_of(paragraph[i]) >= TERM_TEXT)
            end = next((i for i in range(text, len(paragraph)) if indent_of(paragraph[i]) < TERM_TEXT), len(paragraph))
            for i, term in enumerate(paragraph[start:text]):
                self.emit(".TP" if i == 0 else ".TQ", option_term(term.strip()) if bold else escape(term.strip()))
            self.in_term = True
            self.items(paragraph[text:end], TERM_TEXT, nested=True)
            start = end

    def prose(self, paragraph):
        self.paragraph()
        self.in_term = False
        self.items(paragraph, BODY, nested=False)

    def items(self, lines, base, nested):
        """Text at the base indent, and bullets ("- ") indented further."""
        in_list = False
        for line in lines:
            text = line.strip()
            if indent_of(line) > base and text.startswith("- "):
                if nested and not in_list:
                    self.emit(".RS")
                in_list = True
                self.emit(".IP \\(bu 2", escape(text[2:]))
            elif in_list and indent_of(line) > base:
                self.emit(escape(text))
            else:
                if in_list:
                    # Back to the text the bullets stood in: the term's, or the section's.
                    self.emit(*((".RE", ".IP") if nested else (".PP",)))
                    in_list = False
                self.emit(escape(text))
        if in_list and nested:
            self.emit(".RE")


def manpage(manual, version):
    lines = manual.splitlines()
    title = lines[0].split()[0]  # NAME(1)
    name, number = re.match(r"(\S+)\((\d)\)", title).groups()
    centre = re.split(r" {2,}", lines[0].strip())[1]
    writer = Writer()
    writer.emit(f'.TH {name} {number} "" "Strimble {version}" "{centre}"')
    sections = []
    for line in lines[1:]:
        if line.strip() and indent_of(line) == 0:
            sections.append((line.strip(), []))
        elif sections:
            sections[-1][1].append(line)
    for heading, body in sections:
        writer.heading(heading)
        writer.section(heading, body)
    return "\n".join(writer.out) + "\n"


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as source:
        page = manpage(source.read(), sys.argv[2])
    with open(sys.argv[3], "w", encoding="utf-8") as output:
        output.write(page)
