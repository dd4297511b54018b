# Long work in a real terminal: the last progress line of a sort and of a search is the
# one every pass or record writes, however few of them reach the screen, and Esc and
# SIGTERM stop a search of 1,000,000 contacts at once.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"

generate() { "$E2E_BUILD/rvgenerate" "$1" "$E2E_HOME/CONTACT.DAT" --seed 7 || e2e_fail "rvgenerate $1"; }
# put_record N RECORD: RECORD (533 bytes) in place of record N of CONTACT.DAT.
put_record() {
  printf '%s' "$2" | dd of="$E2E_HOME/CONTACT.DAT" bs=533 seek=$(($1 - 1)) conv=notrunc status=none
}

# F5 on 100,000 contacts in random order: the counter ends on the last pass.
generate 100000
e2e_start "$E2E_BUILD/rolvane"
e2e_wait_for "100000  RECORDS" 30
e2e_keys F5
e2e_wait_for " DONE! " 60
e2e_expect_at 17 22 "pass number  100000  of  100000 "
e2e_keys Enter
e2e_wait_for "100000  RECORDS"

# F6 finding the only two contacts named Qqxqq: each match shows the number it was found at.
put_record 73421 "$(contact_individual "Qqxqq" "First" "555-0001")"
put_record 100000 "$(contact_individual "Qqxqq" "Last" "555-0002")"
e2e_keys F6
e2e_wait_for "Find what?: "
e2e_type "qqxqq"
e2e_keys Enter
e2e_wait_at 3 5 "First Qqxqq" 30
e2e_expect_at 23 2 "Searching For -> QQXQQ : Looking at record:  73421  of  100000 "
e2e_keys Space
e2e_wait_at 3 5 "Last Qqxqq" 30
e2e_expect_at 23 2 "Searching For -> QQXQQ : Looking at record:  100000  of  100000 "
e2e_keys Escape
e2e_wait_for "100000  RECORDS"
e2e_quit
echo "ok: the last progress lines"

# search_a_million: starts the program on 1,000,000 contacts and a search that finds
# nothing, and waits until it is under way.
generate 1000000
search_a_million() {
  e2e_start "$E2E_BUILD/rolvane"
  e2e_wait_for "1000000  RECORDS" 30
  e2e_keys F6
  e2e_wait_for "Find what?: "
  e2e_type "nothing-like-it"
  e2e_keys Enter
  e2e_wait_for "Looking at record:" 60
}

search_a_million
e2e_watch_for "RECORDS"  # the main screen's count line; no screen of the search has it
started=$(e2e_now_ms)
e2e_keys Escape
e2e_wait_for "1000000  RECORDS" 5
elapsed=$(($(e2e_seen_ms) - started))
[ "$elapsed" -le 50 ] || e2e_fail "Esc took ${elapsed} ms to stop a search of 1,000,000 contacts"
echo "Esc: main screen back ${elapsed} ms after the key"
e2e_quit

search_a_million
started=$(e2e_now_ms)
kill -s TERM "$E2E_PID"
# Gone, or a zombie tmux has yet to reap: either way the program has ended.
until case "$(ps -o stat= -p "$E2E_PID" 2>/dev/null)" in "" | Z*) true ;; *) false ;; esac; do
  [ $(($(e2e_now_ms) - started)) -lt 5000 ] || e2e_fail "SIGTERM did not end the search"
done
elapsed=$(($(e2e_now_ms) - started))
e2e_expect_gone 143
[ "$elapsed" -le 50 ] || e2e_fail "SIGTERM took ${elapsed} ms to end a search of 1,000,000 contacts"
echo "SIGTERM: ended ${elapsed} ms after the signal"
echo "ok: Esc and SIGTERM during long work"
