#!/usr/bin/env bash
# Installs the game into a scratch DESTDIR, validates what desktops read, starts the installed
# binary headless with the build folder hidden and plays a walkthrough, then checks that
# nothing was written into the install prefix. With lintian present it also packages the game
# and checks the .deb. Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d /tmp/lidomere-install-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
dest="$work/dest"

DESTDIR="$dest" cmake --install "$build" --prefix /usr --component game >/dev/null
for f in usr/bin/lidomere usr/games/lidomere usr/share/lidomere/game/data/scenes.json \
         usr/share/applications/lidomere.desktop usr/share/metainfo/org.lidomere.Lidomere.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/lidomere.png usr/share/icons/hicolor/256x256/apps/lidomere.png \
         usr/share/doc/lidomere/copyright; do
  [ -e "$dest/$f" ] || { echo "not installed: /$f"; exit 1; }
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$dest/usr/share/applications/lidomere.desktop"
else
  echo "desktop-file-validate not present: desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$dest/usr/share/metainfo/org.lidomere.Lidomere.metainfo.xml" >/dev/null
else
  echo "appstreamcli not present: metainfo not validated"
fi

# The installed game must find everything beside its own prefix: the build folder is covered
# by an empty one for the run where a mount namespace can be had.
touch "$work/before"
mkdir -p "$work/run"
run=(env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$dest/usr/games/lidomere" --headless --seed 1
     --documents "$work/documents" --autoplay "$source/tests/autoplay/intro_new_game.play")
if unshare --mount true 2>/dev/null; then
  (cd "$work/run" && unshare --mount sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$build" "${run[@]}")
else
  echo "no mount namespace here: the build folder stays visible to the installed game"
  (cd "$work/run" && "${run[@]}")
fi
written=$(find "$dest" -newer "$work/before" -print)
if [ -n "$written" ]; then
  echo "the installed game wrote into its prefix:"; echo "$written"; exit 1
fi
[ -f "$work/documents/game.save" ] || { echo "no save in the documents folder"; exit 1; }

if command -v lintian >/dev/null; then
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null)
  # Libraries the game opens when first needed are not found by the shared-library scan: the
  # game's package must name them itself.
  depends=$(dpkg-deb -f "$work"/deb/lidomere_*.deb Depends)
  for needed in libsdl2-mixer-2.0-0 libsdl2-image-2.0-0 libcurl4 libgl1-mesa-dri; do
    case "$depends" in *"$needed"*) ;; *) echo "the game's package does not depend on $needed: $depends"; exit 1 ;; esac
  done
  for deb in "$work"/deb/*.deb; do
    # Errors fail; warnings are shown.
    out=$(lintian "$deb" 2>/dev/null || true)
    echo "$out" | grep -v '^$' || true
    if echo "$out" | grep -q '^E:'; then exit 1; fi
  done
else
  echo "lintian not present: packages not built or checked"
fi
echo "install check passed"
