# F4 as a user meets it: a phone list to a file, labels through a mapped LPT1, and an HTML
# page of hostile contact text that a real browser shows as text, running none of it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"

# full_contact CATEGORY LAST FIRST ORG PHONE EMAIL URL NOTES1 NOTES2: one record, the
# other fields blank; widths in bytes, as the file stores them.
full_contact() {
  LC_ALL=C printf '%s%-20s%-20s%-40s%-14s%-4s%-14s%-45s%-60s%-40s%-40s%-20s%-2s%-10s%-2s%-42s%-70s%-70s%-19s' \
    "$1" "$2" "$3" "$4" "$5" "" "" "$6" "$7" "" "" "" "" "" "" "" "$8" "$9" ""
}

# Scripts that would change the page's title if a browser ran them.
script_note='<script>document.title=String.fromCharCode(88,83,83)</script>'
image_note='<img src=x onerror="document.title=String.fromCharCode(73,77,71)">'
{
  contact_individual "Lindqvist" "Maren" "555-0101"
  full_contact 1 "O'Brien <b>" "Zo$(e2e_byte 137) & \"Al\"" "" "555-0102" \
    "zoe@example.com" "javascript:document.title=String.fromCharCode(85,82,76)" \
    "$script_note" "$image_note"
} >"$E2E_HOME/CONTACT.DAT"

# print_run TYPE_DOWNS VISIBILITY KIND DESTINATION_DOWNS [FIELD KEYS...]: F4 and the
# dialogue up to the destination menu.
start_print() {
  local downs="$1" i
  e2e_keys F4
  e2e_wait_for "Print Both Together"
  for ((i = 0; i < downs; i++)); do e2e_keys Down; done
  e2e_keys Enter
  e2e_wait_for "Select by Keyword? (y/n)"
  e2e_keys n
  e2e_wait_for "(B)oth type records?"
  e2e_keys b
  e2e_wait_for "(L)abels?"
  e2e_keys "$2"
}
to_file() {
  e2e_wait_for "SCREEN"
  e2e_keys Down Down Down Down Enter
  e2e_wait_for "full path and filename"
  e2e_type "$1"
  e2e_keys Enter
}

e2e_start "$E2E_BUILD/rolvane"
e2e_wait_for "2  RECORDS"

# A phone list to a file, in the host's character set (the tests run under C.UTF-8):
# the PC's ë (byte 137) is UTF-8 there, every line ends in LF, the form feed stays.
start_print 2 p
to_file "phones.txt"
e2e_wait_for "2  RECORDS"
grep -q "^Lindqvist           Maren               555-0101 " "$E2E_HOME/phones.txt" ||
  e2e_fail "phones.txt lacks the phone list: $(cat -v "$E2E_HOME/phones.txt")"
grep -q "^O'Brien <b>         Zoë & \"Al\"          555-0102 " "$E2E_HOME/phones.txt" ||
  e2e_fail "phones.txt is not UTF-8: $(cat -v "$E2E_HOME/phones.txt")"
iconv -f UTF-8 -t UTF-8 "$E2E_HOME/phones.txt" >/dev/null || e2e_fail "phones.txt is not UTF-8"
grep -q $'\r' "$E2E_HOME/phones.txt" && e2e_fail "phones.txt has CR LF line ends"
[ "$(tail -c 2 "$E2E_HOME/phones.txt" | od -An -tx1 | tr -d ' ')" = "0c0a" ] ||
  e2e_fail "phones.txt does not end in a form feed line"

# Labels through LPT1, which the test maps to a file.
start_print 0 l
e2e_wait_for "SCREEN"
e2e_keys Enter
e2e_wait_for "2  RECORDS"
grep -q "^Maren Lindqvist  *Zo" "$E2E_PRINTER" || e2e_fail "LPT1 got no labels: $(cat -v "$E2E_PRINTER")"

# Complete records as an HTML page.
start_print 2 c
e2e_wait_for "Proceed with these fields"
e2e_keys Enter
e2e_wait_for "Add HTML code? (y/N)"
e2e_keys y
to_file "page.htm"
e2e_wait_for "2  RECORDS"

e2e_keys Escape
e2e_wait_for "Really Quit (Y/n)"
e2e_keys Enter
e2e_expect_gone 0

# The page in a real browser: the DOM after every script had its chance.
command -v chromium >/dev/null || e2e_fail "chromium is not installed (./test installs it)"
dom="$(timeout 60 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$E2E_DIR/chromium" \
  --dump-dom "file://$E2E_HOME/page.htm" 2>/dev/null)"
case "$dom" in *"List Created With The Vantrell Rolvane Program"*) ;; *) e2e_fail "chromium showed no page: $dom" ;; esac
case "$dom" in *"<title>"*) e2e_fail "a script in the contact text ran: $dom" ;; esac
case "$dom" in *"<img"* | *"<script"* | *"<b>"*) e2e_fail "contact text became markup: $dom" ;; esac
case "$dom" in *'href="javascript:'* | *"href='javascript:"*) e2e_fail "a javascript: link was made: $dom" ;; esac
for text in "O'Brien &lt;b&gt;" 'Zoë &amp; "Al"' "&lt;script&gt;document.title" \
  'onerror="document.title' "javascript:document.title" '<a href="mailto:zoe@example.com">'; do
  case "$dom" in *"$text"*) ;; *) e2e_fail "the page does not show: $text"$'\n'"$dom" ;; esac
done
echo "ok: phone list to a file, labels to LPT1, an HTML page that shows its text as stored"
