#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when any is missing,
# and makes the German UTF-8 locale that the tests read numbers under. Nothing else is fetched
# from outside. With --fuzz it also installs clang's fuzzing runtime (fuzz/README.md).
set -euo pipefail

PACKAGES=(
  build-essential clang cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  tcl8.6-dev tk8.6-dev
  libgeos-dev libcairo2-dev libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev
  libstb-dev libeigen3-dev libcpp-httplib-dev
  xvfb xauth poppler-utils imagemagick x11-apps fonts-dejavu-core locales
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(libclang-rt-dev)
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"
fi

# A locale with a decimal comma: the tests show that reading and printing numbers ignore it.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "setup: making the de_DE.UTF-8 locale"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
