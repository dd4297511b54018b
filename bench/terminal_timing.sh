# F5 and F6 as a user meets them: rolvane in tmux at 80x25 on N contacts (default
# 100,000; F5 on them in random order, F6 finding nothing), from the key sent to the
# finished screen reaching the terminal, the median of RUNS runs (default 5); next to a
# plain read, copy and sync of the same file and `rolvane --query` finding nothing.
#   bash bench/terminal_timing.sh BUILD_DIR [N] [RUNS]
# BUILD_DIR holds rolvane and rvgenerate; a release build gives the figures to quote.
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh" "${1:?usage: bash $0 BUILD_DIR [N] [RUNS]}"
n="${2:-100000}" runs="${3:-5}"
E2E_TIMEOUT=60
"$E2E_BUILD/rvgenerate" "$n" "$E2E_DIR/random.dat" --seed 7 || e2e_fail "rvgenerate"

# key_to KEY TEXT: sends KEY (a tmux key name) and gives the milliseconds until TEXT
# reached the terminal, once the screen shows it.
key_to() {
  e2e_watch_for "$2"
  local started
  started=$(e2e_now_ms)
  e2e_keys "$1"
  e2e_wait_for "$2"
  echo $(($(e2e_seen_ms) - started))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
f5=() f6=() plain=() query=()
for ((run = 0; run < runs; run++)); do
  cp "$E2E_DIR/random.dat" "$E2E_HOME/CONTACT.DAT"
  started=$(e2e_now_ms)
  cat "$E2E_HOME/CONTACT.DAT" >"$E2E_DIR/copy.dat"
  sync "$E2E_DIR/copy.dat"
  plain+=($(($(e2e_now_ms) - started)))
  started=$(e2e_now_ms)
  (cd "$E2E_HOME" && "${E2E_ENV[@]}" "$E2E_BUILD/rolvane" --query QQXQQ >/dev/null)
  query+=($(($(e2e_now_ms) - started)))

  e2e_start "$E2E_BUILD/rolvane"
  e2e_wait_for " RECORDS"
  f5+=($(key_to F5 "DONE!"))
  e2e_keys Enter
  e2e_wait_for " RECORDS"
  e2e_keys F6
  e2e_wait_for "Find what?: "
  e2e_type "QQXQQ"
  f6+=($(key_to Enter "RECORDS"))
  e2e_quit
done
echo "contacts: $n, runs: $runs (ms, each run, then the median)"
echo "F5 (random order):        ${f5[*]}: $(median "${f5[@]}")"
echo "plain read, copy, sync:   ${plain[*]}: $(median "${plain[@]}")"
echo "F6 (no match):            ${f6[*]}: $(median "${f6[@]}")"
echo "rolvane --query no match: ${query[*]}: $(median "${query[@]}")"
