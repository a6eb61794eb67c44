# Shared by scripts/run and scripts/test: installs what the build needs and builds into build/.
# Sourced, not run.

TRELVIK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TRELVIK_PACKAGES=(g++ cmake ninja-build pkg-config qtbase5-dev libqt5sql5-sqlite zlib1g-dev libgtest-dev fonts-wine
                  libsodium-dev qtkeychain-qt5-dev sqlite3)

trelvik_install_missing() {
  local missing=()
  for pkg in "${TRELVIK_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Parallel jobs of builds and test runs; several builds sharing one machine set it lower.
TRELVIK_JOBS=${TRELVIK_JOBS:-$(nproc)}

# trelvik_build DIR [cmake options...]; TRELVIK_TARGET, when set, builds only that target.
trelvik_build() {
  local dir=$1; shift
  cmake -S "$TRELVIK_ROOT" -B "$TRELVIK_ROOT/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$TRELVIK_ROOT/$dir" --parallel "$TRELVIK_JOBS" ${TRELVIK_TARGET:+--target "$TRELVIK_TARGET"}
}
