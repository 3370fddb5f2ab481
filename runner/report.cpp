// The report page: what was run and the summary first, then the rows, which
// are spilled to a file as the batch goes and copied in at the end; with
// several robots the page holds the league and the matrix, and each robot's
// rows go to a page of its own. The pages are HTML that also reads as XML
// (void elements closed, no < or & in the script), so that any strict
// reader takes them.
#include "runner/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "runner/markup.h"
#include "runner/picture.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t SPILL_AT = 1 << 16;
// The pictures at a quarter of their size.
const std::string THUMBNAIL = "width=\"" + std::to_string(PICTURE_WIDTH / 4) + "\" height=\"" +
                              std::to_string((PICTURE_HEIGHT + 2) / 4) + "\"";
constexpr const char* NONE = "\xE2\x80\x94";  // an em dash
// Of a file's bad lines, the page shows this many.
constexpr std::size_t BAD_LINES_SHOWN = 3;

// Every byte but the unreserved ones and the slashes between folders as
// %XX, so that any file name makes a relative URL that names it.
std::string UrlPath(const std::string& path) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += c;
    } else {
      out += '%';
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    }
  }
  return out;
}

// The folder `to` as a page at `page` names it: relative to the page's
// folder, with a slash after it, or nothing when it is that folder.
std::string HrefPrefix(const std::string& page, const std::string& to_folder) {
  std::error_code error;
  const fs::path from = fs::weakly_canonical(fs::absolute(page, error).parent_path(), error);
  const fs::path to = fs::weakly_canonical(fs::absolute(to_folder, error), error);
  fs::path relative = to.lexically_relative(from);
  if (relative.empty()) relative = to;
  const std::string text = relative.generic_string();
  if (text == ".") return {};
  return UrlPath(text) + "/";
}

std::string Count(std::optional<std::uint64_t> value) {
  return value ? std::to_string(*value) : std::string(NONE);
}

// A number cell; a missing value sorts after every number.
std::string NumberCell(const std::string& text) { return "<td class=\"n\">" + text + "</td>"; }

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::optional<std::uint64_t> ShortestOf(const RunRecord& record) {
  return record.opened && record.shortest ? std::optional<std::uint64_t>(*record.shortest)
                                          : std::nullopt;
}

// The reader's messages of a file's bad lines in plain words, each with
// the message as it stands, for under the file's name.
std::string BadLinesNote(const std::string& file, const std::vector<files::LoadError>& errors) {
  if (errors.empty()) return {};
  std::string note;
  for (std::size_t i = 0; i < errors.size() && i < BAD_LINES_SHOWN; ++i) {
    note += "<br /><small class=\"bad\">" + MarkupText(BadLineWords(file, errors[i])) + " <code>" +
            MarkupText(errors[i].message) + "</code></small>";
  }
  if (errors.size() > BAD_LINES_SHOWN) {
    note += "<br /><small class=\"bad\">and " +
            Plural(errors.size() - BAD_LINES_SHOWN, "more bad line", "more bad lines") + "</small>";
  }
  return note;
}

// A robot's log for a <pre>: cleaned and escaped as any text, but with its
// line breaks and tabs kept.
std::string LogText(std::string_view log) {
  std::string out;
  while (!log.empty()) {
    const std::size_t end = log.find_first_of("\n\t");
    out += MarkupText(log.substr(0, end));
    if (end == std::string_view::npos) break;
    out += log[end];
    log.remove_prefix(end + 1);
  }
  return out;
}

