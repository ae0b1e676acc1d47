#!/usr/bin/env bash
# The install rule end to end: cmake --install puts the programs and the
# example requester in <prefix>/bin and each program's bundle in
# <prefix>/share/<Program>, with a string table that a translator added to the
# build's bundle, and nothing else (no test-root copies, tests or benchmarks);
# the installed agent starts under Xvfb and answers a malformed request with
# "no reply data".
#   bash tests/e2e/install_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$work/prefix

# A localization of this test's own, which no other test prefers, and gone afterwards.
added_table=share/pellionHost/x-install-test-$$.lproj/Localizable.strings
trap 'rm -rf "$build/$(dirname "$added_table")"; corvane_cleanup' EXIT
mkdir -p "$build/$(dirname "$added_table")"
echo '<plist version="1.0"><dict><key>Cancel</key><string>Abbrechen</string></dict></plist>' >"$build/$added_table"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed: $(cat "$work/install.log")"
installed=$(cd "$prefix" && find . -type f | sort)
expected=$(cd "$top" && {
    printf './bin/%s\n' Corvane corvane-request pellionHost
    for program in Corvane pellionHost; do
        (cd "$program/Resources" && find . -type f | sed "s|^\.|./share/$program|")
    done
    echo "./$added_table"
} | sort)
[ "$installed" = "$expected" ] || fail "installed files:
$installed
expected:
$expected"
for program in Corvane corvane-request pellionHost; do
    [ -x "$prefix/bin/$program" ] || fail "$prefix/bin/$program is not executable"
done
cmp -s "$build/$added_table" "$prefix/$added_table" || fail "the added string table was not installed as it is"

# As the test's own agent, but the installed program: it reads no test
# variables and finds its bundle at ../share/Corvane.
agent=$prefix/bin/Corvane
corvane_start

# Message number 0 and 3 bytes of data, too short to be a request.
reply=$(timeout 20 perl -MSocket -e '
    socket(my $s, AF_UNIX, SOCK_SEQPACKET, 0) or die "socket: $!\n";
    connect($s, pack_sockaddr_un($ARGV[0])) or die "connect: $!\n";
    send($s, "\0\0\0\0abc", 0) or die "send: $!\n";
    defined recv($s, my $reply, 2048, 0) or die "recv: $!\n";
    print $reply eq "\0" ? "no reply data\n" : "a reply of " . length($reply) . " bytes\n";
' "$XDG_RUNTIME_DIR/T8NWQ3HZ5B.IPC.CRVN" 2>&1) || fail "the malformed request got no answer: $reply"
[ "$reply" = "no reply data" ] || fail "the malformed request got $reply"
echo "PASS: cmake --install puts the programs and their bundles, added string tables too, in place; the installed agent serves"
