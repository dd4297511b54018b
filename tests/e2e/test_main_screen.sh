# The main program as a new user meets it: the command line, the first screen on an
# empty directory, its colours, resizing, and the quit question.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
# The program runs held, a shell behind it collecting its exit status: tmux has been
# seen to miss the exit of a program built with the leak checker.
rolvane="$E2E_BUILD/rolvane"

version="$(timeout 10 "$rolvane" --version)" || e2e_fail "--version failed"
[ "$version" = "rolvane 2.1(E)" ] || e2e_fail "--version printed '$version'"
help="$(timeout 10 "$rolvane" --help)" || e2e_fail "--help failed"
for word in "Usage: rolvane" "EDITOR COMMAND" ROLVANE_HOME ROLVANE_DRIVE_X ROLVANE_LPT1 ESCDELAY; do
  case "$help" in *"$word"*) ;; *) e2e_fail "--help does not mention $word" ;; esac
done

e2e_start_held "$rolvane"
e2e_wait_for " RECORDS "
e2e_expect_at 1 1 " <ESC>│←↕→│<F1>HELP│<INS>│<PGUP>│<PGDN>│<F6>FIND│POINT+<ENTER>FULL REC│<TAB>"
e2e_expect_at 2 1 "╔$(printf '═%.0s' {1..58})╗┌$(printf '─%.0s' {1..18})┐"
e2e_expect_at 3 1 "║ ►"
e2e_expect_at 3 60 "║│   ♦ KEYWORDS ♦   │"
e2e_expect_at 23 1 "╚$(printf '═%.0s' {1..58})╝└$(printf '─%.0s' {1..18})┘"
e2e_expect_at 24 1 "    0  RECORDS ♦ <F9> DIRECTORY ->  D:\\"
e2e_expect_at 25 30 " Rolvane (tm) 2.1(E) "
[ -f "$E2E_HOME/CONTACT.DAT" ] || e2e_fail "CONTACT.DAT was not created"
[ -s "$E2E_HOME/CONTACT.DAT" ] && e2e_fail "CONTACT.DAT is not empty"
[ -e "$E2E_HOME/deleteme.\$\$\$" ] && e2e_fail "the probe file was left behind"

# PC colours reach the terminal in ANSI order: the bar is black on light grey, the box
# bright white on blue (PC blue 1 is ANSI 4).
case "$(e2e_row_styled 1)" in *"[30m"*"[47m"*) ;; *) e2e_fail "row 1 is not black on grey: $(e2e_row_styled 1 | cat -v)" ;; esac
case "$(e2e_row_styled 2)" in *"[97m"*"[44m"*"╔"*) ;; *) e2e_fail "the box is not white on blue: $(e2e_row_styled 2 | cat -v)" ;; esac

# Keys without a use here, Ctrl+C among them, leave it running on the main screen.
e2e_keys x Up Down C-c
sleep 0.5
e2e_running || e2e_fail "a key ended the program"
e2e_expect_at 24 1 "    0  RECORDS"

# Too small a terminal gets a request instead of the screen; back at 80x25 all is repainted.
e2e_tmux resize-window -x 70 -y 20
e2e_wait_for "Please enlarge the terminal to 80x25 (now 70x20)"
# However small, the request fits and names the size.
e2e_tmux resize-window -x 20 -y 3
e2e_wait_for "(now 20x3)"
[ "$(e2e_screen)" = "$(printf 'Please enlarge the\nterminal to 80x25\n(now 20x3)')" ] ||
  e2e_fail "at 20x3 the request does not fit"
e2e_tmux resize-window -x 80 -y 25
e2e_wait_for " Rolvane (tm) 2.1(E) "
e2e_expect_at 2 1 "╔"
e2e_expect_at 24 1 "    0  RECORDS"

# Esc asks; N goes back to the main screen.
e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_expect_at 13 32 "Really Quit (Y/n)"
e2e_keys n
sleep 0.3
case "$(e2e_screen)" in *"Really Quit"*) e2e_fail "N did not go back to the main screen" ;; esac
e2e_expect_at 3 1 "║ ►"

# Left asks too, and Y ends it at once.
e2e_keys Left
e2e_wait_for "Really Quit (Y/n)"
started=$(date +%s%N)
e2e_keys y
e2e_expect_gone 0
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[ "$elapsed_ms" -lt 700 ] || e2e_fail "Y took ${elapsed_ms} ms to end the program"

# An editor command on the command line is no file name: the program starts as usual.
e2e_start_held "$rolvane" "  q:\\ed\\me.exe"
e2e_wait_for " RECORDS "
e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_keys Enter
e2e_expect_gone 0
# A failure nothing handles: the terminal is given back, then the message is shown.
rm -f "$E2E_HOME/CONTACT.DAT"
mkdir "$E2E_HOME/CONTACT.DAT"
e2e_start_held "$rolvane"
e2e_expect_gone 1
[ "$(e2e_terminal_modes)" = "alternate=0 cursor=1 keypad=0" ] ||
  e2e_fail "after the failure the terminal is left in $(e2e_terminal_modes)"
e2e_wait_for "rolvane: Path/File access error (DOS error 75)"
e2e_wait_for "CONTACT.DAT: Is a directory"
echo "ok: main screen"
