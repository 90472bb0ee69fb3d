#!/usr/bin/env bash
# Back up a folder, keeping the last five copies.
set -euo pipefail

readonly SRC="${1:-$HOME/notes}"
readonly DEST=/var/backups/notes
count=0

log() { printf '%s %s\n' "$(date +%T)" "$*" >&2; }

for dir in "$DEST"/*/; do
  count=$((count + 1))
  if [[ $count -gt 5 && -d "$dir" ]]; then
    rm -rf -- "$dir"
  fi
done

cat <<EOT > "$DEST/README"
Backups of $SRC
made by ${USER} on $(hostname)
EOT

cat <<'RAW'
$not_expanded and `not run`
RAW

case "$2" in
  start|stop) echo "action: $2" ;;
  *) echo 'unknown' ; exit 1 ;;
esac
tar -czf "$DEST/$(date +%F).tgz" -C "$SRC" . && log "done: $?"
echo $((16#ff)) ${#SRC} ${SRC%/*} $'tab\there'
