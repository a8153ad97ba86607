#!/usr/bin/env bash
# Sets up, builds and runs the system on its embedded default: ZqServer on a free loopback
# port over a data folder with the demo account set, and ZqClient connected to it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${ZQ_BUILD_DIR:-$root/build}"
data="${ZQ_DATA_DIR:-$root/run/data}"
mkdir -p "$data"
log="$root/run/server.log"
"$build/server/app/ZqServer" --data "$data" --bind 127.0.0.1 --port 0 --headless --demo >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 300); do
  port=$(sed -n 's/.*listening on [^ ]*:\([0-9][0-9]*\).*/\1/p' "$log" | head -n1)
  [ -n "$port" ] && break
  kill -0 $server 2>/dev/null || { cat "$log"; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "ZqServer did not start"; cat "$log"; exit 1; }
echo "ZqServer listens on 127.0.0.1:$port (data folder: $data)"
if [ -x "$build/client/session/ZqClient" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  "$build/client/session/ZqClient" --server "127.0.0.1:$port"
else
  echo "No desktop display: the server runs until you press Ctrl+C."
  wait $server
fi
