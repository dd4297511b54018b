# Help as a user meets it: F1, the shipped manual paged through, printed to a file and
# to LPT1, opened in the editor named on the command line (found whatever its case) and
# shown again with the edit, then Esc back through the help page to the main screen.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"
rolvane="$E2E_BUILD/rolvane"
docs="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../docs" && pwd)"

cp "$docs/rolvane.man" "$docs/about_rv.txt" "$E2E_HOME/"
numbered_contacts 3 >"$E2E_HOME/CONTACT.DAT"
mkdir -p "$E2E_DIR/bin"
# An editor that shows itself on the terminal it was handed, then adds a line.
cat >"$E2E_DIR/bin/fakeed" <<'SCRIPT'
#!/bin/sh
printf 'fake editor on %s\n' "$*"
sleep 1
printf 'EDITED BY THE FAKE EDITOR\r\n' >>"$1"
SCRIPT
chmod +x "$E2E_DIR/bin/fakeed"
E2E_ENV+=("PATH=$E2E_DIR/bin:$PATH")

title="$(head -n 1 "$docs/rolvane.man")"
lines=$(($(wc -l <"$docs/rolvane.man")))

e2e_start_held "$rolvane" FAKEED
e2e_wait_for " RECORDS "
e2e_keys F1
e2e_wait_for "General Help  (PRESS M *NOW* TO READ MANUAL)"
e2e_expect_at 14 6 "keyword system, the right arrow is no longer shown as an option │←↕ │"
e2e_keys m
e2e_wait_at 1 1 "$title"
e2e_expect_at 24 27 "Vantrell FILE BROWSER"
e2e_expect_at 2 1 "$(sed -n 2p "$docs/rolvane.man")"
e2e_keys PageDown
e2e_wait_at 2 1 "$(sed -n 24p "$docs/rolvane.man")"
e2e_keys Down Down
e2e_wait_at 2 1 "$(sed -n 26p "$docs/rolvane.man")"
e2e_keys End
e2e_wait_at 23 1 "$(sed -n "${lines}p" "$docs/rolvane.man")"
e2e_keys Home
e2e_wait_at 2 1 "$(sed -n 2p "$docs/rolvane.man")"

# P to a file: the whole manual and a form feed, in the host's lines (LF, under the
# UTF-8 locale the tests run in).
e2e_keys p
e2e_wait_at 15 9 "FILE"
e2e_keys Down Down Down Enter
e2e_wait_at 19 7 "full path and filename "
e2e_type 'd:\printed.txt'
e2e_keys Enter
e2e_wait_at 2 1 "$(sed -n 2p "$docs/rolvane.man")"
[ "$(tr -d '\r' <"$E2E_HOME/printed.txt")" = "$(cat "$docs/rolvane.man"; printf '\f')" ] ||
  e2e_fail "the printed file is not the manual and a form feed"
grep -q $'\r' "$E2E_HOME/printed.txt" && e2e_fail "the printed lines end in CR LF"
# P to LPT1, which the test maps to a file.
e2e_keys P Enter
sleep 0.5
[ "$(tr -d '\r' <"$E2E_PRINTER")" = "$(cat "$docs/rolvane.man"; printf '\f')" ] ||
  e2e_fail "LPT1 did not get the manual"

# E: the editor typed as FAKEED is fakeed, given the terminal and the manual's path.
e2e_keys e
e2e_wait_at 12 20 "starting external editor FAKEED ..."
e2e_wait_for "fake editor on $E2E_HOME/rolvane.man"
e2e_wait_at 1 1 "$title"
e2e_keys End
e2e_wait_at 23 1 "EDITED BY THE FAKE EDITOR"

e2e_keys Escape
e2e_wait_for "General Help  (PRESS M *NOW* TO READ MANUAL)"
[ -e "$E2E_HOME/temptext.\$\$\$" ] && e2e_fail "the viewer left temptext.\$\$\$"
e2e_keys a
e2e_wait_at 1 1 "$(head -n 1 "$docs/about_rv.txt")"
e2e_keys Left
e2e_wait_for "General Help  (PRESS M *NOW* TO READ MANUAL)"
e2e_keys Escape
e2e_wait_for " RECORDS "
e2e_quit
echo "ok: help"
