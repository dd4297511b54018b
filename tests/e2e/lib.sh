# Terminal tests: run a program in tmux at exactly 80x25 and look at what it shows.
# Each test_*.sh starts with
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
# and is run by ctest as `bash test_x.sh <build dir>`. Any failed check prints the screen
# and ends the test with status 1; every wait gives up after E2E_TIMEOUT seconds.

# shellcheck disable=SC2034  # the E2E_ variables are for the tests that source this
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8  # bash counts columns in characters, not bytes
unset TMUX TMUX_PANE

E2E_BUILD="$(cd "${1:?usage: bash $0 <build dir>}" && pwd)"
E2E_TIMEOUT="${E2E_TIMEOUT:-10}"
E2E_SOCKET="rv$$-${RANDOM}"
E2E_DIR="$(mktemp -d "${TMPDIR:-/tmp}/rv-e2e.XXXXXX")"
E2E_HOME="$E2E_DIR/home"        # ROLVANE_HOME and the current directory, also drive D:
E2E_FLOPPY="$E2E_DIR/floppy"    # drive A:
E2E_PRINTER="$E2E_DIR/lpt1.txt" # LPT1
mkdir -p "$E2E_HOME" "$E2E_FLOPPY"
E2E_PID=""       # the program under test
E2E_HELD=0       # 1: the pane stays alive after the program, to show what it left

E2E_TERM=screen
for candidate in tmux-256color screen-256color; do
  if infocmp "$candidate" >/dev/null 2>&1; then E2E_TERM="$candidate"; break; fi
done

command -v tmux >/dev/null || { echo "e2e: tmux is not installed" >&2; exit 1; }

e2e_tmux() { tmux -L "$E2E_SOCKET" "$@"; }

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1 || true
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# e2e_fail MESSAGE: reports, shows the screen, ends the test.
e2e_fail() {
  {
    echo "FAIL: $*"
    if e2e_tmux has-session 2>/dev/null; then
      echo "---- screen ----"
      e2e_tmux capture-pane -p -N || true
      echo "----------------"
    fi
    for report in "$E2E_DIR"/sanitizer.*; do
      [ -f "$report" ] && { echo "---- $report ----"; cat "$report"; }
    done
  } >&2
  exit 1
}

# The environment every program under test sees (a test may add to it before starting).
E2E_ENV=(env -u ESCDELAY -u ROLVANE_DRIVE_C "TERM=$E2E_TERM" LANG=C.UTF-8 LC_ALL=C.UTF-8
  "HOME=$E2E_HOME" "ROLVANE_HOME=$E2E_HOME" "ROLVANE_DRIVE_A=$E2E_FLOPPY"
  "ROLVANE_DRIVE_D=$E2E_HOME" "ROLVANE_LPT1=$E2E_PRINTER"
  # A sanitizer's report would be printed on the program's screen and go with it.
  "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$E2E_DIR/sanitizer"
  "UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$E2E_DIR/sanitizer")

# e2e_byte N...: each N (0-255) as one byte on standard output.
e2e_byte() {
  local n
  for n in "$@"; do printf "\\$(printf '%03o' "$n")"; done
}
# e2e_int16 N...: each N as a 16-bit integer, low byte first, as PERSONAL.DAT stores it.
e2e_int16() {
  local n
  for n in "$@"; do e2e_byte $((n & 255)) $(((n >> 8) & 255)); done
}

# e2e_settings [OPTION] [PASSCODE] [LAST START]: PERSONAL.DAT in the home directory as
# the program keeps it: the settings of a new user with the reminder option (default 1,
# Never), the passcode (default 0, none) and the date of the last start (default today).
# Every test starts with one, so the program goes straight to the main screen; a test of
# the first start removes it.
e2e_settings() {
  local option="${1:-1}" passcode="${2:-0}" last="${3:-$(date +%m-%d-%Y)}"
  {
    printf '%-28s' "Your Name (run SETUP)"
    e2e_byte 0 0 0
    e2e_int16 "$passcode"
    printf '%60s' ""
    e2e_byte 0 36 0
    e2e_int16 0 7 15 5 15 1 11 1 15 5 15 4 15 12 11 14
    printf '%-10s%-40s' "08-23" "sample important date <G>"
    head -c 450 /dev/zero
    e2e_int16 "$option"
    printf '%-10.10s' "$last"
  } >"$E2E_HOME/PERSONAL.DAT"
}
e2e_settings

