# Adding a contact with Ins and changing it with F3, in a real terminal, down to the
# bytes of CONTACT.DAT.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"

carter="$(contact_individual "Carter" "Cy" "555-0003")"
printf '%s' "$carter" >"$E2E_HOME/CONTACT.DAT"

# record_bytes N: bytes of record N of CONTACT.DAT, as text (they are all printable).
record_bytes() { dd if="$E2E_HOME/CONTACT.DAT" bs=533 skip="$(($1 - 1))" count=1 2>/dev/null; }

e2e_start "$E2E_BUILD/rolvane"
e2e_wait_for "1  RECORDS"

e2e_keys IC
e2e_wait_for "TO CONTINUE PRESS <I> OR <O>, THEN <R> OR <P>"
e2e_expect_at 3 5 "  (I)ndividual or (O)rganization?"
e2e_keys i
e2e_wait_at 4 5 "  pe(R)sonal or (P)ublic?"
e2e_keys p
e2e_wait_for "POINT+<ENTER>EDIT FIELD│<F2>SAVE"
e2e_expect_at 3 5 "Category..................: Individual (Public)"
e2e_keys Down Enter
e2e_wait_for "<TAB>or<ENTER>NEXT FIELD"
e2e_type "Baker"
e2e_keys Tab
e2e_type "Bo"
e2e_keys Tab Tab
e2e_type "555-0002"
e2e_keys Escape
e2e_wait_for "POINT+<ENTER>EDIT FIELD"
e2e_expect_at 7 33 "555-0002"
e2e_keys F2
e2e_wait_for "2  RECORDS"
e2e_expect_at 3 5 "Baker"
e2e_expect_at 4 5 "Carter"

record="$(record_bytes 1)"
expected="$(printf '%s%-20s%-20s%-40s%-14s%-419s' 1 Baker Bo "" 555-0002 "")"
[ "${record:0:514}" = "$expected" ] || e2e_fail "the new record is not as typed: '${record:0:514}'"
[[ "${record:514}" =~ ^[0-9]{2}-[0-9]{2}-[0-9]{4}\ [0-9.]+\ *$ ]] || e2e_fail "no stamp: '${record:514}'"
[ "${#record}" = 533 ] && [ "$(record_bytes 2)" = "$carter" ] || e2e_fail "Carter is not intact"
first_stamp="${record:514}"

# F3 in the record view: the state typed in lower case is stored in capitals.
e2e_keys Enter
e2e_wait_at 3 5 "Bo Baker"
e2e_keys F3
e2e_wait_for "POINT+<ENTER>EDIT FIELD"
for _ in $(seq 12); do e2e_keys Down; done
e2e_keys Enter
e2e_type "il"
e2e_keys Escape
e2e_wait_at 15 33 "IL"
e2e_keys F2
e2e_wait_for "2  RECORDS"
record="$(record_bytes 1)"
expected="$(printf '%s%-20s%-20s%-40s%-14s%-223s%-2s%-194s' 1 Baker Bo "" 555-0002 "" IL "")"
[ "${record:0:514}" = "$expected" ] || e2e_fail "the edit is not stored: '${record:0:514}'"
[ "${record:514}" != "$first_stamp" ] || e2e_fail "the edit has the old stamp"
[ "$(record_bytes 2)" = "$carter" ] || e2e_fail "Carter changed"

e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_keys y
e2e_expect_gone 0
echo "ok: new entry and edit"
