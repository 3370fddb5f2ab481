#!/usr/bin/env bash
# Builds the Debian package as the README says, from what the checkout's HEAD
# commit holds (git archive HEAD: committed files only, not the working
# tree's changes), in a scratch folder outside the tree. Then lintian checks
# it, failing on any error or warning; it is unpacked with dpkg-deb -x into a
# scratch root, never installed on this machine; its programs answer
# --version and --help; it holds exactly what cmake --install installs from
# the package's own build, and the install test's checks pass on it.
# Usage: package_test.sh SOURCE_DIR VERSION JOBS
set -euo pipefail
source_dir=$(realpath "$1")
version=$2
jobs=$3

toplevel=$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null || true)
if [ -z "$toplevel" ] || [ "$(realpath "$toplevel")" != "$source_dir" ] ||
   ! git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null; then
  echo "$source_dir is not a git checkout with a commit: this test packs HEAD with git archive" >&2
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
case "$(realpath "$scratch")/" in
  "$source_dir"/*) echo "the scratch folder $scratch is inside the tree" >&2; exit 1 ;;
esac

# dpkg-buildpackage writes the packages beside the source: into the scratch folder.
src="$scratch/kestrune-$version"
mkdir "$src"
git -C "$source_dir" archive --format=tar HEAD | tar -x -C "$src"
if ! (cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
     >"$scratch/build.log" 2>&1; then
  tail -n 60 "$scratch/build.log"
  echo "dpkg-buildpackage failed" >&2
  exit 1
fi

arch=$(dpkg --print-architecture)
deb="$scratch/kestrune_${version}_$arch.deb"
for file in "$deb" "$scratch/kestrune-dbgsym_${version}_$arch.deb" "$scratch/kestrune_${version}_$arch.changes"; do
  [ -e "$file" ] || { echo "not built: ${file#"$scratch"/}" >&2; ls "$scratch" >&2; exit 1; }
done

# Every tag is shown, the informational and the overridden ones too; an
# error or a warning fails the test.
status=0
lintian --fail-on error,warning --display-info --show-overrides \
  "$scratch/kestrune_${version}_$arch.changes" >"$scratch/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian.txt" || true
[ "$status" -eq 0 ] || { echo "lintian found errors or warnings (status $status)" >&2; exit 1; }

root="$scratch/root"
dpkg-deb -x "$deb" "$root"

# The programs answer without a display.
bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
for program in kestrune kestrune-sim; do
  out=$(bare "$root/usr/bin/$program" --version) ||
    { echo "$program --version ended with status $?" >&2; exit 1; }
  [ "$out" = "$program $version" ] || { echo "$program --version printed: $out" >&2; exit 1; }
  out=$(bare "$root/usr/bin/$program" --help) ||
    { echo "$program --help ended with status $?" >&2; exit 1; }
  case "$out" in
    "Usage: $program "*) ;;
    *) echo "$program --help printed: $out" >&2; exit 1 ;;
  esac
done

# The package holds what the install rules install, with Debian's changes:
# the manual pages compressed; the copyright, the changelog and lintian's
# overrides added.
build_dir=$(echo "$src"/obj-*)
cmake --install "$build_dir" --prefix "$scratch/installed" >/dev/null
files_of() { (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | sort; }
expected=$(files_of "$scratch/installed" | sed 's|^\(share/man/.*\.[0-9]\)$|\1.gz|'
           printf '%s\n' share/doc/kestrune/copyright share/doc/kestrune/changelog.gz \
                  share/lintian/overrides/kestrune)
if ! diff <(sort <<<"$expected") <(files_of "$root/usr") >"$scratch/files.diff"; then
  echo "the package's files (>) differ from those cmake --install installs (<):" >&2
  cat "$scratch/files.diff" >&2
  exit 1
fi
[ -z "$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)" ] ||
  { echo "the package installs outside /usr: $(ls "$root")" >&2; exit 1; }

"$source_dir/tests/install/install_test.sh" --installed "$root/usr"
echo "package built from HEAD, clean under lintian, its programs answer, its files are those installed"
