# Contacts kept in sync with a CardDAV server: exported as a vdir, synced up by
# vdirsyncer to radicale on 127.0.0.1, changed and added to on the server, synced down
# and brought back in.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/packages.sh"

if ! command -v radicale >/dev/null || ! command -v vdirsyncer >/dev/null || ! command -v curl >/dev/null; then
  (need_packages radicale vdirsyncer curl) >&2 || true
  if ! command -v radicale >/dev/null || ! command -v vdirsyncer >/dev/null || ! command -v curl >/dev/null; then
    echo "SKIP: radicale, vdirsyncer and curl could not be installed" >&2
    exit 77
  fi
fi

cd "$E2E_HOME"
rolvane() { "${E2E_ENV[@]}" "$E2E_BUILD/rolvane" "$@"; }
storage="$E2E_DIR/radicale"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
book="http://127.0.0.1:$port/ann/contacts/"

# The server, with one address book and no passwords, for this test only.
mkdir -p "$storage/collection-root/ann/contacts"
echo '{"tag": "VADDRESSBOOK"}' >"$storage/collection-root/ann/contacts/.Radicale.props"
cat >"$E2E_DIR/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[rights]
type = authenticated
[storage]
filesystem_folder = $storage
[logging]
level = warning
CONF
radicale --config "$E2E_DIR/radicale.conf" >"$E2E_DIR/radicale.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; e2e_cleanup' EXIT
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done
curl -s -o /dev/null "http://127.0.0.1:$port/" || e2e_fail "radicale did not start: $(cat "$E2E_DIR/radicale.log")"

mkdir -p "$E2E_DIR/vdirsyncer"
cat >"$E2E_DIR/vdirsyncer.conf" <<CONF
[general]
status_path = "$E2E_DIR/vdirsyncer/status/"

[pair contacts]
a = "contacts_local"
b = "contacts_server"
collections = null
conflict_resolution = "b wins"

[storage contacts_local]
type = "filesystem"
path = "$E2E_HOME/vdir/"
fileext = ".vcf"

[storage contacts_server]
type = "carddav"
url = "$book"
username = "ann"
password = "secret"
CONF
sync() {
  VDIRSYNCER_CONFIG="$E2E_DIR/vdirsyncer.conf" vdirsyncer "$@" >>"$E2E_DIR/vdirsyncer.log" 2>&1 ||
    e2e_fail "vdirsyncer $*: $(cat "$E2E_DIR/vdirsyncer.log")"
}

# Three contacts, exported and synced up.
cat >start.vcf <<'VCF'
BEGIN:VCARD
VERSION:3.0
N:Ames;Ann;;;
TEL:555-0101
EMAIL:ann@example.com
CLASS:PUBLIC
REV:2026-01-01T10:00:00Z
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:Baker;Bo;;;
TEL:555-0102
REV:2026-01-01T10:00:00Z
END:VCARD
BEGIN:VCARD
VERSION:3.0
N:Cole;Cy;;;
TEL:555-0103
REV:2026-01-01T10:00:00Z
END:VCARD
VCF
rolvane --import-vcard start.vcf >/dev/null || e2e_fail "the first import failed"
out="$(rolvane --export-vcard vdir)" || e2e_fail "export: $out"
[ "$out" = "rolvane: vdir: 3 written, 0 unchanged, 0 removed" ] || e2e_fail "export said: $out"
sync discover
sync sync
on_server="$(find "$storage/collection-root/ann/contacts" -maxdepth 1 -name '*.vcf' | wc -l)"
[ "$on_server" = 3 ] || e2e_fail "the server holds $on_server cards, not 3"

# On the server: Baker's number changes (with a newer REV, as a client writes it), and a
# new contact arrives.
baker="$(curl -s "$book" -X PROPFIND -H 'Depth: 1' | grep -o '/ann/contacts/[^<]*\.vcf' |
  while read -r href; do
    if curl -s "http://127.0.0.1:$port$href" | grep -q '^N:Baker;'; then echo "$href"; fi
  done)"
[ -n "$baker" ] || e2e_fail "Baker is not on the server"
curl -s "http://127.0.0.1:$port$baker" |
  sed -e 's/555-0102/555-9999/' \
    -e 's/^REV:.*/REV:20261224T120000Z\r/' >"$E2E_DIR/baker.vcf"
grep -q '555-9999' "$E2E_DIR/baker.vcf" || e2e_fail "Baker's card: $(cat "$E2E_DIR/baker.vcf")"
status="$(curl -s -o /dev/null -w '%{http_code}' -X PUT -H 'Content-Type: text/vcard' \
  --data-binary @"$E2E_DIR/baker.vcf" "http://127.0.0.1:$port$baker")"
[ "$status" = 201 ] || [ "$status" = 204 ] || e2e_fail "PUT Baker: $status"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-dee\r\nFN:Dee Dunn\r\nN:Dunn;Dee;;;\r\nEMAIL:dee@example.com\r\nEND:VCARD\r\n' \
  >"$E2E_DIR/dee.vcf"
status="$(curl -s -o /dev/null -w '%{http_code}' -X PUT -H 'Content-Type: text/vcard' \
  --data-binary @"$E2E_DIR/dee.vcf" "${book}phone-dee.vcf")"
[ "$status" = 201 ] || e2e_fail "PUT Dee: $status"

# Down, in, and the changes are in CONTACT.DAT.
sync sync
out="$(rolvane --import-vcard vdir)" || e2e_fail "import: $out"
case "$out" in "rolvane: 1 added, 1 replaced, 2 skipped (not newer), "*) ;; *) e2e_fail "import said: $out" ;; esac
grep -aq 'Baker               Bo                  .\{40\}555-9999' CONTACT.DAT || e2e_fail "Baker's new number is not in CONTACT.DAT"
grep -aq 'Dunn                Dee' CONTACT.DAT || e2e_fail "Dee Dunn is not in CONTACT.DAT"
out="$(rolvane --query dee)"
[ "$out" = "$(printf 'rolvane: 1 match\ndee@example.com\tDee Dunn\t')" ] || e2e_fail "query: $out"

# Up again: Dee stays in the file the server gave her, nothing is doubled.
out="$(rolvane --export-vcard vdir)" || e2e_fail "second export: $out"
sync sync
on_server="$(find "$storage/collection-root/ann/contacts" -maxdepth 1 -name '*.vcf' | wc -l)"
[ "$on_server" = 4 ] || e2e_fail "the server holds $on_server cards, not 4 ($out)"
# Dee deleted here (as the record view's delete leaves the file): gone from the server too.
python3 - <<'PY'
data = open("CONTACT.DAT", "rb").read()
records = [data[i:i + 533] for i in range(0, len(data), 533)]
open("CONTACT.DAT", "wb").write(b"".join(r for r in records if not r[1:21].startswith(b"Dunn")))
PY
out="$(rolvane --export-vcard vdir)" || e2e_fail "third export: $out"
[ "$out" = "rolvane: vdir: 0 written, 3 unchanged, 1 removed" ] || e2e_fail "third export said: $out"
sync sync
on_server="$(find "$storage/collection-root/ann/contacts" -maxdepth 1 -name '*.vcf' | wc -l)"
[ "$on_server" = 3 ] || e2e_fail "the server holds $on_server cards after the delete, not 3"
echo "PASS"
