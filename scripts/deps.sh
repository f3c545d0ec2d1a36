#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run need, once.
# A second run finds everything present and installs nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  qtbase5-dev libqt5serialport5-dev libqt5charts5-dev qttools5-dev qttools5-dev-tools
  qttranslations5-l10n libqt5printsupport5
  zlib1g-dev libbenchmark-dev libudev-dev
  xvfb xauth fonts-dejavu-core
  nginx openssl
  dpkg-dev file desktop-file-utils appstream
  g++-mingw-w64-x86-64-posix
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "error: these packages are missing and I cannot install them (not root, no sudo): ${missing[*]}" >&2
  echo "       install them with your package manager, then run this command again." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -qq || ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "error: apt-get could not install: ${missing[*]}" >&2
  echo "       check the network and the package sources, then run this command again." >&2
  exit 1
fi

# Debian's nginx package starts a system-wide server on port 80 where the
# init system lets it. The update-service stand-in runs its own nginx, so a
# system server that came with this install is stopped and not started at
# boot; one that was there before is left alone.
for p in "${missing[@]}"; do
  if [ "$p" = nginx ]; then
    if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
      $SUDO systemctl disable --now nginx >/dev/null 2>&1 || true
    elif [ -s /run/nginx.pid ]; then
      $SUDO /usr/sbin/nginx -s quit >/dev/null 2>&1 || true
    fi
  fi
done
