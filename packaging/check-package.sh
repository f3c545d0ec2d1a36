#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks what it
# installs: the files in place, the desktop entry and the AppStream data
# valid, the udev rule with the module's ids, the dependencies from the
# shared libraries, no emulator, the installed program answering
# --version and --help without a display, and the command line program's
# shell completion. Also checks that a plain
# `cmake --install` leaves the emulator out and its component brings it.
#
#   packaging/check-package.sh <build dir> <version> <vendor id> <product id>
#
# Works in a temporary folder; installs nothing on the system.
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: $0 <build dir> <version> <vendor id> <product id>" >&2; exit 2; }
build=$(cd "$1" && pwd)
version=$2
vendor=$3
product=$4
app_id=de.zelvano.zvoTonwerk

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
need() {
  command -v "$1" >/dev/null 2>&1 || { echo "FAIL: $1 is missing (scripts/deps.sh installs it)" >&2; exit 1; }
}
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg file desktop-file-validate appstreamcli ldd; do
  need "$tool"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The package, built into the temporary folder.
if ! (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB failed" >&2
  exit 1
fi
deb="$work/out/zvotonwerk_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls -l "$work/out" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

# Dependencies as dpkg-shlibdeps found them: the Qt 5 runtime packages and
# libudev (the device watch); and Qt's own catalogues, for German file
# dialogs and buttons.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt5core5a libqt5gui5 libqt5widgets5 libqt5serialport5 libqt5charts5 libqt5printsupport5 libqt5network5 libqt5xml5 libudev1 \
               qttranslations5-l10n; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = zvotonwerk ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for path in usr/bin/zvoTonwerk usr/bin/zvotonwerk-cli usr/share/man/man1/zvotonwerk-cli.1 \
            "usr/share/applications/$app_id.desktop" \
            "usr/share/metainfo/$app_id.metainfo.xml" \
            "usr/share/mime/packages/$app_id.xml" \
            usr/lib/udev/rules.d/70-zvotonwerk.rules \
            usr/share/bash-completion/completions/zvotonwerk-cli \
            usr/share/zsh/vendor-completions/_zvotonwerk-cli; do
  [ -f "$root/$path" ] || fail "$path is not in the package"
done
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ -f "$icon" ]; then
    file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $size: $(file -b "$icon")"
  else
    fail "no hicolor icon of $size x $size"
  fi
done
if find "$root" -name 'zvo-module-sim*' | grep -q .; then
  fail "the emulator is in the package"
fi
if dpkg-deb -c "$deb" | grep -Eq '\./(usr/local|home|root|tmp)/'; then
  fail "files outside /usr: $(dpkg-deb -c "$deb" | grep -E '\./(usr/local|home|root|tmp)/')"
fi

desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=zvoTonwerk %F' "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry does not start zvoTonwerk"
grep -qx "Icon=$app_id" "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry names another icon"
grep -qx 'MimeType=application/x-zvotonwerk-profile;' "$root/usr/share/applications/$app_id.desktop" \
  || fail "desktop entry does not name the profile files' type"
grep -q 'type="application/x-zvotonwerk-profile"' "$root/usr/share/mime/packages/$app_id.xml" \
  && grep -q 'pattern="\*.zvp"' "$root/usr/share/mime/packages/$app_id.xml" \
  || fail "the profile files' type is not described"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log" >&2; fail "AppStream data does not validate"; }
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "AppStream release is not $version"

rule=$(grep -v '^#' "$root/usr/lib/udev/rules.d/70-zvotonwerk.rules")
grep -q "ATTRS{idVendor}==\"$vendor\"" <<<"$rule" || fail "udev rule: vendor id is not $vendor: $rule"
grep -q "ATTRS{idProduct}==\"$product\"" <<<"$rule" || fail "udev rule: product id is not $product: $rule"
grep -q 'TAG+="uaccess"' <<<"$rule" || fail "udev rule: no uaccess tag: $rule"

# The installed program: its libraries are found, and it answers without a
# display (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM).
if ldd "$root/usr/bin/zvoTonwerk" | grep -q 'not found'; then
  fail "libraries not found: $(ldd "$root/usr/bin/zvoTonwerk" | grep 'not found')"
