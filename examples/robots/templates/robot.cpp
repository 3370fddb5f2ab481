// A first Kestrune robot in C++, to make your own: it explores depth first
// (into a free cell it has not stood on, else one step back the way it
// came), and in the second pass walks the way to the goal it found in the
// first.
//
// Build and run it:  c++ -std=c++17 -O2 -Wall -o robot robot.cpp
//                    kestrune-sim --robot ./robot mazes/*.maze
//                or  kestrune --robot ./robot
// Kestrune writes to its standard input and reads its standard output, so
// standard output is for the protocol alone; write notes to std::cerr.
//
// SPDX-License-Identifier: MIT-0
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using Cell = std::pair<int, int>;  // column x, row y

// The four neighbours in the order a "sense" line gives them; rows grow
// downwards, so up is y - 1.
const char* const names[4] = {"up", "right", "down", "left"};
const int dx[4] = {0, 1, 0, -1};
const int dy[4] = {-1, 0, 1, 0};

void Say(const std::string& line) {
  // std::endl flushes: through a pipe, a line left in the buffer never
  // reaches Kestrune, which waits for it until its time runs out.
  std::cout << line << std::endl;
}

int Towards(Cell from, Cell to) {
  for (int i = 0; i < 4; ++i)
    if (from.first + dx[i] == to.first && from.second + dy[i] == to.second) return i;
  return -1;
}

int main() {
  Cell goal;
  std::set<Cell> visited;
  std::vector<Cell> way;      // the cells from the start to the robot, the way back out
  std::map<Cell, int> found;  // in the second pass: the move from each cell of the way found

  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "kestrune") {  // kestrune 1 size 16 16 start 0 15 goal 12 3
      std::string skip;
      for (int i = 0; i < 8; ++i) words >> skip;
      words >> goal.first >> goal.second;
      Say("ready First robot");
    } else if (word == "pass") {
      words >> word;
      if (word == "2") {  // the first pass ended on the goal: keep the way it found
        way.push_back(goal);
        for (std::size_t i = 0; i + 1 < way.size(); ++i)
          found[way[i]] = Towards(way[i], way[i + 1]);
      }
      visited.clear();
      way.clear();
    } else if (word == "sense") {  // sense X Y UP RIGHT DOWN LEFT
      Cell here;
      words >> here.first >> here.second;
      bool free[4];
      for (bool& f : free) {
        words >> word;
        f = word == "0";
      }
      auto on_way = found.find(here);
      if (on_way != found.end() && free[on_way->second]) {
        Say(names[on_way->second]);
        continue;
      }
      found.clear();  // off the way found, or a maze loaded since: explore
      if (visited.insert(here).second) way.push_back(here);
      int move = -1;
      for (int i = 0; i < 4 && move < 0; ++i)
        if (free[i] && !visited.count({here.first + dx[i], here.second + dy[i]})) move = i;
      if (move < 0 && way.size() > 1) {
        way.pop_back();
        move = Towards(here, way.back());
      }
      Say(move >= 0 ? names[move] : "stay");
    } else if (word == "end") {
      break;
    }
  }
}
