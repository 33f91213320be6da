# Sourced by the shell tests: fail, and a private folder $work removed at exit after the test's own cleanups.
#
#   source "$(dirname "$0")/../support/shell_test.sh"
#   on_exit stop_server     # run at exit, before $work goes; the last added runs first

work=$(mktemp -d "${TMPDIR:-/tmp}/gravola-test.XXXXXX") || {
    echo "FAIL: no private folder could be made" >&2
    exit 1
}
exit_cleanups=()
cleaning_up=no
failed_in_cleanup=no

# Says what is wrong on stderr and ends the test with exit code 1. Inside a cleanup at exit it only marks the test
# failed, so that the cleanups after it and the removal of $work still run.
fail() {
    echo "FAIL: $*" >&2
    if [[ $cleaning_up == yes ]]; then
        failed_in_cleanup=yes
        return 1
    fi
    exit 1
}

# Adds a command line, evaluated at exit, to the cleanups.
on_exit() {
    exit_cleanups+=("$*")
}

run_exit_cleanups() {
    local status=$? index
    cleaning_up=yes
    for ((index = ${#exit_cleanups[@]} - 1; index >= 0; index--)); do
        eval "${exit_cleanups[index]}"
    done
    rm -rf "$work"
    [[ $failed_in_cleanup == yes && $status -eq 0 ]] && status=1
    exit "$status"
}
trap run_exit_cleanups EXIT

# The game window's title as the build at <build dir> made it, read from its generated header so that no test
# types it again.
window_title_of() {
    local header=$1/generated/gravola_version.h title
    title=$(sed -n 's/^#define GRAVOLA_WINDOW_TITLE "\(.*\)"$/\1/p' "$header" 2>/dev/null)
    [[ -n $title ]] || fail "no window title in $header"
    echo "$title"
}
