# The terminal edge as a user meets it: keys arrive as DOS codes, every glyph of the
# character set shows, the cursor changes shape, and the screen is handed away and back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"

e2e_start_held "$E2E_BUILD/rvtest_terminal"
e2e_wait_for "Keys: q ends"
e2e_tmux pipe-pane -O "cat >>'$E2E_DIR/output'"

e2e_expect_at 3 1 " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
e2e_expect_at 4 1 ' !"#$%&'"'"'()*+,-./0123456789:;<=>?'
e2e_expect_at 6 1 '`abcdefghijklmnopqrstuvwxyz{|}~⌂'
e2e_expect_at 7 1 "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
e2e_expect_at 8 1 "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
e2e_expect_at 9 1 "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
e2e_expect_at 10 1 "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■"

count=0
# expect_key "SHOWN AS" tmux-key...: the keys make one key press the program shows so.
expect_key() {
  local shown="$1"
  shift
  e2e_keys "$@"
  count=$((count + 1))
  e2e_wait_for "Key $count: $shown" 5
}
expect_key "Up (0,72)" Up
expect_key "Down (0,80)" Down
expect_key "Left (0,75)" Left
expect_key "Right (0,77)" Right
expect_key "Home (0,71)" Home
expect_key "End (0,79)" End
expect_key "PgUp (0,73)" PPage
expect_key "PgDn (0,81)" NPage
expect_key "Ins (0,82)" IC
expect_key "Del (0,83)" DC
expect_key "F1 (0,59)" F1
expect_key "F10 (0,68)" F10
expect_key "F11 (0,133)" F11
expect_key "F12 (0,134)" F12
expect_key "Shift+F1 (0,84)" S-F1
expect_key "Up (0,72)" S-Up
expect_key "scan 115 (0,115)" C-Left
expect_key "scan 15 (0,15)" BTab
expect_key "Backspace (8,0)" BSpace
expect_key "Enter (13,0)" Enter
expect_key "Tab (9,0)" Tab
expect_key "Esc (27,0)" Escape
expect_key "char 3 (3,0)" C-c
expect_key "'a' (97,0)" a
e2e_type "é"
count=$((count + 1))
e2e_wait_for "Key $count: char 130 (130,0)" 5
# A character the PC lacks is no key at all: the next key is the next count.
e2e_type "€"
expect_key "'b' (98,0)" b
# Esc followed at once by a key is one Alt combination, with the PC's code for it; an
# Alt combination the PC has no code for is no key at all.
expect_key "scan 45 (0,45)" M-x
expect_key "scan 28 (0,28)" M-Enter
expect_key "scan 14 (0,14)" M-BSpace
expect_key "scan 120 (0,120)" M-1
expect_key "scan 104 (0,104)" M-F1
expect_key "scan 140 (0,140)" M-F12
expect_key "scan 152 (0,152)" M-Up
e2e_keys C-M-x
expect_key "scan 163 (0,163)" M-DC
# Esc alone answers at once; a key a moment later is a key of its own.
expect_key "Esc (27,0)" Escape
sleep 0.5
expect_key "'x' (120,0)" x
# A paste of bytes that are not UTF-8 (Latin-1, raw CP437) loses those bytes, nothing more.
printf 'caf\xe9 \x82\x90ok' >"$E2E_DIR/paste"
e2e_tmux load-buffer "$E2E_DIR/paste"
e2e_tmux paste-buffer
count=$((count + 6))
e2e_wait_for "Key $count: 'k' (107,0)" 5
e2e_expect_at $((12 + (count - 3) % 10)) 1 "Key $((count - 2)): Space (32,0)"  # where é was
# A character that arrives in two pieces a moment apart (a paste over a slow link) is
# still one key.
e2e_tmux send-keys -H c3
sleep 0.05
e2e_tmux send-keys -H a9
count=$((count + 1))
e2e_wait_for "Key $count: char 130 (130,0)" 5

# sequences_sent FILE PATTERN: the escape sequences matching PATTERN in FILE, in order,
# without their Esc, separated by spaces.
sequences_sent() { grep -ao "$2" "$1" | tr -d '\033' | tr '\n' ' ' || true; }

# The cursor: thin is the blinking underline, tall the blinking block, sent once each.
expect_key "'t'" t
expect_key "'t'" t
expect_key "'a'" a
sleep 0.3
shapes="$(sequences_sent "$E2E_DIR/output" $'\e\\[[0-9] q')"
[ "$shapes" = "[1 q [3 q " ] || e2e_fail "cursor shapes sent: '$shapes'"

