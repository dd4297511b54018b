# The pointer selection and the field editor as a user meets them: real keys through the
# terminal's decoding, the pointer on screen, accented letters and the cursor shape.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
probe="$E2E_BUILD/toolkit_probe"
[ -x "$probe" ] || e2e_fail "no $probe"

# until CMD...: polls CMD until it succeeds, for at most E2E_TIMEOUT seconds.
until_true() {
  local tries=$((E2E_TIMEOUT * 10))
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}
# at ROW COL TEXT: TEXT is on the screen there (counted in characters, as lib.sh sets up).
at() {
  local row
  row="$(e2e_row "$1")"
  [ "${row:$(($2 - 1)):${#3}}" = "$3" ]
}
# pointer_on ROW: the pointer shows on ROW of column 3 and nowhere else.
pointer_on() {
  until_true at "$1" 3 "►" || e2e_fail "the pointer is not on row $1"
  local row
  for row in $(seq 3 22); do
    [ "$row" = "$1" ] || at "$row" 3 " " || e2e_fail "a pointer is left on row $row"
  done
}

calls=0
# press KEY CODE: the next call of PointerSelect ends on KEY with CODE.
press() {
  calls=$((calls + 1))
  e2e_keys "$1"
  e2e_wait_for "n=$calls code=$2 "
}

e2e_start "$probe" select
e2e_wait_for "n=0 code=none"
pointer_on 3

press Enter 3
press NPage 100
press PPage 200
press Right 300
press IC 302
press DC 303
press End 500
for n in 1 2 3 4 5 6 7 8 9 10; do press "F$n" "$((600 + n))"; done
press Home 800
press Left 900
press Escape 900
press Tab 999
press Space 1000

# Keys outside the table are ignored: only the F5 after them ends the call.
e2e_keys F11 F12 S-F1 C-F2 M-F3 BSpace a Z 7
e2e_type "é"
press F5 605
sleep 0.3
e2e_expect_at 24 1 "n=$calls code=605 "

# Up and Down move the pointer over rows 3 to 22 and wrap at both ends.
e2e_keys Down Down Down
pointer_on 6
press Enter 6
e2e_keys Up
pointer_on 22
e2e_keys Down
pointer_on 3
press Enter 3
echo "ok: every key of the action-code table, ignored keys, wrapping pointer"

# The field editor, from SMITH each time; the cursor as the program sets it is logged,
# and what the terminal receives is kept to find the cursor-shape sequences.
log="$E2E_DIR/cursor.log"
sent="$E2E_DIR/sent.bin"
E2E_ENV+=("ROLVANE_PROBE_LOG=$log")
e2e_start "$probe" edit SMITH
e2e_tmux pipe-pane -O "cat >>'$sent'"
e2e_wait_for "n=0 exit=none"
e2e_expect_at 5 10 "SMITH               "

edits=0
# edited EXIT HEX: the next field edit ended with EXIT and returned the bytes HEX.
edited() {
  edits=$((edits + 1))
  e2e_wait_for "n=$edits exit=$1 hex=$2"
  e2e_expect_at 24 1 "n=$edits exit=$1 hex=$2 "
}

e2e_keys End
e2e_type J
e2e_keys Enter
edited 9 534D4954484A            # SMITHJ
e2e_keys Home
e2e_type "é"
e2e_keys Tab
edited 9 824D495448              # éMITH: é arrives as byte 130
e2e_type "Äß£"
e2e_type "€"                     # not in the PC's character set: dropped
e2e_keys Down
edited 9 8EE19C5448              # Äß£TH
e2e_keys Up
edited 10 534D495448
e2e_keys Right BSpace Escape
edited 0 204D495448              # " MITH": the leading space stays
e2e_keys DC F2
edited 0 4D495448
e2e_keys F11
edited 0 534D495448
e2e_keys F12
edited 0 534D495448

# Insert mode: the field shifts right and the cursor grows from thin to tall.
: >"$log"
sent_before="$(wc -c <"$sent")"
cursor_at() { [ "$(e2e_tmux display -p '#{cursor_x},#{cursor_y}')" = "$1" ]; }
logged_last() { [ "$(tail -n 1 "$log")" = "$1" ]; }
sent_since() { tail -c +"$(($1 + 1))" "$sent" | grep -qa "$2"; }
e2e_keys Right
until_true cursor_at 10,4 || e2e_fail "the cursor is not on position 2 of the field"
until_true logged_last "wait row=5 col=11 visible=1 tall=0" || e2e_fail "cursor: $(tail -n 1 "$log")"
e2e_keys IC
e2e_type X
until_true logged_last "wait row=5 col=12 visible=1 tall=1" ||
  e2e_fail "insert mode did not make the cursor tall: $(tail -n 1 "$log")"
e2e_expect_at 5 10 "SXMITH              "
until_true sent_since "$sent_before" $'\e\\[1 q' ||
  e2e_fail "no tall (block) cursor shape was sent: $(tail -c +"$((sent_before + 1))" "$sent" | cat -v)"
sent_tall="$(wc -c <"$sent")"
e2e_keys IC
until_true logged_last "wait row=5 col=12 visible=1 tall=0" || e2e_fail "cursor: $(tail -n 1 "$log")"
until_true sent_since "$sent_tall" $'\e\\[3 q' ||
  e2e_fail "no thin (underline) cursor shape was sent after insert mode ended"
e2e_keys Enter
edited 9 53584D495448            # SXMITH
echo "ok: field editor keys, accented letters, insert mode's tall cursor"
