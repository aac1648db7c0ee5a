#!/usr/bin/env bash
# Fetches the four embedded fonts and their licence from the npm registry into resources/fonts.
# The fonts are committed; this records where they come from and reproduces them byte for byte.
set -euo pipefail

FONTS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/resources/fonts"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

cd "$WORK"
npm pack --silent @expo-google-fonts/montserrat@0.4.2 @expo-google-fonts/jost@0.4.2 > /dev/null
mkdir montserrat jost
tar xzf expo-google-fonts-montserrat-0.4.2.tgz -C montserrat
tar xzf expo-google-fonts-jost-0.4.2.tgz -C jost

cp montserrat/package/700Bold/Montserrat_700Bold.ttf "$FONTS_DIR/MontserratBold.ttf"
cp montserrat/package/300Light/Montserrat_300Light.ttf "$FONTS_DIR/MontserratLight.ttf"
cp montserrat/package/500Medium/Montserrat_500Medium.ttf "$FONTS_DIR/MontserratMedium.ttf"
cp jost/package/900Black/Jost_900Black.ttf "$FONTS_DIR/JostBlack.ttf"
cp montserrat/package/LICENSE_FONT "$FONTS_DIR/OFL-Montserrat.txt"
cp jost/package/LICENSE_FONT "$FONTS_DIR/OFL-Jost.txt"

ls -l "$FONTS_DIR"
