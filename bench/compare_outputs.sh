#!/usr/bin/env bash
# Runs the analyzers over the demo design and every KiCad demo board and keeps what they write, so
# that two builds can be compared byte for byte (for example before and after a change meant to
# leave every result as it was).
#
#   compare_outputs.sh run BIN_DIR OUT_DIR     analyse with the build in BIN_DIR into OUT_DIR
#   compare_outputs.sh compare DIR_A DIR_B     compare every result file of two runs
#
# A run writes OUT_DIR/inputs (design files, net files, a copy of the example profile) and
# OUT_DIR/results/<board>/<run>/ (PNG, CSV, JSON and the net parameter file). Every command runs in
# OUT_DIR with relative paths, so the paths that the reports name are the same for every run. A
# report that names an absolute path (the profile or the library folder, which lie in the build)
# has the output folder replaced by <OUT> and the build folder by <BUILD> in its text files; no
# report carries a time. Only results/ is compared: the design files under inputs/ are the
# importer's, not the analyzers'.
#
# Per board: `qor32 thermal` at the default settings, once more with the first two components of
# components.csv given 1.5 W and 0.25 W (air from the left at 1.5 m/s, ambient 40 C), and once with
# the first component at 4 W; `qor32 field` on the three nets with the most trace points (from
# `qor32 nets`). The demo design also runs its own net file. KiCad boards use a 0.5 mm raster step
# to keep the run short; the demo design uses the default step.
set -uo pipefail

die() {
    echo "compare_outputs: $*" >&2
    exit 2
}

root=$(cd "$(dirname "$0")/.." && pwd)
demos=${QOR_KICAD_DEMOS:-/usr/share/kicad/demos}

run_one() {  # run_one <log name> <command...>; a failing command is noted, the run goes on
    local name=$1
    shift
    if ! "$@" >"logs/$name.out" 2>"logs/$name.err"; then
        echo "  status $? from: $*" | tee -a logs/failures.txt >&2
    fi
}

# The first `count` component names of a components.csv (the header skipped, quotes dropped).
first_components() {
    local csv=$1 count=$2
    [ -s "$csv" ] || return 0
    tail -n +2 "$csv" | head -n "$count" | cut -d, -f1 | tr -d '"'
}

