# ./run builds quietly: the build's output goes to build/build.log and is shown only
# when the build fails. A stand-in cmake plays the build, so no real build is made.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
copy="$E2E_DIR/repo"
mkdir -p "$copy/scripts" "$E2E_DIR/bin"
cp "$repo/run" "$copy/run"
cp "$repo/scripts/packages.sh" "$copy/scripts/"
cat >"$E2E_DIR/bin/cmake" <<'STUB'
#!/bin/sh
echo "[1/2] Building CXX object noise.o"
[ -n "${STUB_FAIL:-}" ] && [ "$1" = "--build" ] && { echo "error: the build broke"; exit 1; }
if [ "$1" = "--build" ]; then
  mkdir -p "$2"
  printf '#!/bin/sh\necho "rolvane started in $(pwd)"\n' >"$2/rolvane"
  chmod +x "$2/rolvane"
fi
exit 0
STUB
chmod +x "$E2E_DIR/bin/cmake"

out="$(PATH="$E2E_DIR/bin:$PATH" ROLVANE_HOME="$E2E_HOME" "$copy/run" 2>&1)" ||
  e2e_fail "./run failed: $out"
[ "$out" = "rolvane started in $E2E_HOME" ] || e2e_fail "./run printed more than the program: '$out'"
grep -q "Building CXX object" "$copy/build/build.log" || e2e_fail "the build's output is not in build/build.log"
echo "ok: ./run builds quietly"

status=0
out="$(STUB_FAIL=1 PATH="$E2E_DIR/bin:$PATH" ROLVANE_HOME="$E2E_HOME" "$copy/run" 2>&1)" || status=$?
[ "$status" = 1 ] || e2e_fail "a failed build ended ./run with status $status"
case "$out" in *"error: the build broke"*"build.log"*) ;; *) e2e_fail "a failed build did not show its output: '$out'" ;; esac
case "$out" in *"rolvane started"*) e2e_fail "./run started the program after a failed build" ;; esac
echo "ok: ./run shows a failed build"
