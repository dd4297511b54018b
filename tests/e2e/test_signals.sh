# SIGTERM, SIGHUP and SIGINT from outside end the program and give the terminal back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"

for signal in TERM HUP INT; do
  e2e_start_held "$E2E_BUILD/rolvane"
  e2e_wait_for " Rolvane (tm) 2.1(E) "
  [ "$(e2e_terminal_modes)" = "alternate=1 cursor=0 keypad=1" ] ||
    e2e_fail "running, the modes are $(e2e_terminal_modes)"
  kill -s "$signal" "$E2E_PID"
  e2e_expect_gone $((128 + $(kill -l "$signal")))
  modes="$(e2e_terminal_modes)"
  [ "$modes" = "alternate=0 cursor=1 keypad=0" ] || e2e_fail "after SIG$signal the terminal is left in $modes"
  case "$(e2e_screen)" in *"╔"*) e2e_fail "after SIG$signal the program's screen is still shown" ;; esac
done
echo "ok: signals"
