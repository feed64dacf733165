#!/usr/bin/env bash
# Prepares the browser build: Debian's emscripten and Chromium, then SDL2, Bullet and Dear ImGui built
# to WebAssembly from Debian's source packages into a cache folder outside the repository
# (ROOFTOP_WEB_CACHE, default ~/.cache/rooftop-web). Each step is skipped when its result is already
# there, so the script is safe to run again.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="${ROOFTOP_WEB_CACHE:-$HOME/.cache/rooftop-web}"
SRC="$CACHE/src"
PREFIX="$CACHE/prefix"
JOBS="${ROOFTOP_WEB_JOBS:-$(nproc)}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
log() { echo "setup_web: $*"; }

# 1. Packages.
PKGS=(emscripten chromium dpkg-dev python3 python3-fonttools gzip
      libglm-dev nlohmann-json3-dev libstb-dev fonts-wqy-microhei)
missing=()
# A machine whose node comes with its own npm keeps it; Debian's npm only where there is none.
command -v npm >/dev/null || missing+=(npm)
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# 2. Source packages, through a source entry derived from the machine's own apt sources.
fetch_source() { # <source package> <folder glob>
  local pkg=$1 glob=$2
  if compgen -G "$SRC/$glob/" >/dev/null; then return; fi
  mkdir -p "$SRC"
  local list=/etc/apt/sources.list.d/rooftop-web-src.sources
  if [ ! -f "$list" ]; then
    local base=/etc/apt/sources.list.d/debian.sources
    [ -f "$base" ] || { log "no $base to derive a source entry from"; exit 1; }
    sed -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$base" | $SUDO tee "$list" >/dev/null
    $SUDO apt-get update -q
  fi
  log "fetching the $pkg source package"
  (cd "$SRC" && apt-get source -q "$pkg")
}
fetch_source libsdl2 "libsdl2-2*"
fetch_source bullet "bullet-[0-9]*"
fetch_source imgui "imgui-[0-9]*"
SDL_SRC=$(compgen -G "$SRC/libsdl2-2*/" | head -1)
BULLET_SRC=$(compgen -G "$SRC/bullet-[0-9]*/" | head -1)
IMGUI_SRC=$(compgen -G "$SRC/imgui-[0-9]*/" | head -1)

export NODE_PATH=/usr/share/nodejs   # emscripten's optimiser needs Debian's acorn

# 3. Libraries, each built once.
build_sdl() {
  [ -f "$PREFIX/lib/libSDL2.a" ] && return
  log "building SDL2 (the configure step runs every feature check through emcc: a few minutes)"
  emcmake cmake -S "$SDL_SRC" -B "$CACHE/build/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF >"$CACHE/build/sdl2.log" 2>&1
  cmake --build "$CACHE/build/sdl2" -j "$JOBS" >>"$CACHE/build/sdl2.log" 2>&1
  cmake --install "$CACHE/build/sdl2" >>"$CACHE/build/sdl2.log" 2>&1
  # SDL names its static library libSDL2-static on some setups: give it the plain name too.
  [ -f "$PREFIX/lib/libSDL2.a" ] || cp "$PREFIX/lib/libSDL2-static.a" "$PREFIX/lib/libSDL2.a"
}
build_bullet() {
  [ -f "$PREFIX/lib/libBulletDynamics.a" ] && return
  log "building Bullet"
  emcmake cmake -S "$BULLET_SRC" -B "$CACHE/build/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_UNIT_TESTS=OFF \
    -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON >"$CACHE/build/bullet.log" 2>&1
  cmake --build "$CACHE/build/bullet" -j "$JOBS" --target LinearMath BulletCollision BulletDynamics \
    >>"$CACHE/build/bullet.log" 2>&1
  mkdir -p "$PREFIX/lib" "$PREFIX/include/bullet"
  find "$CACHE/build/bullet" -name 'lib*.a' -exec cp {} "$PREFIX/lib/" \;
  (cd "$BULLET_SRC/src" && find . -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
}
build_imgui() {
  # The core only: the game feeds ImGui its input itself, and the browser build draws ImGui's
  # lists with its own WebGL code (src/platform/render/ImGuiGlEs3.cpp, which implements the
  # OpenGL3 backend's functions, so that backend's header is all it needs).
  [ -f "$PREFIX/lib/libimgui.a" ] && [ -f "$PREFIX/include/imgui/backends/imgui_impl_opengl3.h" ] && return
  log "building Dear ImGui"
  local out="$CACHE/build/imgui"
  mkdir -p "$out" "$PREFIX/lib" "$PREFIX/include/imgui/backends"
  local objs=()
  for f in imgui imgui_draw imgui_tables imgui_widgets; do
    [ -f "$IMGUI_SRC/$f.cpp" ] || continue
    em++ -O2 -std=c++17 -I"$IMGUI_SRC" -c "$IMGUI_SRC/$f.cpp" \
      -o "$out/$(basename "$f").o"
    objs+=("$out/$(basename "$f").o")
  done
  emar rcs "$PREFIX/lib/libimgui.a" "${objs[@]}"
  cp "$IMGUI_SRC"/*.h "$PREFIX/include/imgui/"
  cp "$IMGUI_SRC"/backends/imgui_impl_opengl3.h "$PREFIX/include/imgui/backends/"
}
mkdir -p "$CACHE/build"
build_bullet &
bullet_pid=$!
build_imgui &
imgui_pid=$!
build_sdl
wait "$imgui_pid" || { log "Dear ImGui build failed"; exit 1; }
wait "$bullet_pid" || { log "Bullet build failed: see $CACHE/build/bullet.log"; exit 1; }

# 4. Header-only libraries, exposed through a small folder of links rather than all of /usr/include.
INC="$PREFIX/include/deb"
mkdir -p "$INC"
ln -sfn /usr/include/glm "$INC/glm"
ln -sfn /usr/include/nlohmann "$INC/nlohmann"
ln -sfn /usr/include/stb "$INC/stb"

# 5. The browser test's npm packages (pinned by web/package-lock.json; no browser is downloaded).
if [ -f "$ROOT/web/package-lock.json" ] && [ ! -d "$ROOT/web/node_modules/puppeteer-core" ]; then
  log "installing the browser test's npm packages"
  (cd "$ROOT/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi
log "ready (cache $CACHE)"
