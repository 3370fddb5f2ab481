#!/usr/bin/env python3
"""The protocol's manual page generator: what each piece of Markdown becomes
in roff, and what it refuses, naming the document and the line.

Usage: protocol_page_test.py GENERATOR
"""
import importlib.util
import os
import subprocess
import sys
import tempfile

generator = sys.argv[1]
spec = importlib.util.spec_from_file_location("make_protocol_page", generator)
page = importlib.util.module_from_spec(spec)
spec.loader.exec_module(page)

failures = []


def roff(markdown, level_offset=0):
    return "\n".join(page.convert(markdown, level_offset, []))


# Markdown, and a piece its roff must hold.
SHOWN = [
    # A code span that runs on to the next line of its paragraph.
    ("In `sense X\nY` it stands.", "In \\fBsense X Y\\fR it stands."),
    # A line that would open with a dot or an apostrophe, a request to roff.
    ("... and on", "\\&... and on"),
    ("'quoted'", "\\&'quoted'"),
    # Minus signs and backslashes, which roff reads as its own.
    ("`--robot` and `\\n`", "\\fB\\-\\-robot\\fR and \\fB\\en\\fR"),
    # Beyond ASCII, as an escape: the page is written in ASCII.
    ("Robot\u2026", "Robot\\[u2026]"),
    # A link's text; a web address kept beside it.
    ("[the guide](writing-a-robot.md#a) and [here](https://k.example)",
     "the guide and here <https://k.example>"),
    ("**Start** and *Robots*", "\\fBStart\\fR and \\fIRobots\\fR"),
    # A list item that runs on to an indented line.
    ("- one\n  two\n- three", ".IP \\(bu 2\none two\n.IP \\(bu 2\nthree"),
    ("1. first\n   more", ".IP 1. 4\nfirst more"),
    # Code as it stands, each line safe from roff.
    ("```\n.start\n  a-b\n```", ".nf\n\\&.start\n\\&  a\\-b\n.fi"),
    # A table, a bar within a cell.
    ("| a | b |\n|---|:-:|\n| `x\\|y` | z |", "T{\n\\fBx|y\\fR\nT}\tT{\nz\nT}"),
    # The headings' levels, the second document one level lower.
    ("## Faults", ".SH FAULTS"),
    ("## Faults", ".SS Faults", 1),
    ("# The robot protocol", ".SH THE ROBOT PROTOCOL", 1),
]
for markdown, piece, *offset in SHOWN:
    got = roff(markdown, *offset)
    if piece not in got:
        failures.append("%r gave\n%s\nwithout\n%s" % (markdown, got, piece))

# Markdown the page cannot show, and the reason given with its line.
REFUSED = [
    ("text\n\n> a quote", "line 3: a block the page cannot show"),
    ("an `open span", "line 1: a code span is not closed"),
    ("| a | b |\n|---|---|\n| x |", "line 1: a table row with another number of cells than its head"),
    ("| a | b |\n| x | y |", "line 1: a table without its rule under the head"),
    ("![a picture](p.png)", "line 1: a block the page cannot show"),
]
for markdown, reason in REFUSED:
    try:
        roff(markdown)
        failures.append("%r was not refused" % markdown)
    except page.Unknown as error:
        if str(error) != reason:
            failures.append("%r: %s, not %s" % (markdown, error, reason))

# The program: a page from two documents, or the document and line it stopped at.
with tempfile.TemporaryDirectory() as folder:
    guide, protocol, out = (os.path.join(folder, name) for name in ("guide.md", "protocol.md", "page.7"))
    with open(guide, "w") as file:
        file.write("# Writing\n\nThe guide.\n\n## First\n\nA robot.\n")
    with open(protocol, "w") as file:
        file.write("# Protocol\n\nThe lines.\n")
    done = subprocess.run([sys.executable, generator, "9.9", out, guide, protocol],
                          capture_output=True, text=True)
    if done.returncode != 0:
        failures.append("two good documents: " + done.stderr)
    else:
        text = open(out).read()
        for piece in ("'\\\" t\n", '"Kestrune 9.9"', ".SH DESCRIPTION\n.PP\nThe guide.",
                      ".SH FIRST", ".SH PROTOCOL", ".SH SEE ALSO"):
            if piece not in text:
                failures.append("the page lacks %r:\n%s" % (piece, text))
    with open(protocol, "a") as file:
        file.write("\n> quoted\n")
    done = subprocess.run([sys.executable, generator, "9.9", out, guide, protocol],
                          capture_output=True, text=True)
    if done.returncode == 0 or done.stderr.strip() != protocol + ": line 5: a block the page cannot show":
        failures.append("a bad document gave status %d and %r" % (done.returncode, done.stderr))

for failure in failures:
    print(failure, end="\n\n")
sys.exit(1 if failures else 0)
