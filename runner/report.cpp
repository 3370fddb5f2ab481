// The report page: the summary first, then the rows, which are spilled to a
// file as the batch goes and copied in at the end. The page is HTML that
// also reads as XML (void elements closed, no < or & in the script), so
// that any strict reader takes it.
#include "runner/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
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

// The folder of the pictures as the page names it: relative to the page's
// folder, with a slash after it, or nothing when it is that folder.
std::string HrefPrefix(const std::string& page, const std::string& pictures) {
  std::error_code error;
  const fs::path from = fs::weakly_canonical(fs::absolute(page, error).parent_path(), error);
  const fs::path to = fs::weakly_canonical(fs::absolute(pictures, error), error);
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

// Sorts the rows by a column when a heading is clicked, numbers as numbers
// and missing values last; the page reads the same without it.
const char* SCRIPT =
    "(function () {\n"
    "  var table = document.getElementById('runs');\n"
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
    "})();\n";

}  // namespace

std::string PicturesFolderBeside(const std::string& page) {
  fs::path folder(page);
  const std::string stem = folder.filename().replace_extension().string();
  return folder.replace_filename(stem + "-pictures").string();
}

ReportPage::~ReportPage() {
  if (rows_fd_ >= 0) ::close(rows_fd_);
}

files::SaveResult ReportPage::Begin(const std::string& page, const std::string& pictures_folder,
                                    const std::vector<std::string>& pictures) {
  page_ = page;
  pictures_ = pictures;
  taken_ = 0;
  std::error_code error;
  if (fs::is_directory(page, error)) {
    return {false, page + ": " + std::make_error_code(std::errc::is_a_directory).message()};
  }
  files::SaveResult created = out_.Create(page);
  if (!created.ok) return created;
  const fs::path folder = fs::path(page).parent_path();
  std::string name = ((folder.empty() ? fs::path(".") : folder) / ".kestrune-rows-XXXXXX").string();
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  rows_fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (rows_fd_ < 0) {
    return {false, page + ": " + std::generic_category().message(errno)};
  }
  // Without a name the file goes with the process, however it ends.
  ::unlink(pattern.data());
  href_prefix_ = HrefPrefix(page, pictures_folder);
  return {true, {}};
}

std::string ReportPage::Take(const RunRecord& record) {
  Add(record, taken_ < pictures_.size() && record.opened ? pictures_[taken_] : std::string());
  ++taken_;
  return {};
}

void ReportPage::Add(const RunRecord& record, const std::string& picture) {
  tally_.Add(record);
  const std::string file = MarkupText(record.file);
  std::string html = "<tr><td class=\"n\">" + std::to_string(tally_.mazes) + "</td><td>" + file;
  if (!picture.empty()) {
    // A maze whose picture could not take the maze's own name: two mazes of
    // one name are told apart by it.
    const std::string own = fs::path(record.file).filename().replace_extension(".svg").string();
    if (picture != own) {
      html +=
          "<br /><small>picture " + MarkupText(picture) + ": an earlier maze has its name</small>";
    }
  }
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
  html += std::string(record.Completed() ? "<td>" : "<td class=\"failed\">") +
          MarkupText(OutcomeText(record)) + "</td>";

  const std::optional<std::uint64_t> shortest = record.opened && record.shortest
                                                    ? std::optional<std::uint64_t>(*record.shortest)
                                                    : std::nullopt;
  const std::string ratio = StepsOverShortest(record.pass2_ticks, shortest);
  html += NumberCell(Count(record.pass1_ticks)) + NumberCell(Count(record.pass2_ticks)) +
          NumberCell(Count(shortest)) + NumberCell(ratio.empty() ? NONE : ratio) + "</tr>\n";
  buffer_ += html;
  Spill(false);
}

void ReportPage::Spill(bool all) {
  if (!all && buffer_.size() < SPILL_AT) return;
  std::string_view bytes = buffer_;
  while (rows_error_ == 0 && rows_fd_ >= 0 && !bytes.empty()) {
    const ssize_t written = ::write(rows_fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno != EINTR) rows_error_ = errno;
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  buffer_.clear();
}

files::SaveResult ReportPage::Finish() {
  Spill(true);
  if (rows_fd_ < 0) return {false, page_ + ": " + std::generic_category().message(EBADF)};
  if (rows_error_ != 0) {
    return {false, page_ + ": the rows could not be kept: " +
                       std::generic_category().message(rows_error_)};
  }

  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
      "<title>kestrune-sim: " +
      std::to_string(tally_.mazes) + (tally_.mazes == 1 ? " maze" : " mazes") +
      "</title>\n<style>\n" + STYLE +
      "</style>\n</head>\n<body>\n<h1>kestrune-sim: " + std::to_string(tally_.mazes) +
      (tally_.mazes == 1 ? " maze" : " mazes") + "</h1>\n";

  head += "<h2>Summary</h2>\n<table id=\"summary\">\n<tbody>\n";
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
    const std::string mean = figures.MeanText(ratio ? 2 : 1);
    head += NumberCell(mean.empty() ? NONE : mean) + NumberCell(figures.WorstText(ratio)) + "<td>" +
            MarkupText(figures.worst->file) + "</td></tr>\n";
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
      "data-sort=\"number\">Pass 2 steps</th><th scope=\"col\" data-sort=\"number\">Shortest</th>"
      "<th scope=\"col\" data-sort=\"number\">Pass 2 over shortest</th></tr>\n</thead>\n<tbody>\n";
  out_.Write(head);

  if (::lseek(rows_fd_, 0, SEEK_SET) != 0) {
    return {false, page_ + ": " + std::generic_category().message(errno)};
  }
  std::vector<char> chunk(SPILL_AT);
  for (;;) {
    const ssize_t got = ::read(rows_fd_, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {false, page_ + ": " + std::generic_category().message(errno)};
    if (got == 0) break;
    out_.Write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
  }
  out_.Write(std::string("</tbody>\n</table>\n<script>\n") + SCRIPT +
             "</script>\n</body>\n</html>\n");
  return out_.Commit(true);
}

}  // namespace runner
