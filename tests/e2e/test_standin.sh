# The stand-in program: its command line, its screen, and how it ends.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
rolvane="$E2E_BUILD/rolvane"

version="$(timeout 10 "$rolvane" --version)" || e2e_fail "--version failed"
[ "$version" = "rolvane 2.1(E)" ] || e2e_fail "--version printed '$version'"
help="$(timeout 10 "$rolvane" --help)" || e2e_fail "--help failed"
for word in "Usage: rolvane" "EDITOR COMMAND" ROLVANE_HOME ROLVANE_DRIVE_X ROLVANE_LPT1 ESCDELAY; do
  case "$help" in *"$word"*) ;; *) e2e_fail "--help does not mention $word" ;; esac
done

e2e_start "$rolvane"
e2e_wait_for " Rolvane (tm) 2.1(E) "
e2e_expect_at 25 30 " Rolvane (tm) 2.1(E) "
e2e_expect_at 2 1 "╔"
e2e_expect_at 2 60 "╗"
e2e_expect_at 23 1 "╚"
e2e_expect_at 23 60 "╝"
e2e_expect_at 2 2 "$(printf '═%.0s' {1..58})"
e2e_expect_at 23 2 "$(printf '═%.0s' {1..58})"
for row in 3 12 22; do
  e2e_expect_at "$row" 1 "║"
  e2e_expect_at "$row" 60 "║"
done
e2e_wait_for "Main screen not built yet - press Esc to end"

# PC colours reach the terminal in ANSI order: the bar is black on light grey, the box
# bright white on blue (PC blue 1 is ANSI 4).
case "$(e2e_row_styled 1)" in *"[30m"*"[47m"*) ;; *) e2e_fail "row 1 is not black on grey: $(e2e_row_styled 1 | cat -v)" ;; esac
case "$(e2e_row_styled 2)" in *"[97m"*"[44m"*"╔"*) ;; *) e2e_fail "the box is not white on blue: $(e2e_row_styled 2 | cat -v)" ;; esac

# Other keys, Ctrl+C among them, leave it running.
e2e_keys x Up F5 C-c
sleep 0.5
e2e_running || e2e_fail "a key other than Esc ended the program"

# Too small a terminal gets a request instead of the screen; back at 80x25 all is repainted.
e2e_tmux resize-window -x 70 -y 20
e2e_wait_for "Please enlarge the terminal to 80x25 (now 70x20)"
case "$(e2e_screen)" in *"╔"*) e2e_fail "the screen shows beside the request" ;; esac
e2e_tmux resize-window -x 80 -y 25
e2e_wait_for " Rolvane (tm) 2.1(E) "
e2e_expect_at 2 1 "╔"
e2e_expect_at 23 60 "╝"

# Esc ends it at once: no long wait to tell Esc from a function key.
started=$(date +%s%N)
e2e_keys Escape
e2e_expect_gone 0
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[ "$elapsed_ms" -lt 700 ] || e2e_fail "Esc took ${elapsed_ms} ms to end the program"
echo "ok: stand-in (Esc ended it in ${elapsed_ms} ms)"
