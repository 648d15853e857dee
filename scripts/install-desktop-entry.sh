#!/usr/bin/env bash
# Installs the desktop entry for the current user so the "brindlark:" links reach the program.
set -euo pipefail
exe="$1"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
# Quoted only when it must be: xdg-open, run without a desktop environment, starts the
# handler itself and cannot read a quoted Exec path.
case "$exe" in
  *[!A-Za-z0-9_./+-]*) exec_path="\"$(printf '%s' "$exe" | sed 's/[\\"`$]/\\&/g')\"" ;;
  *) exec_path="$exe" ;;
esac
cat > "$apps/app.brindlark.Brindlark.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Brindlark
Comment=Explains the text you select
Exec=$exec_path %u
Icon=accessories-text-editor
Terminal=false
Categories=Utility;
MimeType=x-scheme-handler/brindlark;
StartupWMClass=brindlark
DESKTOP
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$apps" >/dev/null 2>&1 || true
fi
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default app.brindlark.Brindlark.desktop x-scheme-handler/brindlark >/dev/null 2>&1 || true
fi
