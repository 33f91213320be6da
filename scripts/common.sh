# common.sh: sourced by the scripts in scripts/: the job counts of their builds and tests, and the names of the cues.
# Bash; the installed launcher (shell/player-folder.sh) and CMakeLists.txt spell the cues themselves, and
# tests/packages/named_once_test.sh checks that all of them agree.

# Parallel, but not greedy: a big machine keeps room for whoever else works on it.
cores=$(nproc)
jobs=$((cores < 8 ? cores : 8))
# Each Wine test runs its own X server and a copied prefix.
wine_jobs=$((cores < 4 ? cores : 4))

# The four sound cues, in the order of the game's SoundCue, as the native build makes them in its assets/.
cue_files=(aha.wav dn.wav down.wav end.wav)
