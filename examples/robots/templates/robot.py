#!/usr/bin/env python3
# A first Kestrune robot, to make your own: it explores depth first (into a
# free cell it has not stood on, else one step back the way it came), and in
# the second pass walks the way to the goal it found in the first.
#
# Run it:  kestrune-sim --robot 'python3 robot.py' mazes/*.maze
#     or:  kestrune --robot 'python3 robot.py'
# Kestrune writes to its standard input and reads its standard output, so
# standard output is for the protocol alone; print notes to sys.stderr.
#
# SPDX-License-Identifier: MIT-0
import sys

# The four neighbours in the order a "sense" line gives them; rows grow
# downwards, so up is y - 1.
MOVES = [("up", 0, -1), ("right", 1, 0), ("down", 0, 1), ("left", -1, 0)]
NAMES = [name for name, _, _ in MOVES]


def say(line):
    # Flush every line: through a pipe, a line left in the buffer never
    # reaches Kestrune, which waits for it until its time runs out.
    print(line, flush=True)


def towards(x, y, cell):
    for name, dx, dy in MOVES:
        if (x + dx, y + dy) == cell:
            return name
    return "stay"


goal = None
visited = set()
way = []  # the cells from the start to the robot, the way back out
found = {}  # in the second pass: each cell of the way found, and the next

for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "kestrune":  # kestrune 1 size 16 16 start 0 15 goal 12 3
        goal = (int(words[9]), int(words[10]))
        say("ready First robot")
    elif words[0] == "pass":
        if words[1] == "2":  # the first pass ended on the goal
            cells = way + [goal]
            found = dict(zip(cells, cells[1:]))
        visited, way = set(), []
    elif words[0] == "sense":  # sense X Y UP RIGHT DOWN LEFT
        x, y = int(words[1]), int(words[2])
        free = [words[3 + i] == "0" for i in range(4)]
        if (x, y) in found:
            move = towards(x, y, found[(x, y)])
            if free[NAMES.index(move)]:
                say(move)
                continue
        found = {}  # off the way found, or a maze loaded since: explore
        if (x, y) not in visited:
            visited.add((x, y))
            way.append((x, y))
        move = "stay"
        for i, (name, dx, dy) in enumerate(MOVES):
            if free[i] and (x + dx, y + dy) not in visited:
                move = name
                break
        if move == "stay" and len(way) > 1:
            way.pop()
            move = towards(x, y, way[-1])
        say(move)
    elif words[0] == "end":
        break
