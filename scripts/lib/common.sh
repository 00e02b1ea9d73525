# Shared by scripts/test and scripts/demo: install what is missing, then build.

ORDO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ORDO_BUILD=${ORDO_BUILD_DIR:-$ORDO_ROOT/build}

ORDO_PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost1.81-all-dev libboost-json1.81-dev
  pybind11-dev python3-dev zlib1g-dev libelf-dev
  flex bison python3-pytest python3-numpy python3-pyelftools
)

ordo_install_missing() {
  local missing=()
  local pkg
  for pkg in "${ORDO_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

ordo_build() {
  if [ ! -f "$ORDO_BUILD/CMakeCache.txt" ]; then
    cmake -S "$ORDO_ROOT" -B "$ORDO_BUILD" -DCMAKE_BUILD_TYPE=Release \
      -DPython3_EXECUTABLE=/usr/bin/python3 -DPYTHON_EXECUTABLE=/usr/bin/python3 "$@"
  fi
  cmake --build "$ORDO_BUILD" -j "$(nproc)"
}
