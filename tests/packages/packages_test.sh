#!/usr/bin/env bash
# What a player downloads, as a player gets it: scripts/package.sh makes the same bytes twice; the Debian package
# passes lintian, installs with its dependencies, plays from PATH keeping its record in the player's folder and
# purges to the last file, leaving the record; the Windows zip, unpacked anywhere, plays under Wine and keeps its
# record beside gravola.exe. The machine ends with the packages it had.
# Usage: packages_test.sh <native build dir> <Windows build dir>   (run from the top of the tree)
set -uo pipefail
root=$PWD
native_build=$(readlink -f "$1")
windows_build=$(readlink -f "$2")
driver=$native_build/tests/scenarios/gravola_scenarios
inspect=$windows_build/tests/scenarios/inspect.exe

source "$(dirname "$0")/../support/shell_test.sh"
installed_here=no
packages_before=""

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo -n)
apt_get() {
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"
}
installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}
# Whatever the install brought in goes again, gravola first; what the machine had stays.
restore_machine() {
    [[ $installed_here == yes ]] || return 0
    installed_here=no
    local added
    added=$(comm -13 <(echo "$packages_before") <(installed_packages))
    if [[ -n $added ]]; then
        # shellcheck disable=SC2086
        apt_get purge $added >"$work/restore.log" 2>&1 || { cat "$work/restore.log"; fail "could not purge $added"; }
    fi
    [[ -z $(comm -3 <(echo "$packages_before") <(installed_packages)) ]] ||
        fail "the machine's packages differ from before the test: $(comm -3 <(echo "$packages_before") <(installed_packages) | tr '\n' ' ')"
}
on_exit restore_machine

# Runs one scenario of the black-box driver with the given settings (before the driver, through env, or through
# a session wrapper as its first words); fails unless exactly that one passed.
run_scenario() {
    local scenario=$1
    shift
    local log=$work/scenario-$scenario.log
    "$@" "$driver" --gtest_filter="$scenario" >"$log" 2>&1
    local rc=$?
    if [[ $rc -ne 0 ]] || ! grep -q '^\[  PASSED  \] 1 test\.' "$log" || grep -q '^\[  SKIPPED \]' "$log"; then
        cat "$log"
        fail "the scenario $scenario did not pass (exit code $rc)"
        return 1
    fi
}

# Says which files under the folder name this tree's path: a build path kept inside an archive.
expect_no_build_path() {
    local what=$1 folder=$2 found
    found=$(grep -rlF "$root" "$folder")
    [[ -z $found ]] || fail "$what: the build path $root is inside $(echo "$found" | tr '\n' ' ')"
}

source "$root/scripts/common.sh"  # the names of the cues

# Fails for each file of the archive whose mode is not 644 (a folder's, 755): what a player unpacks is no program
# to run, and gravola.exe is one for Windows, which keeps no modes.
expect_mode_644() {
    local odd
    # An entry's line has the zip version (3.0) second; the archive's header and footer lines have none.
    odd=$(zipinfo "$1" | awk '$2 ~ /^[0-9]+\.[0-9]+$/ && $1 != "-rw-r--r--" && $1 != "drwxr-xr-x" { print $1, $NF }')
    [[ -z $odd ]] || fail "$1 holds files not of mode 644: $(echo $odd)"
}

# --- Twice the same bytes.
if ! bash scripts/package.sh >"$work/package-1.log" 2>&1; then
    cat "$work/package-1.log"
    echo "FAIL: scripts/package.sh did not finish"
    exit 1
