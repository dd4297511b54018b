# Signals from outside end the program and give the terminal back: the termination
# signals at once with 128 + the signal, the crashes through their default course (or a
# sanitizer's report), with the terminal's modes exactly as they were before the start.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"

pane_modes() { stty -a -F "$(e2e_tmux display -p '#{pane_tty}')"; }

# start_and_kill SIGNAL: starts rolvane, checks it holds the screen, sends SIGNAL.
start_and_kill() {
  e2e_start_held "$E2E_BUILD/rolvane"
  e2e_wait_for " Rolvane (tm) 2.1(E) "
  [ "$(e2e_terminal_modes)" = "alternate=1 cursor=0 keypad=1" ] ||
    e2e_fail "running, the modes are $(e2e_terminal_modes)"
  kill -s "$1" "$E2E_PID"
}

# expect_given_back SIGNAL: the screen, the cursor, the keypad and the tty modes are back.
expect_given_back() {
  local modes
  modes="$(e2e_terminal_modes)"
  [ "$modes" = "alternate=0 cursor=1 keypad=0" ] || e2e_fail "after SIG$1 the terminal is left in $modes"
  case "$(e2e_screen)" in *"╔"*) e2e_fail "after SIG$1 the program's screen is still shown" ;; esac
  [ "$(pane_modes)" = "$before" ] ||
    e2e_fail "after SIG$1 the tty modes differ: $(diff <(echo "$before") <(pane_modes) | tr '\n' ' ')"
}

e2e_new_session sleep 3600
before="$(pane_modes)"

for signal in TERM HUP INT QUIT USR1 ALRM; do
  start_and_kill "$signal"
  e2e_expect_gone $((128 + $(kill -l "$signal")))
  expect_given_back "$signal"
done
echo "ok: termination signals"

for signal in SEGV ABRT BUS FPE ILL; do
  start_and_kill "$signal"
  # The default action (128 + the signal), or a sanitizer's report and its status.
  deadline=$((SECONDS + E2E_TIMEOUT))
  while [ ! -s "$E2E_DIR/exit_status" ]; do
    [ "$SECONDS" -ge "$deadline" ] && e2e_fail "SIG$signal did not end the program"
    sleep 0.1
  done
  status="$(cat "$E2E_DIR/exit_status")"
  [ "$status" != 0 ] || e2e_fail "after SIG$signal the program ended with status 0"
  expect_given_back "$signal"
done
echo "ok: crashes"

# A broken pipe is not a reason to end: the program goes on.
start_and_kill PIPE
sleep 0.5
e2e_running || e2e_fail "SIGPIPE ended the program"
e2e_keys Escape
e2e_wait_for "Really Quit"
e2e_keys y
e2e_expect_gone 0
echo "ok: SIGPIPE ignored"
