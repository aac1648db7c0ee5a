#!/usr/bin/env bash
# Installs everything Pivra builds and tests with, on Debian 12 (run as root or with sudo).
# Idempotent: packages already present and sources already unpacked are left alone.
#   Debian packages  - compilers, build tools, the sanitizers' symbolizer (llvm-22), JUCE's Linux development
#                      libraries, Xvfb with xdotool and the framework's fallback font, GoogleTest, Benchmark
#   JUCE 8.0.6       - Debian source package juce 8.0.6+ds-2 (trixie), unpacked with Debian's patches
#   VST3 validator   - built from Debian's vst3sdk 3.7.10.14+~4.13.3 tarballs (trixie)
#   editorhost       - Steinberg's editor hosting sample from the same tarballs, patched (scripts/editorhost.patch),
#                      for the end-to-end test in a host whose window is not the framework's
# Both source trees live in the cache folder (PIVRA_CACHE_DIR, default ~/.cache/pivra), outside the clone.
set -euo pipefail

CACHE_DIR="${PIVRA_CACHE_DIR:-$HOME/.cache/pivra}"
SCRIPT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
JUCE_VERSION="8.0.6+ds-2"
VST3SDK_VERSION="3.7.10.14+~4.13.3-4"
VST3SDK_UPSTREAM="3.7.10.14+~4.13.3"

log() { printf '[deps] %s\n' "$*"; }

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
    build-essential g++ cmake ninja-build ccache pkg-config git ca-certificates dpkg-dev xz-utils
    clang-22 libclang-rt-22-dev lld-22 llvm-22
    libx11-dev libxcb1-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libgl-dev libglu1-mesa-dev
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    xvfb xauth xdotool fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
    libgtkmm-3.0-dev openbox
)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        log "Debian packages: all present"
        return
    fi
    log "Debian packages: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# A private apt configuration for trixie's sources: the machine's own apt set-up stays untouched.
# The mirror and keyring are taken from the machine's configured Debian sources.
APT_DIR="$CACHE_DIR/apt"
apt_private() {
    apt-get -o Dir::Etc::sourcelist="$APT_DIR/sources.list" -o Dir::Etc::sourceparts=- \
            -o Dir::State::Lists="$APT_DIR/lists" -o Dir::Cache="$APT_DIR/cache" \
            -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

debian_mirror() {
    local uri=""
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; ++i) if ($i !~ /security/) { print $i; exit } }' \
                  /etc/apt/sources.list.d/debian.sources)
    fi
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; ++i) if ($i ~ /^(https?|file):/ && $i !~ /security/) { print $i; exit } }' \
                  /etc/apt/sources.list)
    fi
    [ -n "$uri" ] || { echo "no Debian mirror found in the machine's apt sources" >&2; exit 1; }
    echo "$uri"
}

