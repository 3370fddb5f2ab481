#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the installed
# program starts, with a maze on its command line too, that the installed
# runner runs a maze, and that the desktop entry, the software-centre entry,
# the file type and the manual pages are there and valid. With --installed
# PREFIX it checks what is already there instead (the package test's
# unpacked package, whose manual pages are compressed).
# Usage: install_test.sh BUILD_DIR SOURCE_DIR | --installed PREFIX
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ "$1" = --installed ]; then
  prefix=$2
  man_suffix=.gz
else
  prefix="$scratch/prefix"
  man_suffix=
  cmake --install "$1" --prefix "$prefix" >/dev/null
fi

metainfo=share/metainfo/example.kestrune.Kestrune.metainfo.xml
for file in bin/kestrune bin/kestrune-sim share/applications/kestrune.desktop \
            share/icons/hicolor/256x256/apps/kestrune.png share/icons/hicolor/16x16/apps/kestrune.png \
            share/doc/kestrune/README.md share/doc/kestrune/docs/kestrune.png share/doc/kestrune/docs/kestrune-map.png share/doc/kestrune/docs/runner-picture.svg share/doc/kestrune/docs/protocol.md share/doc/kestrune/docs/writing-a-robot.md \
            share/doc/kestrune/examples/robots/templates/robot.py \
            share/mime/packages/kestrune.xml "$metainfo" \
            share/man/man1/kestrune.1$man_suffix share/man/man1/kestrune-sim.1$man_suffix \
            share/man/man7/kestrune-protocol.7$man_suffix; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

# The desktop entry opens a file given to it, of the type that claims .maze.
desktop-file-validate "$prefix/share/applications/kestrune.desktop"
grep -qx 'Exec=kestrune %f' "$prefix/share/applications/kestrune.desktop" ||
  { echo "the desktop entry does not pass a file to kestrune"; exit 1; }
grep -qx 'MimeType=application/x-kestrune-maze;' "$prefix/share/applications/kestrune.desktop" ||
  { echo "the desktop entry names no maze type"; exit 1; }
grep -q '<mime-type type="application/x-kestrune-maze">' "$prefix/share/mime/packages/kestrune.xml" &&
  grep -q '<glob pattern="\*.maze"/>' "$prefix/share/mime/packages/kestrune.xml" &&
  grep -q '<comment>' "$prefix/share/mime/packages/kestrune.xml" ||
  { echo "the file type does not claim *.maze with a comment"; exit 1; }
appstreamcli validate --no-net "$prefix/$metainfo" >/dev/null ||
  { appstreamcli validate --no-net "$prefix/$metainfo"; exit 1; }

# Each manual page reads without a warning and shows its options; the
# protocol's page holds both the guide and the reference it is made from.
for page in kestrune.1:--help kestrune-sim.1:--generate kestrune-protocol.7:--new-robot \
            'kestrune-protocol.7:Transcripts: kestrune-transcript 1'; do
  name=${page%%:*}
  text=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man${name##*.}/$name$man_suffix" 2>"$scratch/man.err")
  if [ -s "$scratch/man.err" ]; then
    echo "man $name: $(cat "$scratch/man.err")"
    exit 1
  fi
  case "$text" in
    *"${page#*:}"*) ;;
    *) echo "man $name does not document ${page#*:}"; exit 1 ;;
  esac
done

maze="$scratch/empty.maze"
for _ in $(seq 16); do printf '0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n'; done > "$maze"

# The window program runs until it is closed: still running after two
# seconds means it started; an exit before that is a failure.
for args in "" "$maze"; do
  status=0
  QT_QPA_PLATFORM=offscreen timeout 2 "$prefix/bin/kestrune" $args || status=$?
  if [ "$status" -ne 124 ]; then
    echo "the installed kestrune ${args:+with a maze }ended with status $status instead of running"
    exit 1
  fi
done
status=0
QT_QPA_PLATFORM=offscreen timeout 10 "$prefix/bin/kestrune" "$maze" "$maze" 2>/dev/null || status=$?
[ "$status" -eq 2 ] || { echo "two files gave status $status instead of 2"; exit 1; }

# Without any display the command line is still answered, and the window
# says why it cannot open instead of aborting.
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$prefix/bin/kestrune" "$@"; }
headless --help | grep -q '^Usage: kestrune' || { echo "--help without a display gave no usage"; exit 1; }
status=0
headless "$maze" "$maze" 2>/dev/null || status=$?
[ "$status" -eq 2 ] || { echo "two files without a display gave status $status instead of 2"; exit 1; }
status=0
error=$(headless "$maze" 2>&1) || status=$?
[ "$status" -eq 1 ] && grep -q 'no display' <<<"$error" ||
  { echo "no display gave status $status and: $error"; exit 1; }

output=$("$prefix/bin/kestrune-sim" "$maze")
case "$output" in
  *'"completed":true,"ticks":48,'*) ;;
  *) echo "unexpected runner output: $output"; exit 1 ;;
esac
echo "installed program starts, with a maze too, the runner completes a maze, and the desktop files are valid"
