# Writers under injected faults: strace kills the program (SIGKILL) or fails the call
# (ENOSPC, EIO) at the Nth write, fsync, rename or linkat of an import and of rvconvert.
# After each, and after the next run has come to the directory, every file is as it was
# or as the activity leaves it, and the pair agrees: no empty or part written data file.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
source "$(dirname "${BASH_SOURCE[0]}")/contacts_lib.sh"

command -v strace >/dev/null || { echo "skip: strace is not installed" >&2; exit 77; }
strace -f -o /dev/null true 2>/dev/null || { echo "skip: strace cannot trace here" >&2; exit 77; }

cd "$E2E_HOME"
numbered_contacts 400 >CONTACT.DAT
printf '%-14s%-14s' CLIENTS SUPPLIERS >KEYWORD.DAT
for ((i = 1; i <= 300; i++)); do
  printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nN:Card %04d;New;;;\r\nFN:New Card %04d\r\nCATEGORIES:NEW%d\r\nEND:VCARD\r\n' \
    "$i" "$i" "$((i % 3))"
done >cards.vcf
{
  printf 'Last Name,First Name,Keyword 1\r\n'
  for ((i = 1; i <= 300; i++)); do printf 'Row %04d,New,CSV%d\r\n' "$i" "$((i % 3))"; done
} >rows.csv
cp CONTACT.DAT old-contact && cp KEYWORD.DAT old-keyword

# count SYSCALL CMD...: how often a clean run of CMD makes SYSCALL.
count() {
  local call="$1"
  shift
  strace -f -qq -o calls.txt -e trace="$call" "$@" >/dev/null 2>&1 || true
  grep -c "^[0-9]* *$call(" calls.txt || true
}

# the whens to try: up to 12 spread over 1..N
whens() {
  local n="$1" step
  [ "$n" -gt 0 ] || return 0
  step=$(((n + 11) / 12))
  seq 1 "$step" "$n"
}

check_import() {
  local verb="$1" input="$2" faults=0
  cp old-contact CONTACT.DAT && cp old-keyword KEYWORD.DAT
  "$E2E_BUILD/rolvane" "$verb" "$input" >/dev/null
  cp CONTACT.DAT new-contact && cp KEYWORD.DAT new-keyword
  cmp -s new-contact old-contact && e2e_fail "$verb changed nothing"
  cmp -s new-keyword old-keyword && e2e_fail "$verb added no keyword"
  for call in write fsync rename linkat; do
    cp old-contact CONTACT.DAT && cp old-keyword KEYWORD.DAT
    for when in $(whens "$(count "$call" "$E2E_BUILD/rolvane" "$verb" "$input")"); do
      for fault in signal=KILL error=ENOSPC error=EIO; do
        cp old-contact CONTACT.DAT && cp old-keyword KEYWORD.DAT
        strace -f -qq -o /dev/null -e inject="$call:$fault:when=$when" \
          "$E2E_BUILD/rolvane" "$verb" "$input" >/dev/null 2>&1 || true
        "$E2E_BUILD/rolvane" --query nobody-at-all >/dev/null 2>&1 || true  # the next run
        if cmp -s CONTACT.DAT old-contact && cmp -s KEYWORD.DAT old-keyword; then :
        elif cmp -s CONTACT.DAT new-contact && cmp -s KEYWORD.DAT new-keyword; then :
        else
          e2e_fail "$verb, $call $fault at call $when: CONTACT.DAT ($(wc -c <CONTACT.DAT) bytes) and KEYWORD.DAT ($(wc -c <KEYWORD.DAT) bytes) disagree"
        fi
        faults=$((faults + 1))
      done
    done
  done
  ls -A | grep -q '\.rvtmp\.\|rolvane-intent' && e2e_fail "$verb left temporaries: $(ls -A)"
  echo "ok: $verb under $faults injected faults"
}

check_import --import-vcard cards.vcf
check_import --import-csv rows.csv

# rvconvert: contact.dat that was there stays until the complete new one replaces it.
legacy_individual() {
  printf '%s%-20s%-20s%-40s%-14s%-4s%-14s%-45s%-40s%-40s%-20s%-2s%-10s%-2s%-14s%-14s%-14s%-52s%-52s' \
    1 "$1" "$2" "" "$3" "" "" "" "" "" "" "" "" "" "" "" "" "" ""
}
for ((i = 1; i <= 10; i++)); do legacy_individual "$(printf 'Old %04d' "$i")" Ann 555; done >contacts.dat
printf '%-14s' CLIENTS >keywords.dat
printf 'what was there' >contact.dat && printf 'old keywords' >keyword.dat
cp contact.dat before-contact && cp keyword.dat before-keyword
convert_with() {  # convert_with [STRACE ARGS...]: rvconvert in the terminal, answering D
  e2e_start "$@" "$E2E_BUILD/rvconvert"
  e2e_wait_for "Press B to convert .BAK files"
  e2e_keys d
  local deadline=$((SECONDS + E2E_TIMEOUT))
  while e2e_running && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
}
convert_with
[ "$(wc -c <contact.dat)" -eq $((10 * 533)) ] || e2e_fail "rvconvert did not convert"
faults=0
for try in write:1 write:5 write:10 fsync:1 fsync:2 rename:1 rename:2; do
  call="${try%:*}" when="${try#*:}"
  {
    for fault in signal=KILL error=ENOSPC; do
      cp before-contact contact.dat && cp before-keyword keyword.dat
      # Only the calls on the converter's files count, not the terminal's writes.
      convert_with strace -f -qq -o /dev/null -P "$E2E_HOME/contact.dat.new" -P "$E2E_HOME/contact.dat" \
        -P "$E2E_HOME/keyword.dat" -e inject="$call:$fault:when=$when"
      size="$(wc -c <contact.dat)"
      cmp -s contact.dat before-contact || [ "$size" -eq $((10 * 533)) ] ||
        e2e_fail "rvconvert, $call $fault at call $when: contact.dat of $size bytes"
      cmp -s keyword.dat before-keyword || cmp -s keyword.dat keywords.dat ||
        e2e_fail "rvconvert, $call $fault at call $when: keyword.dat neither old nor a copy"
      faults=$((faults + 1))
    done
  }
done
echo "ok: rvconvert under $faults injected faults"