const char* STYLE =
    "body { font-family: \"DejaVu Sans\", Verdana, sans-serif; margin: 1.5em; color: #111; "
    "background: #fff; }\n"
    "table { border-collapse: collapse; margin-bottom: 1.5em; }\n"
    "th, td { border: 1px solid #bbb; padding: 0.3em 0.6em; text-align: left; }\n"
    "td { vertical-align: middle; }\n"
    "td.n { text-align: right; font-variant-numeric: tabular-nums; }\n"
    "td.failed { color: #a00000; font-weight: bold; }\n"
    "td small { color: #555; }\n"
    "#runs img { display: block; background: #000; }\n"
    "#runs thead th { position: sticky; top: 0; background: #eee; }\n"
    "th button { font: inherit; font-weight: bold; color: inherit; border: 0; padding: 0; "
    "background: none; cursor: pointer; text-decoration: underline dotted; }\n"
    "th[aria-sort=ascending] button::after { content: \" \\25B2\"; }\n"
    "th[aria-sort=descending] button::after { content: \" \\25BC\"; }\n"
    ".line { display: inline-block; width: 2.5em; vertical-align: middle; margin-right: 0.3em; }\n"
    ".pass1 { border-top: 6px solid #56B4E9; }\n"
    ".pass2 { border-top: 3px dashed #D55E00; }\n";

// The league's and the matrix's own, after the style above.
const char* LEAGUE_STYLE =
    "tr.bad-lines > td:nth-child(2) { border-left: 4px solid #E69F00; }\n"
    "small.bad { color: #7a4a00; }\n"
    "#league th, #league td { padding: 0.3em 0.4em; }\n"
    "#league tfoot td { font-size: 0.9em; color: #333; }\n"
    "#league tbody td:nth-child(2) { min-width: 10em; max-width: 26em; overflow-wrap: anywhere; }\n"
    "#matrix thead th { position: sticky; top: 0; background: #eee; }\n"
    "#matrix td.best { background: #cdeccd; font-weight: bold; }\n"
    "#matrix td.failed { background: #f6d0d0; }\n"
    "#matrix td a { color: inherit; }\n"
    "#failed-only:checked ~ #matrix tbody tr:not(.failed) { display: none; }\n"
    "pre { white-space: pre-wrap; background: #f4f4f4; padding: 0.5em; }\n";

// Sorts a table's rows by a column when a heading is clicked, numbers as
// numbers and missing values last; the page reads the same without it.
const char* SCRIPT =
    "['runs', 'matrix'].forEach(function (id) {\n"
    "  var table = document.getElementById(id);\n"
    "  if (!table) return;\n"
    "  var heads = table.tHead.rows[0].cells;\n"
    "  var body = table.tBodies[0];\n"
    "  function key(row, column, numeric) {\n"
    "    var text = row.cells[column].textContent;\n"
    "    if (!numeric) return text;\n"
    "    var value = parseFloat(text);\n"
    "    return isNaN(value) ? null : value;\n"
    "  }\n"
    "  Array.prototype.forEach.call(heads, function (head, column) {\n"
    "    var kind = head.getAttribute('data-sort');\n"
    "    if (!kind) return;\n"
    "    var button = document.createElement('button');\n"
    "    button.type = 'button';\n"
    "    while (head.firstChild) button.appendChild(head.firstChild);\n"
    "    head.appendChild(button);\n"
    "    button.addEventListener('click', function () {\n"
    "      var up = head.getAttribute('aria-sort') !== 'ascending';\n"
    "      Array.prototype.forEach.call(heads, function (h) { h.removeAttribute('aria-sort'); });\n"
    "      head.setAttribute('aria-sort', up ? 'ascending' : 'descending');\n"
    "      var keyed = Array.prototype.map.call(body.rows, function (row, i) {\n"
    "        return [key(row, column, kind === 'number'), i, row];\n"
    "      });\n"
    "      keyed.sort(function (a, b) {\n"
    "        if (a[0] === null || b[0] === null) {\n"
    "          if (a[0] !== b[0]) return a[0] === null ? 1 : -1;\n"
    "          return a[1] - b[1];\n"
    "        }\n"
    "        var d = a[0] > b[0] ? 1 : b[0] > a[0] ? -1 : 0;\n"
    "        return (up ? d : -d) || a[1] - b[1];\n"
    "      });\n"
    "      var rows = document.createDocumentFragment();\n"
    "      keyed.forEach(function (k) { rows.appendChild(k[2]); });\n"
    "      body.appendChild(rows);\n"
    "    });\n"
    "  });\n"
    "});\n";

