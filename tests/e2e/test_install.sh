# An installed copy, as the README installs it, then moved elsewhere: F1 shows the
# manual and the about text installed beside the program, and rolvane(1) is in man1.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
docs="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../docs" && pwd)"

cmake --install "$E2E_BUILD" --prefix "$E2E_DIR/prefix" >/dev/null
for file in bin/rolvane bin/rvconvert share/doc/rolvane/rolvane.man share/doc/rolvane/about_rv.txt \
  share/man/man1/rolvane.1; do
  [ -f "$E2E_DIR/prefix/$file" ] || e2e_fail "not installed: $file"
done
mv "$E2E_DIR/prefix" "$E2E_DIR/moved"
[ -e "$E2E_HOME/rolvane.man" ] && e2e_fail "the home directory holds a manual of its own"

e2e_start "$E2E_DIR/moved/bin/rolvane"
e2e_wait_for " RECORDS "
e2e_keys F1
e2e_wait_for "General Help"
e2e_keys m
e2e_wait_at 1 1 "$(head -n 1 "$docs/rolvane.man")"
e2e_expect_at 2 1 "$(sed -n 2p "$docs/rolvane.man")"
e2e_keys Escape
e2e_wait_for "General Help"
e2e_keys a
e2e_wait_at 1 1 "$(head -n 1 "$docs/about_rv.txt")"
e2e_keys Escape
e2e_wait_for "General Help"
e2e_keys Escape
e2e_wait_for " RECORDS "
e2e_quit
echo "ok: install"
