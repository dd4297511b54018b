# The keyword search and the text search in a real terminal: the list of contacts that
# carry a keyword, its record view, an edit made from it, printing it, and F6 finding a
# phone number.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"

# contact LAST FIRST PHONE K1 K3 STAMP: an individual with keywords in slots 1 and 3.
contact() {
  printf '1%-20s%-20s%-40s%-14s%-237s%-14s%-14s%-14s%-140s%-19s' "$1" "$2" "" "$3" "" "$4" "" "$5" "" "$6"
}
adams="$(contact Adams Al 555-0001 CUSTOMER "" "01-02-2020 600")"
baker="$(contact Baker Bo 555-0002 "" "" "01-02-2020 601")"
carter="$(contact Carter Cy 555-0003 "" CUSTOMER "01-02-2020 602")"
smith="$(contact Smith Ann "(312) 555-0147" "" "" "01-02-2020 603")"
printf '%s' "$adams" "$baker" "$carter" "$smith" >"$E2E_HOME/CONTACT.DAT"
printf '%-14s%-14s' CUSTOMER FRIEND >"$E2E_HOME/KEYWORD.DAT"

e2e_start "$E2E_BUILD/rolvane"
e2e_wait_for "4  RECORDS"

# Right, then Enter on CUSTOMER: the contacts that carry it.
e2e_keys Right
e2e_wait_for " SELECT KEYWORD "
e2e_keys Enter
e2e_wait_for "2  ENTRIES CONTAIN THE KEYWORD -> CUSTOMER"
e2e_expect_at 1 1 " <ESC>│←↕ │<PGDN>│<PGUP>│<ENTER>FULL RECORD│<SPACE>JUMP│<F4>PRINT"
e2e_expect_at 3 5 "Adams"
e2e_expect_at 4 5 "Carter"
e2e_expect_at 5 5 "     "
[ -f "$E2E_HOME/tempcont.\$\$\$" ] || e2e_fail "no tempcont.\$\$\$ while the list is shown"

# The record view pages through the results; F3 edits Carter's phone.
e2e_keys Enter
e2e_wait_for "<PGDN>NEXT│<PGUP>PREVIOUS│<F3>EDIT"
e2e_wait_at 3 5 "Al Adams"
e2e_keys PageDown
e2e_wait_at 3 5 "Cy Carter"
e2e_keys F3
e2e_wait_for "POINT+<ENTER>EDIT FIELD"
e2e_keys Down Down Down Down Enter
e2e_type "555-9999"
e2e_keys Escape
e2e_wait_for "POINT+<ENTER>EDIT FIELD"
e2e_expect_at 7 33 "555-9999"
e2e_keys F2
e2e_wait_for "2  ENTRIES CONTAIN THE KEYWORD -> CUSTOMER"
e2e_expect_at 4 45 "555-9999"
edited="$(contact Carter Cy 555-9999 "" CUSTOMER "01-02-2020 602")"
printf '%s' "$adams" "$baker" "$edited" "$smith" | cmp -s - "$E2E_HOME/CONTACT.DAT" ||
  e2e_fail "CONTACT.DAT does not hold the edit alone (the stamp kept)"

# F4 prints the results only.
e2e_keys F4
e2e_wait_for "Print Both Together"
e2e_keys Down Down Enter
e2e_wait_for "Select by Keyword? (y/n)"
e2e_keys n
e2e_wait_for "(B)oth type records?"
e2e_keys b
e2e_wait_for "(L)abels?"
e2e_keys p
e2e_wait_for "SCREEN"
e2e_keys Down Down Down Down Enter
e2e_wait_for "full path and filename"
e2e_type "found.txt"
e2e_keys Enter
e2e_wait_for "2  ENTRIES CONTAIN THE KEYWORD -> CUSTOMER"
grep -q "^Adams" "$E2E_HOME/found.txt" && grep -q "^Carter" "$E2E_HOME/found.txt" ||
  e2e_fail "found.txt lacks the results: $(cat -v "$E2E_HOME/found.txt")"
! grep -q "^Baker\|^Smith" "$E2E_HOME/found.txt" || e2e_fail "found.txt holds contacts without the keyword"

# Esc leaves and deletes the result file.
e2e_keys Escape
e2e_wait_for "4  RECORDS"
[ ! -e "$E2E_HOME/tempcont.\$\$\$" ] || e2e_fail "tempcont.\$\$\$ was left behind"

# F6 finds (312) 555-0147 by 312.
e2e_keys F6
e2e_wait_for "Find what?: "
e2e_expect_at 8 17 "This utility will search all the information"
e2e_type "312"
e2e_keys Enter
e2e_wait_at 3 5 "Ann Smith"
e2e_wait_for "<F3>EDIT (NOT FROM KEYWORD SEARCH)│<ANY OTHER KEY>NEXT MATCH"
e2e_expect_at 9 5 "Phone (312) 555-0147"
e2e_expect_at 23 2 "Searching For -> 312 : Looking at record:  4  of  4 "
e2e_keys Space
e2e_wait_for "4  RECORDS"

e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_keys y
e2e_expect_gone 0
echo "ok: keyword search and text search"
