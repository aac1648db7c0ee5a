#!/usr/bin/env bash
# The main job: installs what is missing, builds the plug-in, installs the VST3 into ~/.vst3 and runs a demo
# signal through the installed module in the test host, printing what it did, then opens the installed
# module's editor on a virtual display with the signal still running and writes a picture of it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

PRESET="${PIVRA_DEMO_PRESET:-Smash N Grab}"

step "Dependencies"
"$REPO_ROOT/scripts/install-dependencies.sh"

step "Build (Release): the VST3 module and the test host"
configure_and_build build -DCMAKE_BUILD_TYPE=Release -- Pivra_VST3 pivra_host

step "Install into ~/.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Pivra.vst3"
cp -R "$REPO_ROOT/build/Pivra_artefacts/Release/VST3/Pivra.vst3" "$HOME/.vst3/"
echo "installed $HOME/.vst3/Pivra.vst3"

step "Demo: a signal through the installed module with the factory preset \"$PRESET\", then its editor"
mkdir -p "$REPO_ROOT/build/demo"
# The editor needs a display: a virtual one of its own, whether or not there is a real one.
xvfb-run -a -s "-screen 0 1280x800x24" \
    "$REPO_ROOT/build/tests/host/pivra_host" --module "$HOME/.vst3/Pivra.vst3" --preset "$PRESET" \
    --seconds 4 --out "$REPO_ROOT/build/demo/pivra-demo.wav" --editor-shot "$REPO_ROOT/build/demo/pivra-editor.png"
