#!/usr/bin/env python3
"""A left-hand wall follower: the oldest way out of a maze.

Keep your left hand on a wall and walk: at every step turn left if you can,
else go straight on, else turn right, else turn back. It needs no map at
all, only what the robot senses next to it. It finds the way out of a maze
whose walls all hang together, but it can circle for ever round an island of
obstacles, and Kestrune's goal lies in the middle of the board: try it on
mazes of your own and see where it fails.

Run it in Kestrune with the command:  python3 wall_follower.py
"""
# SPDX-License-Identifier: MIT-0
import sys

# The four directions clockwise, as the "sense" line lists the neighbours.
DIRECTIONS = ["up", "right", "down", "left"]


def say(line):
    print(line, flush=True)  # flush, or Kestrune waits for the line forever


def main():
    sys.stdin.readline()  # the greeting: "kestrune 1 size 16 16 start 0 15 goal 12 3"
    say("ready Wall follower")
    heading = 0  # an index into DIRECTIONS: up
    for line in sys.stdin:
        words = line.split()
        if words[0] == "pass":
            heading = 0
        elif words[0] == "sense":
            free = [seen == "0" for seen in words[3:7]]  # up, right, down, left
            # Left of the heading, then straight on, right, and back.
            for turn in (-1, 0, 1, 2):
                direction = (heading + turn) % 4
                if free[direction]:
                    heading = direction
                    say(DIRECTIONS[heading])
                    break
            else:
                say("stay")  # shut in on all four sides
        elif words[0] == "end":
            break


main()
