#!/usr/bin/env bash
# Checks that docs/departures.md lists exactly the places tagged as departures and quirks in the code.
#
#   departures_test.sh SOURCE_ROOT
set -euo pipefail
root="$1"
cd "$root"

# "kind name path" for each tag in the code, and for each line of the list.
in_code=$(grep -rnoE '\[(quirk|departure) [a-z0-9-]+\]' core shell scores platform page --include='*.cpp' --include='*.h' \
    --include='*.js' --include='*.html' --include='*.css' |
    sed -E 's/^([^:]+):[0-9]+:\[(quirk|departure) ([a-z0-9-]+)\]$/\2 \3 \1/' | sort)
in_list=$(sed -nE 's/^- `(quirk|departure) ([a-z0-9-]+)` ([^:]+):.*/\1 \2 \3/p' docs/departures.md | sort)

status=0
missing=$(comm -23 <(echo "$in_code") <(echo "$in_list"))
stale=$(comm -13 <(echo "$in_code") <(echo "$in_list"))
if [ -n "$missing" ]; then
    echo "tagged in the code but not listed in docs/departures.md (kind name path):"
    echo "$missing" | sed 's/^/  /'
    status=1
fi
if [ -n "$stale" ]; then
    echo "listed in docs/departures.md but tagged nowhere at that place (kind name path):"
    echo "$stale" | sed 's/^/  /'
    status=1
fi
names=$(echo "$in_list" | awk '{print $2}')
if [ -n "$(echo "$names" | sort | uniq -d)" ]; then
    echo "a name is listed twice: $(echo "$names" | sort | uniq -d | tr '\n' ' ')"
    status=1
fi
[ -n "$in_code" ] || { echo "no tag found in the code: is $root the source tree?"; status=1; }
[ "$status" = 0 ] && echo "$(echo "$in_list" | wc -l) departures and quirks, listed and tagged alike"
exit "$status"
