# Paging, jumping, the two bars, the record view and F9 over a real file, which
# browsing leaves exactly as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
# The program runs held, a shell behind it collecting its exit status: tmux has been
# seen to miss the exit of a program built with the leak checker.
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"

{
  numbered_contacts 45
  contact_individual "Mason" "Mia" "555-7000"
  contact_individual "Miller" "Max" "555-7001" 3
  contact_individual "Zane" "Zed" "555-9000"
} >"$E2E_HOME/CONTACT.DAT"
mkdir -p "$E2E_HOME/sub"
contact_individual "Elsewhere" "Eve" "555-1111" >"$E2E_HOME/sub/CONTACT.DAT"
before="$(cksum <"$E2E_HOME/CONTACT.DAT")"


e2e_start_held "$E2E_BUILD/rolvane"
e2e_wait_for "48  RECORDS"
e2e_expect_at 24 1 "    48  RECORDS ♦ <F9> DIRECTORY ->  D:\\"
e2e_wait_at 3 5 "Contact 0001"
e2e_expect_at 22 5 "Contact 0020        First 0020          555-0020"

e2e_keys PageDown
e2e_wait_at 3 5 "Contact 0021"
e2e_keys PageDown
e2e_wait_at 3 5 "Contact 0029"
e2e_expect_at 22 5 "Zane"
e2e_keys PageUp
e2e_wait_at 3 5 "Contact 0009"
e2e_keys End
e2e_wait_at 3 5 "Contact 0029"
e2e_keys Home
e2e_wait_at 3 5 "Contact 0001"

# Jump: found puts the letter's first contact on top, even with few after it.
e2e_keys Space
e2e_wait_for "Jump to letter -> (?)"
e2e_keys m
e2e_wait_at 3 5 "Mason"
e2e_expect_at 4 5 "Miller"
e2e_expect_at 6 5 "                    "
e2e_keys Space q
e2e_wait_for " No records start with q !"
sleep 2.5
case "$(e2e_screen)" in *"No records start"*) e2e_fail "the warning stayed" ;; esac
e2e_wait_at 3 5 "Mason"

# Tab: the other bar and back.
e2e_keys Tab
e2e_wait_for "<SPACE>JUMP│<F4>PRINT│<F7>BACKUP/MERGE│<F10>SETUP│<TAB>"
e2e_keys Tab
e2e_wait_for "<F1>HELP│<INS>│<PGUP>"

# The record view of the third row, and back to the same page.
e2e_keys Home Down Down Enter
e2e_wait_for "First 0003 Contact 0003"
e2e_keys Escape
e2e_wait_at 3 5 "Contact 0001"
e2e_wait_for "<F6>FIND"

# F9: a path that cannot be used is refused, a good one taken.
e2e_keys F9
e2e_wait_for "change this? (y/N)"
e2e_expect_at 1 1 "using data files -> D:\\*.DAT"
e2e_keys y
e2e_wait_for "type in new path -> "
e2e_type 'q:\nowhere'
e2e_keys Enter
e2e_wait_for "Q:\\NOWHERE\\ is not a good path name. Try again."
e2e_type 'd:\sub'
e2e_keys Enter
e2e_wait_for "using data files -> D:\\SUB\\*.DAT"
e2e_keys n
e2e_wait_at 3 5 "Elsewhere"
e2e_expect_at 24 1 "    1  RECORDS ♦ <F9> DIRECTORY ->  D:\\SUB\\"

e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_keys Y
e2e_expect_gone 0
[ "$(cksum <"$E2E_HOME/CONTACT.DAT")" = "$before" ] || e2e_fail "browsing changed CONTACT.DAT"
echo "ok: paging, jump, Tab, record view, F9"
