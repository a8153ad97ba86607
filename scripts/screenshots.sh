#!/usr/bin/env bash
# Takes the client's screenshots offscreen at 1366x768 and 1920x1080: the main window with every
# navigator page (all tiles enabled, then with refused tiles), a message box over the main
# window, the calendar and the help window. The pictures the user manual shows are copied into
# docs/manual/images, so the manual follows the windows when they change.
#
#   bash scripts/screenshots.sh [OUTPUT_FOLDER]     (default: build/screenshots)
#
# Needs a configured build folder (build/, or ZQ_BUILD_DIR); builds the session tests first.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZQ_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$build/screenshots}")

if [[ ! -f $build/build.ninja ]]; then
  echo "screenshots.sh: no configured build in $build (run scripts/build.sh first)" >&2
  exit 1
fi
ninja -C "$build" test_session
mkdir -p "$out"
screens=$(mktemp -d)
trap 'rm -rf "$screens"' EXIT

for size in 1366x768 1920x1080; do
  width=${size%x*}
  height=${size#*x}
  cat >"$screens/$size.json" <<JSON
{"screens": [{"name": "zq", "x": 0, "y": 0, "width": $width, "height": $height,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}
JSON
  QT_QPA_PLATFORM="offscreen:configfile=$screens/$size.json" ZQ_SHOTS_DIR="$out" LANG=C.UTF-8 \
    "$build/tests/client/session/test_session" --gtest_filter='ScreenshotTest.*' --gtest_brief=1
done

images=$root/docs/manual/images
mkdir -p "$images"
cp "$out/main-page1-1366x768.png" "$images/main.png"
cp "$out/main-page4-disabled-1366x768.png" "$images/navigator-disabled.png"
cp "$out/messagebox-1366x768.png" "$images/messagebox.png"
cp "$out/calendar-window-1366x768.png" "$images/calendar.png"
cp "$out/help-1366x768.png" "$images/help.png"
echo "screenshots in $out; manual pictures in $images"
