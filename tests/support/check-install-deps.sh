#!/usr/bin/env bash
# Checks what each make target installs and what `make run` builds, installing nothing:
# the Makefile's steps are read with `make -n`, and its install steps run with apt-get,
# dpkg-query and sudo replaced by recorders on PATH. The configure step of `make run`
# runs for real, into a scratch folder, and its build step only as a dry run.
#
#   check-install-deps.sh <source folder>
set -uo pipefail

src=$(cd "${1:?usage: check-install-deps.sh <source folder>}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/bin"
# Everything looks missing unless FAKE_ALL_INSTALLED is set.
cat > "$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
[ -n "${FAKE_ALL_INSTALLED:-}" ] && printf 'install ok installed'
[ -n "${FAKE_ALL_INSTALLED:-}" ]
EOF
cat > "$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "$*" >> "$APT_LOG"
EOF
cat > "$work/bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
chmod +x "$work/bin/"*

# steps <target>: the shell lines the Makefile would run for it.
steps() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -s -n -C "$src" "$1" \
    BUILD_DIR="$work/build" JOBS=4
}

# installs <target> [all-installed]: the package names the target's install steps hand to
# apt-get install, one a line, in order (nothing when apt-get is not asked).
installs() {
  local log="$work/apt-$1.log" line
  : > "$log"
  while IFS= read -r line; do
    (cd "$src" && APT_LOG="$log" FAKE_ALL_INSTALLED="${2:-}" PATH="$work/bin:$PATH" bash -c "$line" >/dev/null) \
      || fail "make $1: its install step failed: $line"
  done < <(steps "$1" | grep 'install-deps')
  awk '$1 == "install" { for (i = 2; i <= NF; i++) if ($i !~ /^-/) print $i }' "$log"
}

# What someone who only runs the program must not get; each pattern with what it is.
forbidden_in_run=(
  'firefox*|chromium*|epiphany*:a web browser'
  'gedit|gnome-text-editor|kate|vim*|emacs*|mousepad:an editor'
  'libreoffice*:an office suite'
  'orca|speech-dispatcher*|espeak*:a screen reader or its speech'
  'openbox|metacity|mutter|xfwm4|kwin*|xcompmgr|trayer:a window manager or tray host'
  'xvfb|xserver-*|xnest|xterm:an X server or terminal'
  'libbenchmark*|libmd4c*:a benchmark library'
)
# what_it_is <package>: the kind of forbidden package it is, or nothing.
what_it_is() {
  local entry patterns kind pattern
  for entry in "${forbidden_in_run[@]}"; do
    patterns=${entry%%:*} kind=${entry#*:}
    IFS='|' read -ra list <<< "$patterns"
    for pattern in "${list[@]}"; do
      # shellcheck disable=SC2053  # the pattern is meant to match as a glob
      if [[ $1 == $pattern ]]; then echo "$kind"; return; fi
    done
  done
}

# Each target installs its packages, every one named once.
for target in run test bench fuzz; do
  installs "$target" > "$work/$target.packages"
  [ -s "$work/$target.packages" ] || fail "make $target installs nothing when everything is missing"
  dupes=$(sort "$work/$target.packages" | uniq -d | tr '\n' ' ')
  [ -z "$dupes" ] || fail "make $target names these packages more than once: $dupes"
  grep -q -- '--no-install-recommends' "$work/apt-$target.log" \
    || fail "make $target installs recommended packages as well (no --no-install-recommends)"
  # Idempotent: with everything installed, apt-get is not asked at all.
  installs "$target" all > /dev/null
  [ ! -s "$work/apt-$target.log" ] \
    || fail "make $target calls apt-get although everything is installed: $(tr '\n' ' ' < "$work/apt-$target.log")"
done

while read -r package; do
  kind=$(what_it_is "$package")
  [ -z "$kind" ] || fail "make run installs $package, $kind"
done < "$work/run.packages"

# `make test` builds the program too: it installs all that `make run` does.
missing_in_test=$(sort -u "$work/run.packages" | comm -23 - <(sort -u "$work/test.packages") | tr '\n' ' ')
[ -z "$missing_in_test" ] || fail "make test does not install what make run does: $missing_in_test"

# `make run` configures a folder of its own, with no test in it, and builds no test.
run_steps=$(steps run)
test_steps=$(steps test)
configure=$(grep -m1 -- 'cmake -S' <<< "$run_steps")
build=$(grep -m1 -- 'cmake --build' <<< "$run_steps")
run_dir=$(grep -o -- '-B [^ ]*' <<< "$configure" | cut -d' ' -f2)
test_dir=$(grep -m1 -- 'cmake -S' <<< "$test_steps" | grep -o -- '-B [^ ]*' | cut -d' ' -f2)
if [ -z "$configure" ] || [ -z "$build" ] || [ -z "$run_dir" ]; then
  fail "make run has no configure and build step: $run_steps"
else
  [ "$run_dir" != "$test_dir" ] \
    || fail "make run and make test share the build folder $run_dir: each would rebuild what the other built"
  if ! (cd "$src" && bash -c "$configure" > "$work/configure.log" 2>&1); then
    fail "make run's configure step failed: $configure"; cat "$work/configure.log"
  else
    test_targets=$(ninja -C "$run_dir" -t targets all | grep -E '(^|/|_)tst_' | head -5)
    [ -z "$test_targets" ] || fail "make run's build folder has test targets, e.g.:
$test_targets"
    # The build step's targets (all when it names none), and every command that builds
    # them from scratch: a dry run would stop at the check of the globbed folders.
    mapfile -t targets < <(awk '{ for (i = 1; i <= NF; i++) if ($i == "-t" || $i == "--target") for (i++; i <= NF && $i !~ /^-/; i++) print $i }' <<< "$build")
    [ ${#targets[@]} -gt 0 ] || targets=(all)
    ninja -C "$run_dir" -t commands "${targets[@]}" > "$work/build.log" 2>&1 \
      || fail "make run's build targets are unknown to its build folder: ${targets[*]}"
    test_edges=$(grep -oE ' -c [^ ]*tests/[^ ]*' "$work/build.log" | cut -d' ' -f3 | head -5)
    [ -z "$test_edges" ] || fail "make run builds tests, e.g.:
$test_edges"
    for program in src/brindlark src/brindlark-motion; do
      grep -q -- "-o $program " "$work/build.log" || fail "make run does not build $program"
    done
    echo "make run: $(grep -c -- ' -c ' "$work/build.log") files compiled, $(wc -l < "$work/run.packages") packages asked for"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install and build steps: all checks passed"
