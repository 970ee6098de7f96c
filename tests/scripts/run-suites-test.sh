#!/usr/bin/env bash
# scripts/run-suites runs a suite again only when the leak checker's own crash is all that
# failed it. Each case is a CTest tree of stand-in suites that print what a real suite prints
# (the crash report on its first run or on every run, with or without something after it);
# run-suites must rerun exactly when the crash report alone follows GoogleTest's summary.
#   run-suites-test.sh [RUN_SUITES]   (default: the repository's scripts/run-suites)
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
run_suites="${1:-$here/scripts/run-suites}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed='[==========] 3 tests from 1 test suite ran. (12 ms total)
[  PASSED  ] 3 tests.'
crash="==4242==Tracer caught signal 11: addr=0x0 pc=0x7f3a12345678 sp=0x7f3a0fffe000
==4242==LeakSanitizer has encountered a fatal error.
==4242==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1
==4242==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)"
failed_case='[  FAILED  ] Suite.Case (3 ms)
[==========] 3 tests from 1 test suite ran. (12 ms total)
[  PASSED  ] 2 tests.
[  FAILED  ] 1 test, listed below:
[  FAILED  ] Suite.Case'
leak='==4242==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 64 byte(s) in 1 object(s) allocated from:
    #0 0x7f3a1 in operator new(unsigned long)'
segv='==4242==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000000
==4242==The signal is caused by a READ memory access.'
threads='FAILED: threads besides the main one still run at the end of the tests (1); each must be stopped and joined before the leak check at exit:
  worker (4250)'

# suite DIR NAME FIRST [AGAIN]: a stand-in suite in the CTest tree DIR that prints FIRST and
# aborts on its first run, and on later runs prints AGAIN and aborts, or, without AGAIN, passes.
suite() {
  local dir=$1 name=$2 first=$3 again=${4-}
  printf '%s\n' "$first" >"$dir/$name.first"
  printf '%s\n' "$passed" >"$dir/$name.passes"
  [ -n "$again" ] && printf '%s\n' "$again" >"$dir/$name.again"
  cat >"$dir/$name.sh" <<SH
#!/bin/sh
if [ ! -e "$dir/$name.ran" ]; then
  : >"$dir/$name.ran"; cat "$dir/$name.first"; kill -ABRT \$\$
elif [ -e "$dir/$name.again" ]; then
  cat "$dir/$name.again"; kill -ABRT \$\$
fi
cat "$dir/$name.passes"
SH
  chmod +x "$dir/$name.sh"
  echo "add_test($name \"$dir/$name.sh\")" >>"$dir/CTestTestfile.cmake"
}

failures=0
# check CASE EXPECTED_RC EXPECTED_RERUNS: runs run-suites on the tree of CASE.
check() {
  local name=$1 want_rc=$2 want_reruns=$3 log rc reruns
  log="$work/$name.log"
  "$run_suites" "$work/$name" >"$log" 2>&1
  rc=$?
  reruns=$(grep -c '^rerun of ' "$log")
  if { [ "$want_rc" = 0 ] && [ "$rc" != 0 ]; } || { [ "$want_rc" != 0 ] && [ "$rc" = 0 ]; } ||
    [ "$reruns" != "$want_reruns" ]; then
    echo "FAILED: $name: exit $rc, $reruns reruns; expected $([ "$want_rc" = 0 ] && echo success || echo failure), $want_reruns reruns"
    sed 's/^/    /' "$log" | tail -20
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

new_case() { mkdir -p "$work/$1"; : >"$work/$1/CTestTestfile.cmake"; }

# name | what each stand-in suite prints | expected exit | reruns
new_case only-the-crash
suite "$work/only-the-crash" s "$passed
$crash"
check only-the-crash 0 1

new_case crash-twice
suite "$work/crash-twice" s "$passed
$crash" "$passed
$crash"
check crash-twice 1 1

# A suite that crashes without a word after its cases is no leak checker's crash.
new_case nothing-after
suite "$work/nothing-after" s "$passed"
check nothing-after 1 0

new_case unknown-message-after
suite "$work/unknown-message-after" s "$passed
$crash
something the checker never prints"
check unknown-message-after 1 0

new_case asan-segv-after
suite "$work/asan-segv-after" s "$passed
$crash
$segv"
check asan-segv-after 1 0

new_case a-plain-segfault-after
suite "$work/a-plain-segfault-after" s "$passed
$crash
Segmentation fault"
check a-plain-segfault-after 1 0

new_case threads-left-before-the-crash
suite "$work/threads-left-before-the-crash" s "$passed
$threads
$crash"
check threads-left-before-the-crash 1 0

new_case a-failed-case
suite "$work/a-failed-case" s "$failed_case
$crash"
check a-failed-case 1 0

new_case a-leak
suite "$work/a-leak" s "$passed
$leak"
check a-leak 1 0

new_case a-real-fault-beside
suite "$work/a-real-fault-beside" s "$passed
$crash"
suite "$work/a-real-fault-beside" t "$failed_case"
check a-real-fault-beside 1 0

exit $((failures > 0))
