#!/usr/bin/env python3
"""Kestrune's own robot, written as a robot program: flood fill.

The robot knows nothing of the maze at first. At every step it
1. notes the obstacles next to it (what the "sense" line says),
2. floods its map with distances to the goal, going round the obstacles it
   knows and through every cell it has not seen to be one,
3. steps to the neighbour nearest to the goal, keeping its heading when it
   can.
It keeps what it learnt between the two passes, so the second pass walks
the shortest way it knows.

Run it in Kestrune with the command:  python3 flood_fill.py
Kestrune talks to it on standard input and output (see "Robots of your own"
in the README); debugging prints go to standard error.
"""
# SPDX-License-Identifier: MIT-0
import sys
from collections import deque

SIZE = 16
UNKNOWN = 254  # no way to the goal known (Kestrune's map shows no number)
WALL = 255  # an obstacle, or off the board

# Directions as (name, dx, dy); rows grow downwards, so "up" is y - 1.
UP, RIGHT, DOWN, LEFT = ("up", 0, -1), ("right", 1, 0), ("down", 0, 1), ("left", -1, 0)

# Which way to go among neighbours that are equally near, by the heading:
# straight on first; up and down turn before they turn back, right and left
# turn back before they turn.
PREFERENCE = {
    UP: [UP, RIGHT, LEFT, DOWN],
    DOWN: [DOWN, LEFT, RIGHT, UP],
    RIGHT: [RIGHT, LEFT, DOWN, UP],
    LEFT: [LEFT, RIGHT, UP, DOWN],
}


def on_board(x, y):
    return 0 <= x < SIZE and 0 <= y < SIZE


def flood(goal, obstacles):
    """Distances to the goal around the known obstacles, capped at 254."""
    dist = [[UNKNOWN] * SIZE for _ in range(SIZE)]  # dist[y][x]
    for x, y in obstacles:
        dist[y][x] = WALL
    gx, gy = goal
    dist[gy][gx] = 0
    queue = deque([goal])
    while queue:
        x, y = queue.popleft()
        d = dist[y][x] + 1
        if d >= UNKNOWN:
            break  # the cap: farther cells stay unknown
        for _, dx, dy in (LEFT, RIGHT, UP, DOWN):
            nx, ny = x + dx, y + dy
            if on_board(nx, ny) and dist[ny][nx] == UNKNOWN:
                dist[ny][nx] = d
                queue.append((nx, ny))
    return dist


def choose(dist, x, y, heading):
    """The direction to the nearest neighbour, ties broken by the heading."""
    def value(direction):
        _, dx, dy = direction
        nx, ny = x + dx, y + dy
        return dist[ny][nx] if on_board(nx, ny) else WALL

    nearest = min(value(d) for d in PREFERENCE[heading])
    return next(d for d in PREFERENCE[heading] if value(d) == nearest)


def say(line):
    print(line, flush=True)  # flush, or Kestrune waits for the line forever


def main():
    # The greeting: "kestrune 1 size 16 16 start 0 15 goal 12 3".
    words = sys.stdin.readline().split()
    goal = (int(words[9]), int(words[10]))
    say("ready Flood fill")

    obstacles = set()  # what the robot has learnt
    shown = [[UNKNOWN] * SIZE for _ in range(SIZE)]  # what Kestrune's map holds
    heading = UP
    for line in sys.stdin:
        words = line.split()
        if words[0] == "pass":
            heading = UP  # each pass starts from the start cell, heading up
            if words[1] == "1":  # a new run forgets everything
                obstacles = set()
                shown = [[UNKNOWN] * SIZE for _ in range(SIZE)]
        elif words[0] == "sense":
            x, y = int(words[1]), int(words[2])
            for (_, dx, dy), seen in zip((UP, RIGHT, DOWN, LEFT), words[3:7]):
                if seen == "1" and (x + dx, y + dy) != goal:
                    obstacles.add((x + dx, y + dy))
            dist = flood(goal, obstacles)
            # Only the cells whose distance changed; "-" for one that has
            # none any more (an obstacle, or cut off from the goal).
            for cy in range(SIZE):
                for cx in range(SIZE):
                    value = dist[cy][cx] if dist[cy][cx] < UNKNOWN else UNKNOWN
                    if value != shown[cy][cx]:
                        say(f"map {cx} {cy} {value if value < UNKNOWN else '-'}")
                        shown[cy][cx] = value
            heading = choose(dist, x, y, heading)
            say(heading[0])
        elif words[0] == "end":
            break


main()
