# Our cards as other programs read them, and theirs as we read them: python3-vobject
# validates and reads our export field by field, khard lists, shows and queries it
# (vCard 4.0 and 3.0), radicale serves it back, and cards khard and abook write come in.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/packages.sh"

# The Debian programs only, whatever else is installed.
export PATH=/usr/bin:/bin
have_all() { command -v khard && command -v abook && command -v radicale && command -v curl &&
  python3 -c 'import vobject'; } >/dev/null 2>&1
if ! have_all; then
  (need_packages khard abook radicale curl python3-vobject) >&2 || true
  have_all || { echo "SKIP: khard, abook, radicale and python3-vobject could not be installed" >&2; exit 77; }
fi

cd "$E2E_HOME"
rolvane() { "${E2E_ENV[@]}" "$E2E_BUILD/rolvane" "$@"; }
# CONTACT.DAT as one line a contact: category, then every field but the stamp, trimmed.
records() {
  python3 - <<'PY'
import os
data = open("CONTACT.DAT", "rb").read() if os.path.exists("CONTACT.DAT") else b""
widths = [1, 20, 20, 40, 14, 4, 14, 45, 60, 40, 40, 20, 2, 10, 2, 14, 14, 14, 70, 70]
for at in range(0, len(data), 533):
    fields, pos = [], at
    for w in widths:
        fields.append(data[pos:pos + w].decode("cp437").rstrip(" "))
        pos += w
    print("|".join(fields))
PY
}

cat >in.vcf <<'VCF'
BEGIN:VCARD
VERSION:4.0
N:Ames;Ann;;;
ORG:Acme\, Inc.
TEL;VALUE=text:(312) 555-0147 ext. 12
TEL;TYPE=fax:312-555-0199
EMAIL:ann@example.com
URL:https://example.com/a\,b\;c:d
ADR:;Apt 4;12 Main St.;Chicago;IL;60601;US
CATEGORIES:Friends,Golf
NOTE:first line\nsecond line
X-ROLVANE-CLASS:PUBLIC
REV:20261224T100000Z
END:VCARD
BEGIN:VCARD
VERSION:4.0
KIND:org
ORG:Widgets Ltd
TEL:tel:555-0100;ext=7
EMAIL:info@widgets.example
END:VCARD
VCF
rolvane --import-vcard in.vcf >/dev/null || e2e_fail "the import failed"
rolvane --export-vcard out4.vcf >/dev/null || e2e_fail "the 4.0 export failed"
rolvane --export-vcard out3.vcf --vcard-version 3.0 >/dev/null || e2e_fail "the 3.0 export failed"
rolvane --export-vcard vdir4 >/dev/null || e2e_fail "the 4.0 vdir export failed"
rolvane --export-vcard vdir3 --vcard-version 3.0 >/dev/null || e2e_fail "the 3.0 vdir export failed"

# python3-vobject: every card valid, every field as stored.
for file in out4.vcf out3.vcf; do
  got="$(python3 - "$file" <<'PY'
import sys, vobject
for card in vobject.readComponents(open(sys.argv[1], encoding="utf-8").read(), validate=True):
    card.serialize()
    value = lambda name: [p.value for p in card.contents.get(name, [])]
    adr = [(a.box, a.extended, a.street, a.city, a.region, a.code, a.country) for a in value("adr")]
    print(value("fn"), [str(n) for n in value("n")], value("org"), value("tel"), value("email"), value("url"),
          adr, value("categories"), value("note"), value("class") or value("x-rolvane-class"))
PY
)" || e2e_fail "python3-vobject refused $file: $got"
  if [ "$file" = out4.vcf ]; then
    ann_tel="['(312) 555-0147 ext. 12', 'tel:312-555-0199']" org_n="[]" org_tel="['tel:555-0100;ext=7']"
  else
    ann_tel="['(312) 555-0147 ext. 12', '312-555-0199']" org_n="['    ']" org_tel="['555-0100 ext. 7']"
  fi
  want="['Ann Ames'] [' Ann  Ames '] [['Acme, Inc.']] $ann_tel ['ann@example.com'] ['https://example.com/a,b;c:d'] [('', 'Apt 4', '12 Main St.', 'Chicago', 'IL', '60601', 'US')] [['Friends', 'Golf']] ['first line\\nsecond line'] ['PUBLIC']
['Widgets Ltd'] $org_n [['Widgets Ltd']] $org_tel ['info@widgets.example'] [] [] [] [] ['PRIVATE']"
  [ "${want//PRIVATE/$([ "$file" = out4.vcf ] && echo PERSONAL || echo PRIVATE)}" = "$got" ] ||
    e2e_fail "python3-vobject read $file as
$got"
done

