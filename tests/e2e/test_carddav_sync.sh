# Contacts kept in sync with a CardDAV server through a vdir, as a user runs it: rolvane,
# vdirsyncer and khard on the vdir, radicale and xandikos on 127.0.0.1, each change made
# where a user or a phone would make it. A table of changes on both sides goes through
# one sync in each order of the README's commands, against each server; afterwards both
# sides hold what the sync rules say, nothing doubled, nothing a server or another client
# stored lost.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/packages.sh"

tools=(radicale xandikos vdirsyncer khard curl python3)
missing() { for t in "${tools[@]}"; do command -v "$t" >/dev/null || return 0; done; return 1; }
if missing; then
  (need_packages radicale xandikos vdirsyncer khard python3-vobject curl python3) >&2 || true
  if missing; then
    echo "SKIP: ${tools[*]} could not be installed" >&2
    exit 77
  fi
fi

# Nothing of the user's: the programs found in the system's own directories, and HOME,
# configuration and status under the test's directory.
tool_env=(env -i "HOME=$E2E_HOME" "XDG_CONFIG_HOME=$E2E_DIR/xdg" "XDG_DATA_HOME=$E2E_DIR/xdg-data"
  "PATH=/usr/bin:/bin" LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC)
rolvane() { "${E2E_ENV[@]}" TZ=UTC "$E2E_BUILD/rolvane" "$@"; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The address book seen as a phone sees it: list, get, put, delete cards by what they hold.
cat >"$E2E_DIR/dav.py" <<'PY'
import http.client, re, sys, urllib.parse
book, command, *args = sys.argv[1:]
url = urllib.parse.urlparse(book)
def request(method, path, body=None, headers={}):
    c = http.client.HTTPConnection(url.hostname, url.port, timeout=20)
    c.request(method, path, body=body, headers=headers)
    r = c.getresponse()
    data = r.read()
    if r.status >= 300 and not (method == "PROPFIND" and r.status == 207):
        sys.exit(f"{method} {path}: {r.status} {data[:200]!r}")
    return data
def hrefs():
    xml = request("PROPFIND", url.path, headers={"Depth": "1"}).decode()
    return sorted(h for h in re.findall(r"<(?:\w+:)?href>([^<]*\.vcf)</(?:\w+:)?href>", xml))
def find(text):
    found = [h for h in hrefs() if text.encode() in request("GET", h)]
    if len(found) != 1: sys.exit(f"{len(found)} cards hold {text!r}")
    return found[0]
if command == "count": print(len(hrefs()))
elif command == "dump":
    for h in hrefs(): sys.stdout.buffer.write(request("GET", h))
elif command == "get": sys.stdout.buffer.write(request("GET", find(args[0])))
elif command == "put":
    request("PUT", url.path + args[0], open(args[1], "rb").read(), {"Content-Type": "text/vcard"})
elif command == "delete": request("DELETE", find(args[0]))
elif command == "edit":  # TEXT FROM TO: the card holding TEXT, with FROM replaced by TO
    h = find(args[0])
    card = request("GET", h)
    if args[1].encode() not in card: sys.exit(f"{args[1]!r} not in {card!r}")
    request("PUT", h, card.replace(args[1].encode(), args[2].encode().decode("unicode_escape").encode(), 1),
            {"Content-Type": "text/vcard"})
PY
# CONTACT.DAT as the edit form and the record view's delete leave it.
cat >"$E2E_DIR/contacts.py" <<'PY'
import sys, time
FIELDS = {"last": (1, 20), "first": (21, 20), "org": (41, 40), "phone": (81, 14), "email": (113, 45),
          "notes1": (374, 70)}
data = open("CONTACT.DAT", "rb").read()
records = [bytearray(data[i:i + 533]) for i in range(0, len(data), 533)]
def text(r, f):
    at, width = FIELDS[f]
    return r[at:at + width].decode("cp437").rstrip()
def pick(name):
    last, first = name.split(",")
    found = [r for r in records if text(r, "last") == last and text(r, "first") == first]
    if len(found) != 1: sys.exit(f"{len(found)} contacts named {name}")
    return found[0]
command, *args = sys.argv[1:]
if command == "list":
    for r in sorted(records, key=lambda r: (text(r, "last"), text(r, "first"), text(r, "phone"))):
        print("|".join(text(r, f) for f in ("last", "first", "phone", "email", "notes1")))
    sys.exit(0)
if command == "delete": records.remove(pick(args[0]))
elif command == "set":  # NAME FIELD VALUE, saved with a stamp of now
    r = pick(args[0])
    at, width = FIELDS[args[1]]
    r[at:at + width] = args[2].encode("cp437").ljust(width)[:width]
    now = time.gmtime()
    r[514:533] = (time.strftime("%m-%d-%Y", now) + " " + str(now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec)).encode().ljust(19)
open("CONTACT.DAT", "wb").write(b"".join(records))
PY
contacts() { python3 "$E2E_DIR/contacts.py" "$@" || e2e_fail "contacts.py $*"; }

server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=""
}
trap 'stop_server; e2e_cleanup' EXIT

