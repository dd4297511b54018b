# rvgenerate as the README shows it: generated contacts and beside them the keyword file
# of the keywords they carry, so the main screen's keyword panel lists them.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
generate="$E2E_BUILD/rvgenerate"
[ -x "$generate" ] || { echo "skip: rvgenerate is built only with Google Benchmark" >&2; exit 77; }

"$generate" 40 "$E2E_HOME/CONTACT.DAT" --sorted
size=$(stat -c %s "$E2E_HOME/KEYWORD.DAT")
[ "$size" -gt 0 ] && [ $((size % 14)) -eq 0 ] || e2e_fail "KEYWORD.DAT has $size bytes"
# Each keyword the contacts carry is in the file, and nothing else.
carried="$(python3 - "$E2E_HOME" <<'PY'
import sys
d = sys.argv[1]
c = open(d + "/CONTACT.DAT", "rb").read()
k = open(d + "/KEYWORD.DAT", "rb").read()
carried = {c[i + o:i + o + 14] for i in range(0, len(c), 533) for o in (332, 346, 360)} - {b" " * 14}
listed = [k[i:i + 14] for i in range(0, len(k), 14)]
print("ok" if sorted(carried) == listed else "carried %r, listed %r" % (sorted(carried), listed))
PY
)"
[ "$carried" = ok ] || e2e_fail "$carried"

e2e_start "$E2E_BUILD/rolvane"
e2e_wait_for " 40  RECORDS "
e2e_expect_at 4 64 "BOARD"
e2e_expect_at 10 64 "~FAMILY"
e2e_quit
echo "ok: generate"
