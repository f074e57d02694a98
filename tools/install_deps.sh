#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the Octave host need, when missing.
set -euo pipefail
# clang and its runtimes (libclang-rt-dev) build the tests' pass under the sanitizers.
packages=(cmake g++ clang libclang-rt-dev make octave liboctave-dev libnexus-dev libhdf5-dev hdf5-tools
          googletest libgtest-dev libgmock-dev libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
