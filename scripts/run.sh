#!/usr/bin/env bash
# The main job: builds what is needed, lays a fresh device root from the device image and
# starts the launcher stand-in on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Only what this job runs (the target px_main_job): no test, benchmark or fuzz program.
PX_TARGETS=px_main_job bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build/host/px-launcher host/device_image
# The factory program on a fresh device root, played by the device image's session
# (host/device_image/usr/share/tollgate/session.txt); its screens go to build/factory-screens.
exec build/host/tollgate-session host/device_image /usr/share/tollgate/session.txt build/factory-screens
