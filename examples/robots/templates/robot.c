// A first Kestrune robot in C, to make your own: it explores depth first
// (into a free cell it has not stood on, else one step back the way it
// came), and in the second pass walks the way to the goal it found in the
// first.
//
// Build and run it:  cc -O2 -Wall -o robot robot.c
//                    kestrune-sim --robot ./robot mazes/*.maze
//                or  kestrune --robot ./robot
// Kestrune writes to its standard input and reads its standard output, so
// standard output is for the protocol alone; write notes to stderr.
//
// SPDX-License-Identifier: MIT-0
#include <stdio.h>
#include <string.h>

#define SIZE 16

// The four neighbours in the order a "sense" line gives them; rows grow
// downwards, so up is y - 1.
static const char* const names[4] = {"up", "right", "down", "left"};
static const int dx[4] = {0, 1, 0, -1};
static const int dy[4] = {-1, 0, 1, 0};

static void say(const char* line) {
  // Flush every line: through a pipe, a line left in the buffer never
  // reaches Kestrune, which waits for it until its time runs out.
  printf("%s\n", line);
  fflush(stdout);
}

static int towards(int x, int y, int to_x, int to_y) {
  for (int i = 0; i < 4; i++)
    if (x + dx[i] == to_x && y + dy[i] == to_y) return i;
  return -1;
}

int main(void) {
  char line[4200];
  int goal_x = 0, goal_y = 0;
  int visited[SIZE][SIZE];  // [y][x]
  int way_x[SIZE * SIZE + 1], way_y[SIZE * SIZE + 1];
  int way = 0;           // the cells from the start to the robot, the way back out
  int next[SIZE][SIZE];  // in the second pass: the move on the way found, or -1
  memset(visited, 0, sizeof visited);
  memset(next, -1, sizeof next);

  while (fgets(line, sizeof line, stdin)) {
    int x, y;
    char sensed[4][2];
    if (sscanf(line, "kestrune 1 size %*d %*d start %*d %*d goal %d %d", &goal_x, &goal_y) == 2) {
      say("ready First robot");
    } else if (strncmp(line, "pass 2", 6) == 0) {
      // The first pass ended on the goal: keep the way it found.
      way_x[way] = goal_x;
      way_y[way] = goal_y;
      for (int i = 0; i < way; i++)
        next[way_y[i]][way_x[i]] = towards(way_x[i], way_y[i], way_x[i + 1], way_y[i + 1]);
      memset(visited, 0, sizeof visited);
      way = 0;
    } else if (sscanf(line, "sense %d %d %1s %1s %1s %1s", &x, &y, sensed[0], sensed[1], sensed[2],
                      sensed[3]) == 6) {
      int move = next[y][x];
      if (move >= 0 && sensed[move][0] == '0') {
        say(names[move]);
        continue;
      }
      // Off the way found, or a maze loaded since: explore.
      memset(next, -1, sizeof next);
      if (!visited[y][x]) {
        visited[y][x] = 1;
        way_x[way] = x;
        way_y[way] = y;
        way++;
      }
      move = -1;
      for (int i = 0; i < 4 && move < 0; i++)
        if (sensed[i][0] == '0' && !visited[y + dy[i]][x + dx[i]]) move = i;
      if (move < 0 && way > 1) {
        way--;
        move = towards(x, y, way_x[way - 1], way_y[way - 1]);
      }
      say(move >= 0 ? names[move] : "stay");
    } else if (strncmp(line, "end", 3) == 0) {
      break;
    }
  }
  return 0;
}