std::string PageHead(const std::string& title, bool league_style) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
         "<title>" +
         title + "</title>\n<style>\n" + STYLE + (league_style ? LEAGUE_STYLE : "") +
         "</style>\n</head>\n<body>\n<h1>" + title + "</h1>\n";
}

const std::string PAGE_END = std::string("<script>\n") + SCRIPT + "</script>\n</body>\n</html>\n";

// "kestrune-sim: alice, bob and carol over 200 mazes", escaped.
std::string Title(const std::vector<std::string>& names, std::size_t mazes) {
  std::string robots;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) robots += i + 1 == names.size() ? " and " : ", ";
    robots += names[i];
  }
  return "kestrune-sim: " + MarkupText(robots) + " over " + Plural(mazes, "maze", "mazes");
}

std::string RobotName(const ReportRun& run, std::size_t robot) {
  return run.robots.empty() || run.robots[robot].name.empty() ? std::string("built-in")
                                                              : run.robots[robot].name;
}

std::string CommandText(const std::string& command) {
  return command.empty() ? std::string("the built-in robot")
                         : "<code>" + MarkupText(command) + "</code>";
}

// What was run, as a table: the set, the robot or robots, the command line
// and the seed.
std::string WhatWasRun(const ReportRun& run, const std::string& set, std::size_t bad_line_files,
                       std::optional<std::size_t> unreadable) {
  std::string html = "<h2>What was run</h2>\n<table id=\"run\">\n<tbody>\n";
  const auto row = [&](const char* what, const std::string& cell) {
    html += std::string("<tr><th scope=\"row\">") + what + "</th><td>" + cell + "</td></tr>\n";
  };
  row("Set", MarkupText(set));
  if (run.robots.size() > 1) {
    row("Robots", std::to_string(run.robots.size()) + ", in the league below");
  } else {
    const std::string command = run.robots.empty() ? std::string() : run.robots[0].command;
    row("Robot", MarkupText(RobotName(run, 0)) + ": " + CommandText(command));
  }
  if (!run.command_line.empty()) row("Command line", CommandText(run.command_line));
  if (!run.seed.empty()) row("Seed", MarkupText(run.seed));
  row("Files with lines the reader refused", std::to_string(bad_line_files));
  // A page of one robot counts these in its summary.
  if (unreadable) row("Files that could not be read", std::to_string(*unreadable));
  return html + "</tbody>\n</table>\n";
}

}  // namespace

// The rows of a page: kept in memory up to a bound, past it in a file
// without a name, and copied into the page at its end.
class ReportPage::Rows {
 public:
  Rows() = default;
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  ~Rows() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Makes the file in the folder of `page`, whose name the messages give.
  files::SaveResult Open(const std::string& page) {
    page_ = page;
    const fs::path folder = fs::path(page).parent_path();
    std::string name =
        ((folder.empty() ? fs::path(".") : folder) / ".kestrune-rows-XXXXXX").string();
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return {false, page + ": " + std::generic_category().message(errno)};
    // Without a name the file goes with the process, however it ends.
    ::unlink(pattern.data());
    return {true, {}};
  }

  void Append(std::string_view html) {
    buffer_ += html;
    if (buffer_.size() >= SPILL_AT) Spill();
  }

  // Every row so far, into `out`.
  files::SaveResult CopyTo(files::ReplacingFile& out) {
    Spill();
    if (fd_ < 0) return {false, page_ + ": " + std::generic_category().message(EBADF)};
    if (error_ != 0) {
      return {false,
              page_ + ": the rows could not be kept: " + std::generic_category().message(error_)};
    }
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
      return {false, page_ + ": " + std::generic_category().message(errno)};
    }
    std::vector<char> chunk(SPILL_AT);
    for (;;) {
      const ssize_t got = ::read(fd_, chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return {false, page_ + ": " + std::generic_category().message(errno)};
      if (got == 0) break;
      out.Write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    }
    return {true, {}};
  }

 private:
  void Spill() {
    std::string_view bytes = buffer_;
    while (error_ == 0 && fd_ >= 0 && !bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno != EINTR) error_ = errno;
        continue;
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    buffer_.clear();
  }

