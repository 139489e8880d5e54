#!/usr/bin/env bash
# scripts/ctest_rerun against a stand-in for ctest whose first run fails two tests: a test that
# fails its rerun too fails the whole, a test that passed only on its rerun is named either way,
# and a test that never failed is not.
#   tests/scripts/ctest_rerun_test.sh scripts/ctest_rerun
set -uo pipefail
script="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cat >"$work/bin/ctest" <<'STAND_IN'
#!/usr/bin/env bash
dir="" rerun=0
while [ $# -gt 0 ]; do
  case "$1" in
    --test-dir) dir="$2"; shift ;;
    --rerun-failed) rerun=1 ;;
  esac
  shift
done
mkdir -p "$dir/Testing/Temporary"
log="$dir/Testing/Temporary/LastTestsFailed.log"
if [ "$rerun" = 0 ]; then
  printf '3:Steady.Fails\n7:Flaky.OnceOnly\n' >"$log"
  exit 8
fi
rm -f "$log"
[ -n "${STEADY_PASSES:-}" ] && exit 0
printf '3:Steady.Fails\n' >"$log"
exit 8
STAND_IN
chmod +x "$work/bin/ctest"
fail() { echo "FAILED: $*"; exit 1; }

said="$(PATH="$work/bin:$PATH" "$script" "$work/build" -j 2)" && fail "a test that fails its rerun passed: $said"
grep -qx '  Flaky.OnceOnly' <<<"$said" || fail "the flaky test is not named: $said"
grep -q 'Steady.Fails' <<<"$said" && fail "a steady failure named as flaky: $said"

said="$(STEADY_PASSES=1 PATH="$work/bin:$PATH" "$script" "$work/build" -j 2)" || fail "all passed on the rerun: $said"
[ "$(grep -c '^  ' <<<"$said")" = 2 ] || fail "both tests that passed only on their rerun named: $said"
echo "ok"
