#!/usr/bin/env bash
# Builds the Debian package from the already built tree, installs it (dpkg -i as root; otherwise, or
# when a station is installed already, unpacks it with dpkg -x into a scratch root), runs the
# installed station's --version and --check-config, and validates what it installs.
#   package_test.sh <build dir> <version> <scratch dir>
set -euo pipefail
build_dir=$1 version=$2 scratch=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "--- $*"; }

rm -rf "$scratch"
mkdir -p "$scratch"

step "cpack (no rebuild: installing only installs)"
cpack --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$scratch/out/tarvo-station_${version}_amd64.deb
[[ -f $deb ]] || fail "no $deb; cpack made: $(ls "$scratch/out")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6quick6 libcups2 libpq5 qml6-module-qtquick-controls gstreamer1.0-plugins-good cups-client \
  fonts-dejavu-core fonts-noto-core fonts-wqy-microhei; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed"
done

step "lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

step "install"
root=$scratch/root
installed=false
if [[ $(id -u) -eq 0 && -z ${TARVO_PACKAGE_TEST_UNPACK:-} ]] && ! dpkg-query -W tarvo-station >/dev/null 2>&1; then
  # The machine stays as it was: the package goes again whatever happens below.
  trap 'echo "--- removing the package"; dpkg --purge tarvo-station >/dev/null || true' EXIT
  DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" || fail "dpkg -i failed (are its dependencies installed?)"
  installed=true
  root=""
else
  echo "not installing system-wide (not root, a station already installed, or TARVO_PACKAGE_TEST_UNPACK):"
  echo "unpacking with dpkg -x into $root instead"
  dpkg -x "$deb" "$root"
fi
station=$root/usr/bin/tarvo-station
[[ -x $station ]] || fail "no $station"

step "tarvo-station --version"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$station" --version)
[[ $out == "tarvo-station $version" ]] || fail "--version printed '$out'"

step "tarvo-station --check-config"
config_home=$scratch/config
mkdir -p "$config_home/tarvo"
cat >"$config_home/tarvo/tarvo.ini" <<INI
[login]
name = package-test
secret = "not-shown-1234"
[printing]
backend = folder
folder = $scratch/receipts
INI
set +e
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u TARVO_CONFIG QT_QPA_PLATFORM=xcb \
  XDG_CONFIG_HOME="$config_home" XDG_CONFIG_DIRS="$scratch/no-config-dirs" TARVO_DATA_DIR="$scratch/data" \
  "$station" --check-config 2>&1)
code=$?
set -e
echo "$out"
[[ $code -eq 0 ]] || fail "--check-config exited with $code"
grep -qxF "settings file: $config_home/tarvo/tarvo.ini" <<<"$out" || fail "not the settings file in XDG_CONFIG_HOME"
grep -qxF "alert sound: $root/usr/share/tarvo/sounds/spn.mp3" <<<"$out" || fail "alert sound not found in the installation"
! grep -q "not-shown-1234" <<<"$out" || fail "the secret was printed"

step "desktop entry, icon, metainfo"
desktop=$root/usr/share/applications/app.tarvo.station.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[[ -x $root/usr/bin/$exec_name ]] || fail "Exec=$exec_name is not an installed program"
icon=$(sed -n 's/^Icon=//p' "$desktop")
svg=$root/usr/share/icons/hicolor/scalable/apps/$icon.svg
[[ -f $svg ]] || fail "Icon=$icon: no $svg"
xmllint --noout "$svg" || fail "$svg is not well-formed XML"
[[ $(xmllint --xpath 'name(/*)' "$svg") == svg ]] || fail "$svg is no SVG image"
appstreamcli validate --no-net "$root/usr/share/metainfo/app.tarvo.station.metainfo.xml" || fail "appstreamcli validate"
[[ -f $root/usr/share/doc/tarvo-station/tarvo.ini.example ]] || fail "no tarvo.ini.example under share/doc"

if $installed; then
  echo "installed with dpkg -i and checked in place; removed again on exit"
fi
echo "package test passed: $deb"
