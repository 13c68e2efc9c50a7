#!/usr/bin/env bash
# The main job: builds what is needed, lays a fresh device root from the device image and
# starts the launcher stand-in on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
exec build/host/px-launcher host/device_image
