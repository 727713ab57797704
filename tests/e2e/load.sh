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

# check_runs FILE TAG...: every tag's lines form one unbroken run upwards from 1 (with a
# trailing "+": from wherever it starts; "P*": any tag beginning with P, from wherever it
# starts); prints each tag's run and what is wrong.
check_runs() {
  local file=$1
  shift
  awk -v specs="$*" '
    BEGIN { n = split(specs, s, " "); for (i = 1; i <= n; i++) { t = s[i]; open = sub(/\+$/, "", t); want[t] = 1; loose[t] = open } }
    /^[A-Z][A-Za-z0-9]* [0-9]+$/ && length($2) == 13 {
      t = $1; v = $2 + 0
      if (!(t in want)) { for (p in want) if (p ~ /\*$/ && index(t, substr(p, 1, length(p) - 1)) == 1) { loose[t] = 1; want[t] = 1 } }
      if (!(t in want)) { print "unknown line: " $0; bad = 1; next }
      if (!(t in last)) { first[t] = v; if (!loose[t] && v != 1) { print t " starts at " v; bad = 1 } }
      else if (v != last[t] + 1) { print t ": " v " after " last[t]; bad = 1 }
      last[t] = v; count[t]++
    }
    END { for (t in want) if (t !~ /\*$/) printf "%s %d..%d (%d lines)\n", t, first[t], last[t], count[t]; exit bad }
  ' "$file"
}

# read_all FILE: the view's whole text into FILE; a large text takes a while to copy.
read_all() {
  READ_WAIT=90 read_text >"$1"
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
  local shown="$w/shown" round
  for round in $(seq 1 30); do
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

