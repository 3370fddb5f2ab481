#!/usr/bin/env bash
# debian/changelog's newest entry carries the project's version.
# Usage: changelog_version_test.sh SOURCE_DIR VERSION
set -euo pipefail
changelog_version=$(dpkg-parsechangelog -l "$1/debian/changelog" -S Version)
if [ "$changelog_version" != "$2" ]; then
  echo "debian/changelog is at $changelog_version, the project (CMakeLists.txt) at $2" >&2
  exit 1
fi
echo "debian/changelog and CMakeLists.txt agree on $2"
