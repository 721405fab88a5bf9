#!/usr/bin/env bash
# Runs each fuzz target given once, on a small input, and fails when it
# leaves a file in /tmp or writes through a symbolic link planted at a name
# there that a target could choose (/tmp/zarn-fuzz-<kind>-<pid>, the names
# the targets once wrote their input to; any user may plant one ahead).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
work=$(mktemp -d "$PWD/build/check-fuzz-files.XXXXXX")
planted=()
trap 'rm -rf -- "$work"; [ ${#planted[@]} -eq 0 ] || rm -f -- "${planted[@]}"' EXIT
printf '>s\nACGT\n' >"$work/input"
mkfifo "$work/go"
failed=0
for target in "$@"; do
  name=$(basename -- "$target")
  for plant in yes no; do
    printf 'kept\n' >"$work/victim"
    # The target's process number is known before it starts: a subshell that
    # waits, and then becomes the target.
    ( read -r _ <"$work/go"; exec "$target" "$work/input" ) >"$work/log" 2>&1 &
    pid=$!
    planted=()
    if [ "$plant" = yes ]; then
      for kind in matrix sequence; do
        planted+=("/tmp/zarn-fuzz-$kind-$pid")
        ln -s -- "$work/victim" "/tmp/zarn-fuzz-$kind-$pid"
      done
    fi
    echo go >"$work/go"
    if ! wait "$pid"; then
      echo "$name: did not run on a small input:"
      cat -- "$work/log"
      failed=1
    fi
    if [ "$(cat -- "$work/victim")" != kept ]; then
      echo "$name: wrote through a link planted at /tmp/zarn-fuzz-*-$pid"
      failed=1
    fi
    [ ${#planted[@]} -eq 0 ] || rm -f -- "${planted[@]}"
    planted=()
    left=$(find /tmp -maxdepth 1 -name "zarn-fuzz-*-$pid" -print -delete)
    if [ -n "$left" ]; then
      echo "$name: left $left"
      failed=1
    fi
  done
done
[ $failed -eq 0 ] && echo "The fuzz targets write no file in /tmp and follow no link planted there."
exit $failed
