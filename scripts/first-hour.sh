#!/usr/bin/env bash
# Starts the built application under Xvfb with a window manager and a private home, types a
# note with real key events (every block kind, a calculation with a date, a table), takes
# screenshots and checks the note the store kept.
#
#   scripts/first-hour.sh [out-dir]     (BUILD_DIR picks the build folder; default build/)
#
# Needs xvfb, xdotool, openbox and x11-apps (xwd) from scripts/packages.txt; screenshots are
# turned into PNG files by scripts/xwd-to-png.py.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
app="${BUILD_DIR:-$root/build}/bin/tuvo-notes"
out="${1:-$(mktemp -d /tmp/first-hour.XXXXXX)}"
mkdir -p "$out"
for tool in Xvfb xdotool openbox xwd; do
  command -v "$tool" >/dev/null || { echo "missing $tool (see scripts/packages.txt)" >&2; exit 2; }
done
[ -x "$app" ] || { echo "no application at $app: build it first" >&2; exit 2; }

home="$(mktemp -d /tmp/first-hour-home.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT

display=":$(( 70 + RANDOM % 200 ))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
sleep 1

export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$app" >"$out/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

window="$(xdotool search --sync --onlyvisible --name 'Tuvo Notes' | head -1)"
sleep 2
shot() {
  xwd -root -silent >"$out/$1.xwd"
  python3 "$here/xwd-to-png.py" "$out/$1.xwd" "$out/$1.png" && rm "$out/$1.xwd"
}
geometry() { xdotool getwindowgeometry "$window" | tr '\n' ' '; echo; }
echo "window at start: $(geometry)" | tee "$out/report.txt"
shot 01-start

xdotool windowactivate --sync "$window" 2>/dev/null || true
keys() { xdotool key --clearmodifiers --delay 40 "$@"; }
line() { xdotool type --clearmodifiers --delay 25 -- "$1"; keys Return; }

# A short note first: no scroll bar should show while typing it.
keys ctrl+n
sleep 1
line "Short note"
xdotool type --clearmodifiers --delay 25 -- "Just a line or two"
shot 02-short-typing
keys Return
sleep 1
shot 03-short-typed

# A new note; its title "New Note" is selected, so typing replaces it.
keys ctrl+n
sleep 1
line "Lentil soup"
line "# Shopping"
line "Recipe: lentil soup"
line "Simmer 30 minutes, stirring now and then."
line "Some **bold**, some *italic* and \`code\`."
line "- onions"
line "carrots"
keys Return
line "1. chop"
line "fry"
keys Return
line "- [ ] buy stock"
keys Return
line "> A soup is a stew"
keys Return
line "\`\`\`js"
xdotool type --clearmodifiers --delay 25 -- "let pot = 3"
keys Down End Return
line "---"
line "Party: today + 3 weeks"
line "2 kg * 3"
line "| Item | Qty | Price |"
line "|---|---|---|"
line "| Milk | 2 | 3 |"
keys Return
line "See https://example.com today"
sleep 2
shot 04-typed
echo "window after typing: $(geometry)" | tee -a "$out/report.txt"

# More tabs: the window must not widen.
for n in 2 3 4 5 6 7; do
  keys ctrl+n
  sleep 0.4
  line "Another rather long note title number $n"
done
sleep 1
shot 05-tabs
echo "window with 7 tabs: $(geometry)" | tee -a "$out/report.txt"

# The store writes shortly after typing stops; then a plain end of the process.
sleep 3
kill -TERM "$app_pid" 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done

store="$(find "$XDG_DATA_HOME" -name 'tuvo-notes.json' | head -1)"
[ -n "$store" ] || { echo "no store file written" | tee -a "$out/report.txt"; exit 1; }
cp "$store" "$out/tuvo-notes.json"
python3 - "$store" <<'EOF' | tee -a "$out/report.txt"
import json, sys
data = json.load(open(sys.argv[1]))
bodies = []
def walk(v):
    if isinstance(v, dict):
        if isinstance(v.get("body"), str): bodies.append(v["body"])
        for x in v.values(): walk(x)
    elif isinstance(v, list):
        for x in v: walk(x)
    elif isinstance(v, str) and v.startswith(("{", "[")):
        try: walk(json.loads(v))
        except ValueError: pass
walk(data)
note = next((b for b in bodies if b.startswith("Lentil soup")), None)
if note is None:
    print("FAIL: the typed note is not in the store"); sys.exit(1)
print("stored note:\n" + note)
expected = ["# Shopping", "Recipe: lentil soup", "**bold**", "*italic*", "`code`", "- onions", "- carrots",
            "1. chop", "2. fry", "- [ ] buy stock", "> A soup is a stew", "```js", "let pot = 3", "---",
            "Party: today + 3 weeks", "| Item | Qty | Price |\n|---|---|---|\n| Milk | 2 | 3 |",
            "https://example.com"]
missing = [e for e in expected if e not in note]
print("FAIL: missing " + repr(missing) if missing else "OK: every typed block is stored as typed")
titles = [b.split("\n", 1)[0] for b in bodies]
print("notes in the store: %d (%s)" % (len(bodies), ", ".join(titles)))
sys.exit(1 if missing else 0)
EOF
echo "screenshots and report in $out"
