#!/usr/bin/env bash
# tools/run-agent installs .ci/packages-run only: nothing that only the tests,
# the benchmarks or the fuzzers need (.ci/packages-test) may stand in it.
#   bash tests/tools/package_lists_test.sh <source dir>
set -euo pipefail
ci=$1/.ci

# One package a line; "#" starts a comment (as .ci/install-deps reads them).
packages_in() { sed -e 's/#.*//' -e 's/[[:space:]]//g' "$1" | grep -v '^$' | sort -u; }

run=$(packages_in "$ci/packages-run")
test=$(packages_in "$ci/packages-test")
[ -n "$run" ] && [ -n "$test" ] || { echo "FAIL: a package list is empty" >&2; exit 1; }
both=$(comm -12 <(echo "$run") <(echo "$test"))
[ -z "$both" ] || { echo "FAIL: test-only packages in .ci/packages-run:" $both >&2; exit 1; }
echo "PASS: .ci/packages-run holds no test-only package"
