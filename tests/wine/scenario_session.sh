#!/usr/bin/env bash
# Runs the black-box driver for gravola.exe: a scenario in a Wine session of its own (session.sh); the list of
# scenarios CTest asks it for needs neither display nor prefix, so that runs without a session.
#
#   scenario_session.sh DRIVER [ARGUMENT...]
for argument in "$@"; do
    if [ "$argument" = --gtest_list_tests ]; then
        exec "$@"
    fi
done
exec "$(dirname "$0")/session.sh" "$@"
