# A terminal that cannot place the cursor or clear the screen is refused before anything
# is sent to it, with a message that names its type and status 1.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"

# make_entry NAME CAPABILITY: a terminal entry like the test's own, less CAPABILITY.
make_entry() {
  mkdir -p "$E2E_DIR/terminfo"
  infocmp -1 -x "$E2E_TERM" | grep -v "^[[:space:]]*$2=" |
    sed "1,/^[^#]/s/^[^#|][^|]*|/$1|/" >"$E2E_DIR/$1.src"
  tic -x -o "$E2E_DIR/terminfo" "$E2E_DIR/$1.src" 2>/dev/null || e2e_fail "tic could not make $1"
}
make_entry rvnocup cup
make_entry rvnoclear clear

for type in dumb rvnocup rvnoclear; do
  : >"$E2E_DIR/output"
  # The pause lets the output be watched from the program's first byte on.
  e2e_start_held sh -c 'sleep 0.5; exec "$@"' - env "TERMINFO=$E2E_DIR/terminfo" "TERM=$type" \
    "$E2E_BUILD/rolvane"
  e2e_tmux pipe-pane -O "cat >>'$E2E_DIR/output'"
  e2e_wait_for "rolvane: terminal type $type cannot place the cursor or clear the screen"
  e2e_expect_gone 1
  sleep 0.2
  if grep -aq $'\e' "$E2E_DIR/output"; then
    e2e_fail "TERM=$type was sent escape sequences: $(od -c "$E2E_DIR/output" | head -5)"
  fi
done
echo "ok: terminals that cannot show the screen are refused"
