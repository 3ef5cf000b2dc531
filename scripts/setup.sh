#!/usr/bin/env bash
# Installs the Debian packages the project needs (only what is missing), then configures and
# builds. Sourced by scripts/test and scripts/demo.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libcurl4-openssl-dev libpcre2-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  aria2 xvfb xauth xdotool xclip x11-utils imagemagick
  fonts-noto-cjk python3 python3-pil
  clang libclang-rt-14-dev
  libgcc-12-dev libasan8 libubsan1 liblsan0 libtsan2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}

# configure_tree DIR [cmake arguments...]: configures one build folder.
configure_tree() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@"
}

# build_tree DIR [targets...]: builds one build folder (everything when no target is named).
build_tree() {
  local dir=$1
  shift
  local targets=()
  if (($#)); then targets=(--target "$@"); fi
  cmake --build "$dir" --parallel "$jobs" "${targets[@]}"
}

configure_tree "$build_dir" ${CMAKE_ARGS:-}
build_tree "$build_dir"
