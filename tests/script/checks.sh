# What the script tests share: checks recorded in a file (each test runs in a subshell of its own,
# so that its stand-ins go with it), and a run of the tests ending in "N passed, N failed".
# Needs $tmp, a temporary folder of the test's own.
results=$tmp/results
: >"$results"

check() {  # <description> <command...>
  local what=$1; shift
  if "$@"; then
    echo "pass" >>"$results"
  else
    echo "FAIL: $what" | tee -a "$results" >&2
  fi
}

run_checked_tests() {  # <test function...>: returns non-zero when a check failed
  local test passed failed
  for test in "$@"; do
    ("$test") >/dev/null 2>"$tmp/$test.err" || { echo "FAIL: $test ended early" >>"$results"; cat "$tmp/$test.err" >&2; }
  done
  grep "^FAIL" "$results" >&2
  passed=$(grep -c '^pass$' "$results")
  failed=$(grep -c '^FAIL' "$results")
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
}
