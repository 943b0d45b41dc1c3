#!/bin/sh
# The program carries no test hooks. Usage: no_test_hooks.sh EXE TEST_LAYER PRODUCT_LAYER
#
# A symbol exists only for tests when the tests' copy of the platform layer (TEST_LAYER, the
# library built with the seam) defines it and the program's copy (PRODUCT_LAYER) does not; none
# of them may be in EXE. Nor may EXE hold a weak reference that nothing defines, other than the
# toolchain's own: such a hook does nothing in the product and lets a test program that defines
# the function step in (a weak HelperWillCheckParent once did).
set -u
exe=$1 test_layer=$2 product_layer=$3
defined() { nm -C --defined-only --extern-only "$1" | awk 'NF >= 3 { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u; }
symbols=$(nm -C "$exe") || { echo "nm could not read $exe" >&2; exit 2; }
if ! printf '%s\n' "$symbols" | grep -q 'wglMakeCurrent'; then
  echo "no platform symbols in $exe: wrong file?" >&2
  exit 2
fi
test_only=$(defined "$test_layer" > /tmp/test-layer.$$ && defined "$product_layer" |
            comm -23 /tmp/test-layer.$$ -; rm -f /tmp/test-layer.$$)
if [ -z "$test_only" ]; then
  echo "the tests' layer $test_layer defines nothing the program's lacks: wrong files?" >&2
  exit 2
fi
found=$(nm -C --defined-only "$exe" | awk 'NF >= 3 { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
        sort -u | comm -12 - "$(printf '%s\n' "$test_only" > /tmp/test-only.$$; echo /tmp/test-only.$$)")
rm -f /tmp/test-only.$$
weak=$(printf '%s\n' "$symbols" | awk '$1 == "w" || $1 == "v" { print $2 }' |
       grep -v -E '^(__gmon_start__|_ITM_deregisterTMCloneTable|_ITM_registerTMCloneTable|__cxa_finalize(@.*)?)$')
if [ -n "$found" ] || [ -n "$weak" ]; then
  echo "test hooks in $exe:" >&2
  [ -n "$found" ] && printf '%s\n' "$found" | sed 's/^/  only for tests: /' >&2
  [ -n "$weak" ] && printf '%s\n' "$weak" | sed 's/^/  weak, defined nowhere: /' >&2
  exit 1
fi
echo "no test hooks in $exe ($(printf '%s\n' "$test_only" | wc -l) symbols exist only for tests)"
