#!/usr/bin/env bash
# The README's key tables and the man page's KEYS section are what docs/keys.txt makes,
# and a change to one alone is caught; the man page shows without warnings, with every
# screen of docs/keys.txt, the verbs, the environment, the files and an example.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

python3 "$source_dir/scripts/doc_keys.py" --check "$source_dir" ||
  fail "README.md or docs/rolvane.1 is not made from docs/keys.txt"
echo "ok: both made from docs/keys.txt"

mkdir -p "$work/tree/docs" "$work/tree/scripts"
cp "$source_dir/README.md" "$work/tree/"
cp "$source_dir/docs/rolvane.1" "$source_dir/docs/keys.txt" "$work/tree/docs/"
cp "$source_dir/scripts/doc_keys.py" "$work/tree/scripts/"
printf 'F12 | a key nobody documented\n' >>"$work/tree/docs/keys.txt"
if python3 "$work/tree/scripts/doc_keys.py" --check "$work/tree" 2>"$work/err"; then
  fail "a key added to docs/keys.txt alone passed the check"
fi
grep -q "README.md, docs/rolvane.1" "$work/err" || fail "the check does not name both files: $(cat "$work/err")"
python3 "$work/tree/scripts/doc_keys.py" "$work/tree"
grep -q "| F12 | a key nobody documented |" "$work/tree/README.md" || fail "README.md was not rewritten"
grep -q "a key nobody documented" "$work/tree/docs/rolvane.1" || fail "docs/rolvane.1 was not rewritten"
echo "ok: a change to docs/keys.txt alone is caught, and written into both"

warnings="$(MANWIDTH=80 man --warnings -l "$source_dir/docs/rolvane.1" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "man reports: $warnings"
page="$(MANWIDTH=200 man -l "$source_dir/docs/rolvane.1" 2>/dev/null)"
while IFS= read -r screen; do
  grep -qF -- "$screen" <<<"$page" || fail "the man page lacks the screen '$screen'"
done < <(sed -n 's/^## //p' "$source_dir/docs/keys.txt")
for text in KEYS ENVIRONMENT FILES EXAMPLE "EXIT STATUS" --export-vcard --import-vcard --export-csv \
  --import-csv --query ROLVANE_DRIVE_X ROLVANE_LPT1 ROLVANE_PRINT_CHARSET VISUAL PERSONAL.DAT; do
  grep -qF -- "$text" <<<"$page" || fail "the man page lacks '$text'"
done
echo "ok: the man page shows without warnings and holds every screen's keys"
