#!/usr/bin/env bash
# Every relative link and picture of README.md and docs/*.md leads somewhere:
# the file exists, and a "#part" names a heading of that file (as GitHub
# makes its anchors: lower case, punctuation dropped, blanks as hyphens).
#   bash tests/tools/doc_links_test.sh <source dir>
set -euo pipefail
top=$(cd "$1" && pwd)

# anchors <file>: the anchor of each heading outside code blocks, one a line.
anchors() {
    awk '/^```/ { code = !code; next }
         !code && /^#+ / {
             sub(/^#+ +/, ""); s = tolower($0)
             gsub(/[^a-z0-9 _-]/, "", s); gsub(/ /, "-", s); print s
         }' "$1"
}

# links <file>: the target of each [text](target) outside code blocks.
links() {
    awk '/^```/ { code = !code; next }
         !code {
             line = $0
             while (match(line, /\]\([^) ]+\)/)) {
                 print substr(line, RSTART + 2, RLENGTH - 3)
                 line = substr(line, RSTART + RLENGTH)
             }
         }' "$1"
}

declare -A known=()
# has_anchor <file> <anchor>: the anchors of each file are read once.
has_anchor() {
    [ -n "${known[$1]+set}" ] || known[$1]=$'\n'$(anchors "$1")$'\n'
    [[ "${known[$1]}" == *$'\n'"$2"$'\n'* ]]
}

failures=0
checked=0
for doc in "$top/README.md" "$top"/docs/*.md; do
    while read -r target; do
        case "$target" in http://* | https://* | mailto:*) continue ;; esac
        path=${target%%#*}
        part=
        [[ "$target" == *"#"* ]] && part=${target#*#}
        file=$doc
        [ -n "$path" ] && file=$(dirname "$doc")/$path
        checked=$((checked + 1))
        if [ ! -e "$file" ]; then
            echo "FAIL: ${doc#"$top"/} links to $target: no such file" >&2
            failures=$((failures + 1))
        elif [ -n "$part" ] && ! has_anchor "$file" "$part"; then
            echo "FAIL: ${doc#"$top"/} links to $target: no such heading" >&2
            failures=$((failures + 1))
        fi
    done < <(links "$doc")
done
[ "$checked" -gt 0 ] || { echo "FAIL: no links found" >&2; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "PASS: every relative link of README.md and docs/ leads to a file and heading"
