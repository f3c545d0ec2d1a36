#!/usr/bin/env bash
# Installs what is missing, builds and starts the tool together with the
# module emulator, which shows up in the device list as "Tonwerk Pro [...]".
# ZVO_NO_EMULATOR=1 starts the tool alone (for a real module): then only the
# system's own ports and drives are listed, no simulated devices.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
app="$BUILD_DIR/app/zvoTonwerk"
sim="$BUILD_DIR/sim/zvo-module-sim"

run_gui() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting zvoTonwerk on a virtual X display (Xvfb)."
    echo "Nothing will appear on screen; set DISPLAY to see the window. Stop with Ctrl+C."
    xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@"
  else
    "$app" "$@"
  fi
}

if [ "${ZVO_NO_EMULATOR:-0}" = "1" ]; then
  run_gui "$@"
  exit $?
fi

# The tool lists the emulator's port (a simulated device) only when asked to.
export ZVO_SIMULATED_DEVICES=1
# The emulator keeps what is stored in it beside the build.
log=$(mktemp)
"$sim" --state "$BUILD_DIR/module-state.json" >"$log" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 1 100); do
  grep -q "zvo-module-sim: port" "$log" && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$log" >&2; echo "the module emulator did not start" >&2; exit 1; }
  sleep 0.05
done
echo "Module emulator running: $(grep -m1 'zvo-module-sim: port' "$log")"
run_gui "$@"
