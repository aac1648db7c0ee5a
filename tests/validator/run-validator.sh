#!/usr/bin/env bash
# Runs Steinberg's VST3 validator on a module and passes only when every validator test passes, with one
# known exception: "Scan Programs" may fail solely because the processor's single program has an empty
# name, which the validator reports as "has no name". Any other failed test, any other ERROR line, a crash
# or a non-zero exit that this exception does not explain fails the check.
#
# usage: run-validator.sh VALIDATOR MODULE
# Exit codes: 0 pass, 1 fail, 77 validator not installed (reported by CTest as skipped).

set -u

validator=${1:?usage: run-validator.sh VALIDATOR MODULE}
module=${2:?usage: run-validator.sh VALIDATOR MODULE}

allowed_test='Scan Programs'
allowed_error='ERROR: Programlist 000->Program 000: has no name!!!'

if [[ ! -x "$validator" ]]; then
    echo "validator not found at $validator (scripts/install-dependencies.sh installs it)"
    exit 77
fi

if [[ ! -d "$module" ]]; then
    echo "FAIL: no module at $module"
    exit 1
fi

# The module installs its factory presets into the user's folder: give it a home of its own.
home=$(mktemp -d "${TMPDIR:-/tmp}/pivra-validator-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config"
log="$home/validator.log"

HOME="$home" XDG_CONFIG_HOME="$home/.config" timeout 600 "$validator" "$module" >"$log" 2>&1
status=$?
cat "$log"
echo "-------------------------------------------------------------"

fail() {
    echo "FAIL: $*"
    exit 1
}

# The validator exits with 0 when every test passed and with -1 (255) when any failed; anything else is a
# crash, a timeout (124) or a module it could not load.
if ((status != 0 && status != 255)); then
    fail "the validator ended abnormally (exit status $status)"
fi

summary=$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed$' "$log" | tail -n 1)
[[ -n "$summary" ]] || fail "no result line: the validator did not finish (exit status $status)"

passed=$(sed -E 's/^Result: ([0-9]+) tests passed.*/\1/' <<<"$summary")
failed=$(sed -E 's/.* ([0-9]+) tests failed$/\1/' <<<"$summary")

# The name of every test whose block ends in a failure.
mapfile -t failed_tests < <(awk '
    /^\[.*\]$/ && $0 != "[Succeeded]" && $0 !~ /Failed\]$/ { name = substr($0, 2, length($0) - 2) }
    /^\[.*Failed\]$/ { print name }' "$log")

mapfile -t error_lines < <(grep -n 'ERROR' "$log" || true)

((passed > 0)) || fail "no validator test passed"
((${#failed_tests[@]} == failed)) || fail "the result line counts $failed failures, the log shows ${#failed_tests[@]}"

if ((failed == 0)); then
    ((${#error_lines[@]} == 0)) || fail "ERROR lines without a failed test: ${error_lines[*]}"
    ((status == 0)) || fail "every test passed but the validator exited with status $status"
    echo "PASS: $summary"
    exit 0
fi

((failed == 1)) && [[ "${failed_tests[0]}" == "$allowed_test" ]] \
    || fail "failed tests: ${failed_tests[*]}"

# The one failure must come from the one known ERROR line, inside that test's block.
((${#error_lines[@]} == 1)) || fail "expected only the empty program name, found ERROR lines: ${error_lines[*]}"

block=$(awk -v name="[$allowed_test]" '
    $0 == name { inside = 1 }
    inside { print }
    inside && /^\[.*(Succeeded|Failed)\]$/ { exit }' "$log")

grep -qxF "$allowed_error" <<<"$block" \
    || fail "\"$allowed_test\" failed for another reason than the empty program name"

((status == 255)) || fail "a test failed but the validator exited with status $status"

echo "PASS: $summary; the one failure is \"$allowed_test\": the single program has an empty name (accepted)"
exit 0
