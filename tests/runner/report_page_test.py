#!/usr/bin/env python3
"""kestrune-sim --report and --pictures over a small batch, end to end.

Runs the runner twice (several jobs, then one) over generated mazes, two of
one NAME, a walled-off goal, a name full of markup and a missing file, and
checks: the same bytes both times; each picture is valid SVG 1.1 with the
obstacles and the ways of both passes where the JSON line puts them; the page
is strict HTML with nothing from the network and one row per maze; and, in
headless Chromium, the page shows its pictures, keeps its rows and sorts them
by a column when a heading is clicked. Then a league of three robots: its
pages strict HTML within the report's folder, a matrix cell per JSON line,
and in Chromium the league, a sort of the matrix, its failure filter and a
link to a robot's page.

Usage: report_page_test.py KESTRUNE_SIM
"""

import html.parser
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.parse
import xml.etree.ElementTree as ElementTree
import zlib

SVG = "{http://www.w3.org/2000/svg}"
SVG11_DTD = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd"
CELL = 40
START = (0, 15)
CHROMIUM_SECONDS = 180
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, **kwargs)


def write_maze(path, obstacles):
    rows = []
    for y in range(16):
        rows.append(",".join("1" if (x, y) in obstacles else "0" for x in range(16)))
    with open(path, "wb") as out:
        out.write(("\r\n".join(rows) + "\r\n").encode())


def moves_of(path):
    """The moves of a pass as undirected pairs of cells, from the start."""
    moves = set()
    at = START
    for cell in path:
        cell = tuple(cell)
        moves.add(tuple(sorted((at, cell))))
        at = cell
    return moves


