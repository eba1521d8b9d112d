#!/usr/bin/env bash
# Tests of the dev script's Windows steps, with Wine, CMake and apt replaced by stand-ins that
# record what they were asked: which Wine prefix a step stops, where the Windows build goes, which
# Qt source is fetched, and that two runs share one Qt build.
#   tst_dev.sh <path to dev>
set -uo pipefail
dev=$1
tmp=$(mktemp -d)
trap "rm -rf \"$tmp\"" EXIT
# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

contains() { grep -qxF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }

export TARNWICK_BUILD_DIR=$tmp/build TARNWICK_CACHE_DIR=$tmp/cache
# shellcheck disable=SC1090
source "$dev"
set +e

stubs=$tmp/stubs
log=$tmp/log
mkdir -p "$stubs"
cat >"$stubs/wine64" <<STUB
#!/bin/sh
echo "wine WINEPREFIX=\$WINEPREFIX \$*" >>"$log"
[ "\$1" = wineboot ] && mkdir -p "\$WINEPREFIX"
exit 0
STUB
cat >"$stubs/wineserver" <<STUB
#!/bin/sh
echo "wineserver WINEPREFIX=\$WINEPREFIX \$*" >>"$log"
STUB
chmod +x "$stubs/wine64" "$stubs/wineserver"
wine_program() { echo "$stubs/wine64"; }
mingw_runtime_dirs() { :; }

# wintest: the prefix it made is the one stopped, whatever WINEPREFIX the user has (say a game's).
test_wintest_stops_its_own_prefix() {
  : >"$log"
  windows_qt() { echo "$tmp/cache/qt-6.4.2-mingw64-aaaa"; }
  winbuild() { mkdir -p "$(windows_build_dir "$1")"; }
  ctest() { echo "ctest in $PWD" >>"$log"; }
  (
    export WINEPREFIX=$tmp/users-game
    wintest
  )
  check "wintest stops the prefix it made" contains "$log" "wineserver WINEPREFIX=$tmp/build/wine -k"
  check "wintest leaves the user's prefix alone" lacks "$log" "users-game"
  check "the tests run in the build folder of that Qt" contains "$log" "ctest in $tmp/build/windows-qt-6.4.2-mingw64-aaaa"
}

# wincheck: its programs run in its own prefix, which is stopped, and nothing of it leaks out.
test_wincheck_stops_its_own_prefix() {
  : >"$log"
  pugixml_source() { echo "$tmp/pugixml"; }
  cmake() { :; }
  mkdir -p "$tmp/build/wincheck/core/tests/core"
  touch "$tmp/build/wincheck/core/CMakeCache.txt" "$tmp/build/wincheck/core/tests/core/a.exe"
  mkdir -p "$tmp/build/wincheck/wine"
  (
    export WINEPREFIX=$tmp/users-game
    wincheck
    echo "after WINEPREFIX=$WINEPREFIX" >>"$log"
  )
  check "wincheck runs in its own prefix" \
    contains "$log" "wine WINEPREFIX=$tmp/build/wincheck/wine $tmp/build/wincheck/core/tests/core/a.exe --gtest_brief=1"
  check "wincheck stops its own prefix" contains "$log" "wineserver WINEPREFIX=$tmp/build/wincheck/wine -k"
  check "wincheck leaves the caller's WINEPREFIX as it was" contains "$log" "after WINEPREFIX=$tmp/users-game"
  check "no other prefix is stopped" lacks "$log" "users-game -k"
}

# Each Qt folder has a Windows build folder of its own.
test_build_folder_follows_qt() {
  check "two Qt folders, two build folders" \
    test "$(windows_build_dir /c/qt-6.4.2-mingw64-aaaa)" != "$(windows_build_dir /c/qt-6.4.2-mingw64-bbbb)"
}

# Two runs at once build Qt once; the source asked for is the source package's version, not the
# binary's (+b1).
test_two_runs_build_qt_once() {
  : >"$log"
  windows_qt_dir() { echo "$tmp/cache/qt-test"; }
  dpkg-query() {
    case "$*" in
      *'${source:Version}'*) echo "6.4.2+dfsg-10" ;;
      *) echo "6.4.2+dfsg-10+b1" ;;
    esac
  }
  apt-get() {
    echo "apt-get $*" >>"$log"
    case "$*" in *--print-uris*) return 0 ;; esac
    mkdir -p qtbase-source
  }
  cmake() {
    case "$*" in
      *--install*)
        local args="$*"
        local prefix=${args##*--prefix }
        mkdir -p "$prefix/lib/cmake/Qt6" && touch "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ;;
      *--build*) echo "build" >>"$log"; sleep 1 ;;
    esac
  }
  windows_qt >"$tmp/first" 2>"$tmp/first.err" &
  local first=$!
  sleep 0.2
  windows_qt >"$tmp/second" 2>"$tmp/second.err" &
  wait "$first" $!
  check "Qt is built once" test "$(grep -c '^build$' "$log")" = 1
  check "the first run gets the folder" test "$(cat "$tmp/first")" = "$tmp/cache/qt-test"
  check "the second run gets the same folder" test "$(cat "$tmp/second")" = "$tmp/cache/qt-test"
  check "the folder is complete" test -f "$tmp/cache/qt-test/lib/cmake/Qt6/Qt6Config.cmake"
  check "the source version is fetched" contains "$log" "apt-get source -qq qt6-base=6.4.2+dfsg-10"
  check "not the binary version" lacks "$log" "+b1"
}

run_checked_tests test_wintest_stops_its_own_prefix test_wincheck_stops_its_own_prefix \
  test_build_folder_follows_qt test_two_runs_build_qt_once