# One server for the whole test (a server being killed may still answer a new client);
# each start gets a fresh session in it.
e2e_new_session() {
  e2e_tmux kill-session >/dev/null 2>&1 || true
  e2e_tmux -f /dev/null \
    set -g remain-on-exit on \; \
    set -g default-terminal "$E2E_TERM" \; \
    set -g status off \; \
    set -g exit-empty off \; \
    new-session -d -x 80 -y 25 -c "$E2E_HOME" -- "$@"
}

# e2e_start CMD...: runs CMD alone in the pane; the pane dies when it ends.
e2e_start() {
  E2E_HELD=0
  e2e_new_session "${E2E_ENV[@]}" "$@"
  E2E_PID="$(e2e_tmux display -p '#{pane_pid}')"
}

# e2e_start_held CMD...: as e2e_start, but a shell waits behind CMD and keeps the pane
# (and the terminal state CMD left) after it ends.
e2e_start_held() {
  E2E_HELD=1
  rm -f "$E2E_DIR/exit_status"
  # shellcheck disable=SC2016
  e2e_new_session sh -c '"$@"; echo $? >"$0"; exec sleep 3600' "$E2E_DIR/exit_status" \
    "${E2E_ENV[@]}" "$@"
  local shell_pid deadline=$((SECONDS + E2E_TIMEOUT))
  shell_pid="$(e2e_tmux display -p '#{pane_pid}')"
  E2E_PID=""
  while [ -z "$E2E_PID" ]; do
    E2E_PID="$(pgrep -P "$shell_pid" | head -n 1 || true)"
    [ -n "$E2E_PID" ] && break
    # A program that ends at once (on purpose or not) is over before it is seen: what
    # the test waits for next tells which.
    [ -f "$E2E_DIR/exit_status" ] && break
    [ "$SECONDS" -ge "$deadline" ] && e2e_fail "the program did not start"
    sleep 0.05
  done
}

# e2e_keys KEY...: tmux key names (Escape, Enter, Up, F5, C-c, ...).
e2e_keys() { e2e_tmux send-keys "$@"; }
# e2e_type TEXT: the text as typed, character by character.
e2e_type() { e2e_tmux send-keys -l -- "$1"; }

# The 25 rows as shown (trailing blanks that were never written are not shown).
e2e_screen() { e2e_tmux capture-pane -p -N; }
# Row N (1-25), padded to 80 columns.
e2e_row() {
  local row
  row="$(e2e_tmux capture-pane -p -N -S "$(($1 - 1))" -E "$(($1 - 1))")"
  printf '%-80s' "$row"
}
# Row N with its colours as the terminal got them (SGR sequences).
e2e_row_styled() { e2e_tmux capture-pane -p -e -N -S "$(($1 - 1))" -E "$(($1 - 1))"; }

# e2e_wait_for TEXT [SECONDS]: until TEXT is on the screen.
e2e_wait_for() {
  local text="$1" limit="${2:-$E2E_TIMEOUT}" tries
  tries=$((limit * 10))
  while [ "$tries" -gt 0 ]; do
    case "$(e2e_screen 2>/dev/null)" in *"$text"*) return 0 ;; esac
    sleep 0.1
    tries=$((tries - 1))
  done
  e2e_fail "waited ${limit}s for: $text"
}

# e2e_expect_at ROW COL TEXT: TEXT is on the screen from that row and column.
e2e_expect_at() {
  local row col text got
  row="$1" col="$2" text="$3"
  got="$(e2e_row "$row")"
  got="${got:$((col - 1)):${#text}}"
  [ "$got" = "$text" ] || e2e_fail "row $row column $col: expected '$text', found '$got'"
}

# e2e_wait_at ROW COL TEXT [SECONDS]: waits until TEXT stands at ROW, COL (default 10 s).
e2e_wait_at() {
  local row="$1" col="$2" text="$3" tries=$(( ${4:-10} * 10 )) got
  while [ "$tries" -gt 0 ]; do
    got="$(e2e_row "$row")"
    [ "${got:$((col - 1)):${#text}}" = "$text" ] && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  e2e_fail "row $row column $col: waited for '$text', found '${got:$((col - 1)):${#text}}'"
}

