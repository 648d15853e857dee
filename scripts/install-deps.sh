#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Brindlark needs.
# Idempotent: asks dpkg-query first and calls apt-get only for what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache clang
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-webengine-dev-tools
  qt6-l10n-tools libgl-dev libvulkan-dev libxkbcommon-dev libqt6svg6
  # platform libraries
  libsecret-1-dev libatspi2.0-dev libglib2.0-dev libsystemd-dev libqrencode-dev
  libxcb1-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-xtest0-dev libxcb-keysyms1-dev
  libxcb-xkb-dev libxcb-randr0-dev libx11-xcb-dev libxcb-res0-dev libxcb-shape0-dev
  # Unicode properties for the answer text engines
  libicu-dev
  # desktop icons used by the symbol table
  adwaita-icon-theme
  # tests: desktop session, keyring, accessibility bus, tray host, window manager
  xvfb xauth x11-utils xterm openbox trayer dbus dbus-x11 gnome-keyring libsecret-tools
  # the other desktops' window managers the floating windows are tried under, and a
  # compositing manager for openbox
  metacity mutter xfwm4 kwin-x11 xcompmgr
  at-spi2-core openssl fonts-dejavu-core fonts-noto-core
  fonts-noto-color-emoji  # colour emoji in answers
  # the browser sign-in opens its page with xdg-open
  xdg-utils
  # the web browsers the selection reader is tried against, and GTK for the test's
  # own password window
  firefox-esr chromium libgtk-3-dev
  # GTK 4 for the test's own GTK 4 password window, and the GTK editors read in tests
  libgtk-4-dev gedit gnome-text-editor
  # the screen reader the accessibility tests listen through, speaking to a null device
  orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng python3-speechd python3-pyatspi
  # companion link tests: local-network announcement inside a network namespace
  avahi-daemon avahi-utils iproute2
  # benchmarks
  libbenchmark-dev libmd4c-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
