#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages the build needs and the machine
# lacks, and those named as arguments (scripts/install-deps.sh PACKAGE...).
# Run by another user than root, it installs them through sudo, or says what
# to run as root when there is no sudo.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev "$@")
missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  # Installing needs root: through sudo where there is one, else by hand.
  if ! command -v sudo >/dev/null; then
    echo "Missing Debian packages: ${missing[*]}." >&2
    echo "Installing them needs root, and this machine has no sudo. As root (su -), run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    echo "then run this command again." >&2
    exit 1
  fi
  sudo=sudo
fi
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
