# The keyword system from the main screen: open it, add keywords, replace one by a
# personal keyword and remove it, with the contacts that carry it following.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"

# contact_with_keywords LAST FIRST K1 K2 K3: an individual carrying up to three keywords.
contact_with_keywords() {
  printf '1%-20s%-20s%-40s%-14s%-237s%-14s%-14s%-14s%-159s' "$1" "$2" "" "" "" "$3" "$4" "$5" ""
}
keywords() { printf '%-14s' "$@"; }

contacts_are() {  # contacts_are RECORD...: CONTACT.DAT holds exactly these records
  printf '%s' "$@" | cmp -s - "$E2E_HOME/CONTACT.DAT" || e2e_fail "CONTACT.DAT is not as expected"
}
keywords_are() {  # keywords_are TEXT...: KEYWORD.DAT holds exactly these keywords
  keywords "$@" | cmp -s - "$E2E_HOME/KEYWORD.DAT" ||
    e2e_fail "KEYWORD.DAT holds '$(cat "$E2E_HOME/KEYWORD.DAT")'"
}

contact_with_keywords Adams Al Smith Zed Smith >"$E2E_HOME/CONTACT.DAT"
contact_with_keywords Baker Bo "" Smith "" >>"$E2E_HOME/CONTACT.DAT"
contact_with_keywords Carter Cy SMITH "" "" >>"$E2E_HOME/CONTACT.DAT"

e2e_start "$E2E_BUILD/rolvane"
e2e_wait_for "3  RECORDS"
e2e_expect_at 3 61 "│   ♦ KEYWORDS ♦   │"

e2e_keys Right
e2e_wait_for " SELECT KEYWORD "
e2e_expect_at 1 1 " <ESC>│←↕ │<PGUP>│<PGDN>│<SPACE>JUMP│POINT+<ENTER>SELECT│<INS>│<DEL>│<F3>EDIT"
e2e_expect_at 24 30 " KEYWORDS SYSTEM "
e2e_expect_at 3 3 "  "

# Ins adds; the list stays in order without regard to case.
e2e_keys IC
e2e_wait_for " NEW KEYWORD ?"
e2e_type "Smith"
e2e_keys Enter
e2e_wait_for "(P)ublic?"
e2e_keys p
e2e_wait_at 4 63 "► Smith"
e2e_keys IC
e2e_wait_for " NEW KEYWORD ?"
e2e_type "apple"
e2e_keys Enter
e2e_wait_for "(P)ublic?"
e2e_keys p
e2e_wait_at 4 65 "apple"
e2e_expect_at 5 65 "Smith"
keywords_are apple Smith

# F3 replaces Smith by the personal ~Smyth, in the list and in every contact slot.
e2e_keys F3
e2e_wait_for " SELECT... "
e2e_keys Down Enter
e2e_wait_for " Replacement ?"
e2e_type "Smyth"
e2e_keys Enter
e2e_wait_for "(P)ublic?"
e2e_keys r
e2e_wait_for "Done!"
e2e_expect_at 13 62 " 2 "
e2e_expect_at 14 62 "entries found..."
e2e_wait_for " SELECT KEYWORD "
e2e_expect_at 5 65 "~Smyth"
keywords_are apple "~Smyth"
contacts_are "$(contact_with_keywords Adams Al "~Smyth" Zed "~Smyth")" \
  "$(contact_with_keywords Baker Bo "" "~Smyth" "")" "$(contact_with_keywords Carter Cy SMITH "" "")"

# Del removes it from the list and, after two yeses, from the contacts.
e2e_keys Delete
e2e_wait_for " REMOVE WHAT ? "
e2e_keys Down Enter
e2e_wait_for "records ? (y/N)"
e2e_expect_at 3 62 "~Smyth"
e2e_expect_at 4 62 "Has been removed"
e2e_keys y
e2e_wait_for "ARE YOU SURE (y/N)"
e2e_keys y
e2e_wait_for " SELECT KEYWORD "
keywords_are apple  # with the contacts, once both answers are in
e2e_expect_at 5 65 "              "
contacts_are "$(contact_with_keywords Adams Al "" Zed "")" \
  "$(contact_with_keywords Baker Bo "" "" "")" "$(contact_with_keywords Carter Cy SMITH "" "")"
[ ! -e "$E2E_HOME/tempkeys.\$\$\$" ] || e2e_fail "tempkeys.\$\$\$ was left behind"

# Esc goes back to the main screen, whose panel now lists the keyword; F8 opens the
# keyword system again and a pick comes back to the first page.
e2e_keys Escape
e2e_wait_for "<F6>FIND"
e2e_expect_at 4 64 "apple"
e2e_keys F8
e2e_wait_for " SELECT KEYWORD "
e2e_keys Enter
e2e_wait_for "<F6>FIND"
e2e_expect_at 3 3 "► Adams"

# A typed accented letter is stored as its one code-page byte and shown as typed.
e2e_keys F8
e2e_wait_for " SELECT KEYWORD "
e2e_keys IC
e2e_wait_for " NEW KEYWORD ?"
e2e_type "Café"
e2e_keys Enter
e2e_wait_for "(P)ublic?"
e2e_keys p
e2e_wait_at 5 65 "Café"
printf '%-14s%-14s' apple "Caf"$'\x82' | cmp -s - "$E2E_HOME/KEYWORD.DAT" ||
  e2e_fail "KEYWORD.DAT holds $(od -c "$E2E_HOME/KEYWORD.DAT")"
e2e_keys Escape
e2e_wait_for "<F6>FIND"

e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_keys Enter
e2e_expect_gone 0
echo "ok: keyword system from the main screen: add, replace, remove"
