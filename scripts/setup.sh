#!/usr/bin/env bash
# Installs what the project needs on Debian 12: the apt packages of scripts/packages.txt
# that are missing, and the pinned npm packages of scripts/npm-packages.txt into the cache.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"

missing=()
while read -r pkg cmd; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  if [[ -n "${cmd:-}" ]] && command -v "$cmd" >/dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done < "$here/packages.txt"

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm packages: one folder per "name@version" under $TUVO_NPM_CACHE, installed once.
mkdir -p "$TUVO_NPM_CACHE"
while read -r spec; do
  [[ -z "$spec" || "$spec" == \#* ]] && continue
  dir="$TUVO_NPM_CACHE/$(echo "$spec" | tr '/@' '__')"
  if [[ ! -f "$dir/.installed" ]]; then
    echo "setup: fetching npm $spec"
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && npm install --no-audit --no-fund --ignore-scripts --prefix "$dir" "$spec" >/dev/null)
    touch "$dir/.installed"
  fi
done < "$here/npm-packages.txt"