  std::string page_;
  int fd_ = -1;
  int error_ = 0;  // errno of the first failed write
  std::string buffer_;
};

// A page of one robot's runs: the summary of its tally and a row per maze;
// a robot's own page also lists its faults with its log.
class ReportPage::RunsPage {
 public:
  // `own_page`: the page of one robot of several, with its faults and a
  // link back to the league at `league_page`.
  files::SaveResult Begin(const std::string& path, const std::string& pictures_folder,
                          bool own_page, const std::string& league_page) {
    own_page_ = own_page;
    std::error_code error;
    if (fs::is_directory(path, error)) {
      return {false, path + ": " + std::make_error_code(std::errc::is_a_directory).message()};
    }
    files::SaveResult created = out_.Create(path);
    if (!created.ok) return created;
    created = rows_.Open(path);
    if (!created.ok) return created;
    if (own_page) {
      created = faults_.Open(path);
      if (!created.ok) return created;
      league_href_ = HrefPrefix(path, fs::path(league_page).parent_path().string()) +
                     UrlPath(fs::path(league_page).filename().string());
    }
    href_prefix_ = HrefPrefix(path, pictures_folder);
    return {true, {}};
  }

  void Add(const RunRecord& record, const std::string& picture) {
    tally_.Add(record);
    const std::string file = MarkupText(record.file);
    std::string html = record.errors.empty() ? "<tr>" : "<tr class=\"bad-lines\">";
    html += "<td class=\"n\">" + std::to_string(tally_.mazes) + "</td><td>" + file;
    if (!picture.empty()) {
      // A maze whose picture could not take the maze's own name: two mazes
      // of one name are told apart by it.
      const std::string own = fs::path(record.file).filename().replace_extension(".svg").string();
      if (fs::path(picture).filename() != own) {
        html += "<br /><small>picture " + MarkupText(picture) +
                ": an earlier maze has its name</small>";
      }
    }
    html += BadLinesNote(record.file, record.errors);
    html += "</td><td>";
    if (picture.empty()) {
      html += NONE;
    } else {
      const std::string href = href_prefix_ + UrlPath(picture);
      html += "<a href=\"" + href + "\"><img src=\"" + href + "\" " + THUMBNAIL +
              " loading=\"lazy\" alt=\"the board of " + file +
              " with the ways of both passes\" /></a>";
    }
    html += "</td>";
    html += record.Completed() ? "<td>" : "<td class=\"failed\">";
    const std::string outcome = MarkupText(OutcomeText(record));
    if (own_page_ && record.fault) {
      ++faults_count_;
      const std::string anchor = "fault-" + std::to_string(faults_count_);
      html += "<a href=\"#" + anchor + "\">" + outcome + "</a>";
      AddFault(record, anchor, outcome);
    } else {
      html += outcome;
    }
    html += "</td>";

    const std::optional<std::uint64_t> shortest = ShortestOf(record);
    const std::string ratio = StepsOverShortest(record.pass2_ticks, shortest);
    html += NumberCell(Count(record.pass1_ticks)) + NumberCell(Count(record.pass2_ticks)) +
            NumberCell(Count(shortest)) + NumberCell(ratio.empty() ? NONE : ratio) + "</tr>\n";
    rows_.Append(html);
  }

  std::size_t Mazes() const { return tally_.mazes; }

  // Writes the page with `title` and `what_was_run` above its summary.
  files::SaveResult Finish(const std::string& title, const std::string& what_was_run) {
    std::string head = PageHead(title, own_page_);
    if (own_page_) head += "<p><a href=\"" + league_href_ + "\">The league</a></p>\n";
    head += what_was_run + Summary();
    out_.Write(head);
    files::SaveResult copied = rows_.CopyTo(out_);
    if (!copied.ok) return copied;
    out_.Write("</tbody>\n</table>\n");
    if (own_page_) {
      out_.Write("<h2 id=\"faults\">Faults</h2>\n");
      if (faults_count_ == 0) out_.Write("<p>None.</p>\n");
      copied = faults_.CopyTo(out_);
      if (!copied.ok) return copied;
    }
    out_.Write(PAGE_END);
    return out_.Commit(true);
  }

