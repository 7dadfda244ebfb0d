#!/usr/bin/env bash
# The group report in a real browser: a small study through both levels, then Debian's chromium,
# headless and offline, renders report.html to its DOM and to a PNG screenshot. The page must
# render without console messages, hold every section and a strip plot per measure, and ask for
# nothing beyond the file.
#
#   group_report_browser_test.sh BUILD_DIR
set -euo pipefail

build=$(realpath "$1")
browser=$(command -v chromium || true)
[[ -n $browser ]] || { echo "skipped: chromium is not installed (scripts/bootstrap)" >&2; exit 77; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvis-report-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

"$build/make_demo_data" --bids-dataset --out "$scratch/study" --dims 12 12 6 --volumes 50 >/dev/null
"$build/quorvis" bids "$scratch/study" "$scratch/out" participant --nprocs 2 2>/dev/null >/dev/null
"$build/quorvis" bids "$scratch/study" "$scratch/out" group >/dev/null
report=$scratch/out/group/report.html

flags=(--headless --no-sandbox --disable-gpu --disable-background-networking
       --user-data-dir="$scratch/profile" --enable-logging=stderr --v=0)
timeout 120 "$browser" "${flags[@]}" --dump-dom "file://$report" >"$scratch/dom.html" \
    2>"$scratch/browser.log"
timeout 120 "$browser" "${flags[@]}" --window-size=1000,2400 --screenshot="$scratch/report.png" \
    "file://$report" >/dev/null 2>>"$scratch/browser.log"

fail() { echo "FAIL: $1" >&2; exit 1; }
if grep -q "CONSOLE" "$scratch/browser.log"; then
    grep "CONSOLE" "$scratch/browser.log" >&2
    fail "the page logged to the console"
fi
for section in strips ranking sanity failures maps; do
    grep -q "id=\"$section\"" "$scratch/dom.html" || fail "no section \"$section\" in the DOM"
done
[[ $(grep -o "<svg" "$scratch/dom.html" | wc -l) -eq 4 ]] || fail "not four strip plots"
[[ $(grep -o "<circle" "$scratch/dom.html" | wc -l) -eq 56 ]] || fail "not 56 points (8 runs x 7 values)"
! grep -qi "http" "$report" || fail "the page names a URL"
[[ -s $scratch/report.png ]] || fail "no screenshot"
echo "PASS: the group report renders with every section, 4 strip plots and no console messages"
