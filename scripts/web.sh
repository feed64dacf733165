#!/usr/bin/env bash
# Builds the browser version and serves it: scripts/web.sh [ADDRESS] [PORT]
# (default 127.0.0.1 8080). To play from a phone on the same network, bind this machine's own
# network address explicitly (e.g. scripts/web.sh 192.168.1.20) and open http://that-address:8080/
# on the phone. Ctrl-C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
ADDR=${1:-127.0.0.1}
PORT=${2:-8080}
bash scripts/setup_web.sh
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
echo "web: serving build/web/app at http://$ADDR:$PORT/"
exec /usr/bin/python3 -m http.server --bind "$ADDR" --directory build/web/app "$PORT"
