#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own.
#
#   check-layering.sh [<src folder>]      (default: the src folder of this checkout)
#
# Logic folders, lowest first; a folder may include its own headers and those of
# lower levels, never those of its level's neighbours or of higher levels:
#   platform < core, motion < history < engines, menubar < companion, service, balloon, capture < app
# Windows (<folder>/ui/, and the settings folder, which is windows only) sit above all
# logic: they may include any logic folder (app/services/ holds the interfaces they
# implement), their own folder's windows and the windows of lower folders. No logic
# file ever includes a window header. main.cpp may include anything.
# The windows-only folders settings and library (the history window) rank above
# every ui/ folder: they may use balloon/ui, nothing below may use them, and they
# may not use each other.
set -uo pipefail

# check_tree <src folder>: prints every include against the layers; false when there is one.
check_tree() {
  local output
  # One awk pass over every file: a process per include would make this slow.
  output=$(cd "$1" && find . -type f \( -name '*.h' -o -name '*.cpp' \) -exec awk '
    function rank(folder) {
      if (folder == "platform") return 0
      if (folder == "core" || folder == "motion") return 1
      if (folder == "history") return 2
      if (folder == "engines" || folder == "menubar") return 3
      if (folder == "companion" || folder == "service" || folder == "balloon" || folder == "capture") return 4
      if (folder == "app") return 5
      if (folder == "settings" || folder == "library") return 6
      return -1
    }
    function isUi(path) { return path ~ /^settings\// || path ~ /^library\// || path ~ /\/ui\// }
    function report(where, target, why) { printf "%s: includes \"%s\": %s\n", where, target, why; bad++ }
    FNR == 1 {
      rel = FILENAME; sub(/^\.\//, "", rel)
      from = rel; sub(/\/.*/, "", from)
      skip = (rel == "main.cpp")
      if (!skip && rank(from) < 0) { report(rel, "-", "the folder " from " has no place in the layers (add it to check-layering.sh)"); skip = 1 }
    }
    skip { next }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      if (index(target, "/") == 0) next
      to = target; sub(/\/.*/, "", to)
      if (rank(to) < 0) next
      where = rel ":" FNR
      if (isUi(rel)) {
        if (isUi(target) && to != from && rank(to) >= rank(from))
          report(where, target, "windows of " from " may not use the windows of " to)
        next
      }
      if (isUi(target)) report(where, target, "logic may not include window code")
      else if (to != from && rank(to) >= rank(from)) report(where, target, from " may not use " to " (same or higher layer)")
    }
    END { exit bad > 0 }
  ' {} +)
  local status=$?
  [ -n "$output" ] && echo "$output"
  return $status
}

# --self-test: runs the check on small trees, one rule each, and says whether it judged them right.
if [ "${1:-}" = "--self-test" ]; then
  scratch=$(mktemp -d) || exit 2
  trap 'rm -rf "$scratch"' EXIT
  failures=0
  # case <name> <expected exit code> <file>=<include>...
  case_() {
    local name="$1" expected="$2"; shift 2
    local tree="$scratch/$name/src"
    mkdir -p "$tree"
    local pair file include
    for pair in "$@"; do
      file="${pair%%=*}"; include="${pair#*=}"
      mkdir -p "$tree/$(dirname "$file")"
      printf '#include "%s"\n' "$include" >> "$tree/$file"
    done
    check_tree "$tree" >/dev/null 2>&1
    local got=$?
    if [ "$got" -ne "$expected" ]; then
      echo "self-test: $name: exit $got, expected $expected"
      failures=$((failures + 1))
    fi
  }
  case_ lower-folder 0 "history/Card.h=core/StrictJson.h" "app/AppModel.cpp=capture/SelectionReader.h"
  case_ own-folder 0 "engines/A.cpp=engines/A.h" "engines/A.h=QtCore/QString"
  case_ main-anything 0 "main.cpp=balloon/ui/BalloonWindow.h"
  case_ ui-uses-app 0 "balloon/ui/BalloonWindow.h=app/services/BalloonPresenter.h"
  case_ ui-uses-lower-ui 0 "balloon/ui/Chip.cpp=history/ui/TopicChip.h"
  case_ settings-uses-app 0 "settings/SettingsWindow.cpp=app/AppModel.h"
  case_ upward 1 "core/X.h=history/Card.h"
  case_ neighbour 1 "engines/X.h=menubar/Preset.h"
  case_ into-app 1 "capture/X.cpp=app/AppModel.h"
  case_ logic-uses-ui 1 "app/AppModel.cpp=balloon/ui/BalloonWindow.h"
  case_ logic-uses-settings 1 "app/AppModel.cpp=settings/SettingsWindow.h"
  case_ ui-uses-higher-ui 1 "history/ui/List.cpp=balloon/ui/BalloonWindow.h"
  case_ library-uses-balloon-ui 0 "library/CardDetail.cpp=balloon/ui/MarkdownView.h" "library/LibraryView.cpp=app/services/WindowService.h"
  case_ library-uses-history 0 "library/LibraryView.cpp=history/LibraryList.h"
  case_ balloon-ui-uses-library 1 "balloon/ui/Balloons.cpp=library/LibraryView.h"
  case_ library-uses-settings 1 "library/LibraryView.cpp=settings/SettingsWindow.h"
  case_ settings-uses-library 1 "settings/SettingsWindow.cpp=library/LibraryView.h"
  case_ logic-uses-library 1 "history/LibraryList.cpp=library/LibraryView.h"
  case_ unknown-folder 1 "newthing/X.h=platform/Log.h"
  if [ "$failures" -gt 0 ]; then exit 1; fi
  echo "check-layering: self-test passed"
  exit 0
fi

src="${1:-$(cd "$(dirname "$0")/../../src" && pwd)}"
[ -d "$src" ] || { echo "check-layering: no folder $src" >&2; exit 2; }
if ! check_tree "$src"; then
  echo "check-layering: includes against the layers (above)" >&2
  exit 1
fi
echo "check-layering: every include follows the layers"
