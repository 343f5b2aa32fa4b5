#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need.
# Safe to run again: packages already present are left alone. Safe to run
# several at once (two checkouts set up side by side): the install holds a
# lock of our own, waits for apt's own locks, and retries the index update.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libutf8proc-dev
  libx11-dev libxrandr-dev libxxf86vm-dev libxtst-dev libgl-dev libgl1-mesa-dri libglx-mesa0
  xvfb xauth x11-utils imagemagick xdotool
  libopenal1 libvorbis-dev libogg-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev
  libzip-dev libjson-c-dev libcurl4-openssl-dev libpcre3-dev
  libfreetype-dev fonts-dejavu-core
  libbox2d-dev
)
# Machine-wide, so set-ups from different checkouts wait for each other.
LOCK_DIR=/run/lock
[ -d "$LOCK_DIR" ] || LOCK_DIR=/tmp
LOCK_FILE=$LOCK_DIR/illusion-runner-install-deps.lock
LOCK_WAIT_SECONDS=1800
APT_LOCK_TIMEOUT=600
UPDATE_ATTEMPTS=4

missing=()
find_missing() {
  missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
}

find_missing
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "${1:-}" != --locked ]; then
  # Take the lock as root (the lock file is then always root's) and run the
  # rest of this script again inside it.
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
  fi
  exec $SUDO flock --wait "$LOCK_WAIT_SECONDS" "$LOCK_FILE" bash "$(readlink -f "$0")" --locked
fi

# Holding the lock, as root. Whoever held it before may have installed
# what was missing.
find_missing
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$APT_LOCK_TIMEOUT" "$@"
}
for attempt in $(seq 1 "$UPDATE_ATTEMPTS"); do
  if apt_get update -qq; then
    break
  fi
  if [ "$attempt" -eq "$UPDATE_ATTEMPTS" ]; then
    echo "apt-get update failed $UPDATE_ATTEMPTS times" >&2
    exit 1
  fi
  echo "apt-get update failed (attempt $attempt of $UPDATE_ATTEMPTS); retrying" >&2
  sleep $((attempt * 10))
done
apt_get install -y -qq --no-install-recommends "${missing[@]}"