 private:
  // A fault with the robot's standard error, for the list under the rows.
  void AddFault(const RunRecord& record, const std::string& anchor, const std::string& outcome) {
    std::string html = "<section id=\"" + anchor + "\">\n<h3>" + std::to_string(faults_count_) +
                       ". " + MarkupText(record.file) + "</h3>\n<p>" + outcome + "</p>\n";
    if (record.robot_log.empty() && record.robot_log_left_out == 0) {
      html += "<p>The robot wrote nothing on its standard error.</p>\n";
    } else {
      html += "<p>Its standard error";
      if (record.robot_log_left_out != 0) {
        html += ", the first " + Plural(record.robot_log_left_out, "byte", "bytes") + " left out";
      }
      html += ":</p>\n<pre>" + LogText(record.robot_log) + "</pre>\n";
    }
    faults_.Append(html + "</section>\n");
  }

  std::string Summary() const {
    std::string head = "<h2>Summary</h2>\n<table id=\"summary\">\n<tbody>\n";
    const auto count_row = [&](const char* what, std::size_t count) {
      head += std::string("<tr><th scope=\"row\">") + what + "</th><td class=\"n\">" +
              std::to_string(count) + "</td></tr>\n";
    };
    count_row("Mazes", tally_.mazes);
    count_row("Completed", tally_.completed);
    count_row("Not completed within the tick limit", tally_.tick_limit);
    count_row("Robot errors", tally_.robot_faults);
    count_row("Files that could not be read", tally_.unreadable);
    head += "</tbody>\n</table>\n";

    head +=
        "<table id=\"figures\">\n<thead>\n<tr><td></td><th scope=\"col\">mazes</th>"
        "<th scope=\"col\">mean</th><th scope=\"col\">worst</th><th scope=\"col\">worst maze</th>"
        "</tr>\n</thead>\n<tbody>\n";
    const auto figures_row = [&](const char* what, const Tally::Figures& figures, bool ratio) {
      head += std::string("<tr><th scope=\"row\">") + what + "</th>" +
              NumberCell(std::to_string(figures.count));
      if (!figures.worst) {
        head += NumberCell(NONE) + NumberCell(NONE) + "<td>" + NONE + "</td></tr>\n";
        return;
      }
      const std::string mean = figures.MeanText(ratio ? RATIO_DECIMALS : 1);
      head += NumberCell(mean.empty() ? NONE : mean) + NumberCell(figures.WorstText(ratio)) +
              "<td>" + MarkupText(figures.worst->file) + "</td></tr>\n";
    };
    figures_row("Pass 1 steps", tally_.pass1, false);
    figures_row("Pass 2 steps", tally_.pass2, false);
    figures_row("Pass 2 over the shortest way", tally_.over_shortest, true);
    head += "</tbody>\n</table>\n";
    head +=
        "<p>Pass 1 is the robot's exploration, <span class=\"line pass1\"></span>the wide solid "
        "sky-blue line of a picture; pass 2 the optimized path on the map it learnt, <span "
        "class=\"line pass2\"></span>the narrow dashed vermilion line. The shortest way is the "
        "fewest steps from the start to the goal on the true maze; the means and the worst leave "
        "out the mazes without one. Pass 2 can be longer than the first: the robot still meets "
        "obstacles its map never held.</p>\n";

    head +=
        "<h2>Mazes</h2>\n<table id=\"runs\">\n<thead>\n<tr><th scope=\"col\" "
        "data-sort=\"number\">#</th><th scope=\"col\" data-sort=\"text\">File</th>"
        "<th scope=\"col\">Picture</th><th scope=\"col\" data-sort=\"text\">Result</th>"
        "<th scope=\"col\" data-sort=\"number\">Pass 1 steps</th><th scope=\"col\" "
        "data-sort=\"number\">Pass 2 steps</th><th scope=\"col\" "
        "data-sort=\"number\">Shortest</th><th scope=\"col\" data-sort=\"number\">Pass 2 over "
        "shortest</th></tr>\n</thead>\n<tbody>\n";
    return head;
  }

