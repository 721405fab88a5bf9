#!/usr/bin/env bash
# Prints why each test that the last ctest run in build folder BUILD skipped
# was skipped (scripts/skipped.sh BUILD): ctest names them, its log holds the
# reasons that the tests gave.
set -euo pipefail
log=$1/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk -v build="$1" '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); sub(/ +# GetParam.*/, "", name) }
  /: Skipped$/ { reading = 1; reason = ""; next }
  reading && /^\[  SKIPPED \]/ {
    if (!shown++) print "Skipped in " build ":"
    print "  " name ": " (reason == "" ? "(no reason given)" : reason)
    reading = 0
    next
  }
  reading && NF { reason = reason (reason == "" ? "" : " ") $0 }
' "$log"
