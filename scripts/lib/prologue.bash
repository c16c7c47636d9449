# The opening of every command in scripts/ and of tests/e2e/run-case, which source this file first: strict
# mode, the command line (command-line.bash), the root of the tree, the parallelism, and the steps they
# share: running setup, building a preset, stopping wineservers, the private X server's screen. It leaves
# the working directory alone: the commands that take paths read them first, and wine-run and run-case
# keep the caller's, which the programs they start inherit.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=command-line.bash
source "$(dirname "${BASH_SOURCE[0]}")/command-line.bash"

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=${VORLANE_JOBS:-$(nproc)}

# room_for_side_by_side: whether the parallelism leaves room for running independent steps side by side
# (VORLANE_JOBS 8 or more); with fewer, they run one after the other, as a small machine stands them best.
room_for_side_by_side() {
  ((jobs >= 8))
}

# The screen of every private X server; the Wine virtual desktop of a tree's prefix fills it.
readonly screen_size=1024x768
readonly xvfb_screen=${screen_size}x24

# die MESSAGE: prints the message after the command's name on standard error, and exits 1.
die() {
  printf '%s: %s\n' "$(basename "$0")" "$1" >&2
  exit 1
}

# run_setup: installs what is missing (scripts/setup).
run_setup() {
  "$root/scripts/setup" </dev/null || die "setup failed"
}

# configure_preset PRESET [CMAKE-OPTION...]: configures the preset's tree, build/PRESET unless -B names
# another.
configure_preset() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" </dev/null
}

# build_tree --preset PRESET | DIR, then [TARGET...]: builds a configured tree, the preset's or the one in
# DIR: the targets given, or when none are, the build preset's own (every target of DIR).
build_tree() {
  local tree=("$1")
  if [[ $1 == --preset ]]; then
    tree+=("$2")
    shift
  fi
  shift
  local targets=()
  (($# == 0)) || targets=(--target "$@")
  cmake --build "${tree[@]}" -j "$jobs" "${targets[@]}" </dev/null
}

# build_preset PRESET [TARGET...]: configures the preset's tree, without CMake's output, and builds in it
# the targets given, or the build preset's own.
build_preset() {
  configure_preset "$1" >/dev/null && build_tree --preset "$@"
}

# stop_wineserver PREFIX: stops the wineserver of a Wine prefix, when one runs. A server left from a run
# on another display would make later windows fail.
stop_wineserver() {
  WINEPREFIX=$1 wineserver -k >/dev/null 2>&1 || true
}

# stop_wineservers DIR: stops the wineserver of every Wine prefix under DIR (a build tree, or build/).
stop_wineservers() {
  local registry
  while IFS= read -r registry; do
    stop_wineserver "$(dirname "$registry")"
  done < <(find "$1" -maxdepth 5 -name system.reg -not -path '*/.registry-as-set-up/*' 2>/dev/null)
}

# on_private_display COMMAND...: runs the command with a private X server of that screen as its display.
on_private_display() {
  xvfb-run -a -s "-screen 0 $xvfb_screen" "$@"
}