  bool own_page_ = false;
  files::ReplacingFile out_;
  Rows rows_;
  Rows faults_;
  std::size_t faults_count_ = 0;
  std::string href_prefix_;
  std::string league_href_;
  Tally tally_;
};

std::string PicturesFolderBeside(const std::string& page) {
  fs::path folder(page);
  const std::string stem = folder.filename().replace_extension().string();
  return folder.replace_filename(stem + "-pictures").string();
}

std::string RobotPagesFolderBeside(const std::string& page) {
  fs::path folder(page);
  const std::string stem = folder.filename().replace_extension().string();
  return folder.replace_filename(stem + "-robots").string();
}

std::string BadLineWords(const std::string& file, const files::LoadError& error) {
  // The reader's own words: "csv::ifstream Conversion error at line
  // no.:LINE, filename:FILE, token position:FIELD, token:TOKEN,
  // function:SIGNATURE", the file being the maze's as named.
  const std::string_view message = error.message;
  const std::string lead =
      "csv::ifstream Conversion error at line no.:" + std::to_string(error.line) +
      ", filename:" + file + ", token position:";
  const std::string line = "line " + std::to_string(error.line);
  if (message.substr(0, lead.size()) == lead) {
    std::string_view rest = message.substr(lead.size());
    const std::size_t digits = rest.find_first_not_of("0123456789");
    const std::size_t function = rest.rfind(", function:");
    if (digits != 0 && digits != std::string_view::npos && rest.substr(digits, 8) == ", token:" &&
        function != std::string_view::npos && function >= digits + 8) {
      const std::string_view field = rest.substr(0, digits);
      const std::string_view token = rest.substr(digits + 8, function - digits - 8);
      return line + ", field " + std::string(field) + ": " +
             (token.empty() ? std::string("an empty field") : "\"" + std::string(token) + "\"") +
             " is not a number";
    }
  }
  const std::string stopped = "Load Maze stopped at line no.:" + std::to_string(error.line);
  if (message.substr(0, stopped.size()) == stopped) {
    const std::size_t after = message.rfind(", after ");
    if (after != std::string_view::npos) {
      return line + ": reading stopped " + std::string(message.substr(after + 2));
    }
  }
  return std::string(message);
}

ReportPage::ReportPage() = default;
ReportPage::~ReportPage() = default;

files::SaveResult ReportPage::Begin(const std::string& page, const std::string& pictures_folder,
                                    const std::vector<std::string>& pictures,
                                    const ReportRun& run) {
  page_ = page;
  run_ = run;
  pictures_ = pictures;
  taken_ = 0;
  next_robot_ = 0;
  league_ = run.robots.size() > 1;
  runs_.clear();
  if (!league_) {
    runs_.push_back(std::make_unique<RunsPage>());
    return runs_[0]->Begin(page, pictures_folder, false, page);
  }

  folders_ = RobotFolders(run_.robots);
  pictures_href_ = HrefPrefix(page, pictures_folder);
  std::error_code error;
  if (fs::is_directory(page, error)) {
    return {false, page + ": " + std::make_error_code(std::errc::is_a_directory).message()};
  }
  files::SaveResult created = out_.Create(page);
  if (!created.ok) return created;
  matrix_ = std::make_unique<Rows>();
  created = matrix_->Open(page);
  if (!created.ok) return created;
  const std::string robots_folder = RobotPagesFolderBeside(page);
  fs::create_directories(robots_folder, error);
  if (error) return {false, robots_folder + ": " + error.message()};
  for (const std::string& folder : folders_) {
    auto& own = runs_.emplace_back(std::make_unique<RunsPage>());
    created = own->Begin((fs::path(robots_folder) / (folder + ".html")).string(), pictures_folder,
                         true, page);
    if (!created.ok) return created;
  }
  std::vector<LeagueRobot> robots;
  for (const BatchRobot& robot : run_.robots) robots.push_back({robot.name, robot.command});
  league_table_ = std::make_unique<League>(std::move(robots), run_.max_ticks);
  cells_.assign(run_.robots.size(), Cell{});
  return {true, {}};
}

