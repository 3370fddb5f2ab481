#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the installed
# program starts and the installed runner runs a maze.
set -euo pipefail
build_dir=$1
source_dir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

for file in bin/kestrune bin/kestrune-sim share/applications/kestrune.desktop \
            share/icons/hicolor/256x256/apps/kestrune.png share/icons/hicolor/16x16/apps/kestrune.png \
            share/doc/kestrune/README.md; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

# The window program runs until it is closed: still running after two
# seconds means it started; an exit before that is a failure.
status=0
QT_QPA_PLATFORM=offscreen timeout 2 "$prefix/bin/kestrune" || status=$?
if [ "$status" -ne 124 ]; then
  echo "the installed kestrune ended with status $status instead of running"
  exit 1
fi

maze="$prefix/empty.maze"
for _ in $(seq 16); do printf '0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n'; done > "$maze"
output=$("$prefix/bin/kestrune-sim" "$maze")
case "$output" in
  *'"completed":true,"ticks":48,'*) ;;
  *) echo "unexpected runner output: $output"; exit 1 ;;
esac
echo "installed program starts and the installed runner completes a maze"
