#!/usr/bin/env bash
# qor32 under a decimal-comma locale (a German desktop session): the pictures, components.csv,
# report.json, field.json and the net parameter file are byte for byte those of a run under the C
# locale, and options with decimals ("--ambient 40.5") are read with their fractions.
#   qor32_locale_test.sh <qor32> <example profile> <folder holding the de_DE.UTF-8 locale>
set -u
qor32=$1
profile=$2
locales=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
[ -e "$locales/de_DE.UTF-8/LC_NUMERIC" ] || { echo "FAIL: no de_DE.UTF-8 locale in $locales"; exit 1; }
board=$(find /usr/share/kicad/demos -name pic_programmer.kicad_pcb | head -1)
[ -n "$board" ] || { echo "FAIL: pic_programmer.kicad_pcb not found (kicad-demos installed?)"; exit 1; }
"$qor32" import "$board" -o "$work/pp.qdb" -q || { echo "FAIL: import"; exit 1; }

# run <name> <environment...>: the whole batch job with one environment.
run() {
    local name=$1
    shift
    local out="$work/$name"
    mkdir -p "$out"
    env -u LC_ALL -u LC_NUMERIC -u LANGUAGE "$@" "$qor32" thermal "$work/pp.qdb" --out "$out/thermal" \
        --profile "$profile" --step 0.5 --ambient 40.5 --air-velocity 1.25 --cooling left \
        --power U3=1.2 --power U4=0.65 -q || fail "$name: thermal"
    env -u LC_ALL -u LC_NUMERIC -u LANGUAGE "$@" "$qor32" nets "$work/pp.qdb" --voltage 2.5 \
        --frequency 12.5M --most 2 >"$out/nets.enp" || fail "$name: nets"
    # From the run's folder, so that field.json names the same net file in both runs.
    (cd "$out" && env -u LC_ALL -u LC_NUMERIC -u LANGUAGE "$@" "$qor32" field "$work/pp.qdb" \
        --nets nets.enp --out field --profile "$profile" --step 0.75 -q) || fail "$name: field"
}
run plain LANG=C
run comma LANG=de_DE.UTF-8 LOCPATH="$locales"

grep -q '"ambient_c": 40.5' "$work/plain/thermal/report.json" || fail "the ambient is not 40.5 in the report"
grep -q '"raster_step_mm": 0.75' "$work/plain/field/field.json" || fail "the step is not 0.75 in field.json"
grep -q ',2.5V,x ,x,12.5MHz' "$work/plain/nets.enp" || fail "the net file does not hold 2.5V and 12.5MHz"
for f in thermal/thermal_board.png thermal/thermal_components.png thermal/thermal_isotherms.png \
    thermal/components.csv thermal/report.json nets.enp field/field_board.png field/field_isolines.png \
    field/field.json; do
    if [ ! -s "$work/plain/$f" ]; then
        fail "$f missing"
    elif ! cmp -s "$work/plain/$f" "$work/comma/$f"; then
        fail "$f differs under the decimal-comma locale"
        case $f in *.png) ;; *) diff "$work/plain/$f" "$work/comma/$f" | head -5 ;; esac
    fi
done

echo "$failures failed"
[ "$failures" -eq 0 ]
