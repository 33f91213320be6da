#!/usr/bin/env bash
# Puts gravola.ini in real harm's way and checks what a new best score leaves in it:
#
#   record_writer_check.sh CHECK PROBE...
#
# PROBE... runs record_probe (natively, or as "wine record_probe.exe"); CHECK is one of
#   full-disk      the file on a full 256 KiB tmpfs: the old record stays whole
#   unreadable     a file the player may not read, in a folder they may write: it stays as it was
#   forced-writes  (under Wine) the new file is flushed to disk and moved with write-through
#   fifo           a FIFO at gravola.ini: the probe reads no record and ends; natively the FIFO is replaced by the
#                  new record, under Wine it stays (Wine neither deletes nor moves over a FIFO) and nothing is added
#   lock-link      a link to nowhere at the lock file's name: the save goes on, and nothing is made where it points
#   lock-link-held a link at the lock file's name to a lock file held in another folder: it is no lock, so the save
#                  goes on without waiting, and neither the link nor the file it points to changes
#   leftover-links links planted at crashed saves' names, to a file outside the folder and to one inside: each
#                  link and its target stay as they were, while a crashed save's own leftover beside them goes
#   shared-lock    (under Wine, with GRAVOLA_NATIVE_RECORD_PROBE naming the native probe) gravola.exe's writer and
#                  the native one take the same lock: while either holds it the other's save gives up
# Exits 77, with the reason, where this machine cannot make the fault real.
set -u

if [ "$#" -lt 2 ]; then
    echo "usage: $0 full-disk|unreadable|forced-writes|fifo|lock-link|lock-link-held|leftover-links|shared-lock" \
        "PROBE..." >&2
    exit 2
fi
check=$1
shift

skip() {
    echo "skipped: $*"
    exit 77
}

