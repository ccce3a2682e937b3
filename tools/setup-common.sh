# Shared by tools/run-viewer and tools/run-tests: installs the Debian packages the build needs
# when any is missing, then configures and builds the chosen preset. Sourced, not run.
set -euo pipefail

LOREBOOK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LOREBOOK_PRESET="${LOREBOOK_PRESET:-dev}"
LOREBOOK_BUILD="$LOREBOOK_ROOT/build/$LOREBOOK_PRESET"

LOREBOOK_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev qt6-webengine-dev libqt6svg6 qt6-qpa-plugins
    qt6-base-private-dev
    libsqlitecpp-dev libsqlite3-dev sqlite3 nlohmann-json3-dev libpugixml-dev libarchive-dev
    qt6-httpserver-dev qt6-websockets-dev libcmark-gfm-dev libcmark-gfm-extensions-dev cmark-gfm
    libsource-highlight-dev libxml2-dev curl libarchive-tools
    libmicrohttpd-dev zlib1g-dev
    librsvg2-bin xvfb xauth fonts-dejavu-core dbus-daemon clang-format
    dpkg-dev lintian desktop-file-utils appstream file
)

lorebook_install_packages() {
    local missing=()
    for package in "${LOREBOOK_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

lorebook_build() {
    cmake --preset "$LOREBOOK_PRESET" -S "$LOREBOOK_ROOT" >/dev/null
    cmake --build "$LOREBOOK_BUILD" --parallel "$(nproc)"
}

lorebook_install_packages
lorebook_build