fi
deb=$(echo dist/gravola_*_amd64.deb)
zip=$(echo dist/gravola-*-win32.zip)
[[ -f $deb && -f $zip ]] || { echo "FAIL: package.sh made no .deb or no win32 .zip in dist/: $(ls dist)"; exit 1; }
archives=("$deb" "$zip")
[[ -f $(echo dist/gravola-*-web.zip) ]] && archives+=("$(echo dist/gravola-*-web.zip)")
mkdir "$work/first"
cp "${archives[@]}" "$work/first/"
sleep 1  # a stamp taken from the clock would differ now
# Linked again, so that a time the linker writes into a program shows too.
rm -f build/package-native/gravola build/package-windows/shell/gravola.exe
bash scripts/package.sh >"$work/package-2.log" 2>&1 || { cat "$work/package-2.log"; fail "the second package.sh failed"; }
for archive in "${archives[@]}"; do
    cmp -s "$work/first/${archive#dist/}" "$archive" || fail "$archive differs from the first run's: $(cmp "$work/first/${archive#dist/}" "$archive" 2>&1)"
done
listed=$(cut -d' ' -f3 dist/SHA256SUMS | sort)
[[ $listed == "$(printf '%s\n' "${archives[@]#dist/}" | sort)" ]] || fail "SHA256SUMS lists [$listed], not the archives"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the archives"

# --- The Debian package as a file.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian reports an error"; }
grep '^E:' "$work/lintian.log" && fail "lintian reports errors"
dpkg-deb -x "$deb" "$work/deb"
expect_no_build_path "the .deb" "$work/deb"
report=$(appstreamcli validate --no-net "$work"/deb/usr/share/metainfo/*.metainfo.xml 2>&1) ||
    fail "appstreamcli refuses the metainfo: $report"
report=$(desktop-file-validate "$work/deb/usr/share/applications/gravola.desktop" 2>&1)
[[ $? -eq 0 && -z $report ]] || fail "desktop-file-validate finds fault with the desktop entry: $report"
report=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$work/deb/usr/share/man/man6/gravola.6.gz" 2>&1 >/dev/null)
[[ -z $report ]] || fail "man warns about the manual page: $report"
# What the program links, the faces it draws with, and what SDL opens by itself to make a window on a Wayland
# compositor: EGL with a vendor, and a libdecor plugin, without which the window never shows its picture.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libsdl2-2.0-0 libfreetype6 fonts-wine libegl1 "libegl-mesa0 | libegl-vendor" \
              "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1"; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends [$depends] does not name $needed"
done
[[ $(dpkg-deb -f "$deb" Recommends) == libgl1-mesa-dri ]] ||
    fail "Recommends [$(dpkg-deb -f "$deb" Recommends)] is not Mesa's drivers, libgl1-mesa-dri"

# --- Installed, played from PATH, purged.
user_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games  # Debian's for a user, as /etc/profile sets it
if [[ ${#sudo[@]} -gt 0 ]] && ! sudo -n true 2>/dev/null; then
    echo "skipped installing the .deb: neither root nor a password-less sudo"
elif dpkg-query -W -f='${Status}' gravola 2>/dev/null | grep -q 'installed'; then
    echo "skipped installing the .deb: a gravola package is installed already, and this test would replace it"
else
    packages_before=$(installed_packages)
    installed_here=yes
    if ! apt_get install "./$deb" >"$work/install.log" 2>&1; then
        cat "$work/install.log"
        fail "apt-get install ./$deb failed"
    else
        [[ $(dpkg-query -W -f='${Status} ${Version}' gravola) == "install ok installed $(dpkg-deb -f "$deb" Version)" ]] ||
            fail "gravola is not installed at the package's version"
        # Each dependency by name, its version left to apt: none may be missing after the install; of alternatives,
        # one at least, by its name or by a package that provides it.
        provided=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Provides}\n' |
            awk '$1 == "ii" { $1 = ""; print }' | sed 's/([^)]*)//g; s/,/ /g' | tr ' ' '\n' | sort -u)
        IFS=',' read -ra needed_list <<<"$(dpkg-deb -f "$deb" Depends)"
        for needed in "${needed_list[@]}"; do
            alternatives=$(echo "$needed" | sed 's/([^)]*)//g; s/ //g; s/|/ /g')
            found=no
            for alternative in $alternatives; do
                grep -qxF "$alternative" <<<"$provided" && found=yes
            done
            [[ $found == yes ]] || fail "the dependency $needed is not installed after apt-get install"
        done
        # Its files and links, and the folders of its own name, which no other package shares.
        mapfile -t owned < <(dpkg -L gravola | while read -r path; do
            [[ -f $path || -L $path || ( -d $path && ${path##*/} == gravola ) ]] && echo "$path"
        done)
        [[ ${#owned[@]} -gt 0 ]] || fail "dpkg -L gravola lists no files"
        [[ $(PATH=$user_path command -v gravola) == /usr/games/gravola ]] ||
            fail "gravola on a player's PATH is \"$(PATH=$user_path command -v gravola)\", not /usr/games/gravola"
        exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/gravola.desktop)
        [[ $(PATH=$user_path command -v "${exec_line%% *}") == /usr/games/gravola ]] ||
            fail "the desktop entry's Exec=$exec_line does not start /usr/games/gravola"

        # As the player starts it: by name, from PATH, with no XDG_DATA_HOME, so the folder is HOME's (a home that
        # exists, as a player's does: the launcher makes no home of its own).
        home=$work/home
        mkdir -p "$home"
        folder=$home/.local/share/gravola
        as_player=(env -u XDG_DATA_HOME HOME="$home" PATH="$user_path" GRAVOLA_TARGET=native GRAVOLA_PROGRAM=gravola
                   GRAVOLA_PLAYER_FOLDER="$folder" GRAVOLA_ARTIFACTS="$work")
        run_scenario GravolaTest.UnderWindows98TheFirstPictureShowsAnIdleGameWithoutWarning "${as_player[@]}"
        for cue in "${cue_files[@]}"; do
            cmp -s "/usr/share/gravola/$cue" "$folder/$cue" || fail "the player's folder has no installed cue $cue"
        done
        run_scenario GameOverTest.HoldingDownEndsTheGameAndEnterRecordsAnonymous "${as_player[@]}"
        [[ $(cat "$folder/gravola.ini" 2>/dev/null) =~ ^[0-9]+\ Anonymous$'\t'$ ]] ||
            fail "after a game the player's folder holds no record: [$(cat "$folder/gravola.ini" 2>/dev/null)]"
        cp -p "$folder/gravola.ini" "$work/record"

        if ! apt_get purge gravola >"$work/purge.log" 2>&1; then
            cat "$work/purge.log"
            fail "apt-get purge gravola failed"
        fi
        [[ -z $(dpkg-query -W -f='${Status}' gravola 2>/dev/null | grep -v '^unknown ok not-installed$') ]] ||
            fail "dpkg still knows gravola after the purge: $(dpkg-query -W -f='${Status}' gravola)"
        for path in "${owned[@]}"; do
            [[ -e $path || -L $path ]] && fail "the purge left $path"
        done
        cmp -s "$work/record" "$folder/gravola.ini" || fail "the purge changed or removed the player's record"
    fi
    restore_machine
fi

# --- The web zip: one folder of the site with our licence, and the faces' licence since gravola.data packs them.
web_zip=$(echo dist/gravola-*-web.zip)
if [[ ! -f $web_zip ]]; then
    ! command -v emcc >/dev/null || fail "Emscripten is installed, yet package.sh made no web zip"
else
    folder=${web_zip#dist/}
    folder=${folder%.zip}
    names=$(zipinfo -1 "$web_zip")
    outside=$(grep -v "^$folder/" <<<"$names")
    [[ -z $outside ]] || fail "$web_zip holds files outside its folder $folder/: $(echo $outside)"
    for needed in index.html page.css page.js gravola.js gravola.wasm gravola.data service_worker.js \
                  gravola.webmanifest favicon.ico gravola-192.png gravola-512.png LICENSE LGPL-2.1 copyright; do
        grep -qxF "$folder/$needed" <<<"$names" || fail "$web_zip has no $folder/$needed"
    done
    expect_mode_644 "$web_zip"
    mkdir "$work/web"
    (cd "$work/web" && unzip -q "$root/$web_zip") || fail "unzip refuses $web_zip"
    expect_no_build_path "the web zip" "$work/web"
    cmp -s "$work/web/$folder/LICENSE" LICENSE || fail "the web zip's LICENSE is not ours"
    cmp -s "$work/web/$folder/LGPL-2.1" /usr/share/common-licenses/LGPL-2.1 ||
        fail "the web zip's LGPL-2.1 is not the licence's text"
    cmp -s "$work/web/$folder/copyright" packaging/copyright || fail "the web zip's copyright is not packaging/copyright"
fi
# The .deb carries no face, but its copyright is the one of all three, whose LGPL stanza points at Debian's text.
cmp -s "$work/deb/usr/share/doc/gravola/copyright" packaging/copyright || fail "the .deb's copyright is not packaging/copyright"
grep -qF /usr/share/common-licenses/LGPL-2.1 packaging/copyright ||
    fail "packaging/copyright does not refer to /usr/share/common-licenses/LGPL-2.1"
# What the toolchains link into gravola.exe and gravola.wasm has a stanza of its own, and each licence a stanza that
# holds its text or points at Debian's.
stanza_of() { awk -v files="Files: $1" '$0 == files { found = 1; next } found && /^$/ { exit } found' packaging/copyright; }
for row in "gravola.exe|mingw-w64|ZPL-2.1" "gravola.exe|Free Software Foundation|GCC-Runtime-Library-exception-3.1" \
           "gravola.wasm gravola.js|Emscripten Authors|Expat" "gravola.wasm gravola.js|Rich Felker|FSFULLR~Sun" \
           "gravola.wasm gravola.js|LLVM Project|Apache-2.0 with LLVM exception"; do
    IFS='|' read -r files holder licence <<<"$row"
    stanza=$(stanza_of "$files")
    [[ -n $stanza ]] || { fail "packaging/copyright has no stanza for $files"; continue; }
    grep -qF "$holder" <<<"$stanza" || fail "the stanza of $files in packaging/copyright names no $holder"
    grep -q "^License: .*$licence" <<<"$stanza" || fail "the stanza of $files in packaging/copyright is not under $licence"
done
for licence in ZPL-2.1 public-domain "GPL-3+ with GCC-Runtime-Library-exception-3.1" FSFULLR~Sun \
               "Apache-2.0 with LLVM exception"; do
    grep -qxF "License: $licence" packaging/copyright || fail "packaging/copyright holds no text of $licence"
done
grep -qF /usr/share/common-licenses/GPL-3 packaging/copyright ||
    fail "packaging/copyright does not refer to /usr/share/common-licenses/GPL-3"
grep -qF /usr/share/common-licenses/Apache-2.0 packaging/copyright ||
    fail "packaging/copyright does not refer to /usr/share/common-licenses/Apache-2.0"

# --- The Windows zip, unpacked into an empty folder and played there under Wine.
unzipped=$work/unzipped
mkdir "$unzipped"
(cd "$unzipped" && unzip -q "$root/$zip") || fail "unzip refuses $zip"
expected=$(printf '%s\n' "${cue_files[@]}" gravola.exe copyright.txt license.txt readme.txt | sort)
got=$(cd "$unzipped" && find . -mindepth 1 | sed 's|^\./||' | sort)
[[ $got == "$expected" ]] || fail "the zip holds [$(echo $got)], not [$(echo $expected)]"
expect_mode_644 "$zip"
expect_no_build_path "the win32 zip" "$unzipped"
for text in readme.txt license.txt copyright.txt; do
    lines=$(wc -l <"$unzipped/$text")
    [[ $lines -gt 0 && $(grep -c $'\r$' "$unzipped/$text") -eq $lines ]] ||
        fail "$text does not end every one of its $lines lines with CR LF"
done
cmp -s <(tr -d '\r' <"$unzipped/license.txt") LICENSE || fail "license.txt in the win32 zip is not LICENSE"
cmp -s <(tr -d '\r' <"$unzipped/copyright.txt") packaging/copyright ||
    fail "copyright.txt in the win32 zip is not packaging/copyright"
# The keys, the record, and what stands between today's Windows and the first game: the warning box, SmartScreen,
# Smart App Control and checking the download.
for word in gravola.ini Left Space Warning "More info" "Run anyway" "Smart App Control" SHA256SUMS; do
    grep -q "$word" "$unzipped/readme.txt" || fail "readme.txt does not mention $word"
done
# Notepad wraps no lines unless told to, and a console window is 80 columns wide.
long_lines=$(tr -d '\r' <"$unzipped/readme.txt" | awk 'length >= 80 { print NR }')
[[ -z $long_lines ]] || fail "readme.txt has lines of 80 columns or more: $(echo $long_lines)"
if [[ ! -f $inspect ]]; then
    fail "no inspector at $inspect: build the Windows tree first"
else
    under_wine=(env GRAVOLA_TARGET=wine GRAVOLA_EXE="$unzipped/gravola.exe" GRAVOLA_INSPECT="$inspect"
                GRAVOLA_PLAYER_FOLDER="$unzipped" GRAVOLA_ARTIFACTS="$work"
                GRAVOLA_WINE_TEMPLATE="$windows_build/tests/wine/prefix-template" bash "$root/tests/wine/session.sh")
    run_scenario GravolaTest.UnderWindows98TheFirstPictureShowsAnIdleGameWithoutWarning "${under_wine[@]}"
    [[ ! -e $unzipped/gravola.ini ]] || fail "gravola.ini appeared beside gravola.exe before any game"
    run_scenario GameOverTest.HoldingDownEndsTheGameAndEnterRecordsAnonymous "${under_wine[@]}"
    [[ $(cat "$unzipped/gravola.ini" 2>/dev/null) =~ ^[0-9]+\ Anonymous$'\t'$ ]] ||
        fail "after a game no record is beside gravola.exe: [$(cat "$unzipped/gravola.ini" 2>/dev/null)]"
fi

echo "the archives are the same twice; the .deb installs, plays from PATH and purges; the zip plays under Wine"
