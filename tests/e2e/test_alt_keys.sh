# Alt combinations are keys no screen acts on: the main screen stays as it is, and an
# Esc is still the quit question however soon a key follows it by hand.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"

numbered_contacts 30 >"$E2E_HOME/CONTACT.DAT"
e2e_start "$E2E_BUILD/rolvane"
e2e_wait_for " Rolvane (tm) 2.1(E) "
before="$(e2e_screen)"
for key in M-x M-Enter M-F1 M-y M-Escape M-Left; do
  e2e_keys "$key"
  sleep 0.3
  e2e_running || e2e_fail "$key ended the program"
  [ "$(e2e_screen)" = "$before" ] || e2e_fail "$key changed the main screen"
done
echo "ok: Alt combinations leave the main screen as it is"

e2e_keys Escape
e2e_wait_for "Really Quit"
sleep 1
e2e_keys y
e2e_expect_gone 0
echo "ok: Esc, then y a second later, quits"