# Handing the terminal to a command and taking it back repaints the screen.
e2e_keys s
e2e_wait_for "outside the program"
[ "$(e2e_terminal_modes)" = "alternate=0 cursor=1 keypad=0" ] ||
  e2e_fail "the command got the terminal in $(e2e_terminal_modes)"
e2e_keys Enter
e2e_wait_for "command status 0"
e2e_expect_at 9 1 "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
[ "$(e2e_terminal_modes)" = "alternate=1 cursor=1 keypad=1" ] ||
  e2e_fail "back from the command, the modes are $(e2e_terminal_modes)"

e2e_keys q
e2e_expect_gone 0
[ "$(e2e_terminal_modes)" = "alternate=0 cursor=1 keypad=0" ] ||
  e2e_fail "the terminal is left in $(e2e_terminal_modes)"
sleep 0.2
tail -c 200 "$E2E_DIR/output" | grep -aq $'\e\\[0 q' || e2e_fail "the cursor shape was not given back"
echo "ok: terminal"

# A terminal entry that lacks the VT220 keys (vt100) still gets them as keys, not as an
# Esc and typed characters.
e2e_start "TERM=vt100" "$E2E_BUILD/rvtest_terminal"
e2e_wait_for "Keys: q ends"
count=0
expect_key "Home (0,71)" Home
expect_key "End (0,79)" End
expect_key "PgDn (0,81)" NPage
expect_key "Ins (0,82)" IC
expect_key "Del (0,83)" DC
expect_key "F5 (0,63)" F5
expect_key "F12 (0,134)" F12
expect_key "scan 104 (0,104)" M-F1
expect_key "scan 155 (0,155)" M-Left
e2e_keys q
e2e_expect_gone 0
echo "ok: VT220 keys on a vt100 entry"

# The Linux console has no cursor shapes: its very visible cursor, a block, is the tall one.
e2e_start "TERM=linux" "$E2E_BUILD/rvtest_terminal"
e2e_wait_for "Keys: q ends"
: >"$E2E_DIR/linux"
e2e_tmux pipe-pane -O "cat >>'$E2E_DIR/linux'"
count=0
expect_key "'t'" t
expect_key "'t'" t
sleep 0.3
shapes="$(sequences_sent "$E2E_DIR/linux" $'\e\\[?[0-9]c')"
[ "$shapes" = "[?8c [?0c " ] || e2e_fail "Linux console cursor sequences sent: '$shapes'"
e2e_keys q
e2e_expect_gone 0
echo "ok: tall cursor on the Linux console"

# Under a character set that is not UTF-8 (here the C locale's ASCII) frames and shades
# come from the terminal's line-drawing set (SO ... SI around VT100 letters), the other
# glyphs are ASCII stand-ins, and no byte above 127 is sent.
: >"$E2E_DIR/narrow"
e2e_start_held sh -c 'sleep 0.5; exec "$@"' - env LC_ALL=C LANG=C "$E2E_BUILD/rvtest_terminal"
e2e_tmux pipe-pane -O "cat >>'$E2E_DIR/narrow'"
e2e_wait_for "Keys: q ends"
e2e_expect_at 3 1 " oO*****#o#mfdd*><|!PS_|^v><L-^v"
e2e_expect_at 7 1 "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
e2e_expect_at 10 1 "aBGpSsutFOOd8fen=+><()/~o..vn2#"
case "$(e2e_row_styled 8)" in *"aiounNao?--%%!<>"$'\016'"aaaxuuukkuxkjjjk"$'\017'*) ;;
  *) e2e_fail "row 8 is not drawn with line drawing: $(e2e_row_styled 8 | cat -v)" ;; esac
case "$(e2e_row_styled 9)" in *$'\016'"mvwtqnttmlvwtqnvvwwmmllnnjl"$'\017'"#####"*) ;;
  *) e2e_fail "row 9 is not drawn with line drawing: $(e2e_row_styled 9 | cat -v)" ;; esac
LC_ALL=C grep -q '[^ -~[:cntrl:]]' "$E2E_DIR/narrow" && e2e_fail "bytes above 127 were sent: $(od -c "$E2E_DIR/narrow" | grep -m3 '[0-9][0-9][0-9] ')"
count=0
e2e_type "é"
expect_key "'a' (97,0)" a
e2e_keys q
e2e_expect_gone 0
echo "ok: a character set that is not UTF-8"
