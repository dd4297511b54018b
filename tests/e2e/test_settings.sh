# The settings as a user meets them: the first start's greeting, the setup screen (F10)
# and what the next start makes of it, the passcode prompt and its three strikes.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"
rolvane="$E2E_BUILD/rolvane"
today="$(date +%m-%d-%Y)"

quit() {
  e2e_keys Escape
  e2e_wait_for "Really Quit (Y/n)"
  e2e_keys y
  e2e_expect_gone 0
}

# First start in an empty directory: the backup notice, then the reminders.
rm -f "$E2E_HOME/PERSONAL.DAT"
e2e_start_held "$rolvane"
e2e_wait_for "please back up your data often"
e2e_expect_at 2 25 "please back up your data often"
e2e_wait_for "Don't Forget..."
e2e_expect_at 6 14 "08-23      sample important date <G>"
e2e_expect_at 17 13 " Today is: $today "
e2e_expect_at 20 13 " No editor specified on command line. Will try: EDIT "
e2e_expect_at 23 20 "   Press any key to clear this screen  "
[ "$(stat -c %s "$E2E_HOME/PERSONAL.DAT")" = 640 ] || e2e_fail "PERSONAL.DAT is not 640 bytes"
e2e_keys Space
e2e_wait_for " RECORDS "
quit
# The second start the same day: the reminders (option Always), but no notice.
e2e_start_held "$rolvane" nano
e2e_wait_for "Don't Forget..."
case "$(e2e_screen)" in *"back up"* | *"No editor"*) e2e_fail "notice or editor line on the second start" ;; esac
e2e_keys Enter
e2e_wait_for " RECORDS "
quit

# F10: a passcode, the reminders off, another data directory and another colour; all in
# effect at once, and at the next start.
mkdir -p "$E2E_HOME/sub"
numbered_contacts 2 >"$E2E_HOME/sub/CONTACT.DAT"
e2e_start_held "$rolvane"
e2e_wait_for "Don't Forget..."
e2e_keys Enter
e2e_wait_for " RECORDS "
e2e_keys F10
e2e_wait_at 3 7 " ↓ POINT TO DESIRED ITEM AND PRESS ENTER "
e2e_expect_at 5 8 "► Current passcode :  0 "
e2e_keys Enter
e2e_wait_at 10 12 " If forgotten, delete the file -> PERSONAL.DAT.      "
e2e_type "2468"
sleep 0.3
case "$(e2e_screen)" in *2468* | *246* | *468*) e2e_fail "the passcode typed shows" ;; esac
e2e_keys Enter
e2e_wait_at 5 10 "Current passcode :  **** "
e2e_keys Down Down Down Down Down Enter
e2e_wait_at 10 10 "Show Reminders on Start-Up? On New Month"
e2e_keys Down Down Down Down Down Enter
e2e_wait_at 10 10 "Show Reminders on Start-Up? Never"
e2e_keys Down Down Down Enter
e2e_wait_at 18 12 " Specify a full drive and path name where your data"
e2e_type 'd:\sub'
e2e_keys Enter
e2e_wait_at 8 10 'Data File Path    : D:\SUB\'
e2e_keys Down Down Enter
e2e_wait_for "Screen Color Configuration"
e2e_keys Down Down Down Down Down Enter  # Main Screen BG: blue to green
e2e_wait_at 9 4 " Main Screen BG        2 "
e2e_keys Up Up Enter  # Save Colors and EXIT
e2e_wait_at 7 10 "Change Screen Colors?"
e2e_keys Escape
e2e_wait_for " RECORDS "
e2e_expect_at 24 1 '    2  RECORDS ♦ <F9> DIRECTORY ->  D:\SUB\'
case "$(e2e_row_styled 2)" in *"[42m"*"╔"*) ;; *) e2e_fail "the box is not on green: $(e2e_row_styled 2 | cat -v)" ;; esac
quit
e2e_start_held "$rolvane"
e2e_wait_at 12 26 "passcode please"
e2e_type "2468"
e2e_keys Enter
e2e_wait_for " RECORDS "
e2e_expect_at 24 1 '    2  RECORDS ♦ <F9> DIRECTORY ->  D:\SUB\'
case "$(e2e_row_styled 2)" in *"[42m"*"╔"*) ;; *) e2e_fail "the stored colour was not used" ;; esac
quit

# A passcode: what is typed stays unseen, a wrong one is refused, the right one opens.
numbered_contacts 3 >"$E2E_HOME/CONTACT.DAT"
printf 'FRIENDS       ' >"$E2E_HOME/KEYWORD.DAT"
before="$(cksum "$E2E_HOME/CONTACT.DAT" "$E2E_HOME/KEYWORD.DAT")"
e2e_settings 1 4321
e2e_start_held "$rolvane"
e2e_wait_at 12 26 "passcode please"
e2e_type "9876"
sleep 0.3
e2e_expect_at 12 26 "passcode please    "
case "$(e2e_screen)" in *9876* | *987* | *876*) e2e_fail "the passcode typed shows" ;; esac
e2e_keys Enter
e2e_wait_at 14 20 "Invalid passcode. Try again."
e2e_type "4321"
e2e_keys Enter
e2e_wait_for " RECORDS "
quit

# Three wrong ones: the message, then the end with the terminal given back and no data
# file touched, though the date of this start is kept.
e2e_settings 1 4321 "01-01-2000"
e2e_start_held "$rolvane"
for typed in 1 22 333; do
  e2e_wait_at 12 26 "passcode please"
  e2e_type "$typed"
  e2e_keys Enter
  sleep 0.3
done
e2e_wait_for " Sorry. (Three strikes and 'yer OUT!) "
e2e_expect_at 12 20 " Sorry. (Three strikes and 'yer OUT!) "
e2e_expect_gone 1
[ "$(e2e_terminal_modes)" = "alternate=0 cursor=1 keypad=0" ] ||
  e2e_fail "after three strikes the terminal is left in $(e2e_terminal_modes)"
[ "$(cksum "$E2E_HOME/CONTACT.DAT" "$E2E_HOME/KEYWORD.DAT")" = "$before" ] ||
  e2e_fail "three strikes touched a data file"
[ "$(tail -c 10 "$E2E_HOME/PERSONAL.DAT")" = "$today" ] || e2e_fail "the date of the start was not kept"
echo "ok: settings"