source "$(dirname "$0")/../support/shell_test.sh"
chmod 755 "$work"  # the other user must reach the folder inside
mounted=""
other_prefix=""
holder_pid=""
release_what_the_check_holds() {
    [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
    if [ -n "$other_prefix" ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups env WINEPREFIX="$other_prefix" wineserver -k \
            >/dev/null 2>&1
    fi
    [ -n "$mounted" ] && umount "$mounted"
}
on_exit release_what_the_check_holds

under_wine=0
[ "$(basename "$1")" = wine ] && under_wine=1

# Wine's relay trace of kernel32's file calls, one line each: the call, its file name or handle (the move: both
# names and the flags), and the value it returned.
file_calls() {
    awk '
        function field(pattern) {
            if (!match($0, pattern)) return ""
            return substr($0, RSTART, RLENGTH)
        }
        /:Call KERNEL32\.(CreateFile[AW]|WriteFile|FlushFileBuffers|CloseHandle|MoveFileExA)\(/ {
            name = field("\\.[A-Za-z]+\\("); name = substr(name, 2, length(name) - 2)
            if (name == "CreateFileW") {
                argument = field("L\"[^\"]*\""); argument = substr(argument, 3, length(argument) - 3)
            } else if (name == "CreateFileA") {
                argument = field("\"[^\"]*\""); argument = substr(argument, 2, length(argument) - 2)
            } else if (name == "MoveFileExA") {
                argument = $0
                gsub(/^[^(]*\(|\) ret=.*$|[0-9a-f]+ "/, "", argument)
                gsub(/",/, " ", argument)
            } else {
                # From the call itself: output of another thread may share the line.
                argument = field(name "\\([0-9a-f]+"); argument = substr(argument, length(name) + 2)
            }
            pending[name] = argument
        }
        /:Ret  KERNEL32\.(CreateFile[AW]|WriteFile|FlushFileBuffers|CloseHandle|MoveFileExA)\(\)/ {
            name = field("\\.[A-Za-z]+\\("); name = substr(name, 2, length(name) - 2)
            value = field("retval=[0-9a-f]+"); value = substr(value, 8)
            print name, pending[name], value
        }'
}

# Runs the probe in the folder, as given and with a new best of 8 for "probe"; fails unless it said it was done.
# A probe that blocks is stopped by a watchdog, so that it fails rather than hangs.
run_probe() {
    local folder=$1
    shift
    (cd "$folder" && timeout --kill-after=5 60 "$@" 8 probe) >"$work/probe.out" 2>&1
    grep -q "^record_probe: done" "$work/probe.out" ||
        fail "the probe did not finish: $(grep -v '^ALSA lib' "$work/probe.out" | head -5)"
}

# Waits until the holder started in the background says it holds the lock; fails with the reason and what it said.
wait_for_holder() {
    for _ in $(seq 300); do
        grep -q "^record_probe: holding the lock" "$work/holder.out" && return 0
        sleep 0.1
    done
    fail "$1: $(head -3 "$work/holder.out")"
}

expect_folder() {
    local folder=$1 expected_entries=$2 expected_bytes=$3
    local got_entries got_bytes
    got_entries=$(ls -A "$folder" | tr '\n' ' ' | sed 's/ $//')
    got_bytes=$(od -An -c "$folder/gravola.ini" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
    local want_bytes
    want_bytes=$(printf '%s' "$expected_bytes" | od -An -c | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
    [ "$got_entries" = "$expected_entries" ] ||
        fail "expected the entries [$expected_entries], got [$got_entries]"
    [ "$got_bytes" = "$want_bytes" ] || fail "expected gravola.ini \"$want_bytes\", got \"$got_bytes\""
}

case "$check" in
full-disk)
    [ "$(id -u)" -eq 0 ] || skip "mounting a small tmpfs needs root"
    disk="$work/disk"
    mkdir "$disk"
    mount -t tmpfs -o size=256k tmpfs "$disk" 2>"$work/mount.err" ||
        skip "cannot mount a tmpfs here: $(cat "$work/mount.err")"
    mounted=$disk
    printf '1 keeper\t' 2>/dev/null >"$disk/gravola.ini" || skip "cannot write into a tmpfs mounted here"
    cat /dev/zero >"$disk/filler" 2>/dev/null
    if printf x >>"$disk/filler" 2>/dev/null; then
        fail "the tmpfs took another byte after it was filled"
    fi
    run_probe "$disk" "$@"
    expect_folder "$disk" "filler gravola.ini gravola.ini.lock" $'1 keeper\t'
    ;;
unreadable)
    [ "$(id -u)" -eq 0 ] || skip "making a file another user cannot read needs root"
    command -v setpriv >/dev/null || skip "setpriv is not installed"
    id nobody >/dev/null 2>&1 && getent group nogroup >/dev/null || skip "no user nobody or group nogroup"
    as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    folder="$work/play"
    mkdir "$folder"
    chown nobody:nogroup "$folder"
    printf '99999 keeper\t' >"$folder/gravola.ini"
    chmod 000 "$folder/gravola.ini"
    if "${as_nobody[@]}" cat "$folder/gravola.ini" >/dev/null 2>&1; then
        skip "user nobody can still read a root-owned file of mode 000"
    fi
    environment=()
    if [ "$under_wine" -eq 1 ]; then
        # Wine runs only in a prefix its user owns: a copy of this session's prefix, handed to nobody.
        [ -n "${WINEPREFIX:-}" ] || skip "no Wine prefix: run this under tests/wine/session.sh"
        other_prefix="$work/prefix"
        cp -a "$WINEPREFIX/." "$other_prefix/" && rm -f "$other_prefix/wineserver" &&
            chown -R nobody:nogroup "$other_prefix" || skip "cannot copy the Wine prefix for user nobody"
        mkdir "$work/home" && chown nobody:nogroup "$work/home"
        environment=(env -u DISPLAY WINEPREFIX="$other_prefix" HOME="$work/home")
    fi
    run_probe "$folder" "${as_nobody[@]}" "${environment[@]}" "$@"
    expect_folder "$folder" "gravola.ini gravola.ini.lock" $'99999 keeper\t'
    owner_and_mode=$(stat -c '%U %a' "$folder/gravola.ini")
    [ "$owner_and_mode" = "root 0" ] || fail "expected the file still owned by root with mode 000, got $owner_and_mode"
    ;;
forced-writes)
    [ "$under_wine" -eq 1 ] || skip "the forced writes are observed through Wine's relay trace"
    folder="$work/play"
    mkdir "$folder"
    printf '1 keeper\t' >"$folder/gravola.ini"
    (cd "$folder" && WINEDEBUG=+relay "$@" 8 probe >/dev/null 2>"$work/relay.log")
    expect_folder "$folder" "gravola.ini gravola.ini.lock" $'8 probe\t'
    # The kernel calls on the new file, from its creation under a fresh name beside gravola.ini on, as
    # "call handle-or-arguments result".
    calls=$(file_calls <"$work/relay.log" | sed -n '/^CreateFileA gravola\.ini\.[0-9a-f]*-[0-9a-f]*\.tmp /,$p')
    new_file=$(printf '%s\n' "$calls" | sed -n '1s/^CreateFileA \([^ ]*\) .*/\1/p')
    handle=$(printf '%s\n' "$calls" | sed -n '1s/.* //p')
    got=$(printf '%s\n' "$calls" | grep -F -e " $handle " -e " $new_file " | tr '\n' ';')
    # MOVEFILE_REPLACE_EXISTING (1) | MOVEFILE_WRITE_THROUGH (8); every call succeeds.
    expected="CreateFileA $new_file $handle;WriteFile $handle 00000001;FlushFileBuffers $handle 00000001;"
    expected+="CloseHandle $handle 00000001;MoveFileExA $new_file gravola.ini 00000009 00000001;"
    if [ -z "$handle" ] || [ "$got" != "$expected" ]; then
        fail "expected the calls [$expected], got [$got]; the trace's lines on the new file and its flush:
$(grep -E 'gravola\.ini\.|FlushFileBuffers' "$work/relay.log" | head -20)"
    fi
    ;;
fifo)
    folder="$work/play"
    mkdir "$folder"
    mkfifo "$folder/gravola.ini" || skip "cannot make a FIFO here"
    run_probe "$folder" "$@"
    grep -q "^record_probe: read no record" "$work/probe.out" ||
        fail "expected the FIFO read as no record, got: $(grep '^record_probe: read' "$work/probe.out")"
    if [ "$under_wine" -eq 1 ]; then
        # Measured under Wine 8: DeleteFileA fails with ERROR_INVALID_PARAMETER and MoveFileExA with
        # ERROR_ACCESS_DENIED on a FIFO, so the save fails and must leave nothing of its own.
        [ -p "$folder/gravola.ini" ] || fail "expected the FIFO to stay under Wine"
        [ "$(ls -A "$folder" | tr '\n' ' ')" = "gravola.ini gravola.ini.lock " ] ||
            fail "expected only gravola.ini and its lock file, got [$(ls -A "$folder" | tr '\n' ' ')]"
    elif [ -f "$folder/gravola.ini" ] && [ ! -L "$folder/gravola.ini" ]; then
        expect_folder "$folder" "gravola.ini gravola.ini.lock" $'8 probe\t'
    else
        fail "expected gravola.ini replaced by a regular file, got $(stat -c %F "$folder/gravola.ini" 2>&1)"
    fi
    ;;
lock-link)
    folder="$work/play"
    mkdir "$folder"
    ln -s "$work/made-through-the-link" "$folder/gravola.ini.lock"
    run_probe "$folder" "$@"
    [ -L "$folder/gravola.ini.lock" ] || fail "the link at the lock file's name was replaced"
    [ ! -e "$work/made-through-the-link" ] || fail "a file was made where the link at the lock file's name points"
    expect_folder "$folder" "gravola.ini gravola.ini.lock" $'8 probe\t'
    ;;
lock-link-held)
    other="$work/other"
    folder="$work/play"
    mkdir "$other" "$folder"
    (cd "$other" && exec "$@" hold 30) >"$work/holder.out" 2>&1 &
    holder_pid=$!
    wait_for_holder "the holder did not take the lock in the other folder"
    ln -s "$other/gravola.ini.lock" "$folder/gravola.ini.lock"
    run_probe "$folder" "$@"
    grep -q "^record_probe: saved" "$work/probe.out" ||
        fail "the save waited on the lock of the file the link points to, and gave up"
    [ -L "$folder/gravola.ini.lock" ] || fail "the link at the lock file's name was replaced"
    [ -f "$other/gravola.ini.lock" ] && [ ! -s "$other/gravola.ini.lock" ] ||
        fail "the lock file the link points to changed"
    expect_folder "$folder" "gravola.ini gravola.ini.lock" $'8 probe\t'
    ;;
leftover-links)
    folder="$work/play"
    mkdir "$folder"
    # 7ffffff0 is no process's id on either system; the names are the writer's own for gravola.ini.
    printf 'the thesis\n' >"$work/thesis.txt"
    printf 'the notes\n' >"$folder/notes.txt"
    ln -s "$work/thesis.txt" "$folder/gravola.ini.7ffffff0-0.tmp"
    ln -s notes.txt "$folder/gravola.ini.7ffffff0-1.tmp"
    printf '1 half' >"$folder/gravola.ini.7ffffff0-2.tmp"
    run_probe "$folder" "$@"
    [ "$(cat "$work/thesis.txt" 2>&1)" = "the thesis" ] ||
        fail "the file outside the folder that a planted link points to was removed or changed"
    [ "$(cat "$folder/notes.txt" 2>&1)" = "the notes" ] ||
        fail "the file inside the folder that a planted link points to was removed or changed"
    [ -L "$folder/gravola.ini.7ffffff0-0.tmp" ] && [ -L "$folder/gravola.ini.7ffffff0-1.tmp" ] ||
        fail "a planted link was removed: [$(ls -A "$folder" | tr '\n' ' ')]"
    [ ! -e "$folder/gravola.ini.7ffffff0-2.tmp" ] || fail "the crashed save's own leftover stayed"
    expect_folder "$folder" \
        "gravola.ini gravola.ini.7ffffff0-0.tmp gravola.ini.7ffffff0-1.tmp gravola.ini.lock notes.txt" $'8 probe\t'
    ;;
shared-lock)
    [ "$under_wine" -eq 1 ] || skip "the lock shared with gravola.exe is seen only under Wine"
    native=${GRAVOLA_NATIVE_RECORD_PROBE:-}
    [ -x "$native" ] || skip "no native record_probe (GRAVOLA_NATIVE_RECORD_PROBE) to share the lock with"
    folder="$work/play"
    mkdir "$folder"
    # One program holds the lock as in the middle of its save; the other's save must give up and keep the record.
    for holder in native windows; do
        printf '300 keeper\t' >"$folder/gravola.ini"
        if [ "$holder" = native ]; then
            (cd "$folder" && exec "$native" hold 30) >"$work/holder.out" 2>&1 &
        else
            (cd "$folder" && exec "$@" hold 30) >"$work/holder.out" 2>&1 &
        fi
        holder_pid=$!
        wait_for_holder "the $holder holder did not take the lock"
        if [ "$holder" = native ]; then run_probe "$folder" "$@"; else run_probe "$folder" "$native"; fi
        grep -q "^record_probe: not saved" "$work/probe.out" ||
            fail "while the $holder program held the lock the other saved all the same"
        expect_folder "$folder" "gravola.ini gravola.ini.lock" $'300 keeper\t'
        kill -KILL "$holder_pid" 2>/dev/null
        wait "$holder_pid" 2>/dev/null
        holder_pid=""
    done
    # Neither holds it now, though each holder was killed: the save goes through.
    printf '1 keeper\t' >"$folder/gravola.ini"
    run_probe "$folder" "$@"
    expect_folder "$folder" "gravola.ini gravola.ini.lock" $'8 probe\t'
    ;;
*)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac

echo "ok: $check"
