#!/usr/bin/env bash
# Installs what is missing, builds and starts the tool together with the
# module emulator, which shows up in the device list as "Tonwerk Pro [...]",
# and a local stand-in of the update service (nginx with TLS and Basic
# authentication, scripts/update-service.sh) that offers a newer firmware for
# it. The tool is pointed at the stand-in through ZVO_SERVICE_CONFIG; the
# user's own configuration is not touched.
# ZVO_NO_EMULATOR=1 starts the tool alone (for a real module and the real
# service): then only the system's own ports and drives are listed.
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
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@"
  else
    exec "$app" "$@"
  fi
}

if [ "${ZVO_NO_EMULATOR:-0}" = "1" ]; then
  run_gui "$@"   # replaces this script
fi

# The tool lists the emulator's port (a simulated device) only when asked to.
export ZVO_SIMULATED_DEVICES=1
# Both find the simulated devices in the runtime folder; give them one when
# the session has none (root over SSH, CI).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$PWD/$BUILD_DIR/runtime"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
# The emulator keeps what is stored in it beside the build.
log=$(mktemp)
"$sim" --state "$BUILD_DIR/module-state.json" >"$log" 2>&1 &
sim_pid=$!
service_dir="$BUILD_DIR/update-service"
gui_pid=
cleanup() {
  if [ -n "$gui_pid" ]; then
    pkill -TERM -P "$gui_pid" 2>/dev/null || true   # the tool under xvfb-run
    kill "$gui_pid" 2>/dev/null || true
    wait "$gui_pid" 2>/dev/null || true
  fi
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  scripts/update-service.sh stop "$service_dir" >/dev/null 2>&1 || true
  rm -f "$log"
}
trap cleanup EXIT
# Ctrl+C, a closed terminal or a kill end the script through its exit, so
# the emulator and the stand-in go with it.
trap 'exit 130' INT
trap 'exit 143' TERM HUP
for _ in $(seq 1 100); do
  grep -q "zvo-module-sim: port" "$log" && break
  kill -0 "$sim_pid" 2>/dev/null || { cat "$log" >&2; echo "the module emulator did not start" >&2; exit 1; }
  sleep 0.05
done
echo "Module emulator running: $(grep -m1 'zvo-module-sim: port' "$log")"
if scripts/update-service.sh start "$service_dir" --build-dir "$BUILD_DIR" >"$log.service" 2>&1; then
  export ZVO_SERVICE_CONFIG="$service_dir/service.ini"
  echo "Update service stand-in running: $(grep -m1 '^base ' "$log.service" | cut -d' ' -f2)"
else
  cat "$log.service" >&2
  echo "The update service stand-in did not start; the online update is not offered." >&2
fi
rm -f "$log.service"
# The tool runs in the background (the subshell becomes the tool, or
# xvfb-run) so that a signal to this script is handled at once: a foreground
# child would delay the traps until it ends.
run_gui "$@" &
gui_pid=$!
status=0
wait "$gui_pid" || status=$?
gui_pid=
exit "$status"
