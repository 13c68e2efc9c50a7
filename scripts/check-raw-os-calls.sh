#!/usr/bin/env bash
# Fails when the system's own code calls the OS with a path outside the pxos wrappers
# (which map device paths through the device root) or runs a command outside the runner.
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=()
for d in SparvoJSON SparvoBase factory_test Sparvo2D SparvoUI script_plugin source video_decoder gpu_driver; do
  [ -d "$d" ] && dirs+=("$d")
done
[ ${#dirs[@]} -eq 0 ] && exit 0
calls='fopen|freopen|open|open64|openat|creat|stat|lstat|stat64|access|mkdir|rmdir|unlink|rename|chmod|chown|truncate|opendir|statvfs|statfs|dlopen|system|popen|execv|execvp|execl|fork|connect|bind|realpath|mkfifo|symlink|link'
hits=$(grep -rnP --include='*.cpp' --include='*.cc' --include='*.c' --include='*.h' --include='*.inc' \
  "(?<![\w:.>])(::)?($calls)\s*\((?!\s*\))|(?<![\w])::remove\s*\(|std::remove\s*\(\s*\"" "${dirs[@]}" \
  | grep -v 'px-os-ok' | grep -vP '^\S+:\d+:\s*(//|\*)' || true)
if [ -n "$hits" ]; then
  echo "Raw OS calls outside the pxos wrappers (use pxos::..., or mark a justified line 'px-os-ok'):"
  echo "$hits"
  exit 1
fi
echo "raw OS call check: clean"
