#!/usr/bin/env bash
# Runs one command inside a throwaway desktop session and passes its exit code through.
#
#   desktop-session.sh [--needs x11,wm,dbus,keyring,atspi,orca,tray,netns,sysbus,avahi] [--wm NAME] [--keep] -- <command> [args...]
#
# Starts only what is asked for (wm implies x11; tray implies x11 and dbus;
# keyring and atspi imply dbus; orca implies atspi and x11; avahi implies sysbus and netns):
#   x11      Xvfb on a free display (the server picks it), QT_QPA_PLATFORM=xcb
#   wm       a window manager: openbox, or the one --wm names (--wm implies wm):
#              openbox, openbox-composited (with xcompmgr), metacity, mutter,
#              xfwm4, xfwm4-composited, kwin, kwin-composited (xfwm4 and kwin imply dbus);
#            the command sees its name in BRINDLARK_TEST_WM
#   dbus     a private session bus, like dbus-run-session, ending with the command
#   keyring  gnome-keyring (secrets only), unlocked with a throwaway password; its
#            "login" collection is the default collection libsecret stores into
#   atspi    the AT-SPI bus launcher, with org.a11y.Status.IsEnabled switched on
#   orca     the Orca screen reader, speaking through speech-dispatcher and espeak-ng
#            to a null sound device; the command finds Orca's debug log, with one
#            "SPEECH OUTPUT: '…'" line per utterance, in BRINDLARK_ORCA_LOG
#   tray     trayer as system-tray host
#   netns    a network namespace of its own with only lo (up, multicast on) and a
#            private tmpfs over /run: nothing reaches or leaves the machine's network
#   sysbus   a private system bus (DBUS_SYSTEM_BUS_ADDRESS), open to every name
#   avahi    avahi-daemon on that bus, on lo only, IPv4 only, no wide area
# netns, sysbus and avahi need root; without it the command is not run and the
# script exits with 77 (a skip) and says why.
# Everything runs with a scratch HOME and XDG_RUNTIME_DIR (0700), is stopped afterwards,
# and dies with this script even when it is killed outright (parent-death signal).
# Service logs are printed when the command fails; --keep keeps the scratch folder.
set -uo pipefail

die() { echo "desktop-session: $*" >&2; exit 125; }

# ---------------------------------------------------------------- arguments
original_args=("$@")
needs=""
wm_name=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --needs) [ $# -ge 2 ] || die "--needs wants a list"; needs="$2"; shift 2 ;;
    --needs=*) needs="${1#--needs=}"; shift ;;
    --wm) [ $# -ge 2 ] || die "--wm wants a name"; wm_name="$2"; shift 2 ;;
    --wm=*) wm_name="${1#--wm=}"; shift ;;
    --keep) keep=1; shift ;;
    --) shift; break ;;
    -h|--help) sed -n '2,31p' "$0"; exit 0 ;;
    *) die "unknown option $1" ;;
  esac
done
[ $# -gt 0 ] || die "no command given (use: desktop-session.sh --needs ... -- command)"

want_x11=0 want_wm=0 want_dbus=0 want_keyring=0 want_atspi=0 want_orca=0 want_tray=0
want_netns=0 want_sysbus=0 want_avahi=0
IFS=',' read -r -a need_list <<< "$needs"
for n in "${need_list[@]}"; do
  case "$n" in
    "") ;;
    x11) want_x11=1 ;;
    wm) want_wm=1; want_x11=1 ;;
    dbus) want_dbus=1 ;;
    keyring) want_keyring=1; want_dbus=1 ;;
    atspi) want_atspi=1; want_dbus=1 ;;
    orca) want_orca=1; want_atspi=1; want_dbus=1; want_x11=1 ;;
    tray) want_tray=1; want_dbus=1; want_x11=1 ;;
    netns) want_netns=1 ;;
    sysbus) want_sysbus=1 ;;
    avahi) want_avahi=1; want_sysbus=1; want_netns=1 ;;
    *) die "unknown need '$n' (known: x11 wm dbus keyring atspi orca tray netns sysbus avahi)" ;;
  esac
done

if [ -n "$wm_name" ]; then
  want_wm=1; want_x11=1
  case "$wm_name" in
    openbox|openbox-composited|metacity|mutter) ;;
    # kwin will not start without a session bus, nor xfwm4 read its settings (xfconf).
    xfwm4|xfwm4-composited|kwin|kwin-composited) want_dbus=1 ;;
    *) die "unknown window manager '$wm_name' (known: openbox openbox-composited metacity mutter xfwm4 xfwm4-composited kwin kwin-composited)" ;;
  esac
