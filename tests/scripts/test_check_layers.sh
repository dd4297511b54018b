#!/usr/bin/env bash
# The layering check passes on the tree as it is, and fails, naming the file and line, on
# each kind of arrow that runs the wrong way when one is planted in a copy of the tree.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  local folder
  for folder in scripts $(sed -n 's/^\([a-z_]*\):.*/\1/p' "$source_dir/scripts/layers.txt"); do
    cp -r "$source_dir/$folder" "$work/tree/"
  done
}

failures=0
expect() {  # expect pass|fail WHAT [TEXT THE REPORT MUST HOLD]
  local want="$1" what="$2" text="${3:-}" status=0
  python3 "$work/tree/scripts/check_layers.py" "$work/tree" >"$work/out" 2>&1 || status=$?
  if [ "$want" = pass ] && [ "$status" -ne 0 ]; then
    echo "FAIL: $what: the check failed"; cat "$work/out"; failures=$((failures + 1))
  elif [ "$want" = fail ] && [ "$status" -eq 0 ]; then
    echo "FAIL: $what: the check passed"; failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$text" "$work/out"; then
    echo "FAIL: $what: the report lacks '$text'"; cat "$work/out"; failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

fresh_copy
expect pass "the tree as it is"

fresh_copy
printf '#include "browser/list_page.h"\n' >>"$work/tree/records/stamp.cpp"
line=$(wc -l <"$work/tree/records/stamp.cpp")
expect fail "records/ including browser/" "records/stamp.cpp:$line: records/ may not include browser/list_page.h"

fresh_copy
printf '#include "program/main_loop.h"\n' >>"$work/tree/keywords/keyword_panel.cpp"
expect fail "keywords/ including program/" "keywords/keyword_panel.cpp:"

fresh_copy
printf '#include "platform/files/host_files.h"\n' >>"$work/tree/screen/box.cpp"
expect fail "a platform header past the interface headers" "screen/box.cpp:"

fresh_copy
sed -i 's/^platform:.*/platform: program/' "$work/tree/scripts/layers.txt"
expect fail "a circle in the table" "circle"

fresh_copy
printf '#include "keywords/keyword_list.h"\n' >>"$work/tree/keywords/keyword_file.cpp"
expect fail "a circle between two files of one folder" "circle between files"

[ "$failures" -eq 0 ]