std::string ReportPage::Take(const RunRecord& record) {
  Add(record, taken_ < pictures_.size() && record.opened ? pictures_[taken_] : std::string());
  ++taken_;
  return {};
}

void ReportPage::Add(const RunRecord& record, const std::string& picture) {
  if (runs_.empty()) throw std::logic_error("a report's row before it began");
  const std::size_t robot = next_robot_;
  next_robot_ = (next_robot_ + 1) % runs_.size();
  if (robot == 0) {
    ++mazes_;
    if (!record.errors.empty()) ++bad_line_files_;
    if (!record.opened) ++unreadable_;
    const std::string folder = fs::path(record.file).parent_path().string();
    maze_folders_.insert(folder.empty() ? "." : folder);
  }
  runs_[robot]->Add(record, picture);
  if (!league_) return;

  if (robot == 0) {
    maze_file_ = record.file;
    maze_errors_ = record.errors;
    maze_failed_ = false;
  }
  // As the summary's league takes it: an unread file is no maze of it.
  if (record.opened) {
    LeagueRun run = LeagueRunOf(record);
    run.robot = robot;
    league_table_->Add(run);
  }
  Cell& cell = cells_[robot];
  cell = Cell{};
  cell.href = picture.empty() ? std::string() : pictures_href_ + UrlPath(picture);
  switch (record.outcome) {
    case Outcome::Completed: {
      const std::string ratio = StepsOverShortest(record.pass2_ticks, ShortestOf(record));
      cell.text = ratio.empty() ? Count(record.pass2_ticks) : ratio;
      cell.pass2 = record.pass2_ticks;
      break;
    }
    case Outcome::TickLimit:
      cell.text = "tick limit";
      break;
    case Outcome::RobotFault:
      cell.text = record.fault ? std::string(FaultWords(record.fault->kind)) : "robot error";
      break;
    case Outcome::Unreadable:
      cell.text = "cannot read";
      break;
  }
  if (!record.Completed()) {
    cell.kind = "failed";
    maze_failed_ = true;
  }
  if (robot + 1 == runs_.size()) AddMatrixRow();
}

void ReportPage::AddMatrixRow() {
  // The best of the row: the fewest pass 2 steps of one maze, which is the
  // smallest figure over its one shortest way.
  std::optional<std::uint64_t> best;
  for (const Cell& cell : cells_) {
    if (cell.pass2 && (!best || *cell.pass2 < *best)) best = cell.pass2;
  }
  std::string html = "<tr";
  if (maze_failed_ || !maze_errors_.empty()) {
    html += std::string(" class=\"") + (maze_failed_ ? "failed" : "") +
            (maze_failed_ && !maze_errors_.empty() ? " " : "") +
            (maze_errors_.empty() ? "" : "bad-lines") + "\"";
  }
  html += "><td class=\"n\">" + std::to_string(mazes_) + "</td><td>" + MarkupText(maze_file_) +
          BadLinesNote(maze_file_, maze_errors_) + "</td>";
  for (const Cell& cell : cells_) {
    const std::string kind = cell.pass2 && cell.pass2 == best ? "best" : cell.kind;
    html += "<td class=\"n" + (kind.empty() ? std::string() : " " + kind) + "\">";
    const std::string text = MarkupText(cell.text);
    html += cell.href.empty() ? text : "<a href=\"" + cell.href + "\">" + text + "</a>";
    html += "</td>";
  }
  matrix_->Append(html + "</tr>\n");
}

