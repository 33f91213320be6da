# Sourced by the shell tests: clean_env, an `env -i` command line that keeps PATH and the sanitizer settings, so that
# a program under test starts in a clean environment and a sanitizer build's known leak suppressions still apply.
clean_env=(env -i PATH="$PATH")
for setting in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [[ -n ${!setting:-} ]] && clean_env+=("$setting=${!setting}")
done
