# Installs the Debian packages the project needs, only those that are missing.
# Sourced by run.sh and test.sh: `need_packages PKG...`.

need_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running the program needs.
BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libcups2-dev fonts-liberation2)
# What the tests need on top: GoogleTest, a private print spooler and the tools that read its output,
# clang for the fuzzer, and what the package test uses to build, check and start the Debian package.
TEST_PACKAGES=(libgtest-dev cups-daemon cups-client poppler-utils clang libclang-rt-14-dev
    dpkg-dev file desktop-file-utils appstream lintian xvfb xdotool)
# What tools/bench.sh needs on top of the build: Google Benchmark and a virtual X server for start-up.
BENCH_PACKAGES=(libbenchmark-dev xvfb)
