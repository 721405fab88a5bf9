#!/usr/bin/env bash
# Compares the ways the work block can get its pages, on the run that needs
# the largest block: a global 12000 x 12000 DNA couple with end gaps charged
# (360 MB). Builds one zarn per way (build/pages-<way>, ZARN_WORK_BLOCK_PAGES
# in seqbase/platform/work_block.cpp) and times them in three surroundings:
#   cold    the run starts after Pause seconds with nothing running, long
#           enough for a virtual machine's host to take back free memory;
#   warm    the run starts right after a cold run of the same zarn, as the
#           second of a script's runs does;
#   filled  the run starts right after a process has touched most of the
#           free memory and exited (bench/after-memory-filled.sh).
#
#   bench/work-block-pages.sh [-n rounds] [-p pause] [-f fraction] [-s surroundings] [way...]
#
# Ways: advised (the huge-page advice alone, the reference), probed (what
# the programs do), small, small_populated, advised_populated, no_huge;
# default: all. Each round runs every way once in each surrounding, in an
# order that rotates from round to round, pinned to core BENCH_CORE (default
# 6) and holding BENCH_LOCK (default /work/bench.lock) for one round of one
# surrounding at a time. The table gives, for each way and surrounding, the
# median wall time with its lowest and highest, the median user and system
# times, and the median and range of the ratio to advised of the same round
# (below 1 is faster). Surroundings: any of cold,filled (warm comes with
# cold); default both.
#
# Duration with the defaults (7 rounds, 6 ways, 4 s pause), besides the
# builds and any wait for the lock: cold and warm about 5 minutes; filled 15
# to 30, nearly all of it the filler touching 16 GB that a virtual machine's
# host may first have to hand back.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=7
pause=4
fraction=0.7
surroundings=cold,filled
while getopts "n:p:f:s:" option; do
  case $option in
    n) rounds=$OPTARG ;;
    p) pause=$OPTARG ;;
    f) fraction=$OPTARG ;;
    s) surroundings=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
ways=("$@")
[ ${#ways[@]} -gt 0 ] || ways=(advised probed small small_populated advised_populated no_huge)
[[ " ${ways[*]} " == *" advised "* ]] || ways=(advised "${ways[@]}")
core=${BENCH_CORE:-6}
lock=${BENCH_LOCK:-/work/bench.lock}
count=${#ways[@]}

for way in "${ways[@]}"; do
  cmake -S . -B "build/pages-$way" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_STATIC=ON -DZARN_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-DZARN_WORK_BLOCK_PAGES=$way" > /dev/null
  taskset -c 0-5 cmake --build "build/pages-$way" --target zarn > /dev/null
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Two related sequences (15 % of the bases redrawn), the same every time.
python3 - "$work" <<'SOURCE'
import random, sys
draw = random.Random(12000)
first = [draw.choice("ACGT") for _ in range(12000)]
second = [draw.choice("ACGT") if draw.random() < 0.15 else base for base in first]
for name, bases in (("dna_a", first), ("dna_b", second)):
    with open(f"{sys.argv[1]}/{name}.fa", "w") as out:
        out.write(f">{name}\n" + "".join("".join(bases[k:k + 60]) + "\n" for k in range(0, 12000, 60)))
SOURCE
arguments=(-GLOBAL -EW -MW 5 -MISMATCH_WEIGHT -4 -LE 12000 -S1 "$work/dna_a.fa" -S2 "$work/dna_b.fa")
results="$work/results"

# One run of a way: a line "surrounding round way wall user system".
run() {
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%U %S" -o "$work/time" taskset -c "$core" "build/pages-$3/zarn/zarn" "${arguments[@]}" > /dev/null
  echo "$1 $2 $3 $(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }') $(cat "$work/time")"
}
# The ways in round Round's order.
rotated() { for ((k = 0; k < count; k++)); do echo "${ways[$(( ($1 + k) % count ))]}"; done; }

for ((round = 0; round < rounds; round++)); do
  if [[ $surroundings == *cold* ]]; then
    exec 9> "$lock"
    flock 9
    for way in $(rotated "$round"); do
      sleep "$pause"
      run cold "$round" "$way" | tee -a "$results"
      run warm "$round" "$way" | tee -a "$results"
    done
    exec 9>&-
  fi
  if [[ $surroundings == *filled* ]]; then
    binaries=()
    for way in $(rotated "$round"); do binaries+=("build/pages-$way/zarn/zarn"); done
    flock "$lock" taskset -c "$core" bench/after-memory-filled.sh -n 1 -f "$fraction" \
      "${binaries[@]}" -- "${arguments[@]}" |
      sed -n 's|^round 0 build/pages-\([a-z_]*\)/zarn/zarn: \([0-9.]*\) s, user \([0-9.]*\) s, system \([0-9.]*\) s.*|filled '"$round"' \1 \2 \3 \4|p' |
      tee -a "$results"
  fi
done

python3 - "$results" "${ways[@]}" <<'SOURCE'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    surrounding, round_, way, wall, user, system = line.split()
    runs.setdefault(surrounding, {}).setdefault(way, {})[round_] = (float(wall), float(user), float(system))
print(f"{'surrounding':12}{'way':19}{'wall s (lowest-highest)':27}{'user':>6}{'system':>8}   to advised (range)  faster")
for surrounding in ("cold", "warm", "filled"):
    for way in sys.argv[2:]:
        mine, reference = runs.get(surrounding, {}).get(way), runs.get(surrounding, {}).get("advised")
        if not mine:
            continue
        walls = sorted(w for w, _, _ in mine.values())
        ratios = sorted(mine[r][0] / reference[r][0] for r in mine if r in reference)
        print(f"{surrounding:12}{way:19}{statistics.median(walls):6.3f} ({walls[0]:.3f}-{walls[-1]:.3f})      "
              f"{statistics.median(u for _, u, _ in mine.values()):6.2f}{statistics.median(s for _, _, s in mine.values()):8.2f}"
              f"   {statistics.median(ratios):5.2f} ({ratios[0]:.2f}-{ratios[-1]:.2f})"
              f"   {sum(r < 1 for r in ratios)}/{len(ratios)}")
SOURCE