debian_keyring() {
    local key=""
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        key=$(awk '/^Signed-By:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
    fi
    [ -n "$key" ] || key=/usr/share/keyrings/debian-archive-keyring.gpg
    echo "$key"
}

prepare_private_apt() {
    [ -f "$APT_DIR/.updated" ] && return
    mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
    echo "deb-src [signed-by=$(debian_keyring)] $(debian_mirror) trixie main" > "$APT_DIR/sources.list"
    log "private apt: updating trixie source lists"
    apt_private update -q > "$APT_DIR/update.log" 2>&1 || { cat "$APT_DIR/update.log" >&2; exit 1; }
    touch "$APT_DIR/.updated"
}

fetch_juce() {
    local dir="$CACHE_DIR/juce-8.0.6+ds"
    if [ -f "$dir/.complete" ]; then
        log "JUCE $JUCE_VERSION: present in $dir"
        return
    fi
    prepare_private_apt
    log "JUCE $JUCE_VERSION: fetching and unpacking the Debian source package"
    local work="$CACHE_DIR/juce-src"
    rm -rf "$work" "$dir"
    mkdir -p "$work"
    (cd "$work" && apt_private source -q "juce=$JUCE_VERSION" > "$CACHE_DIR/juce-download.log" 2>&1) \
        || { cat "$CACHE_DIR/juce-download.log" >&2; exit 1; }
    mv "$work/juce-8.0.6+ds" "$dir"
    rm -rf "$work"
    touch "$dir/.complete"
}

# Two fixes to the framework as Debian ships it, each applied once (a marker file records it):
#  - clang 19 and later reject a constructor template of AudioPluginInstance (its body passes an array to an
#    AudioProcessor constructor that does not exist). Nothing calls it; it is removed.
#  - the VST3 client trusts the length of the "JUCEPrivateData" section at the end of a host state: a state
#    with a length larger than itself wraps the remaining size and reads far past the data. Such a state
#    cannot be read, so it now changes nothing.
patch_juce() {
    local dir="$CACHE_DIR/juce-8.0.6+ds"

    local marker="$dir/.patched-plugin-instance-constructor"
    if [ ! -f "$marker" ]; then
        local header="$dir/modules/juce_audio_processors/processors/juce_AudioPluginInstance.h"
        sed -i '/template <size_t numLayouts>/{N;/AudioPluginInstance (const short channelLayoutList/d}' "$header"
        if grep -q "AudioPluginInstance (const short channelLayoutList" "$header"; then
            echo "could not patch $header" >&2
            exit 1
        fi
        touch "$marker"
        log "JUCE: removed the constructor template that clang rejects"
    fi

    marker="$dir/.patched-vst3-private-data-length"
    if [ ! -f "$marker" ]; then
        local client="$dir/modules/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
        perl -0pi -e 's/(\n([ \t]*)privateDataSize = ByteOrder::swapIfBigEndian \(privateDataSize\);\r?\n)/$1$2if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)\r\n$2    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))\r\n$2    return;\r\n/' "$client"
        if ! grep -q "privateDataSize > size - jucePrivDataIdentifierSize" "$client"; then
            echo "could not patch $client" >&2
            exit 1
        fi
        touch "$marker"
        log "JUCE: the VST3 client checks the private data length of a host state"
    fi
}

build_validator() {
    local root="$CACHE_DIR/vst3sdk"
    local bin="$root/build/bin/Release/validator"
    if [ -x "$bin" ]; then
        log "VST3 validator: present at $bin"
        return
    fi
    prepare_private_apt
    log "VST3 validator: fetching vst3sdk $VST3SDK_VERSION tarballs"
    rm -rf "$root"
    mkdir -p "$root/download" "$root/sdk"
    # The .dsc of this version is missing on the mirror, so apt reports an error after fetching the tarballs.
    (cd "$root/download" && apt_private source --download-only -q "vst3sdk=$VST3SDK_VERSION" > ../download.log 2>&1 || true)
    local base="$root/download/vst3sdk_${VST3SDK_UPSTREAM}"
    for part in "" base cmake pluginterfaces public-sdk; do
        local tarball="${base}.orig${part:+-$part}.tar.gz"
        [ -f "$tarball" ] || { cat "$root/download.log" >&2; echo "missing $tarball" >&2; exit 1; }
    done
    mkdir -p "$root/sdk/base" "$root/sdk/cmake" "$root/sdk/pluginterfaces" "$root/sdk/public.sdk"
    tar xzf "${base}.orig.tar.gz" -C "$root/sdk" --strip-components=1
    tar xzf "${base}.orig-base.tar.gz" -C "$root/sdk/base" --strip-components=1
    tar xzf "${base}.orig-cmake.tar.gz" -C "$root/sdk/cmake" --strip-components=1
    tar xzf "${base}.orig-pluginterfaces.tar.gz" -C "$root/sdk/pluginterfaces" --strip-components=1
    tar xzf "${base}.orig-public-sdk.tar.gz" -C "$root/sdk/public.sdk" --strip-components=1
    # Only the validator is wanted; the other hosting samples need GTK.
    rm -rf "$root/sdk/public.sdk/samples/vst-hosting/"{audiohost,editorhost,inspectorapp}
    log "VST3 validator: building"
    cmake -S "$root/sdk" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
          -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON > "$root/configure.log"
    cmake --build "$root/build" --target validator > "$root/build.log"
    [ -x "$bin" ] || { echo "validator build failed, see $root/build.log" >&2; exit 1; }
    rm -rf "$root/download"
}

# Built into the validator's build folder, on its own when the validator is already there (the sample's
# sources are fetched again). The patch makes the sample's Linux run loop survive a plug-in that registers one
# handler for two descriptors (as the framework does), keeps its window from sending focus messages on a closed
# display, and prints the edits the plug-in reports to the host's component handler.
build_editorhost() {
    local root="$CACHE_DIR/vst3sdk"
    local bin="$root/build/bin/Release/editorhost"
    if [ -x "$bin" ]; then
        log "editorhost: present at $bin"
        return
    fi
    [ -d "$root/build" ] && [ -d "$root/sdk/public.sdk" ] || { echo "editorhost: no VST3 SDK build in $root" >&2; exit 1; }
    prepare_private_apt
    log "editorhost: fetching the vst3sdk $VST3SDK_VERSION sample sources"
    local work="$root/editorhost-download"
    rm -rf "$work"
    mkdir -p "$work"
    # As for the validator: the missing .dsc makes apt report an error after the tarballs arrived.
    (cd "$work" && apt_private source --download-only -q "vst3sdk=$VST3SDK_VERSION" > "$root/editorhost-download.log" 2>&1 || true)
    local tarball="$work/vst3sdk_${VST3SDK_UPSTREAM}.orig-public-sdk.tar.gz"
    [ -f "$tarball" ] || { cat "$root/editorhost-download.log" >&2; echo "missing $tarball" >&2; exit 1; }
    local samples="$root/sdk/public.sdk/samples/vst-hosting"
    rm -rf "$samples/editorhost"
    tar xzf "$tarball" -C "$root/sdk/public.sdk" --strip-components=1 --wildcards '*/samples/vst-hosting/editorhost/*'
    patch -p1 -d "$samples" < "$SCRIPT_DIR/editorhost.patch" > "$root/editorhost-patch.log" \
        || { cat "$root/editorhost-patch.log" >&2; exit 1; }
    log "editorhost: building"
    cmake -S "$root/sdk" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
          -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON > "$root/editorhost-configure.log" 2>&1 \
        || { cat "$root/editorhost-configure.log" >&2; exit 1; }
    cmake --build "$root/build" --target editorhost > "$root/editorhost-build.log" 2>&1 \
        || { tail -n 40 "$root/editorhost-build.log" >&2; exit 1; }
    [ -x "$bin" ] || { echo "editorhost build failed, see $root/editorhost-build.log" >&2; exit 1; }
    rm -rf "$work"
}

install_packages
mkdir -p "$CACHE_DIR"
fetch_juce
patch_juce
build_validator
build_editorhost
log "done (cache: $CACHE_DIR)"