# e2e_running: the program under test is still there.
e2e_running() { kill -0 "$E2E_PID" 2>/dev/null; }

# e2e_expect_gone [STATUS]: the program ends (within the timeout) with STATUS (default 0)
# and leaves no process of its own behind.
e2e_expect_gone() {
  local want="${1:-0}" status="" tries=$((E2E_TIMEOUT * 10))
  while [ "$tries" -gt 0 ]; do
    if [ "$E2E_HELD" = 1 ]; then
      [ -s "$E2E_DIR/exit_status" ] && status="$(cat "$E2E_DIR/exit_status")"
    elif [ "$(e2e_tmux display -p '#{pane_dead}')" = 1 ]; then
      status="$(e2e_tmux display -p '#{pane_dead_status}')"
    fi
    [ -n "$status" ] && break
    # tmux can miss a SIGCHLD (libutempter swaps the handler for a moment) and leave the
    # program a zombie it never reaps; another SIGCHLD makes it look again.
    case "$(ps -o stat= -p "$E2E_PID" 2>/dev/null)" in
      Z*) kill -s CHLD "$(e2e_tmux display -p '#{pid}')" 2>/dev/null || true ;;
    esac
    sleep 0.1
    tries=$((tries - 1))
  done
  [ -n "$status" ] || e2e_fail "the program did not end within ${E2E_TIMEOUT}s:" \
    "$(ps -o pid=,stat=,wchan=,args= -p "$E2E_PID" || echo "process $E2E_PID is gone")"
  [ "$status" = "$want" ] || e2e_fail "the program ended with status $status, expected $want"
  e2e_running && e2e_fail "process $E2E_PID is still there"
  # Whatever the program started ran in its session (or its shell's, when held).
  local session left
  session="$(e2e_tmux display -p '#{pane_pid}')"
  left="$(pgrep -s "$session" 2>/dev/null | grep -vx "$session" || true)"
  [ -z "$left" ] || e2e_fail "processes left behind: $(ps -o pid=,args= -p "$(echo "$left" | tr '\n' , | sed 's/,$//')")"
  return 0
}

# The terminal modes the pane is in, as "alternate=A cursor=C keypad=K" (1 on, 0 off).
# Meaningful for a held pane: a dead pane's modes are reset by tmux.
e2e_terminal_modes() {
  e2e_tmux display -p 'alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_cursor_flag}'
}

# e2e_quit: from the main screen, Esc and Y to the quit question; the program ends with 0.
e2e_quit() {
  e2e_keys Escape
  e2e_wait_for "Really Quit (Y/n)"
  e2e_keys y
  e2e_expect_gone 0
}

# Milliseconds on the clock e2e_seen_ms reads.
e2e_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# e2e_watch_for TEXT: from now on the pane's output is watched, as the terminal gets it,
# for TEXT; e2e_seen_ms then gives the moment (e2e_now_ms) it first came, waiting for it
# up to the timeout. Measures how long the program takes to show something without the
# delay of looking at the screen again and again.
e2e_watch_for() {
  cat >"$E2E_DIR/watch.py" <<'PY'
import os, sys, time
text, out = sys.argv[1].encode(), sys.argv[2]
open(out + ".ready", "w").close()
tail = b""
while True:
    chunk = os.read(0, 65536)
    if not chunk:
        break
    tail = tail[-len(text):] + chunk
    if text in tail:
        with open(out + ".part", "w") as f:
            f.write(str(time.time_ns() // 1000000))
        os.rename(out + ".part", out)
        break
PY
  rm -f "$E2E_DIR/seen" "$E2E_DIR/seen.ready"
  e2e_tmux pipe-pane -o "python3 '$E2E_DIR/watch.py' '$1' '$E2E_DIR/seen'"
  e2e_wait_for_file "$E2E_DIR/seen.ready" "the watch on the terminal did not start"
}
e2e_seen_ms() {
  e2e_wait_for_file "$E2E_DIR/seen" "what was watched for never reached the terminal"
  cat "$E2E_DIR/seen"
}
# e2e_wait_for_file FILE MESSAGE: until FILE is there, or fails with MESSAGE.
e2e_wait_for_file() {
  local tries=$((E2E_TIMEOUT * 100))
  until [ -e "$1" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || e2e_fail "$2"
    sleep 0.01
  done
}
