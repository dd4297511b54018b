# Contacts for the terminal tests, written byte for byte as CONTACT.DAT holds them
# (533 bytes a record, fields padded with spaces). Sourced after lib.sh.

# contact_individual LAST FIRST PHONE [CATEGORY]: one record on standard output.
contact_individual() {
  printf '%s%-20s%-20s%-40s%-14s%-438s' "${4:-1}" "$1" "$2" "" "$3" ""
}

# numbered_contacts N: N public individuals "Contact 0001" ... in filing order.
numbered_contacts() {
  local i
  for ((i = 1; i <= $1; i++)); do
    contact_individual "$(printf 'Contact %04d' "$i")" "$(printf 'First %04d' "$i")" \
      "$(printf '555-%04d' "$i")"
  done
}
