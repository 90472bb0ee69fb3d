#!/usr/bin/env bash
# Installs the build into a fresh prefix, one with a space in its name, and checks what a
# desktop needs: a valid entry whose Exec runs the installed program with the link, the scheme
# it handles, and the icon in the hicolor theme.
#   cmake/install_check.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/Tuvo Notes"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
entry="$prefix/share/applications/com.corvanta.veverized.desktop"
fail() { echo "install check: $*" >&2; exit 1; }
[ -f "$entry" ] || fail "no desktop entry at $entry"
desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
grep -qxF "Exec=\"$prefix/bin/tuvo-notes\" %u" "$entry" || fail "Exec is not the installed program: $(grep '^Exec=' "$entry")"
[ -x "$prefix/bin/tuvo-notes" ] || fail "the program the entry runs is not installed"
grep -qx 'MimeType=x-scheme-handler/veverized;' "$entry" || fail "the entry does not take join links"
for size in 16 24 32 48 64 128 192 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/com.corvanta.veverized.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
done
grep -qx 'Icon=com.corvanta.veverized' "$entry" || fail "the entry names another icon"
if command -v update-desktop-database >/dev/null; then
  grep -q 'x-scheme-handler/veverized=com.corvanta.veverized.desktop' "$prefix/share/applications/mimeinfo.cache" \
    || fail "the link scheme is not registered in the desktop database"
fi
echo "install check: passed"
