# The record view over a real file: the card, paging past both ends, the delete question
# answered no and yes, then F5 on a scrambled file.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"

carter="$(contact_individual "Carter" "Cy" "555-0003")"
adams="$(contact_individual "Adams" "Al" "555-0001" 3)"
baker="$(contact_individual "Baker" "Bo" "555-0002")"
printf '%s%s%s' "$carter" "$adams" "$baker" >"$E2E_HOME/CONTACT.DAT"


file_is() {  # file_is RECORD...: CONTACT.DAT holds exactly these records
  printf '%s' "$@" | cmp -s - "$E2E_HOME/CONTACT.DAT" || e2e_fail "CONTACT.DAT is not as expected"
}

e2e_start "$E2E_BUILD/rolvane"
e2e_wait_for "3  RECORDS"

e2e_keys Enter
e2e_wait_at 3 5 "Cy Carter"
e2e_wait_for "<PGDN>NEXT│<PGUP>PREVIOUS│<DEL>│<F3>EDIT"
e2e_expect_at 2 1 "┌"
e2e_expect_at 23 80 "┘"
e2e_expect_at 9 5 "Phone 555-0003"
e2e_expect_at 21 5 "this is a PUBLIC record"
case "$(e2e_row_styled 3)" in *"[44m"*"[93mCy Carter"*) ;; *) e2e_fail "a public card is not yellow on blue: $(e2e_row_styled 3 | cat -v)" ;; esac

# Paging wraps at both ends.
e2e_keys PageUp
e2e_wait_at 3 5 "Bo Baker"
e2e_keys PageDown
e2e_wait_at 3 5 "Cy Carter"
e2e_keys PageDown
e2e_wait_at 3 5 "Al Adams"
e2e_expect_at 21 5 "this is a PERSONAL record"
e2e_keys PageDown PageDown
e2e_wait_at 3 5 "Cy Carter"
e2e_keys F1 x
e2e_wait_at 3 5 "Cy Carter"

# No keeps the record; yes removes exactly the one shown.
e2e_keys Delete
e2e_wait_for "ARE YOU SURE YOU WANT TO DELETE THIS ? (y/N)"
e2e_keys n
e2e_wait_for "3  RECORDS"
file_is "$carter" "$adams" "$baker"

e2e_keys Enter
e2e_wait_at 3 5 "Cy Carter"
e2e_keys PageDown
e2e_wait_at 3 5 "Al Adams"
e2e_keys F10
e2e_wait_for "ARE YOU SURE YOU WANT TO DELETE THIS ? (y/N)"
e2e_keys y
e2e_wait_for "2  RECORDS"
file_is "$carter" "$baker"
[ ! -e "$E2E_HOME/temp.\$\$\$" ] || e2e_fail "temp.\$\$\$ was left behind"

# F5 re-sorts the two that are out of order.
e2e_keys F5
e2e_wait_for " DONE! "
e2e_expect_at 13 22 "Hold on while file is re-sorted..."
e2e_expect_at 17 22 "pass number  2  of  2 "
e2e_expect_at 21 37 "any key"
e2e_keys Enter
e2e_wait_for "<F6>FIND"
e2e_expect_at 3 5 "Baker"
e2e_expect_at 4 5 "Carter"
file_is "$baker" "$carter"

e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_keys Enter
e2e_expect_gone 0
echo "ok: record view, paging, delete, re-sort"
