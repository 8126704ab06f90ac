#!/usr/bin/env bash
# QORDIAGR from the command line: snapshots of a simulation's file, of a header-only file and of a
# file cut in the middle of a line; measurements of a known ramp; a profile left untouched; clear
# errors for bad input.
#   qordiagr_cli_test.sh QORDIAGR
set -euo pipefail
viewer=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# As the simulation writes it: comma header, comma-and-blank rows, CR LF, general numbers.
{
    printf 'time[s],CLK:U1/3(Drv) [V],CLK:U7/2(Rcv) [V],CLK:BP 1[V]\r\n'
    for k in $(seq 0 400); do
        awk -v k="$k" 'BEGIN {
            t = k * 1e-10
            d = (k < 20) ? 0 : (k >= 30 ? 3.3 : 0.33 * (k - 20))
            r = (k < 27) ? 0 : (k >= 47 ? 3.3 : 0.165 * (k - 27))
            printf "%s, %s, %s, %s\r\n", (t == 0 ? "0" : sprintf("%.15G", t)), d, r, (d + r) / 2
        }'
    done
} > "$dir/BOARDNET.MCR"
printf '[Qor32]\r\nJobDir=%s\r\n' "$dir" > "$dir/qor32.ini"
cp "$dir/qor32.ini" "$dir/qor32.before"

"$viewer" "$dir/BOARDNET.MCR,$dir/qor32.ini" --snapshot "$dir/full.png" || fail "snapshot of a full file"
[ -s "$dir/full.png" ] || fail "no picture of a full file"
cmp -s "$dir/qor32.ini" "$dir/qor32.before" || fail "the profile was written"

head -n 1 "$dir/BOARDNET.MCR" > "$dir/header.MCR"
"$viewer" "$dir/header.MCR,$dir/qor32.ini" --snapshot "$dir/header.png" || fail "header-only file"
[ -s "$dir/header.png" ] || fail "no picture of a header-only file"

head -c 2000 "$dir/BOARDNET.MCR" > "$dir/cut.MCR"
tail -c 1 "$dir/cut.MCR" | od -c | grep -q '\\n' && fail "test file not cut in a line"
"$viewer" "\"$dir/cut.MCR,$dir/qor32.ini\"" --snapshot "$dir/cut.png" || fail "cut file"
[ -s "$dir/cut.png" ] || fail "no picture of a cut file"

# A ramp from 0 to 1 V over 2 ns sampled every 0.1 ns: 10-90 % in 1.6 ns.
{
    printf 'time[s],ramp[V]\r\n'
    for k in $(seq 0 100); do
        awk -v k="$k" 'BEGIN { t = k * 1e-10; v = (k < 20) ? 0 : (k >= 40 ? 1 : (k - 20) / 20)
                               printf "%.15G, %s\r\n", t, v }'
    done
} > "$dir/ramp.MCR"
out=$("$viewer" --measure "$dir/ramp.MCR") || fail "--measure"
echo "$out"
rise=$(echo "$out" | awk -F'\t' 'NR == 2 { print $4 }')
awk -v r="$rise" 'BEGIN { exit !(r > 1.6e-9 - 1e-10 && r < 1.6e-9 + 1e-10) }' ||
    fail "rise time $rise, expected 1.6e-09 within one sample"

# Bad input: a clear message and a non-zero exit, no picture.
if "$viewer" "$dir/none.MCR" --snapshot "$dir/none.png" 2> "$dir/err"; then fail "missing file accepted"; fi
grep -q "none.MCR" "$dir/err" || fail "no message naming the missing file"
[ ! -e "$dir/none.png" ] || fail "a picture of a missing file"
if "$viewer" --measure 2> /dev/null; then fail "--measure without a file accepted"; fi
if "$viewer" --measure "$dir/none.MCR" 2> /dev/null; then fail "--measure of a missing file"; fi
echo "qordiagr cli: ok"