fi
[ "$want_wm" -eq 1 ] && [ -z "$wm_name" ] && wm_name=openbox

if [ $((want_netns + want_sysbus + want_avahi)) -gt 0 ] && [ "$(id -u)" -ne 0 ]; then
  echo "desktop-session: skipped: netns, sysbus and avahi need root (a network namespace, a tmpfs over /run)" >&2
  exit 77
fi

# The namespace comes first: the script starts again inside it, where every
# service below lives and dies with it. /run is private there, so a second
# avahi-daemon or system bus never meets the machine's own.
if [ "$want_netns" -eq 1 ] && [ -z "${BRINDLARK_IN_NETNS:-}" ]; then
  command -v unshare >/dev/null || die "unshare is missing"
  command -v ip >/dev/null || die "ip is missing (iproute2)"
  export BRINDLARK_IN_NETNS=1
  exec unshare --net --mount --propagation private -- "$0" "${original_args[@]}"
fi

# ---------------------------------------------------------------- helpers
pids=()
child=""
scratch=""

stop_all() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [ -n "$child" ]; then
    kill -TERM "$child" 2>/dev/null
  fi
  # Stop in reverse order of starting, each by the id recorded when it started.
  local i waited
  for (( i=${#pids[@]}-1; i>=0; i-- )); do
    kill -TERM "${pids[$i]}" 2>/dev/null
    waited=0
    while kill -0 "${pids[$i]}" 2>/dev/null && [ $waited -lt 40 ]; do
      sleep 0.05; waited=$((waited + 1))
    done
    kill -KILL "${pids[$i]}" 2>/dev/null
    wait "${pids[$i]}" 2>/dev/null
  done
  if [ -n "$scratch" ]; then
    if [ "$status" -ne 0 ]; then
      for f in "$scratch"/logs/*.log; do
        [ -s "$f" ] || continue
        echo "---- desktop-session: $(basename "$f") ----" >&2
        tail -n 40 "$f" >&2
      done
      if [ -s "$scratch/orca/debug.log" ]; then
        echo "---- desktop-session: what Orca said ----" >&2
        grep -a 'SPEECH OUTPUT:' "$scratch/orca/debug.log" | tail -n 40 >&2
      fi
    fi
    if [ "$keep" -eq 1 ]; then
      echo "desktop-session: kept $scratch" >&2
    else
      rm -rf "$scratch"
    fi
  fi
  exit "$status"
}
trap stop_all EXIT
trap 'exit 143' INT TERM HUP

# start <log name> <command...>: runs a service in the background; it gets SIGTERM when
# this script dies, so nothing outlives a killed test.
start() {
  local log="$1"; shift
  setpriv --pdeathsig TERM -- "$@" >"$scratch/logs/$log.log" 2>&1 &
  pids+=($!)
}

# wait_for <tries of 50 ms> <command...>: true once the command succeeds.
wait_for() {
  local tries=$1; shift
  while [ "$tries" -gt 0 ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}

bus_has_name() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# ---------------------------------------------------------------- scratch session
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brindlark-session.XXXXXX") || die "no scratch folder"
mkdir -p "$scratch/home" "$scratch/run" "$scratch/logs"
chmod 700 "$scratch/home" "$scratch/run"
export HOME="$scratch/home"
export XDG_RUNTIME_DIR="$scratch/run"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
# Nothing of the caller's desktop leaks in.
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY SESSION_MANAGER GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_PID XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
# Without a bus of our own, point at one that does not exist, so no client autolaunches
# a session bus that outlives the command.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/run/no-bus"
# Nor the machine's system bus: a program under test must not announce itself
# through the machine's Avahi on the real network (sysbus brings a bus of its own).
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/run/no-system-bus"
export NO_AT_BRIDGE=1
export QT_QPA_PLATFORM=offscreen

if [ "$want_x11" -eq 1 ]; then
  command -v Xvfb >/dev/null || die "Xvfb is missing (run scripts/install-deps.sh)"
  # -displayfd: the server takes the first free display number and writes it to the fd.
  exec {display_fd}>"$scratch/display"
  setpriv --pdeathsig TERM -- Xvfb -displayfd "$display_fd" -screen 0 1920x1080x24 \
    -nolisten tcp -noreset +extension RANDR >"$scratch/logs/xvfb.log" 2>&1 &
  pids+=($!)
  exec {display_fd}>&-
  wait_for 200 grep -q '[0-9]' "$scratch/display" || die "Xvfb did not start"
  export DISPLAY=":$(tr -dc '0-9' < "$scratch/display")"
  wait_for 100 xdpyinfo || die "Xvfb on $DISPLAY does not answer"
  export QT_QPA_PLATFORM=xcb
  export XDG_SESSION_TYPE=x11
fi


if [ "$want_dbus" -eq 1 ]; then
  command -v dbus-daemon >/dev/null || die "dbus-daemon is missing"
  # What dbus-run-session does, but owned by this script so it stops with it.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  start dbus dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
  wait_for 200 bus_has_name org.freedesktop.DBus || die "the session bus did not start"
  unset NO_AT_BRIDGE
fi

if [ "$want_wm" -eq 1 ]; then
  wm_ready='xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
  case "$wm_name" in
    openbox|openbox-composited)
      command -v openbox >/dev/null || die "openbox is missing"
      start openbox openbox --sm-disable ;;
    metacity)
      command -v metacity >/dev/null || die "metacity is missing"
      start metacity metacity --replace --sm-disable ;;
    mutter)
      command -v mutter >/dev/null || die "mutter is missing"
      start mutter mutter --x11 --replace --sm-disable ;;
    xfwm4|xfwm4-composited)
      command -v xfwm4 >/dev/null || die "xfwm4 is missing"
      if [ "$wm_name" = xfwm4 ]; then compositor=off; else compositor=on; fi
      start xfwm4 xfwm4 --replace --sm-client-disable --compositor=$compositor ;;
    kwin|kwin-composited)
      command -v kwin_x11 >/dev/null || die "kwin_x11 is missing"
      if [ "$wm_name" = kwin ]; then compose=N; else compose=O2; fi
      start kwin env KWIN_COMPOSE=$compose kwin_x11 --replace ;;
  esac
  wait_for 400 bash -c "$wm_ready" || die "$wm_name did not start"
  # Some managers announce themselves before they manage windows (xfwm4 first waits
  # for its settings), and openbox can miss a window mapped in its first moments and
  # never manage it: a probe window must be listed as managed before the command
  # runs, and one left unmanaged gives way to a new one.
  command -v xmessage >/dev/null || die "xmessage is missing (x11-utils)"
  managed=0
  for attempt in 1 2 3 4 5 6; do
    xmessage -name brindlark-probe -geometry 40x20+0+0 probe >/dev/null 2>&1 &
    probe=$!
    wait_for 200 bash -c 'xprop -root _NET_CLIENT_LIST | grep -q "# 0x"' && managed=1
    kill "$probe" 2>/dev/null
    wait "$probe" 2>/dev/null
    [ "$managed" -eq 1 ] && break
  done
  [ "$managed" -eq 1 ] || die "$wm_name manages no window"
  wait_for 200 bash -c '! xprop -root _NET_CLIENT_LIST | grep -q "# 0x"' || true
  if [ "$wm_name" = openbox-composited ]; then
    command -v xcompmgr >/dev/null || die "xcompmgr is missing"
    start xcompmgr xcompmgr -n
  fi
  export BRINDLARK_TEST_WM="$wm_name"
fi

if [ "$want_keyring" -eq 1 ]; then
  command -v gnome-keyring-daemon >/dev/null || die "gnome-keyring-daemon is missing"
  # With an empty HOME, unlocking creates the "login" collection with this password
  # and makes it the default one.
  printf '%s' "brindlark-test-$$" > "$scratch/keyring-password"
  setpriv --pdeathsig TERM -- gnome-keyring-daemon --foreground --unlock --components=secrets \
    < "$scratch/keyring-password" >"$scratch/logs/keyring.log" 2>&1 &
  pids+=($!)
  wait_for 200 bus_has_name org.freedesktop.secrets || die "gnome-keyring did not start"
  wait_for 100 bash -c 'dbus-send --session --print-reply --dest=org.freedesktop.secrets \
      /org/freedesktop/secrets org.freedesktop.Secret.Service.ReadAlias string:default \
      | grep -q "/collection/"' || die "the keyring has no default collection"
fi

if [ "$want_atspi" -eq 1 ]; then
  [ -x /usr/libexec/at-spi-bus-launcher ] || die "at-spi-bus-launcher is missing"
  start atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
  wait_for 200 bus_has_name org.a11y.Bus || die "the AT-SPI bus launcher did not start"
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
    >/dev/null || die "could not switch org.a11y.Status.IsEnabled on"
  wait_for 100 bash -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress | grep -q "unix:"' || die "the AT-SPI bus has no address"
  # Qt applications under test expose their widgets without a screen reader running.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
fi

if [ "$want_orca" -eq 1 ]; then
  for tool in orca speech-dispatcher espeak-ng; do
    command -v "$tool" >/dev/null || die "$tool is missing (run scripts/install-deps.sh)"
  done
  # Only looked for: importing Orca would already connect to the accessibility bus.
  /usr/bin/python3 -c 'import importlib.util as u, sys
sys.exit(0 if all(u.find_spec(m) for m in ("orca", "speechd", "pyatspi")) else 1)' 2>/dev/null \
    || die "Orca's Python modules are missing (orca, python3-speechd, python3-pyatspi; run scripts/install-deps.sh)"
  mkdir -p "$scratch/orca" "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_RUNTIME_DIR/speech-dispatcher"
  # Sound goes nowhere: the machine may have no sound card, and a test must not be heard.
  printf 'pcm.!default { type null }\n' > "$HOME/.asoundrc"
  cat > "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<EOF_SPEECHD
LogLevel 2
LogDir "$scratch/orca"
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
EOF_SPEECHD
  # Started here, not autospawned by Orca's client, so it stops with the session.
  start speechd speech-dispatcher --run-single --timeout 0 \
    --config-dir "$XDG_CONFIG_HOME/speech-dispatcher" \
    --socket-path "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock"
  wait_for 200 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" \
    || die "speech-dispatcher did not start"
  export BRINDLARK_ORCA_LOG="$scratch/orca/debug.log"
  # Orca's own launcher buffers its debug log and ends other users' Orcas: see run-orca.py.
  start orca /usr/bin/python3 "$(dirname "$(readlink -f "$0")")/run-orca.py" "$BRINDLARK_ORCA_LOG"
  # Ready once it has greeted and listens to the accessibility bus.
  wait_for 600 grep -aq 'ORCA: Starting registry' "$BRINDLARK_ORCA_LOG" || die "Orca did not start"
fi

if [ "$want_tray" -eq 1 ]; then
  command -v trayer >/dev/null || die "trayer is missing"
  start trayer trayer --edge top --align right --widthtype request --height 24 \
    --SetDockType true --SetPartialStrut true --transparent false
  # trayer maps its "panel" window once it owns the tray selection.
  wait_for 200 bash -c 'xwininfo -root -tree | grep -q "\"panel\": (\"panel\""' \
    || die "trayer did not start"
fi

if [ "$want_netns" -eq 1 ]; then
  ip link set lo up || die "could not bring lo up in the namespace"
  ip link set lo multicast on || die "could not switch multicast on for lo"
  mount -t tmpfs -o mode=755 tmpfs /run || die "could not put a tmpfs over /run"
fi

if [ "$want_sysbus" -eq 1 ]; then
  command -v dbus-daemon >/dev/null || die "dbus-daemon is missing"
  cat > "$scratch/system-bus.conf" <<EOF_BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$scratch/run/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF_BUS
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/run/system_bus_socket"
  start sysbus dbus-daemon --config-file="$scratch/system-bus.conf" --nofork --nopidfile
  wait_for 200 bash -c 'dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetId' || die "the system bus did not start"
fi

if [ "$want_avahi" -eq 1 ]; then
  command -v avahi-daemon >/dev/null || die "avahi-daemon is missing (run scripts/install-deps.sh)"
  cat > "$scratch/avahi-daemon.conf" <<'EOF_AVAHI'
[server]
host-name=brindlark-test
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
EOF_AVAHI
  start avahi avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$scratch/avahi-daemon.conf"
  # Running (state 2) once its own host name is established on lo.
  wait_for 400 bash -c 'dbus-send --system --print-reply --dest=org.freedesktop.Avahi / \
      org.freedesktop.Avahi.Server.GetState | grep -q "int32 2"' || die "avahi-daemon did not start"
  export BRINDLARK_AVAHI_CONFIG="$scratch/avahi-daemon.conf"
fi

# The command runs in the background so a signal reaches the trap at once.
setpriv --pdeathsig TERM -- "$@" &
child=$!
wait "$child"
status=$?
child=""
exit $status
