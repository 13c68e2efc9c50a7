#!/usr/bin/env bash
# Fails when a source folder is missing from the folder maps, so that the maps a newcomer reads
# first stay true: every folder holding files in a deliverable must be named, as `folder/`
# relative to the library's root, in that library's entry of README.md's Layout section; every
# folder of host/ as `folder/` relative to host/ in host/README.md. Public header trees
# (include/) are named with their library; in host/ a library folder's include/, control/ and
# src/ follow its one pattern and the device image is data, named as a whole.
# Usage: check-folder-map.sh [repository root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

roots=(SparvoJSON/Src SparvoBase/Src Sparvo2D/Src SparvoUI/Src/UISystem script_plugin
  source/client/saplayer/linux/host_if video_decoder gpu_driver factory_test)
missing=()

# The folders below $1 that hold files, relative to it, cut at the first component named in
# $2 (a regular expression); the root itself left out.
folders() {
  (cd "$1" && find . -type f ! -name '.*' -printf '%h\n') | sed -E 's|^\./?||' |
    sed -E "s#(^|/)($2)(/.*)?\$##" | grep -v '^$' | sort -u
}

# A library's entry: its line "- `<root>` ..." and what follows up to the next entry or the
# section's end.
entry() {
  awk -v root="- \`$1\`" '
    /^## / { inside = ($0 == "## Layout"); taking = 0; next }
    !inside { next }
    /^- `/ { taking = (index($0, root) == 1) }
    taking' README.md
}

for root in "${roots[@]}"; do
  # A root moved or renamed leaves its folders unchecked: the list above must follow it.
  if [ ! -d "$root" ]; then
    missing+=("$root: no such folder (moved or renamed? update this script's list of roots)")
    continue
  fi
  text=$(entry "$root")
  if [ -z "$text" ]; then
    missing+=("README.md Layout: no entry \"- \`$root\`\"")
    continue
  fi
  while read -r f; do
    [ -n "$f" ] || continue
    grep -qF "\`$f/\`" <<<"$text" || missing+=("README.md, entry $root: \`$f/\`")
  done < <(folders "$root" include)
done

if [ ! -d host ] || [ ! -f host/README.md ]; then
  missing+=("host/README.md: no such file (host/ moved or renamed?)")
else
  text=$(cat host/README.md)
  while read -r f; do
    [ -n "$f" ] || continue
    case "$f" in device_image/*) continue ;; esac
    grep -qF "\`$f/\`" <<<"$text" || missing+=("host/README.md: \`$f/\`")
  done < <(folders host 'include|control|src')
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Source folders the folder maps do not name (add a line saying what each holds), or roots missing:"
  printf '  %s\n' "${missing[@]}"
  exit 1
fi
echo "folder map check: every source folder named"
