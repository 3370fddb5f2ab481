// A robot in C++ that explores: it steps to the free neighbour it has visited
// least often, and shows its visit counts on Kestrune's map (tick Show Map).
// Unlike a wall follower it cannot circle for ever: cells it keeps coming
// back to grow less attractive every time.
//
// Build it with one line, then give Kestrune the command ./least_visited:
//   g++ -std=c++17 -O2 -Wall -o least_visited least_visited.cpp
//
// SPDX-License-Identifier: MIT-0
#include <iostream>
#include <sstream>
#include <string>

int main() {
  const int size = 16;
  int visits[size][size] = {};  // visits[y][x]
  const char* names[4] = {"up", "right", "down", "left"};
  const int dx[4] = {0, 1, 0, -1};  // rows grow downwards, so up is y - 1
  const int dy[4] = {-1, 0, 1, 0};

  std::string line;
  std::getline(std::cin, line);  // the greeting: "kestrune 1 size 16 16 start 0 15 goal 12 3"
  std::cout << "ready Least visited" << std::endl;  // std::endl flushes: Kestrune sees the line

  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "end") break;
    if (word != "sense") continue;  // "pass 1" and "pass 2" need nothing here

    // "sense X Y UP RIGHT DOWN LEFT": where the robot is and what is around it.
    int x = 0;
    int y = 0;
    std::string seen[4];
    words >> x >> y >> seen[0] >> seen[1] >> seen[2] >> seen[3];
    ++visits[y][x];
    // Any number of map lines first: here, how often this cell was visited.
    std::cout << "map " << x << " " << y << " " << (visits[y][x] < 253 ? visits[y][x] : 253)
              << "\n";

    // Then exactly one move: the free neighbour visited least often.
    int best = -1;
    for (int d = 0; d < 4; ++d) {
      if (seen[d] != "0") continue;  // "1" is an obstacle, "-" off the board
      if (best < 0 || visits[y + dy[d]][x + dx[d]] < visits[y + dy[best]][x + dx[best]]) best = d;
    }
    std::cout << (best < 0 ? "stay" : names[best]) << std::endl;
  }
  return 0;
}
