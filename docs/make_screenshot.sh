#!/usr/bin/env bash
# Makes the README's pictures from the real program under a virtual X
# server: it loads docs/screenshot.maze through its own Load Maze dialog and
# runs; docs/kestrune.png is taken about five seconds into the run, then Show
# Map is ticked and docs/kestrune-map.png is taken a few steps later, before
# the robot reaches the goal. docs/runner-picture.svg is kestrune-sim's
# picture of one generated maze.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(xvfb xdotool imagemagick)
missing=()
for pkg in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" = "install ok installed" ] || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Install these first: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

cmake --preset default >/dev/null
cmake --build --preset default --target kestrune -j "$(nproc)" >/dev/null

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x400x24 -nolisten tcp &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display

# Settings of its own, so that the pictures show the first choices (Show Map
# cleared, Normal speed) whatever the user has chosen.
config_home=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$config_home"' EXIT
XDG_CONFIG_HOME=$config_home build/default/app/kestrune &
app_pid=$!
trap 'kill "$app_pid" "$xvfb_pid" 2>/dev/null || true; rm -rf "$config_home"' EXIT
sleep 2

# Without a window manager the dialog sits at the screen's top left, so its
# buttons are where the dialog template puts them.
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.7; }
# The window's client area, without metadata, at zlib's best compression
# with the filter that suits these flat pictures best.
shoot() {
  import -window root -crop 602x325+0+0 +repage -strip -quality 91 "$1"
  echo "wrote $1"
}
click 48 211                                   # Load Maze
xdotool type --delay 10 "$PWD/docs/screenshot.maze"
xdotool key Return
sleep 1
click 48 126                                   # Start
sleep 5
shoot docs/kestrune.png
click 18 292                                   # Show Map
sleep 2
shoot docs/kestrune-map.png

# The runner's picture: maze 10 of the set of 40 of seed 7, whose second pass
# is longer than its first, drawn with the robot's map.
cmake --build --preset default --target kestrune-sim -j "$(nproc)" >/dev/null
set_dir=$(mktemp -d)
build/default/runner/kestrune-sim --generate 40 --seed 7 --out "$set_dir" >/dev/null
(cd "$set_dir" && "$OLDPWD/build/default/runner/kestrune-sim" --pictures pictures --pictures-map \
  maze-0010.maze >/dev/null)
cp "$set_dir/pictures/maze-0010.svg" docs/runner-picture.svg
rm -rf "$set_dir"
echo "wrote docs/runner-picture.svg"
