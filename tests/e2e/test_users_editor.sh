# E in the viewer with no editor on the command line, on a PATH of stand-ins only: Debian's
# run-mailcap installed as edit is passed over for the user's EDITOR, whose change then
# shows; an editor that fails says why in a box; "--" lets an editor command start with
# "--", and a mistyped option is refused before any screen.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
rolvane="$E2E_BUILD/rolvane"
printf 'Notes title\r\nfirst line\r\n' >"$E2E_HOME/rolvane.man"

bin="$E2E_DIR/bin"
mkdir -p "$bin"
stand_in() {  # stand_in NAME BODY: a script in bin/ with the system's tools
  printf '#!/bin/sh\nPATH=/usr/bin:/bin\n%s\n' "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
stand_in run-mailcap '# a stand-in for run-mailcap
echo "Warning: no edit mailcap rules found for type text/plain" >&2; exit 3'
ln -s run-mailcap "$bin/edit"
stand_in changer 'printf "CHANGED BY THE USERS EDITOR\r\n" >>"$1"'
stand_in grumpy 'echo "grumpy: cannot edit $1 today" >&2; exit 1'
stand_in --ed 'printf "CHANGED BY --ED\r\n" >>"$1"'
E2E_ENV+=("PATH=$bin")

edit_manual() {  # opens the manual from the help screen and presses E
  e2e_wait_for " RECORDS "
  e2e_keys F1
  e2e_wait_for "General Help"
  e2e_keys m
  e2e_wait_at 1 1 "Notes title"
  e2e_keys e
}
quit() {
  e2e_keys Escape
  e2e_wait_for "General Help"
  e2e_keys Escape
  e2e_wait_for " RECORDS "
  e2e_quit
}

E2E_ENV+=("EDITOR=changer")
e2e_start_held "$rolvane"
edit_manual
e2e_wait_at 12 20 "starting external editor EDIT ..."
e2e_wait_at 3 1 "CHANGED BY THE USERS EDITOR"
quit

E2E_ENV+=("EDITOR=grumpy")
e2e_start_held "$rolvane"
edit_manual
e2e_wait_at 11 10 "The external editor EDIT failed:"
said="grumpy: cannot edit $E2E_HOME/rolvane.man today"  # the second line takes the rest
e2e_expect_at 12 10 "${said:0:61}"
e2e_expect_at 13 10 "${said:61}"
e2e_expect_at 14 10 "any key"
e2e_keys x
e2e_wait_at 2 1 "first line"
quit

e2e_start_held "$rolvane" -- --ed
edit_manual
e2e_wait_at 12 20 "starting external editor --ED ..."
e2e_wait_at 4 1 "CHANGED BY --ED"
quit

for option in --exprot-vcard --help=x; do
  status=0
  "${E2E_ENV[@]}" "$rolvane" "$option" x >"$E2E_DIR/out" 2>"$E2E_DIR/err" || status=$?
  [ "$status" = 2 ] || e2e_fail "$option: status $status, expected 2"
  [ -s "$E2E_DIR/out" ] && e2e_fail "$option: wrote to standard output"
  grep -q "rolvane: unknown option $option" "$E2E_DIR/err" || e2e_fail "$option: $(cat "$E2E_DIR/err")"
  grep -q "^Usage: rolvane" "$E2E_DIR/err" || e2e_fail "$option: no usage"
done
echo "ok: users editor"
