#!/usr/bin/env bash
# Tests of ./dev package's own checks: the version resource read back from a Windows executable
# made from the project's resource script, and the statistics application id, which the step
# compiles in from the environment without ever showing it. The Qt build, CMake's Windows build
# and the gathering of DLLs and licences are stand-ins.
#   tst_package.sh <path to dev> <path to the resource script template>
set -uo pipefail
dev=$1
rc_template=$2
tmp=$(mktemp -d)
trap "rm -rf \"$tmp\"" EXIT
# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

contains() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }
fails() { ! "$@" 2>/dev/null; }

export TARNWICK_BUILD_DIR=$tmp/build TARNWICK_CACHE_DIR=$tmp/cache
# shellcheck disable=SC1090
source "$dev"
set +e
# The files the step packs, from a copy of the project, so that dist/ is made there.
mkdir -p "$tmp/src/resources/package"
command cp "$root/LICENSE" "$tmp/src/"
command cp "$root"/resources/package/*.txt "$tmp/src/resources/package/"
root=$tmp/src
# Qt's translation as Debian's package would put it.
mkdir -p "$tmp/qt-translations"
echo "qm of the test" >"$tmp/qt-translations/qtbase_uk.qm"
qt_translations_dir=$tmp/qt-translations

# A small Windows program carrying the resource script as CMake fills it in for <version>.
make_exe() {  # <exe> <version, or empty for no resources>
  local dir
  dir=$(dirname "$1")
  printf 'int main(void) { return 0; }\n' >"$dir/main.c"
  if [ -z "$2" ]; then
    x86_64-w64-mingw32-gcc "$dir/main.c" -o "$1"
    return
  fi
  IFS=. read -r major minor patch <<<"$2"
  cat >"$dir/fill.cmake" <<FILL
set(PROJECT_VERSION "$2")
set(PROJECT_VERSION_MAJOR $major)
set(PROJECT_VERSION_MINOR $minor)
set(PROJECT_VERSION_PATCH $patch)
set(TARNWICK_RESOURCE_DIR "$(cd "$(dirname "$rc_template")" && pwd)")
set(TARNWICK_COPYRIGHT "Copyright test line")
configure_file("$rc_template" "$dir/tarnwick.rc" @ONLY)
FILL
  command cmake -P "$dir/fill.cmake" &&
    x86_64-w64-mingw32-windres "$dir/tarnwick.rc" -O coff -o "$dir/tarnwick.res.o" &&
    x86_64-w64-mingw32-gcc "$dir/main.c" "$dir/tarnwick.res.o" -o "$1"
}

test_version_resource_is_read_back() {
  mkdir -p "$tmp/pe"
  make_exe "$tmp/pe/with.exe" 2.14.3 || { echo "FAIL: cannot build the test program" >>"$results"; return; }
  make_exe "$tmp/pe/without.exe" "" || { echo "FAIL: cannot build the test program" >>"$results"; return; }
  version_resource "$tmp/pe/with.exe" >"$tmp/pe/found"
  check "the fixed file version is read" contains "$tmp/pe/found" "Fixed FileVersion: 2.14.3.0"
  check "the fixed product version is read" contains "$tmp/pe/found" "Fixed ProductVersion: 2.14.3.0"
  check "the string versions are read" contains "$tmp/pe/found" "ProductVersion: 2.14.3"
  check "the copyright line is read" contains "$tmp/pe/found" "LegalCopyright: Copyright test line"
  check "the icon is found" contains "$tmp/pe/found" "Icon: IDI_ICON1"
  check "the right version passes" check_version_resource "$tmp/pe/with.exe" 2.14.3
  check "another version fails" fails check_version_resource "$tmp/pe/with.exe" 2.14.4
  check "a program without resources fails" fails check_version_resource "$tmp/pe/without.exe" 2.14.3
}

# The package step with its Windows build replaced: CMake's configure keeps the id the cache
# script reads from the environment, and the build writes it into tarnwick.exe as the compiler
# would.
stub_package_build() {
  local qt=$tmp/cache/qt-test build=$tmp/build/windows-qt-test
  mkdir -p "$qt" "$build/app"
  echo "CMAKE_PROJECT_VERSION:STATIC=3.1.4" >"$build/CMakeCache.txt"
  windows_qt() { echo "$tmp/cache/qt-test"; }
  windows_build_dir() { echo "$tmp/build/windows-qt-test"; }
  winbuild() { :; }
  pugixml_source() { echo "$tmp/pugixml"; }
  gather_dlls() { :; }
  check_package_imports() { :; }
  gather_licenses() { mkdir -p "$1/licenses/Qt"; }
  check_version_resource() { echo "checked $1 $2" >>"$tmp/calls"; }
  x86_64-w64-mingw32-strip() { :; }
  cp() { case "$*" in *"/plugins/"*) return 0 ;; esac; command cp "$@"; }
  cmake() {
    echo "cmake $*" >>"$tmp/calls"
    case "$*" in
      "-C "*|*" -C "*) echo "${TARNWICK_WG_APPLICATION_ID:-}" >"$tmp/build/windows-qt-test/id" ;;
      *--build*) { echo "MZ program"; cat "$tmp/build/windows-qt-test/id"; } >"$tmp/build/windows-qt-test/app/tarnwick.exe" ;;
    esac
  }
}

run_package() {  # <name>: ./dev package's function with the environment as it is
  (cd "$tmp" && package) >"$tmp/$1.out" 2>&1
  echo $? >"$tmp/$1.status"
}

test_package_with_and_without_an_id() {
  stub_package_build
  local id=0123456789abcdef0123456789abcdef
  : >"$tmp/calls"
  TARNWICK_WG_APPLICATION_ID=" $id" run_package with
  check "with an id the step passes" test "$(cat "$tmp/with.status")" = 0
  check "with an id the last line says it is compiled in" \
    test "$(tail -n 1 "$tmp/with.out")" = $'\033[1m==> statistics application id: compiled in\033[0m'
  check "the id is never printed" lacks "$tmp/with.out" "$id"
  check "the id is on no command line" lacks "$tmp/calls" "$id"
  check "the packed program carries the id" grep -qF "$id" "$tmp/build/package/Tarnwick-3.1.4-win64/tarnwick.exe"
  check "the test build keeps no id afterwards" test -z "$(cat "$tmp/build/windows-qt-test/id")"
  check "the exe's resources are checked for the build's version" \
    contains "$tmp/calls" "checked $tmp/build/package/Tarnwick-3.1.4-win64/tarnwick.exe 3.1.4"
  check "the zip is named after the version" test -f "$tmp/src/dist/Tarnwick-3.1.4-win64.zip"
  check "README.txt names the version" grep -q "Версія 3.1.4" "$tmp/build/package/Tarnwick-3.1.4-win64/README.txt"
  check "README.txt says the id is built in" \
    contains "$tmp/build/package/Tarnwick-3.1.4-win64/README.txt" "вже вбудовано в програму"
  check "README.txt asks for no id of the player's" \
    lacks "$tmp/build/package/Tarnwick-3.1.4-win64/README.txt" "Для статистики гравців потрібен"
  check "the zip carries Qt's Ukrainian texts" \
    grep -qx "Tarnwick-3.1.4-win64/translations/qtbase_uk.qm" <(unzip -Z1 "$tmp/src/dist/Tarnwick-3.1.4-win64.zip")
  check "from Qt's translations folder" \
    cmp -s "$tmp/build/package/Tarnwick-3.1.4-win64/translations/qtbase_uk.qm" "$tmp/qt-translations/qtbase_uk.qm"
  check "Tarnwick's licence is packed" \
    cmp -s <(sed 's/\r$//' "$tmp/build/package/Tarnwick-3.1.4-win64/licenses/Tarnwick/LICENSE.txt") "$tmp/src/LICENSE"

  : >"$tmp/calls"
  TARNWICK_WG_APPLICATION_ID= run_package without
  check "without an id the step passes" test "$(cat "$tmp/without.status")" = 0
  check "without an id the last line says so" \
    test "$(tail -n 1 "$tmp/without.out")" = $'\033[1m==> statistics application id: not set: players must enter their own\033[0m'
  check "no id reaches the program" test "$(tail -n 1 "$tmp/build/package/Tarnwick-3.1.4-win64/tarnwick.exe")" = ""
  check "without an id README.txt asks for the player's own" \
    contains "$tmp/build/package/Tarnwick-3.1.4-win64/README.txt" "Для статистики гравців потрібен ідентифікатор"
  check "and does not say one is built in" \
    lacks "$tmp/build/package/Tarnwick-3.1.4-win64/README.txt" "вже вбудовано"

  : >"$tmp/calls"
  rm -f "$tmp/src/dist/Tarnwick-3.1.4-win64.zip"
  qt_translations_dir=$tmp/nowhere TARNWICK_WG_APPLICATION_ID= run_package untranslated
  check "without Qt's translation the step fails" test "$(cat "$tmp/untranslated.status")" != 0
  check "naming the file" contains "$tmp/untranslated.out" "qtbase_uk.qm"
  check "and makes no zip" test ! -e "$tmp/src/dist/Tarnwick-3.1.4-win64.zip"

  : >"$tmp/calls"
  TARNWICK_WG_APPLICATION_ID=not-an-id-0123456789abcdef0123 run_package malformed
  check "a malformed id is refused" test "$(cat "$tmp/malformed.status")" != 0
  check "before anything is built" lacks "$tmp/calls" "--build"
  check "and it is not printed" lacks "$tmp/malformed.out" "not-an-id"
}

tests=(test_package_with_and_without_an_id)
if command -v x86_64-w64-mingw32-windres >/dev/null 2>&1 && command -v x86_64-w64-mingw32-gcc >/dev/null 2>&1; then
  tests+=(test_version_resource_is_read_back)
else
  echo "SKIP: test_version_resource_is_read_back (no MinGW-w64 here)"
fi
run_checked_tests "${tests[@]}"
