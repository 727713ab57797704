# SPDX-License-Identifier: MIT
# Load: every source at once.
#
# Lines are "TAG NUMBER" of a fixed 16 bytes, so that 256 of them fill one page: a followed file
# grows a page per write and a reader never meets half a line at its end (that would be shown as
# a line of its own, by design).

LINES_PER_SOURCE=262144

# numbered TAG [COUNT]: the source's lines, "TAG 0000000000001" upwards.
numbered() {
  awk -v tag="$1" -v n="${2:-$LINES_PER_SOURCE}" 'BEGIN { for (i = 1; i <= n; i++) printf "%s %013d\n", tag, i }'
}

# Standard input, two followed files and a child, a quarter of a million lines each, all at once.
case_all_sources_at_once_arrive_whole() {
  local w=$E2E_WORK n=$LINES_PER_SOURCE
  : >"$w/a.log"
  : >"$w/b.log"
  numbered A >"$w/a.src"
  numbered B >"$w/b.src"
  cat >"$w/child.sh" <<SCRIPT
until [ -e "$w/go" ]; do sleep 0.05; done
awk 'BEGIN { for (i = 1; i <= $n; i++) printf "X %013d\n", i }'
SCRIPT
  start_strimble_piped "until [ -e $w/go ]; do sleep 0.05; done; awk 'BEGIN { for (i = 1; i <= $n; i++) printf \"S %013d\\n\", i }'" \
    -stdin -tail "$w/a.log" -tail "$w/b.log" -exec sh "$w/child.sh"
  touch "$w/go"
  dd if="$w/a.src" of="$w/a.log" bs=4096 oflag=append conv=notrunc status=none &
  dd if="$w/b.src" of="$w/b.log" bs=4096 oflag=append conv=notrunc status=none &
  wait $! || fail "cannot append to the followed files"
  local last
  last=$(printf '%013d' "$n")
  local shown="$w/shown" _
  for _ in $(seq 1 30); do
    read_all "$shown"
    grep -qx "A $last" "$shown" && grep -qx "B $last" "$shown" && grep -qx -- "--STDIN closed--" "$shown" &&
      grep -qx -- "--ChildProcess returned 0" "$shown" && break
    sleep 2
  done
  note "read back $(wc -c <"$shown") bytes"
  local verdict
  verdict=$(check_runs "$shown" S A B X) || fail "lines lost, repeated or out of order: $(head -20 <<<"$verdict")"
  note "$verdict"
  local expected
  for expected in "S 1..$n ($n lines)" "A 1..$n ($n lines)" "B 1..$n ($n lines)" "X 1..$n ($n lines)"; do
    grep -qxF "$expected" <<<"$verdict" || fail "incomplete: $verdict"
  done
}