def drawn_moves(data):
    """The moves an SVG path's data draws from cell centre to cell centre."""
    moves = set()
    at = None
    tokens = data.replace("M", " M ").replace("L", " L ").split()
    for i in range(0, len(tokens), 3):
        command, x, y = tokens[i], int(tokens[i + 1]), int(tokens[i + 2])
        cell = ((x - CELL // 2) // CELL, (y - CELL // 2) // CELL)
        if command == "L":
            moves.add(tuple(sorted((at, cell))))
        at = cell
    return moves


def square_cells(group, inset):
    cells = set()
    if group is not None:
        for rect in group.iter(SVG + "rect"):
            cells.add(((int(rect.get("x")) - inset) // CELL, (int(rect.get("y")) - inset) // CELL))
    return cells


def by_class(root, name):
    for element in root.iter():
        if element.get("class") == name:
            return element
    return None


def check_picture(path, line):
    """The picture of one JSON line: valid SVG 1.1 and the run where it was."""
    name = os.path.basename(path)
    valid = run(["xmllint", "--noout", "--nonet", "--dtdvalid", SVG11_DTD, path])
    check(valid.returncode == 0, f"{name} is not valid SVG 1.1: {valid.stderr.decode()}")
    root = ElementTree.parse(path).getroot()
    check(root.tag == SVG + "svg" and root.get("version") == "1.1", f"{name}: not an SVG 1.1 root")
    check(root.get("viewBox") == f"0 0 {root.get('width')} {root.get('height')}",
          f"{name}: no viewBox over the whole picture")
    # Nothing from outside: no links to other files or addresses.
    for element in root.iter():
        for attribute in element.attrib:
            check("href" not in attribute, f"{name}: refers to something outside")

    obstacles = {(x, y) for y, row in enumerate(line["maze"]) for x, c in enumerate(row)
                 if c == "1"}
    drawn = square_cells(by_class(root, "obstacles"), 2) | square_cells(by_class(root, "unsensed"), 2)
    check(drawn == obstacles, f"{name}: obstacles drawn at {sorted(drawn)}, not {sorted(obstacles)}")
    for pass_name in ("pass1", "pass2"):
        element = by_class(root, pass_name)
        drawn = drawn_moves(element.get("d")) if element is not None else set()
        steps = moves_of(line[pass_name + "_path"])
        check(drawn == steps, f"{name}: {pass_name} drawn through other cells than its steps")
    caption = [text.text for text in by_class(root, "caption").iter(SVG + "text")]
    check(caption[0] == line["file"], f"{name}: caption names {caption[0]!r}, not {line['file']!r}")
    steps = line["pass1_ticks"]
    if steps is not None:
        check(f"pass 1: {steps} steps" in caption, f"{name}: caption {caption} lacks pass 1")
    if "shortest" in line:
        shortest = "none" if line["shortest"] is None else line["shortest"]
        check(f"shortest: {shortest}" in caption, f"{name}: caption {caption} lacks the shortest")

class StrictPage(html.parser.HTMLParser):
    """HTML whose every element is closed in order, with what the tests read."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.problems = []
        self.tables = {}        # each table's body rows as their cells' texts, by its id
        self.hrefs = []
        self.images = []
        self.outside = []       # references that leave the page's folder
        self.buttons = 0
        self._table = None
        self._row = None
        self._cell = None

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag in ("link", "iframe", "object", "embed", "base"):
            self.outside.append(tag)
        if tag == "script" and "src" in attributes:
            self.outside.append("script src")
        for key in ("src", "href"):
            value = attributes.get(key)
            if value is not None and (":" in value.split("/")[0] or value.startswith("//")):
                self.outside.append(value)
        if tag == "img":
            self.images.append(attributes.get("src"))
        if tag == "a":
            self.hrefs.append(attributes.get("href"))
        if tag == "table":
            self._table = attributes.get("id")
        if tag == "button":
            self.buttons += 1
        if self._table is not None and tag == "tr" and "tbody" in self.stack:
            self._row = []
        if self._row is not None and tag == "td":
            self._cell = ""
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.handle_endtag(tag)

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.problems.append(f"</{tag}> closes {self.stack[-1:] or 'nothing'}")
            return
        self.stack.pop()
        if tag == "td" and self._cell is not None:
            self._row.append(self._cell)
            self._cell = None
        if tag == "tr" and self._row is not None:
            self.tables.setdefault(self._table, []).append(self._row)
            self._row = None
        if tag == "table":
            self._table = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data

    @property
    def rows(self):
        """The rows of the runs table."""
        return self.tables.get("runs", [])


def parse_page(text):
    page = StrictPage()
    page.feed(text)
    page.close()
    if page.stack:
        page.problems.append(f"unclosed: {page.stack}")
    return page


def png_pixels(path):
    """The pixels of an 8-bit RGB or RGBA PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at = 8
    idat = b""
    width = height = channels = 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "an unusual PNG"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    pixels = []
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if filter_type == 1:
                line[i] = (line[i] + left) & 0xFF
            elif filter_type == 2:
                line[i] = (line[i] + up) & 0xFF
            elif filter_type == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif filter_type == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        for x in range(width):
            pixels.append(tuple(line[x * channels:x * channels + 3]))
        previous = line
    return width, height, pixels


def chromium_command(profile):
    browser = shutil.which("chromium")
    if browser is None:
        print("FAIL: chromium is not on PATH; ./dev test installs it (Debian's package chromium)")
        sys.exit(1)
    command = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium refuses its sandbox to root
    return command


def chromium(work, *args):
    profile = tempfile.mkdtemp(dir=work, prefix="profile-")
    try:
        done = run(chromium_command(profile) + list(args), timeout=CHROMIUM_SECONDS)
    except subprocess.TimeoutExpired:
        print(f"FAIL: chromium did not finish within {CHROMIUM_SECONDS} s: {args}")
        sys.exit(1)
    if done.returncode != 0:
        print(f"FAIL: chromium ended with status {done.returncode}: {done.stderr.decode()[-2000:]}")
        sys.exit(1)
    return done.stdout.decode()


# Clicks "Pass 2 steps" twice in the page loaded in a frame, and writes the
# order of the rows' numbers after each click where --dump-dom shows it.
SORT_HARNESS = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>sort</title></head><body>
<pre id="order">not run</pre>
<iframe id="page" src="report.html" width="1200" height="800"></iframe>
<script>
document.getElementById('page').addEventListener('load', function () {
  var page = this.contentDocument;
  function order() {
    return Array.prototype.map.call(page.querySelectorAll('#runs tbody tr'), function (row) {
      return row.cells[0].textContent;
    }).join(',');
  }
  var head = Array.prototype.filter.call(page.querySelectorAll('#runs thead th'), function (th) {
    return th.textContent === 'Pass 2 steps';
  })[0];
  var button = head.querySelector('button');
  button.click();
  var up = order() + ' ' + head.getAttribute('aria-sort');
  button.click();
  var down = order() + ' ' + head.getAttribute('aria-sort');
  document.getElementById('order').textContent = up + '|' + down;
});
</script></body></html>
"""


# In the league's page loaded in a frame: the league's robots, the matrix's
# order after a click on a robot's column, the rows the failure filter
# leaves, then the title of the page the league's first link opens; all as
# JSON where --dump-dom shows it.
LEAGUE_HARNESS = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>league</title></head><body>
<pre id="out">not run</pre>
<iframe id="page" src="class.html" width="1200" height="800"></iframe>
<script>
var result = {};
var frame = document.getElementById('page');
frame.addEventListener('load', function () {
  var page = frame.contentDocument;
  if (result.league) {
    result.linked = page.title;
    document.getElementById('out').textContent = JSON.stringify(result);
    return;
  }
  function numbers() {
    return Array.prototype.filter.call(page.querySelectorAll('#matrix tbody tr'), function (row) {
      return row.getClientRects().length > 0;
    }).map(function (row) { return row.cells[0].textContent; });
  }
  result.league = Array.prototype.map.call(
      page.querySelectorAll('#league tbody tr td:nth-child(2)'),
      function (cell) { return cell.textContent; });
  var head = Array.prototype.filter.call(page.querySelectorAll('#matrix thead th'), function (th) {
    return th.textContent === 'COLUMN';
  })[0];
  head.querySelector('button').click();
  result.sorted = numbers();
  page.getElementById('failed-only').click();
  result.filtered = numbers();
  page.getElementById('failed-only').click();
  result.unfiltered = numbers();
  var link = page.querySelector('#league tbody a');
  result.link = link.textContent;
  frame.src = link.href;
});
</script></body></html>
"""


def ratio_text(steps, shortest):
    """Steps over the shortest way to hundredths, a half rounded up."""
    whole, rest = divmod(steps, shortest)
    cents = (200 * rest + shortest) // (2 * shortest)
    return f"{whole + cents // 100}.{cents % 100:02d}"


def inside(folder, page, href):
    """Whether `href` on `page` names a file inside `folder`."""
    target = os.path.normpath(os.path.join(os.path.dirname(page),
                                           urllib.parse.unquote(href.split("#")[0])))
    return target.startswith(os.path.abspath(folder) + os.sep)


def check_league(sim, work, mazes):
    """Three robots over `mazes`: the pages, each pair, and Chromium's view."""
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                            "robots")
    robot_options = ["--robot", "python3 " + os.path.join(examples, "wall_follower.py"),
                     "--robot", "python3 " + os.path.join(examples, "flood_fill.py"), "--built-in",
                     "--max-ticks", "2000"]
    outputs = []
    for folder, jobs in (("league", "4"), ("league1", "1")):
        done = run([sim, "--jobs", jobs] + robot_options +
                   ["--report", f"{folder}/class.html", "--"] + mazes)
        check(done.returncode == 2, f"the league: status {done.returncode}, {done.stderr.decode()}")
        outputs.append(done)
    check(outputs[0].stdout == outputs[1].stdout, "the league's lines depend on --jobs")
    # The pages differ in the command line they name, and in nothing else.
    for name in ["class.html"] + [f"class-robots/{page}" for page in
                                  sorted(os.listdir("league/class-robots"))]:
        with open(f"league/{name}", encoding="utf-8") as a, \
                open(f"league1/{name}", encoding="utf-8") as b:
            check(a.read().replace("--jobs 4", "--jobs 1").replace("league/", "league1/") ==
                  b.read(), f"{name}: other bytes with another number of jobs")
    done = outputs[0]
    lines = [json.loads(line) for line in done.stdout.decode().splitlines()]
    robots = list(dict.fromkeys(line["robot_name"] for line in lines))
    if not check(len(lines) == 3 * len(mazes) and len(robots) == 3,
                 f"the league: {len(lines)} lines of robots {robots}"):
        return

    folder = os.path.abspath("league")
    with open("league/class.html", encoding="utf-8") as f:
        page = parse_page(f.read())
    check(not page.problems, f"the league's page is not strict HTML: {page.problems}")
    check(not page.outside, f"the league's page refers outside: {page.outside}")
    pages = [os.path.join(folder, "class.html")]
    for href in page.hrefs:
        path = os.path.join(folder, urllib.parse.unquote(href))
        check(os.path.exists(path), f"the league links {href}, which is not there")
        if href.endswith(".html"):
            pages.append(path)
    check(len(pages) == 4, f"the league links {len(pages) - 1} robots' pages, not 3")
    for path in pages[1:]:
        with open(path, encoding="utf-8") as f:
            own = parse_page(f.read())
        check(not own.problems, f"{path} is not strict HTML: {own.problems}")
        check(len(own.rows) == len(mazes), f"{path}: {len(own.rows)} rows")
        for href in own.hrefs + own.images:
            check(inside(folder, path, href), f"{path} refers outside the report: {href}")

    # A robot's cell is its name with its command under it.
    league = page.tables.get("league", [])
    named = {row[1]: [name for name in robots if row[1].startswith(name)] for row in league}
    check(sorted(sum(named.values(), [])) == sorted(robots), f"the league's robots: {league}")
    for row in league:
        name = named[row[1]][0] if named[row[1]] else None
        completed = sum(1 for line in lines if line["robot_name"] == name and line["completed"])
        check(row[3] == str(completed), f"{row[1]}: {row[3]} completed, not {completed}")

    # Each cell says what its pair's line says.
    matrix = page.tables.get("matrix", [])
    check(len(matrix) == len(mazes), f"{len(matrix)} matrix rows for {len(mazes)} mazes")
    for i, line in enumerate(lines):
        row = matrix[i // 3] if i // 3 < len(matrix) else ["?"] * 5
        want = (ratio_text(line["pass2_ticks"], line["shortest"]) if line["completed"]
                else "tick limit")
        check(row[1].startswith(line["file"]), f"matrix row {i // 3 + 1} is not {line['file']}")
        check(row[2 + i % 3] == want,
              f"{line['file']}, {line['robot_name']}: the matrix says {row[2 + i % 3]!r}, "
              f"the line {want!r}")
    bad = [row for row in matrix if row[1].startswith("bad.maze")]
    check(bool(bad) and 'line 2, field 3: "o" is not a number' in bad[0][1],
          f"the bad lines are not said in plain words: {bad}")

    with open("league/harness.html", "w", encoding="utf-8") as f:
        f.write(LEAGUE_HARNESS.replace("COLUMN", robots[0]))
    dumped = chromium(work, "--allow-file-access-from-files", "--virtual-time-budget=10000",
                      "--dump-dom", "file://" + os.path.abspath("league/harness.html"))
    start = dumped.find('<pre id="out">') + len('<pre id="out">')
    shown = html.unescape(dumped[start:dumped.find("</pre>", start)])
    try:
        shown = json.loads(shown)
    except ValueError:
        check(False, f"the league's page did not run in Chromium: {shown}")
        return
    ranked = [row[1] for row in league]
    check(shown["league"] == ranked, f"Chromium shows the league {shown['league']}, not {ranked}")
    figures = {str(n): float(row[2]) for n, row in enumerate(matrix, start=1)
               if row[2][:1].isdigit()}
    failed = [str(n) for n in range(1, len(matrix) + 1) if str(n) not in figures]
    order = sorted(figures, key=lambda n: (figures[n], int(n))) + failed
    check(shown["sorted"] == order, f"sorted by {robots[0]}: {shown['sorted']}, not {order}")
    some_failed = [str(n) for n, row in enumerate(matrix, start=1)
                   if any(not cell[:1].isdigit() for cell in row[2:])]
    check(some_failed and sorted(shown["filtered"], key=int) == some_failed,
          f"the filter shows {shown['filtered']}, not the failed {some_failed}")
    check(len(shown["unfiltered"]) == len(mazes), "the filter, cleared, does not show every row")
    check(shown["linked"] == f"kestrune-sim: {shown['link']} over {len(mazes)} mazes",
          f"the league's link to {shown['link']} opens {shown['linked']!r}")


def main():
    sim = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="kestrune-report-")
    try:
        os.chdir(work)
        for folder, count, seed in (("one", 5, 11), ("two", 2, 12)):
            made = run([sim, "--generate", str(count), "--out", folder, "--seed", str(seed)])
            assert made.returncode == 0, made.stderr
        write_maze("walled.maze", {(11, 3), (13, 3), (12, 2), (12, 4)})
        markup = "a&b <i>'q\".maze"
        write_maze(markup, {(5, 5)})
        mazes = ([f"one/maze-000{i}.maze" for i in range(1, 6)] +
                 ["two/maze-0001.maze", "two/maze-0002.maze", "walled.maze", markup,
                  "missing.maze"])

        # The options' own errors, each said before any maze runs.
        try_help = "Try 'kestrune-sim --help' for more information.\n"
        for args, message in (
                (["--pictures-map", "walled.maze"],
                 "kestrune-sim: --pictures-map needs --pictures or --report\n" + try_help),
                (["--report=walled.maze/page.html", "walled.maze"],
                 "kestrune-sim: cannot make the folder walled.maze: Not a directory\n"),
                (["--report", "one", "walled.maze"],
                 "kestrune-sim: cannot write the report one: Is a directory\n")):
            done = run([sim] + args)
            check((done.returncode, done.stdout, done.stderr.decode()) == (1, b"", message),
                  f"{args}: status {done.returncode}, {done.stderr.decode()!r}")
        done = run([sim, "--pictures=only", "--max-ticks=10", "walled.maze"])
        check(done.returncode == 2 and os.listdir("only") == ["walled.svg"],
              "--pictures=DIR alone draws the picture and no page")

        outputs = []
        for folder, jobs in (("out1", "4"), ("out2", "1")):
            os.mkdir(folder)
            done = run([sim, "--jobs", jobs, "--max-ticks", "2000", "--pictures-map",
                        "--report", f"{folder}/report.html", "--"] + mazes)
            check(done.returncode == 1, f"status {done.returncode} with a missing file, not 1")
            outputs.append(done)
        first, second = outputs
        check(first.stdout == second.stdout, "the JSON lines depend on --jobs")
        err = first.stderr.decode()
        check(err == second.stderr.decode().replace("out2/", "out1/"),
              "the messages depend on --jobs")
        for name in ("maze-0001", "maze-0002"):
            check(f"the picture of two/{name}.maze is out1/report-pictures/{name}-2.svg, as an "
                  f"earlier maze is named {name}" in err, f"two mazes named {name}: not said")

        pictures = sorted(os.listdir("out1/report-pictures"))
        check(pictures == sorted(os.listdir("out2/report-pictures")), "other pictures each time")
        # The page names the command line that made it, which differs in
        # --jobs and the folder; nothing else may.
        def without_command(text):
            return b"".join(line for line in text.splitlines(keepends=True)
                            if b"<th scope=\"row\">Command line</th>" not in line)
        for name in pictures + ["../report.html"]:
            with open(f"out1/report-pictures/{name}", "rb") as a, \
                    open(f"out2/report-pictures/{name}", "rb") as b:
                check(without_command(a.read()) == without_command(b.read()),
                      f"{name}: other bytes with another number of jobs")
        with open("out1/report.html", encoding="utf-8") as f:
            check("--jobs 4 --max-ticks 2000 --pictures-map --report out1/report.html --" in
                  f.read(), "the page does not show the command line that made it")

        lines = [json.loads(line) for line in first.stdout.decode().splitlines()]
        check(len(lines) == len(mazes) - 1, f"{len(lines)} JSON lines for {len(mazes) - 1} mazes")

        with open("out1/report.html", encoding="utf-8") as f:
            page = parse_page(f.read())
        check(not page.problems, f"the page is not strict HTML: {page.problems}")
        check(not page.outside, f"the page refers outside its folder: {page.outside}")
        check(page.buttons == 0, "the page has buttons before any script ran")
        check(len(page.rows) == len(mazes), f"{len(page.rows)} rows for {len(mazes)} mazes")
        check([row[1].split("picture ")[0] for row in page.rows] == mazes,
              "the rows do not name the mazes in their order")
        check("maze-0001-2.svg" in page.rows[5][1], "the second maze-0001 is not told apart")
        check(page.rows[-1][3].startswith("cannot read missing.maze"), "the missing file's row")
        check(page.rows[7][3] == "not completed: stopped after 2000 ticks", "the bounded row")
        check(len(page.images) == len(lines), f"{len(page.images)} pictures for {len(lines)} runs")
        for line, source in zip(lines, page.images):
            path = os.path.join("out1", urllib.parse.unquote(source))
            if check(os.path.exists(path), f"no picture {source}"):
                check_picture(path, line)

        # In a browser: the pictures show and every row is there, with the
        # script's sort buttons.
        url = "file://" + os.path.abspath("out1/report.html")
        chromium(work, "--window-size=1200,1600", "--virtual-time-budget=10000",
                 "--screenshot=" + os.path.join(work, "shot.png"), url)
        width, height, pixels = png_pixels(os.path.join(work, "shot.png"))
        check(len(set(pixels)) > 50, f"the screenshot is blank: {len(set(pixels))} colours")
        # The pictures' start squares and first passes, drawn in their colours.
        for colour, name in (((0x00, 0xFF, 0x00), "green"), ((0x56, 0xB4, 0xE9), "sky-blue")):
            near = sum(1 for pixel in pixels if all(abs(a - b) < 40 for a, b in zip(pixel, colour)))
            check(near > 100, f"no picture shows in the screenshot ({near} {name} pixels)")

        shown = parse_page(chromium(work, "--virtual-time-budget=10000", "--dump-dom", url))
        check(len(shown.rows) == len(mazes), f"the browser shows {len(shown.rows)} rows")
        check(shown.buttons == 7, f"{shown.buttons} sort buttons, not 7")

        with open("out1/sort.html", "w", encoding="utf-8") as f:
            f.write(SORT_HARNESS)
        dumped = chromium(work, "--allow-file-access-from-files", "--virtual-time-budget=10000",
                          "--dump-dom", "file://" + os.path.abspath("out1/sort.html"))
        start = dumped.find('<pre id="order">') + len('<pre id="order">')
        up, down = dumped[start:dumped.find("</pre>", start)].split("|")
        pass2 = {i: int(row[5]) for i, row in enumerate(page.rows, start=1) if row[5].isdigit()}
        missing = [i for i in range(1, len(mazes) + 1) if i not in pass2]
        # Ties keep the page's order either way, and rows without a number
        # come last.
        for got, sign, word in ((up, 1, "ascending"), (down, -1, "descending")):
            order = sorted(pass2, key=lambda i: (sign * pass2[i], i)) + missing
            check(got == ",".join(map(str, order)) + " " + word,
                  f"sorted {word} by pass 2 steps: {got}, not {order}")

        with open("bad.maze", "wb") as out:
            with open("one/maze-0001.maze", "rb") as good:
                rows = good.read().split(b"\r\n")
            out.write(b"\r\n".join(rows[:1] + [b"0,0,o"] + rows[1:]))
        check_league(sim, work, [f"one/maze-000{i}.maze" for i in range(1, 6)] +
                     ["walled.maze", "bad.maze"])
    finally:
        os.chdir("/")
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("the report and its pictures: all checks passed")


if __name__ == "__main__":
    main()
