#!/usr/bin/env bash
# The include check of the build: it passes the project as it is, and fails,
# naming the file, on an include that runs up a layer (written in quotes or
# in angle brackets), on Qt outside platform/ (with or without its module
# folder) and on a private platform header used from above.
# Usage: check_includes_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
script=$source_dir/cmake/CheckIncludes.cmake
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

cmake -DSOURCE_DIR="$source_dir" -P "$script"

# expect_failure FILE LINE MESSAGE: FILE holding LINE fails the check with MESSAGE.
expect_failure() {
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$1")"
  printf '%s\n' "$2" >"$tree/$1"
  if output=$(cmake -DSOURCE_DIR="$tree" -P "$script" 2>&1); then
    echo "not refused: $1: $2" >&2
    exit 1
  fi
  if ! grep -qF "$3" <<<"$output"; then
    echo "refused without the expected message for $1: $2" >&2
    echo "$output" >&2
    exit 1
  fi
}

expect_failure core/flood.h '#include "render/board_painter.h"' 'core/flood.h: core/ may not include "render/board_painter.h"'
expect_failure csv/ifstream.cpp '#include "platform/wnd.h"' 'csv/ may not include'
expect_failure robot/protocol.h '#include "files/maze_file.h"' 'robot/protocol.h: robot/ may not include "files/maze_file.h"'
expect_failure render/board_painter.cpp '#include <QPainter>' 'Qt is included only in platform/'
expect_failure render/board_painter.cpp '#include <QtGui/QPainter>' 'Qt is included only in platform/'
expect_failure app/kestrune_dlg.cpp '#include <QtWidgets/QWidget>' 'Qt is included only in platform/'
expect_failure core/flood.h '#include <app/kestrune_dlg.h>' 'core/flood.h: core/ may not include <app/kestrune_dlg.h>'
expect_failure csv/ifstream.cpp '#include <files/maze_file.h>' 'csv/ may not include <files/maze_file.h>'
expect_failure cli/options.cpp '#include "core/model.h"' 'cli/ may not include "core/model.h"'
expect_failure cli/options.cpp '#include <QString>' 'Qt is included only in platform/'
expect_failure app/kestrune_dlg.cpp '#include "platform/private/window_private.h"' 'is private to platform/'
expect_failure app/kestrune_dlg.cpp '#include "platform/testing/input.h"' 'are for tests and benchmarks'
expect_failure app/kestrune_dlg.cpp '#include <platform/private/window_private.h>' 'is private to platform/'
echo "the include check passes the project and refuses what crosses the layers"
