#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy (no function longer than
# 150 lines) over every source that a build compiles, from that build's
# compile_commands.json: by default the clang build that scripts/test.sh
# makes, build/clang. Any finding fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-tidy
build=${1:-build/clang}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "No $build/compile_commands.json: configure that build first." >&2
  exit 1
fi
python3 -c 'import json, sys; print("\n".join(sorted({e["file"] for e in json.load(open(sys.argv[1]))})))' \
  "$build/compile_commands.json" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2)
echo "clang-tidy: no finding."