analyse_board() {  # analyse_board <name> <design> <step option...>
    local name=$1 design=$2
    shift 2
    local step=("$@")
    local out=results/$name
    mkdir -p "$out"
    run_one "$name-thermal" "$qor32" thermal "$design" --out "$out/thermal" \
        --profile inputs/qor32.ini "${step[@]}" -q
    mapfile -t parts < <(first_components "$out/thermal/components.csv" 2)
    if [ ${#parts[@]} -ge 1 ]; then
        local powers=(--power "${parts[0]}=1.5")
        [ ${#parts[@]} -ge 2 ] && powers+=(--power "${parts[1]}=0.25")
        run_one "$name-thermal-power" "$qor32" thermal "$design" --out "$out/thermal-power" \
            --profile inputs/qor32.ini "${step[@]}" --ambient 40 --cooling left \
            --air-velocity 1.5 "${powers[@]}" -q
        run_one "$name-thermal-hot" "$qor32" thermal "$design" --out "$out/thermal-hot" \
            --profile inputs/qor32.ini "${step[@]}" --power "${parts[0]}=4" -q
    fi
    "$qor32" nets "$design" --voltage 3.3 --frequency 25M --most 3 >"inputs/$name.enp" \
        2>"logs/$name-nets.err"
    cp "inputs/$name.enp" "$out/nets.enp"
    if [ -s "inputs/$name.enp" ]; then
        run_one "$name-field" "$qor32" field "$design" --nets "inputs/$name.enp" \
            --out "$out/field" --profile inputs/qor32.ini "${step[@]}" -q
    fi
}

run() {
    local bin=$1 out=$2
    bin=$(cd "$bin" 2>/dev/null && pwd) || die "no folder $1"
    qor32=$bin/qor32
    local demo=$bin/qor-demo
    local profile=$bin/../examples/profiles/qor32.ini
    [ -x "$qor32" ] && [ -x "$demo" ] || die "$bin holds no qor32 and qor-demo"
    [ -f "$profile" ] || die "no example profile at $profile"
    [ -d "$demos" ] || die "no KiCad demo boards in $demos (the kicad-demos package)"
    [ ! -e "$out/results" ] || die "$out/results exists already; give an empty folder"
    mkdir -p "$out" || die "cannot create $out"
    cd "$out" || die "cannot enter $out"
    mkdir -p inputs results logs
    cp "$profile" inputs/qor32.ini

    echo "compare_outputs: demo design"
    run_one demo-build "$demo" inputs/demo-build
    cp inputs/demo-build/demo.qdb inputs/demo.qdb
    cp "$root/examples/demo_design/demo_nets.enp" inputs/demo_nets.enp
    analyse_board demo inputs/demo.qdb
    run_one demo-own-nets "$qor32" field inputs/demo.qdb --nets inputs/demo_nets.enp \
        --out results/demo/field-own-nets --profile inputs/qor32.ini -q

    local boards=0
    while IFS= read -r -d '' board; do
        local name
        name=$(basename "$board" .kicad_pcb | tr ' ' _)
        echo "compare_outputs: $name"
        run_one "$name-import" "$qor32" import "$board" -o "inputs/$name.qdb" -q
        analyse_board "$name" "inputs/$name.qdb" --step 0.5
        boards=$((boards + 1))
    done < <(find "$demos" -name '*.kicad_pcb' -print0 | sort -z)
    # Paths of this run and this build in the text results.
    local build here
    build=$(cd "$bin/.." && pwd)
    here=$(pwd)
    find results -type f \( -name '*.json' -o -name '*.csv' -o -name '*.enp' \) -print0 |
        xargs -0 -r sed -i -e "s#$here#<OUT>#g" -e "s#$build#<BUILD>#g"
    local files
    files=$(find results -type f | wc -l)
    echo "compare_outputs: $boards boards and the demo design, $files result files in $out/results"
    [ ! -s logs/failures.txt ] || echo "compare_outputs: some commands failed, see logs/failures.txt"
}

compare() {
    local a=$1 b=$2
    [ -d "$a/results" ] || die "no results in $a"
    [ -d "$b/results" ] || die "no results in $b"
    local differences=0 compared=0
    # Files on one side only.
    local only
    only=$(diff <(cd "$a/results" && find . -type f | sort) <(cd "$b/results" && find . -type f | sort))
    if [ -n "$only" ]; then
        echo "files present on one side only:"
        echo "$only"
        differences=$((differences + 1))
    fi
    declare -A byType=()
    while IFS= read -r -d '' f; do
        [ -f "$b/results/$f" ] || continue
        compared=$((compared + 1))
        local ext=${f##*.}
        byType[$ext]=$((${byType[$ext]:-0} + 1))
        if ! cmp -s "$a/results/$f" "$b/results/$f"; then
            echo "differs: $f"
            differences=$((differences + 1))
        fi
    done < <(cd "$a/results" && find . -type f -print0 | sort -z)
    local summary=""
    for ext in $(printf '%s\n' "${!byType[@]}" | sort); do summary+=" $ext ${byType[$ext]},"; done
    echo "compare_outputs: $compared files compared (${summary%,} )"
    if [ "$differences" -ne 0 ]; then
        echo "compare_outputs: $differences differences"
        return 1
    fi
    echo "compare_outputs: identical"
}

case "${1:-}" in
    run)
        [ $# -eq 3 ] || die "usage: $0 run BIN_DIR OUT_DIR"
        run "$2" "$3"
        ;;
    compare)
        [ $# -eq 3 ] || die "usage: $0 compare DIR_A DIR_B"
        compare "$2" "$3"
        ;;
    *)
        die "usage: $0 run BIN_DIR OUT_DIR | compare DIR_A DIR_B"
        ;;
esac
