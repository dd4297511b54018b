# F7 from the main screen with a directory mapped as drive A:: a backup, public merge
# files, and those merge files merged into another user's data directory.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"

keywords() { printf '%-14s' "$@"; }

adams="$(contact_individual "Adams" "Al" "555-0001")"
baker="$(contact_individual "Baker" "Bo" "555-0002" 3)"
carter="$(contact_individual "Carter" "Cy" "555-0003")"
printf '%s%s%s' "$adams" "$baker" "$carter" >"$E2E_HOME/CONTACT.DAT"
keywords Golf "~Home" >"$E2E_HOME/KEYWORD.DAT"

same() {  # same FILE FILE: byte for byte
  cmp -s "$1" "$2" || e2e_fail "$2 differs from $1"
}

e2e_start "$E2E_BUILD/rolvane"
e2e_wait_for "3  RECORDS"
e2e_keys F7
e2e_wait_for " Rolvane v.2.1 DISK UTILITY MENU "
e2e_expect_at 10 5 "1) BACKUP * ALL * FILES TO FLOPPY DRIVE"
e2e_expect_at 16 19 " PRESS 1, 2, 3, or 4 "

# 1: the backup, both files copied to A:.
e2e_keys 1
e2e_wait_for "target drive? (A, B, etc.)"
e2e_type a
e2e_wait_for "Done!"
e2e_expect_at 20 15 "        1 file(s) copied"
same "$E2E_HOME/CONTACT.DAT" "$E2E_FLOPPY/CONTACT.BAK"
same "$E2E_HOME/KEYWORD.DAT" "$E2E_FLOPPY/KEYWORD.BAK"
e2e_wait_for " PRESS 1, 2, 3, or 4 "

# 2: public merge files of every public contact; the personal one stays out.
e2e_keys 2
e2e_wait_for "select by keyword? (y/n)"
e2e_type n
e2e_wait_for "target drive? (A, B, etc.)"
e2e_type a
e2e_wait_for "Done!"
printf '%s%s' "$adams" "$carter" | cmp -s - "$E2E_FLOPPY/CONTACT.MER" || e2e_fail "CONTACT.MER is not the two public contacts"
for scratch in 'temp.$$$' 'tempkey.$$$'; do
  [ ! -e "$E2E_HOME/$scratch" ] || e2e_fail "$scratch was left behind"
done
e2e_wait_for " PRESS 1, 2, 3, or 4 "
e2e_keys 4
e2e_wait_for "3  RECORDS"
e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_type y
e2e_expect_gone 0

# 3: another user merges them, keeping newer copies; the result is re-sorted.
other="$E2E_DIR/other"
mkdir -p "$other"
zed="$(contact_individual "Zed" "Zoe" "555-0009")"
printf '%s' "$zed" >"$other/CONTACT.DAT"
: >"$other/KEYWORD.DAT"
cp "$E2E_HOME/PERSONAL.DAT" "$other/"
e2e_start sh -c 'cd "$1" && exec "$2"' sh "$other" "$E2E_BUILD/rolvane"
e2e_wait_for "1  RECORDS"
e2e_keys F7
e2e_wait_for " PRESS 1, 2, 3, or 4 "
e2e_keys 3
e2e_wait_for " Continue? (y/N)"
e2e_type y
e2e_wait_for "(ie A or B)"
e2e_type a
e2e_wait_for "(B)ackups (.BAK)?"
e2e_type p
e2e_wait_for "your existing record? (y/N)"
e2e_type y
e2e_wait_for "Added  2  entries. Replaced  0"
e2e_wait_for " DONE! "
e2e_keys Enter
e2e_wait_for " PRESS 1, 2, 3, or 4 "
printf '%s%s%s' "$adams" "$carter" "$zed" | cmp -s - "$other/CONTACT.DAT" || e2e_fail "the merged CONTACT.DAT is not Adams, Carter, Zed"
for left in contacts.old keywords.old 'temp.$$$'; do
  [ ! -e "$other/$left" ] || e2e_fail "$left was left behind"
done
e2e_keys 4
e2e_wait_for "3  RECORDS"