fi
out=$(env -i PATH=/usr/bin:/bin HOME="$work" "$root/usr/bin/zvoTonwerk" --version 2>&1) \
  || fail "zvoTonwerk --version failed: $out"
[ "$out" = "zvoTonwerk $version" ] || fail "zvoTonwerk --version printed: $out"
out=$(env -i PATH=/usr/bin:/bin HOME="$work" "$root/usr/bin/zvoTonwerk" --help 2>&1) \
  || fail "zvoTonwerk --help failed: $out"
grep -q -- '--lang' <<<"$out" || fail "zvoTonwerk --help printed: $out"
# The command line program: Qt Core only, answering without a display.
if ldd "$root/usr/bin/zvotonwerk-cli" | grep -Eq 'not found|libQt5Widgets|libQt5Gui'; then
  fail "zvotonwerk-cli links: $(ldd "$root/usr/bin/zvotonwerk-cli" | grep -E 'not found|libQt5Widgets|libQt5Gui')"
fi
out=$(env -i PATH=/usr/bin:/bin HOME="$work" "$root/usr/bin/zvotonwerk-cli" --version 2>&1) \
  || fail "zvotonwerk-cli --version failed: $out"
case "$out" in "zvotonwerk-cli $version, protocol "*) ;; *) fail "zvotonwerk-cli --version printed: $out" ;; esac
out=$(env -i PATH=/usr/bin:/bin HOME="$work" "$root/usr/bin/zvotonwerk-cli" --help 2>&1) \
  || fail "zvotonwerk-cli --help failed: $out"
grep -q -- '--all' <<<"$out" || fail "zvotonwerk-cli --help printed: $out"
if command -v man >/dev/null 2>&1; then
  man -l "$root/usr/share/man/man1/zvotonwerk-cli.1" >/dev/null 2>&1 || fail "the manual page does not format"
fi
# Its shell completion: the bash one, sourced into a plain bash, completes a
# command name and a command's options; the zsh one is valid zsh, where zsh is.
completion="$root/usr/share/bash-completion/completions/zvotonwerk-cli"
out=$(env -i PATH=/usr/bin:/bin bash --norc -c '
  source "$1" || exit 1
  complete -p zvotonwerk-cli >/dev/null || exit 1
  COMP_WORDS=(zvotonwerk-cli fac); COMP_CWORD=1; _zvotonwerk_cli; echo "${COMPREPLY[*]}"
  COMP_WORDS=(zvotonwerk-cli list --p); COMP_CWORD=2; _zvotonwerk_cli; echo "${COMPREPLY[*]}"' bash "$completion" 2>&1) \
  || fail "the bash completion does not load: $out"
[ "$out" = "factory-defaults"$'\n'"--progress --probe" ] || fail "the bash completion completed: $out"
if command -v zsh >/dev/null 2>&1; then
  zsh -n "$root/usr/share/zsh/vendor-completions/_zvotonwerk-cli" || fail "the zsh completion is not valid zsh"
fi

# The window opens from the installed files: the program starts on the
# offscreen platform, without the update service, and is still running when
# it is stopped (a crash or an early exit fails).
home="$work/home"
mkdir -p "$home/config/Zelvano" "$home/runtime"
chmod 700 "$home/runtime"
printf '[Service]\nUrl=\n' >"$home/config/Zelvano/zvoTonwerk-service.ini"
set +e
env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
  QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/zvoTonwerk" --lang en >"$work/run.log" 2>&1
status=$?
set -e
[ "$status" = 124 ] || { cat "$work/run.log" >&2; fail "the installed program ended with status $status before it was stopped"; }

# cmake --install: the emulator only on request.
cmake --install "$build" --prefix "$work/plain" >/dev/null || fail "cmake --install failed"
[ -x "$work/plain/bin/zvoTonwerk" ] || fail "cmake --install did not install zvoTonwerk"
[ ! -e "$work/plain/bin/zvo-module-sim" ] || fail "a plain install brings the emulator"
cmake --install "$build" --prefix "$work/sim" --component emulator >/dev/null || fail "installing the emulator failed"
[ -x "$work/sim/bin/zvo-module-sim" ] || fail "the emulator component does not install zvo-module-sim"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") checked"
