#!/usr/bin/env python3
"""Makes the manual page kestrune-protocol(7) from the students' guide and
the protocol's reference, so that the page says what the documents say.

Usage: make_protocol_page.py VERSION OUTPUT GUIDE.md PROTOCOL.md

It knows the Markdown the two documents use and no more: headings,
paragraphs, lists of "- " or "1. " items, fenced code, tables, `code`,
**bold**, *emphasis* and [links](...); anything else stops it with the
line, so that a document never reaches the page half read.
"""
import re
import sys

# The first document's "#" is the page's title; its "##" are the page's
# sections. The second document sits one level lower: its "#" is a section.
SECTION, SUBSECTION = 2, 3


class Unknown(Exception):
    pass


def escape(text):
    """Text safe for roff: backslashes, minus signs and characters beyond
    ASCII written as escapes."""
    out = []
    for char in text.replace("\\", "\\e"):
        if char == "-":
            out.append("\\-")
        elif ord(char) > 126:
            out.append("\\[u%04X]" % ord(char))
        else:
            out.append(char)
    return "".join(out)


def inline(text):
    """A line of Markdown as roff, its code in bold and its links as text."""
    parts = text.split("`")
    if len(parts) % 2 == 0:
        raise Unknown("a code span is not closed")
    out = []
    for i, part in enumerate(parts):
        if i % 2:
            out.append("\\fB" + escape(part) + "\\fR")
            continue
        part = re.sub(r"\[([^\]]*)\]\(([^)]*)\)",
                      lambda m: m.group(1) + (" <" + m.group(2) + ">" if "://" in m.group(2) else ""),
                      part)
        part = escape(part)
        part = re.sub(r"\*\*([^*]+)\*\*", r"\\fB\1\\fR", part)
        part = re.sub(r"\*([^*]+)\*", r"\\fI\1\\fR", part)
        if "*" in part or "](" in part:
            raise Unknown("emphasis or a link the page cannot show")
        out.append(part)
    line = "".join(out)
    # A line that opens with a dot or an apostrophe would be a request.
    return "\\&" + line if line[:1] in (".", "'") else line


def cells(row):
    row = row.strip()
    if not (row.startswith("|") and row.endswith("|")):
        raise Unknown("a table row that does not open and end with |")
    # "\|" is a bar within a cell.
    return [cell.strip().replace("\\|", "|") for cell in re.split(r"(?<!\\)\|", row[1:-1])]


def table(rows):
    head, rule, body = cells(rows[0]), rows[1], [cells(row) for row in rows[2:]]
    if set(rule.replace("|", "").strip()) - set("-: "):
        raise Unknown("a table without its rule under the head")
    if any(len(row) != len(head) for row in body):
        raise Unknown("a table row with another number of cells than its head")
    block = lambda cell: "T{\n" + inline(cell) + "\nT}"
    lines = [".TS", "allbox;", " ".join(["lb"] * len(head)), " ".join(["lx"] * len(head)) + "."]
    lines.append("\t".join(block(cell) for cell in head))
    lines.extend("\t".join(block(cell) for cell in row) for row in body)
    lines += [".TE", ".sp"]
    return lines


def starts_block(line):
    return line.startswith(("#", "|", "```", "- ")) or re.match(r"[0-9]+\. ", line)


def convert(text, level_offset, page):
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        where = i + 1
        try:
            if not line.strip():
                i += 1
            elif line.startswith("```"):
                end = lines.index("```", i + 1)
                page += [".PP", ".RS 4", ".nf"]
                page += ["\\&" + escape(code) for code in lines[i + 1:end]]
                page += [".fi", ".RE"]
                i = end + 1
            elif line.startswith("#"):
                marks, _, title = line.partition(" ")
                level = len(marks) + level_offset
                if level == 1:
                    pass  # the page's own title, given by its NAME
                elif level == SECTION:
                    page += [".SH " + inline(title.upper())]
                elif level == SUBSECTION:
                    page += [".SS " + inline(title)]
                else:
                    page += [".PP", "\\fB" + inline(title) + "\\fR"]
                i += 1
            elif line.startswith("|"):
                end = i
                while end < len(lines) and lines[end].startswith("|"):
                    end += 1
                page += [".PP"] + table(lines[i:end])
                i = end
            elif line.startswith("- ") or re.match(r"[0-9]+\. ", line):
                mark, _, first = line.partition(" ")
                item = [first]
                i += 1
                while i < len(lines) and lines[i].startswith(" " * (len(mark) + 1)) and lines[i].strip():
                    item.append(lines[i].strip())
                    i += 1
                if mark == "-":
                    page += [".IP \\(bu 2", inline(" ".join(item))]
                else:
                    page += [".IP %s 4" % mark, inline(" ".join(item))]
            elif line.startswith((" ", "\t", ">", "<", "!", "* ", "+ ")):
                raise Unknown("a block the page cannot show")
            else:
                # A paragraph is one line of the page, as a code span may
                # run on from one line of the document to the next.
                paragraph = []
                while i < len(lines) and lines[i].strip() and not starts_block(lines[i]):
                    paragraph.append(lines[i])
                    i += 1
                page += [".PP", inline(" ".join(paragraph))]
        except (Unknown, ValueError) as error:
            raise Unknown("line %d: %s" % (where, error)) from None
    return page


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    version, output, guide, protocol = sys.argv[1:]
    page = [
        '.\\" The manual page of the robot protocol, made by the build from',
        '.\\" docs/writing-a-robot.md and docs/protocol.md: edit those.',
        '.TH KESTRUNE\\-PROTOCOL 7 "January 2027" "Kestrune %s" "Kestrune Manual"' % escape(version),
        ".SH NAME",
        "kestrune\\-protocol \\- writing a robot program for Kestrune, and the protocol it speaks",
    ]
    description = False
    for path, offset in ((guide, 0), (protocol, 1)):
        with open(path, encoding="utf-8") as file:
            text = file.read()
        try:
            part = convert(text, offset, [])
        except Unknown as error:
            sys.exit("%s: %s" % (path, error))
        if not description:
            # The guide's opening, before its first section, describes the page.
            page.append(".SH DESCRIPTION")
            description = True
        page += part
    page += [".SH SEE ALSO", ".BR kestrune (1),", ".BR kestrune\\-sim (1)"]
    # A table wants tbl: man runs it for a page that asks on its first line.
    with open(output, "w", encoding="ascii") as file:
        file.write("'\\\" t\n" + "\n".join(page) + "\n")


if __name__ == "__main__":
    main()