# start_server NAME STORAGE: the server on a free port, its address book in $book.
start_server() {
  local port
  port="$(free_port)"
  mkdir -p "$2"
  case "$1" in
    radicale)
      mkdir -p "$2/collection-root/ann/contacts"
      echo '{"tag": "VADDRESSBOOK"}' >"$2/collection-root/ann/contacts/.Radicale.props"
      printf '[server]\nhosts = 127.0.0.1:%s\n[auth]\ntype = none\n[rights]\ntype = authenticated\n[storage]\nfilesystem_folder = %s\n[logging]\nlevel = warning\n' \
        "$port" "$2" >"$2.conf"
      "${tool_env[@]}" radicale --config "$2.conf" >"$2.log" 2>&1 &
      server_pid=$!
      book="http://127.0.0.1:$port/ann/contacts/"
      ;;
    xandikos)
      "${tool_env[@]}" xandikos -d "$2" --defaults -l 127.0.0.1 -p "$port" >"$2.log" 2>&1 &
      server_pid=$!
      book="http://127.0.0.1:$port/user/contacts/addressbook/"
      ;;
  esac
  for _ in $(seq 100); do
    [ "$(curl -s -o /dev/null -w '%{http_code}' -X PROPFIND -H 'Depth: 0' "$book")" = 207 ] && return 0
    sleep 0.1
  done
  e2e_fail "$1 did not start: $(cat "$2.log")"
}
dav() { python3 "$E2E_DIR/dav.py" "$book" "$@" || e2e_fail "dav $*"; }
sync() {
  "${tool_env[@]}" VDIRSYNCER_CONFIG="$work/vdirsyncer.conf" vdirsyncer "$@" >>"$work/vdirsyncer.log" 2>&1 ||
    e2e_fail "vdirsyncer $*: $(cat "$work/vdirsyncer.log")"
}
khard() { "${tool_env[@]}" khard -c "$work/khard.conf" "$@"; }
# The README's sequence, in either order of rolvane's two steps.
sync_all() {
  sync sync
  if [ "$1" = import-first ]; then
    import_out="$(rolvane --import-vcard vdir 2>"$work/import.err")" || e2e_fail "import: $import_out $(cat "$work/import.err")"
    export_out="$(rolvane --export-vcard vdir)" || e2e_fail "export: $export_out"
  else
    export_out="$(rolvane --export-vcard vdir)" || e2e_fail "export: $export_out"
    import_out="$(rolvane --import-vcard vdir 2>"$work/import.err")" || e2e_fail "import: $import_out $(cat "$work/import.err")"
    rolvane --export-vcard vdir >/dev/null || e2e_fail "second export"
  fi
  sync sync
}
card() { printf 'BEGIN:VCARD\r\nVERSION:3.0\r\n'; printf '%s\r\n' "$@"; printf 'END:VCARD\r\n'; }
unfolded() { tr -d '\r' | sed -e ':a' -e 'N' -e '$!ba' -e 's/\n[ \t]//g'; }  # a card's lines as a reader joins them
has() { grep -qF -- "$2" <<<"$1" || e2e_fail "$3: no \"$2\" in: $1"; }
lacks() { ! grep -qF -- "$2" <<<"$1" || e2e_fail "$3: \"$2\" in: $1"; }
# Every line of the first file is in the second, as it was. Line ends apart: a server's
# XML reply (xandikos) brings cards down to the vdir with bare line feeds.
kept_lines() {
  local now
  now="$(tr -d '\r' <"$2")"
  while IFS= read -r line; do
    grep -qxF -- "$line" <<<"$now" || e2e_fail "$3: the line \"$line\" is gone: $now"
  done < <(tr -d '\r' <"$1")
}
same_count() {
  local here there
  here="$(contacts list | wc -l)"
  there="$(dav count)"
  [ "$here" = "$1" ] && [ "$there" = "$1" ] || e2e_fail "$2: $here contacts here, $there cards on the server, not $1"
}

