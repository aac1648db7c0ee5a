# Shared by the run and test scripts: configure and build one build folder with clang 22 and ccache.
REPO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CC=clang-22
export CXX=clang++-22
export CCACHE_BASEDIR="$REPO_ROOT"
export CCACHE_DIR="${CCACHE_DIR:-${PIVRA_CACHE_DIR:-$HOME/.cache/pivra}/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
JOBS="${PIVRA_JOBS:-$(nproc)}"

step() { printf '\n==> %s\n' "$*"; }

# configure_and_build <build folder> <cmake arguments...> -- <targets...>
configure_and_build() {
    local dir="$1"; shift
    local args=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
    [ "${1:-}" = "--" ] && shift
    mkdir -p "$REPO_ROOT/$dir"
    cmake -S "$REPO_ROOT" -B "$REPO_ROOT/$dir" -G Ninja "${args[@]}" > "$REPO_ROOT/$dir/configure.log" 2>&1 \
        || { cat "$REPO_ROOT/$dir/configure.log"; return 1; }
    if [ $# -gt 0 ]; then
        cmake --build "$REPO_ROOT/$dir" --parallel "$JOBS" --target "$@"
    else
        cmake --build "$REPO_ROOT/$dir" --parallel "$JOBS"
    fi
}
