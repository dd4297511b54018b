# rvconvert over a version-2 file set in a real terminal, then rolvane opening what it
# wrote.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"

# legacy_individual LAST FIRST PHONE KEYWORD: one 418-byte record of the old contact file.
legacy_individual() {
  printf '%s%-20s%-20s%-40s%-14s%-4s%-14s%-45s%-40s%-40s%-20s%-2s%-10s%-2s%-14s%-14s%-14s%-52s%-52s' \
    1 "$1" "$2" "" "$3" "" "" "" "" "" "" "" "" "" "$4" "" "" "Met at the fair" ""
}
{
  legacy_individual "Abbott" "Ada" "555-0101" "CLIENTS"
  legacy_individual "Baker" "Ben" "555-0102" ""
  legacy_individual "Chen" "Cora" "555-0103" "CLIENTS"
} >"$E2E_HOME/contacts.dat"
printf '%-14s%-14s' "CLIENTS" "SUPPLIERS" >"$E2E_HOME/keywords.dat"
old="$(cksum <"$E2E_HOME/contacts.dat")"

e2e_start_held "$E2E_BUILD/rvconvert"
e2e_wait_for "Press B to convert .BAK files"
e2e_expect_at 1 1 "This utility converts Rolvane version 2 and prior data files into"
e2e_keys x
sleep 0.3
e2e_keys Escape
sleep 0.5
e2e_running || e2e_fail "a key other than Q, D, M or B ended the converter"
e2e_keys d
e2e_wait_for "done!"
e2e_expect_gone 0
# The conversion's lines stay in the terminal after the program.
e2e_wait_for "converting number  3  records. working..."
e2e_wait_for "1 file(s) copied"
[ "$(wc -c <"$E2E_HOME/contact.dat")" -eq 1599 ] || e2e_fail "contact.dat is not three 533-byte records"
cmp -s "$E2E_HOME/keywords.dat" "$E2E_HOME/keyword.dat" || e2e_fail "keyword.dat is not a copy"
[ "$(cksum <"$E2E_HOME/contacts.dat")" = "$old" ] || e2e_fail "the old file changed"

e2e_start_held "$E2E_BUILD/rolvane"
e2e_wait_for "3  RECORDS"
e2e_expect_at 3 5 "Abbott              Ada                 555-0101"
e2e_expect_at 5 5 "Chen"
e2e_wait_for "CLIENTS"
e2e_keys Enter
e2e_wait_for "Ada Abbott"
e2e_wait_for "Met at the fair"
e2e_keys Escape
e2e_wait_at 3 5 "Abbott"
e2e_keys Escape
e2e_wait_for "Really Quit"
e2e_keys y
e2e_expect_gone 0
