#!/usr/bin/env bash
# Installs the Debian packages one make target needs:
#
#   install-deps.sh run     building and running the program            (make run)
#   install-deps.sh test    that, and everything the tests use          (make test; the default)
#   install-deps.sh bench   the tests' packages and the benchmark libraries  (make bench)
#   install-deps.sh fuzz    the program's packages and clang            (make fuzz)
#
# Each package is named in one list only; a target takes the lists it needs.
# Idempotent: asks dpkg-query first and calls apt-get only for what is missing.
set -euo pipefail

# Building the program and its animation helper.
BUILD=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache
  # Qt 6, with the web engine the animation helper shows pages in
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-webengine-dev-tools
  libgl-dev libvulkan-dev libxkbcommon-dev libqt6svg6
  # the libraries the program builds against, links or opens: keyring, accessibility,
  # journal, QR codes, X11
  libsecret-1-dev libatspi2.0-dev libglib2.0-dev libsystemd-dev libqrencode-dev
  libxcb1-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-xtest0-dev libxcb-keysyms1-dev
  libxcb-xkb-dev libxcb-randr0-dev libx11-xcb-dev libxcb-res0-dev libxcb-shape0-dev
  # Unicode properties for the answer text engines
  libicu-dev
)

# What the running program opens besides the libraries it links. The desktop brings the
# rest: the X server, the session bus, the keyring daemon, Avahi's daemon and a browser.
RUN=(
  # the accessibility bus the program reads selections over
  at-spi2-core
  # the icons the symbol table draws from
  adwaita-icon-theme
  # the answer fonts, and colour emoji in answers
  fonts-dejavu-core fonts-noto-core fonts-noto-color-emoji
  # sign-in opens the browser with xdg-open
  xdg-utils
)

# Only what the tests use.
TEST=(
  # desktop session: X server, session bus, keyring, tray host, a terminal to read from
  xvfb xauth x11-utils xterm openbox trayer dbus dbus-x11 gnome-keyring libsecret-tools
  # the other desktops' window managers the floating windows are tried under, and a
  # compositing manager for openbox
  metacity mutter xfwm4 kwin-x11 xcompmgr
  # the companion link tests' TLS client
  openssl
  # lrelease for the translation test's catalogue
  qt6-l10n-tools
  # the web browsers the selection reader is tried against, and GTK for the test's
  # own password window
  firefox-esr chromium libgtk-3-dev
  # GTK 4 for the test's own GTK 4 password window, and the GTK editors read in tests
  libgtk-4-dev gedit gnome-text-editor
  # the office suite, gvim and the KDE editor read in tests, and a clipboard tool
  libreoffice-writer libreoffice-gtk3 vim-gtk3 kate xclip
  # the screen reader the accessibility tests listen through, speaking to a null device
  orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng python3-speechd python3-pyatspi
  # companion link tests: local-network announcement inside a network namespace
  avahi-daemon avahi-utils iproute2
)

# Google Benchmark, and md4c as the reference the Markdown benchmark measures against.
BENCH=(libbenchmark-dev libmd4c-dev)

# The fuzz targets' compiler.
FUZZ=(clang)

[ $# -eq 0 ] && set -- test
packages=()
for target in "$@"; do
  case "$target" in
    run) packages+=("${BUILD[@]}" "${RUN[@]}") ;;
    test) packages+=("${BUILD[@]}" "${RUN[@]}" "${TEST[@]}") ;;
    bench) packages+=("${BUILD[@]}" "${RUN[@]}" "${TEST[@]}" "${BENCH[@]}") ;;
    fuzz) packages+=("${BUILD[@]}" "${RUN[@]}" "${FUZZ[@]}") ;;
    *) echo "install-deps.sh: unknown target '$target' (run, test, bench or fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
declare -A seen=()
for p in "${packages[@]}"; do
  [ -n "${seen[$p]:-}" ] && continue
  seen[$p]=1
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