# khard on both vdirs: the list, one contact shown whole, the mail client's query.
for vdir in vdir4 vdir3; do
  printf '[addressbooks]\n[[ours]]\npath = %s\n[general]\neditor = /bin/false\nmerge_editor = /bin/false\n' \
    "$E2E_HOME/$vdir/" >khard.conf
  khard() { command khard -c "$E2E_HOME/khard.conf" "$@"; }
  list="$(khard list 2>&1)" || e2e_fail "khard list ($vdir): $list"
  case "$list" in *"Ann Ames"*"fax: 312-555-0199"*"ann@example.com"*"Widgets Ltd"*"info@widgets.example"*) ;;
    *) e2e_fail "khard list ($vdir): $list" ;; esac
  show="$(khard show ann 2>&1)" || e2e_fail "khard show ($vdir): $show"
  for line in "Organisation: Acme, Inc." "fax: 312-555-0199" "voice: (312) 555-0147 ext. 12" \
    "Webpage: https://example.com/a,b;c:d" "12 Main St." "Apt 4" "60601 Chicago" "IL, US" "- Friends" \
    "- Golf" "first line" "second line"; do
    grep -qF -- "$line" <<<"$show" || e2e_fail "khard show ($vdir) lacks '$line':
$show"
  done
  # (its first line says what it searched for)
  email="$(khard email --parsable 2>/dev/null | grep $'\t')" || e2e_fail "khard email ($vdir)"
  [ "$email" = "$(printf 'ann@example.com\tAnn Ames\tinternet\ninfo@widgets.example\tWidgets Ltd\tinternet')" ] ||
    e2e_fail "khard email --parsable ($vdir): $email"
done

# radicale serves our cards back with the URL whole.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
storage="$E2E_DIR/radicale"
for book in vdir4 vdir3; do  # one address book each: a UID is once in a book
  mkdir -p "$storage/collection-root/ann/$book"
  echo '{"tag": "VADDRESSBOOK"}' >"$storage/collection-root/ann/$book/.Radicale.props"
done
printf '[server]\nhosts = 127.0.0.1:%s\n[auth]\ntype = none\n[rights]\ntype = authenticated\n[storage]\nfilesystem_folder = %s\n[logging]\nlevel = warning\n' \
  "$port" "$storage" >"$E2E_DIR/radicale.conf"
radicale --config "$E2E_DIR/radicale.conf" >"$E2E_DIR/radicale.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; e2e_cleanup' EXIT
book="http://ann:x@127.0.0.1:$port/ann"
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
for vdir in vdir4 vdir3; do
  card="$(ls "$vdir"/*.vcf | head -1)"
  grep -q '^N:Ames' "$card" || card="$(ls "$vdir"/*.vcf | tail -1)"
  status="$(curl -s -o /dev/null -w '%{http_code}' -X PUT -H 'Content-Type: text/vcard' --data-binary @"$card" \
    "$book/$vdir/ann.vcf")"
  [ "$status" = 201 ] || e2e_fail "radicale took the $vdir card with $status: $(cat "$E2E_DIR/radicale.log")"
  url="$(curl -s "$book/$vdir/ann.vcf" | python3 -c 'import sys, vobject; print(vobject.readOne(sys.stdin.read()).url.value)')"
  [ "$url" = "https://example.com/a,b;c:d" ] || e2e_fail "radicale gave back the URL of the $vdir card as $url"
done

# A contact khard wrote, and abook's export, come in with every field they have a place for.
mkdir -p theirs
printf '[addressbooks]\n[[theirs]]\npath = %s\n[general]\neditor = /bin/false\nmerge_editor = /bin/false\n' \
  "$E2E_HOME/theirs/" >khard.conf
cat >cy.yaml <<'YAML'
First name : Cy
Last name  : Cole
Organisation : Cole, Ltd.
Phone :
    work : +1 312 555 0155 ext. 31
Email :
    home : cy@example.com
Webpage : https://example.com/x,y;z:w
Categories :
    - Golf
Note : Met at the club
YAML
command khard -c "$E2E_HOME/khard.conf" new -a theirs -i cy.yaml >/dev/null 2>&1 || e2e_fail "khard new failed"
printf '[format]\nprogram=abook\nversion=0.6.1\n\n[0]\nname=Dee Dunn\nemail=dee@example.com,dee2@example.com\naddress=1 Elm St.\ncity=Springfield\nstate=Illinois\nzip=62701\ncountry=United States\nphone=217-555-0101\nworkphone=217-555-0102\nfax=217-555-0199\nmobile=217-555-0103\nurl=http://dee.example/a,b\nnotes=Likes tea\n' \
  >addressbook
abook --convert --informat abook --infile addressbook --outformat vcard --outfile abook.vcf ||
  e2e_fail "abook could not export"
rm -f CONTACT.DAT KEYWORD.DAT
out="$(rolvane --import-vcard theirs abook.vcf)" || e2e_fail "import: $out"
[ "$out" = "rolvane: 2 added, 0 replaced, 0 filled, 0 skipped (not newer), 3 dropped (no place in a contact), 0 unchanged, 0 removed (deleted elsewhere), 0 conflicts, 1 new keyword" ] ||
  e2e_fail "the import said: $out"
got="$(records)"
want="3|Cole|Cy|Cole, Ltd.|+13125550155|31||cy@example.com|https://example.com/x,y;z:w|||||||Golf|||Met at the club|
3|Dunn|Dee||217-555-0101||217-555-0199|dee@example.com|http://dee.example/a,b|1 Elm St.||Springfield|IL|62701|US||||Likes tea|"
[ "$got" = "$want" ] || e2e_fail "CONTACT.DAT holds
$got"
echo "PASS"
