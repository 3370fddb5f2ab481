// The set file --generate writes beside its mazes, recording how they were
// made, and the runner's finding of it, so that a mark names the seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/maze_generator.h"

namespace runner {

// The first line of a set file: the format's name and version.
inline constexpr const char* SET_FILE_FORMAT = "kestrune maze set 1";

// How a set, or a part of it, was made: what the file records.
struct MazeSet {
  std::uint32_t seed = 0;
  core::MazeKind kind = core::MazeKind::Corridors;
  double density = 0.0;  // Scatter only
  std::uint32_t first = 1;
  std::uint32_t count = 0;
  std::uint32_t total = 0;  // the whole set's mazes
  std::string prefix;
  std::string command_line;  // the one that wrote it

  bool Part() const { return first != 1 || count != total; }
  // The same set (a part of it or the whole), whatever part each holds.
  bool SameSet(const MazeSet& other) const;
  // Whether `name` (a file name, without its folder) is one of the mazes
  // this file records.
  bool Holds(const std::string& name) const;
  // Whether the mazes of `other` are named as these are (the same prefix,
  // as many digits), so that the two sets' files could be taken for one.
  bool NamedAlike(const MazeSet& other) const;
};

// "maze-set.txt" for a whole set, "maze-set-0051-0100.txt" for a part: the
// name of the set's file in its folder. Named after the mazes' prefix so
// that it sorts beside them and two sets of other prefixes keep their own;
// each part its own, so that the parts written at once into one folder
// never write the same file.
std::string SetFileName(const MazeSet& set);

// The file's text: the format line, then a "key value" line each for the
// seed, kind, density (scatter only), first, count, of, prefix and command.
std::string SetFileText(const MazeSet& set);

// The record in `text`; empty when it is no set file of this format, or
// one with a line that does not read. Keys it does not know are read past.
std::optional<MazeSet> ParseSetFile(const std::string& text);

// A set file found in a folder.
struct SetFile {
  std::string path;
  MazeSet set;
};

// The set files in `folder`: each regular file whose name ends in ".txt"
// and whose text is a set file; any other file is left alone.
std::vector<SetFile> SetFilesIn(const std::string& folder);

// "generated with seed 7 (kind scatter, density 0.3)", with ", from a
// set of N" when the mazes are of a part.
std::string GeneratedWords(const MazeSet& set, bool part);

// Whether the maze files of a run, taken one at a time, all come from one
// folder whose set files record every one of them, all of one set. The
// folder's set files are read once, at the first file; nothing else is
// kept, so the memory taken does not grow with the files.
class SetMatch {
 public:
  void Add(const std::string& file);
  // The set the files so far all come from; empty when they are not all of
  // one generated set (or none was added).
  std::optional<MazeSet> Matched() const;
  // GeneratedWords for the set of Matched; empty without one.
  std::string Words() const;

 private:
  bool started_ = false;
  bool matched_ = false;
  bool part_ = false;  // some file is recorded only by a part's file
  std::string folder_;
  std::vector<SetFile> sets_;  // the folder's
  std::optional<MazeSet> set_;
};

}  // namespace runner
