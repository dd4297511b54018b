# Another copy holding CONTACT.DAT: the notice, waiting without using up a core, going
# on by itself once the file is free, and Esc switching to the local files.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
# The program runs held, a shell behind it collecting its exit status: tmux has been
# seen to miss the exit of a program built with the leak checker.
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"
notice="Network file in use - please wait. (ESC = local)"

holder=""
stop_holder() {
  # The holder runs in a process group of its own, so its sleep goes with it.
  if [ -n "$holder" ]; then kill -- "-$holder" 2>/dev/null || true; wait "$holder" 2>/dev/null || true; fi
  holder=""
}
trap 'stop_holder; e2e_cleanup' EXIT

# hold FILE SECONDS: another process keeps flock(2) on FILE.
hold() {
  rm -f "$E2E_DIR/held"
  setsid flock -x "$1" -c "touch '$E2E_DIR/held'; sleep $2" </dev/null >/dev/null 2>&1 &
  holder=$!
  local tries=100
  while [ ! -f "$E2E_DIR/held" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || e2e_fail "flock did not take the lock"
    sleep 0.05
  done
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$E2E_PID/stat"; }

numbered_contacts 3 >"$E2E_HOME/CONTACT.DAT"

# Started while the file is held: the notice, then the main screen by itself.
hold "$E2E_HOME/CONTACT.DAT" 3
e2e_start_held "$E2E_BUILD/rolvane"
e2e_wait_for "$notice"
e2e_expect_at 12 8 "$notice"
ticks_before="$(cpu_ticks)"
sleep 1
ticks_after="$(cpu_ticks)"
[ $((ticks_after - ticks_before)) -lt 30 ] ||
  e2e_fail "waiting used $((ticks_after - ticks_before)) ticks of CPU in one second"
e2e_wait_for "3  RECORDS" 10
case "$(e2e_screen)" in *"Network file"*) e2e_fail "the notice stayed after the file was free" ;; esac
e2e_expect_at 3 5 "Contact 0001"
stop_holder
e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_keys y
e2e_expect_gone 0

# Esc on the notice: a data directory whose file is held gives way to the local files.
mkdir -p "$E2E_HOME/net"
numbered_contacts 30 >"$E2E_HOME/net/CONTACT.DAT"
e2e_start_held "$E2E_BUILD/rolvane"
e2e_wait_for "3  RECORDS"
hold "$E2E_HOME/net/CONTACT.DAT" 60
e2e_keys F9
e2e_wait_for "change this? (y/N)"
e2e_keys y
e2e_wait_for "type in new path -> "
e2e_type 'd:\net'
e2e_keys Enter
e2e_wait_for "using data files -> D:\\NET\\*.DAT"
e2e_keys n
e2e_wait_for "$notice"
e2e_keys Escape
e2e_wait_for "3  RECORDS ♦ <F9> DIRECTORY ->  D:\\"
case "$(e2e_screen)" in *"Network file"*) e2e_fail "the notice stayed after Esc" ;; esac
e2e_expect_at 3 5 "Contact 0001"
e2e_expect_at 6 5 "          "
e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_keys y
e2e_expect_gone 0
stop_holder
echo "ok: sharing conflict"