files::SaveResult ReportPage::Finish() {
  if (runs_.empty()) return {false, page_ + ": " + std::generic_category().message(EBADF)};
  std::vector<std::string> names;
  for (std::size_t robot = 0; robot < runs_.size(); ++robot) {
    names.push_back(RobotName(run_, robot));
  }
  std::string set = run_.set;
  if (set.empty()) {
    // As the summary says it.
    set =
        Plural(mazes_, "maze file", "maze files") +
        (maze_folders_.size() == 1 ? " in " + *maze_folders_.begin()
                                   : " from " + Plural(maze_folders_.size(), "folder", "folders"));
  }
  if (!league_) {
    return runs_[0]->Finish(Title(names, mazes_),
                            WhatWasRun(run_, set, bad_line_files_, std::nullopt));
  }

  for (std::size_t robot = 0; robot < runs_.size(); ++robot) {
    files::SaveResult written = runs_[robot]->Finish(
        Title({names[robot]}, runs_[robot]->Mazes()),
        WhatWasRun(
            ReportRun{{run_.robots[robot]}, run_.max_ticks, run_.set, run_.command_line, run_.seed},
            set, bad_line_files_, std::nullopt));
    if (!written.ok) return written;
  }

  std::string head =
      PageHead(Title(names, mazes_), true) + WhatWasRun(run_, set, bad_line_files_, unreadable_);
  head +=
      "<h2>League</h2>\n<table id=\"league\">\n<thead>\n<tr><th scope=\"col\">Rank</th>"
      "<th scope=\"col\">Robot</th><th scope=\"col\">Mazes</th><th scope=\"col\">Completed</th>";
  for (const FaultColumn& column : FAULT_COLUMNS) {
    head += "<th scope=\"col\">" + std::string(column.words) + "</th>";
  }
  head +=
      "<th scope=\"col\">Tick limit</th><th scope=\"col\">Pass 1 mean</th><th scope=\"col\">Pass "
      "1 median</th><th scope=\"col\">Pass 2 mean</th><th scope=\"col\">Pass 2 median</th>"
      "</tr>\n</thead>\n<tbody>\n";
  const std::string robots_href = HrefPrefix(page_, RobotPagesFolderBeside(page_));
  const auto figure = [](const std::optional<double>& value) {
    return NumberCell(value ? FormatFigure(*value, RATIO_DECIMALS) : std::string(NONE));
  };
  for (const LeagueRow& row : league_table_->Rows()) {
    const BatchRobot& robot = run_.robots[row.robot];
    head += "<tr>" + NumberCell(std::to_string(row.rank)) + "<td><a href=\"" + robots_href +
            UrlPath(folders_[row.robot] + ".html") + "\">" + MarkupText(robot.name) +
            "</a><br /><small>" + CommandText(robot.command) + "</small></td>" +
            NumberCell(std::to_string(row.mazes)) + NumberCell(std::to_string(row.completed));
    for (const std::uint64_t count : row.faults) head += NumberCell(std::to_string(count));
    head += NumberCell(std::to_string(row.tick_limit)) + figure(row.pass1.mean) +
            figure(row.pass1.median) + figure(row.pass2.mean) + figure(row.pass2.median) +
            "</tr>\n";
  }
  head += "</tbody>\n<tfoot>\n<tr><td colspan=\"" + std::to_string(FAULT_KINDS + 9) + "\">" +
          MarkupText(LeagueRule(run_.max_ticks)) + "</td></tr>\n</tfoot>\n</table>\n";

  head +=
      "<h2>Mazes and robots</h2>\n<p>Each cell is the robot's pass 2 steps over the maze's "
      "shortest way, and links its picture, or how its run failed: the best of a row stands out "
      "in bold on green, every failure on red. A maze whose file had lines the reader refused "
      "is marked at its name, with the reader's messages.</p>\n"
      "<input type=\"checkbox\" id=\"failed-only\" /><label for=\"failed-only\"> Only the mazes "
      "some robot failed</label>\n<table id=\"matrix\">\n<thead>\n<tr><th scope=\"col\" "
      "data-sort=\"number\">#</th><th scope=\"col\" data-sort=\"text\">File</th>";
  for (const std::string& name : names) {
    head += "<th scope=\"col\" data-sort=\"number\">" + MarkupText(name) + "</th>";
  }
  head += "</tr>\n</thead>\n<tbody>\n";
  out_.Write(head);
  const files::SaveResult copied = matrix_->CopyTo(out_);
  if (!copied.ok) return copied;
  out_.Write("</tbody>\n</table>\n" + PAGE_END);
  return out_.Commit(true);
}

}  // namespace runner