run() {  # SERVER ORDER
  work="$E2E_DIR/$1-$2"
  mkdir -p "$work"
  cd "$work"
  start_server "$1" "$work/storage"
  printf '[general]\nstatus_path = "%s/status/"\n[pair c]\na = "local"\nb = "server"\ncollections = null\nconflict_resolution = "b wins"\n[storage local]\ntype = "filesystem"\npath = "%s/vdir/"\nfileext = ".vcf"\n[storage server]\ntype = "carddav"\nurl = "%s"\n' \
    "$work" "$work" "$book" >"$work/vdirsyncer.conf"
  printf '[addressbooks]\n[[here]]\npath = %s/vdir/\n' "$work" >"$work/khard.conf"

  # Contacts here, exported and synced up.
  {
    for who in "Ames;Ann;0101" "Baker;Bo;0102" "Cole;Cy;0103" "Dunn;Dee;0104" "Eve;Ed;0105" "Ford;Flo;0106" \
      "Hall;Hy;0108" "Ivy;Ida;0109"; do
      IFS=';' read -r last first phone <<<"$who"
      card "N:$last;$first;;;" "TEL:555-$phone" "CLASS:PUBLIC" "REV:2026-01-01T10:00:00Z"
    done
    card "N:Smith;John;;;" "ORG:Acme" "TEL:555-0110" "CLASS:PUBLIC" "REV:2026-01-01T10:00:00Z"
    card "N:Smith;John;;;" "ORG:Acme" "TEL:555-0111" "CLASS:PUBLIC" "REV:2026-01-01T10:00:00Z"
  } >start.vcf
  rolvane --import-vcard start.vcf >/dev/null || e2e_fail "the first import failed"
  out="$(rolvane --export-vcard vdir)" || e2e_fail "export: $out"
  [ "$out" = "rolvane: vdir: 10 written, 0 unchanged, 0 removed" ] || e2e_fail "export said: $out"
  sync discover
  sync sync
  same_count 10 "after the first sync"

  # From elsewhere: a card with much a record has no place for, two names with no PC
  # form, a phone's sparse card of a contact synced already (Ford) and of one made here
  # since (Gray), and a contact made with khard in the vdir.
  card "UID:rich-1" "FN:Rita Rich" "N:Rich;Rita;M.;Dr.;" "item1.TEL;TYPE=CELL:555-0120" "item1.X-ABLabel:mobile" \
    "TEL;TYPE=HOME:555-0121" "EMAIL;TYPE=work:rita@example.com" "EMAIL;TYPE=home:rita@home.example" \
    "BDAY:1970-01-01" "TITLE:Director" "X-CUSTOM;X-P=\"a;b\":keep me" 'NOTE:met in Rome\nsecond line\nthird line kept' \
    "REV:20260101T100000Z" >"$work/rich.vcf"
  dav put rich-1.vcf "$work/rich.vcf"
  dav get "UID:rich-1" >"$work/rich.vcf"  # as the server keeps it (radicale writes it anew)
  card "UID:zh-1" "FN:Иван Жуков" "N:Жуков;Иван;;;" "TEL:555-0130" "REV:20260101T100000Z" >"$work/zh1.vcf"
  card "UID:zh-2" "FN:Иван Попов" "N:Попов;Иван;;;" "TEL:555-0131" "REV:20260101T100000Z" >"$work/zh2.vcf"
  dav put zh-1.vcf "$work/zh1.vcf"
  dav put zh-2.vcf "$work/zh2.vcf"
  dav get "UID:zh-1" >"$work/zh1.vcf"
  # An address too long for the record: it never comes in, and stays on the server.
  card "UID:long-1" "FN:Lou Long" "N:Long;Lou;;;" "EMAIL:lou.long.of.the.accounts.department@subsidiary.example.com" \
    "REV:20260101T100000Z" >"$work/long.vcf"
  dav put long-1.vcf "$work/long.vcf"
  card "UID:phone-ford" "FN:Flo Ford" "N:Ford;Flo;;;" "TEL;TYPE=CELL:555-0199" "REV:20260601T100000Z" >"$work/ford.vcf"
  dav put phone-ford.vcf "$work/ford.vcf"
  card "N:Gray;Gil;;;" "EMAIL:gil@example.com" "ADR:;;1 Main St;Springfield;IL;62701;US" "NOTE:met at the fair" \
    "CLASS:PUBLIC" "REV:2026-01-01T10:00:00Z" >"$work/gray-here.vcf"
  rolvane --import-vcard "$work/gray-here.vcf" >/dev/null || e2e_fail "Gray's import"
  card "UID:phone-gray" "FN:Gil Gray" "N:Gray;Gil;;;" "TEL;TYPE=CELL:555-0140" "REV:20260601T100000Z" >"$work/gray.vcf"
  dav put phone-gray.vcf "$work/gray.vcf"
  printf 'First name : Kim\nLast name : Karr\nBirthday : 1990-05-17\nTitle : Pilot\nPhone :\n    cell : 555-0150\n    work : 555-0151\nEmail :\n    home : kim@example.com\n' |
    khard new -a here >/dev/null 2>&1 || e2e_fail "khard new"
  sync_all "$2"
  # A card of a synced contact's name is a contact of its own; names in other scripts are
  # spelt in Latin letters.
  has "$import_out" "1 possible duplicate to merge by hand: Flo Ford" "cards matched by name"
  has "$import_out" "1 filled" "Gray"
  same_count 17 "after the cards from elsewhere"
  [ "$(contacts list | grep -c '^Ford|Flo|')" = 2 ] || e2e_fail "Ford: $(contacts list)"
  list="$(contacts list)"
  has "$list" "Gray|Gil|555-0140|gil@example.com|met at the fair" "Gray filled, never emptied"
  has "$list" "Zukov|Ivan|555-0130" "Жуков"
  has "$list" "Popov|Ivan|555-0131" "Попов"
  dav get "UID:rich-1" >"$work/rich.now"
  cmp -s "$work/rich.vcf" "$work/rich.now" || e2e_fail "Rich's card changed: $(cat "$work/rich.now")"
  dav get "UID:zh-1" >"$work/zh1.now"
  cmp -s "$work/zh1.vcf" "$work/zh1.now" || e2e_fail "Жуков's card changed: $(cat "$work/zh1.now")"
  gray="$(dav get phone-gray)"
  has "$gray" "TEL;TYPE=CELL:555-0140" "Gray's card keeps the phone's line"
  has "$gray" "EMAIL:gil@example.com" "Gray's card gets what was stored here"
  has "$(khard list 2>&1)" "Kim Karr" "khard"
  cp "$work/vdir/$(grep -l 'N:Karr' "$work/vdir"/*.vcf | head -1 | xargs basename)" "$work/karr.vcf"

  # Changes on both sides.
  contacts delete "Ames,Ann"                               # deleted here
  dav delete "N:Baker;"                                     # deleted there
  dav edit "N:Cole;" "555-0103" "555-3333"                  # changed there, REV kept
  contacts set "Dunn,Dee" phone "555-4444"                  # here the phone,
  dav edit "N:Dunn;" "END:VCARD" 'EMAIL:dee@example.com\r\nEND:VCARD'  # there the e-mail
  contacts set "Eve,Ed" phone "555-5550"                    # both the phone, there newer
  dav edit "N:Eve;" "555-0105" "555-5555"
  dav edit "N:Eve;" "REV:2026" "REV:2030"
  contacts delete "Hall,Hy"                                 # deleted here, changed there
  dav edit "N:Hall;" "555-0108" "555-8888"
  contacts set "Ivy,Ida" phone "555-9999"                   # changed here, deleted there
  dav delete "N:Ivy;"
  dav edit "555-0111" "555-0111" "555-1111"                 # the second John Smith there
  dav edit "UID:zh-2" "555-0131" "555-1313"                 # Попов there
  contacts set "Karr,Kim" email "kim@new.example"           # the khard card here
  contacts set "Rich,Rita M." notes1 "likes tea"               # the rich card here
  contacts set "Long,Lou" email "lou@example.com"           # an e-mail where the record had none
  sync_all "$2"
  has "$(cat "$work/import.err")" "conflict: Ed Eve: phone taken from the server" "the conflict"
  has "$import_out" "removed (deleted elsewhere)" "Baker"
  list="$(contacts list)"
  lacks "$list" "Ames|" "deleted here"
  lacks "$list" "Baker|" "deleted there"
  has "$list" "Cole|Cy|555-3333|" "a server edit that kept its REV"
  has "$list" "Dunn|Dee|555-4444|dee@example.com|" "both sides, different fields"
  has "$list" "Eve|Ed|555-5555|" "both sides, the same field"
  has "$list" "Hall|Hy|555-8888|" "changed there after it was deleted here"
  has "$list" "Ivy|Ida|555-9999|" "changed here after it was deleted there"
  has "$list" "Smith|John|555-0110|" "the first John Smith"
  has "$list" "Smith|John|555-1111|" "the second John Smith"
  has "$list" "Zukov|Ivan|555-0130" "Жуков"
  has "$list" "Popov|Ivan|555-1313" "Попов"
  has "$(cat "$work/vdir/.rolvane-removed")" "N:Baker;Bo;;;" "Baker kept for recovery"
  same_count 15 "after the changes"
  cards="$(dav dump)"
  lacks "$cards" "N:Ames;" "deleted here"
  has "$cards" "555-9999" "Ivy back on the server"
  has "$cards" "tel:555-4444" "Dunn's phone"
  has "$cards" "EMAIL:dee@example.com" "Dunn's e-mail"
  dav get "UID:rich-1" >"$work/rich.now"
  grep -v -e '^REV:' -e '^NOTE:' "$work/rich.vcf" >"$work/rich.kept"
  kept_lines "$work/rich.kept" "$work/rich.now" "Rich's card"
  has "$(unfolded <"$work/rich.now")" 'NOTE:likes tea\nsecond line\nthird line kept' "Rich's note, the rest kept"
  long="$(dav get "UID:long-1" | unfolded)"
  has "$long" "EMAIL:lou@example.com" "Long's e-mail from here"
  has "$long" "EMAIL:lou.long.of.the.accounts.department@subsidiary.example.com" "Long's address kept"
  dav get "N:Karr;" >"$work/karr.now"
  grep -v -e '^REV:' -e '^EMAIL' "$work/karr.vcf" >"$work/karr.kept"
  kept_lines "$work/karr.kept" "$work/karr.now" "Karr's card"
  sync sync
  karr="$(khard show --format yaml Karr 2>&1)"
  has "$karr" "kim@new.example" "khard reads the new e-mail"
  has "$karr" "1990-05-17" "khard still has the birthday"

  # Nothing left to do.
  sync_all "$2"
  has "$import_out" "0 added, 0 replaced, 0 filled" "the last import"
  has "$export_out" "0 written" "the last export"
  same_count 15 "at the end"
  stop_server
}

for server in ${E2E_SERVERS:-radicale xandikos}; do
  for order in import-first export-first; do
    run "$server" "$order"
  done
done
echo "PASS"
