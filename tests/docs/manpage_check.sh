#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# manpage_check.sh MAN_PAGE MANUAL: the man page made from the manual formats without a warning
# and says, word for word, what the manual says (page header and footer, and the marks of the
# bullets, aside).
set -euo pipefail
page=$1
manual=$2

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "FAIL: groff warns about $page: $warnings" >&2; exit 1; }

words() {
  sed 's/^\( *\)[-o] /\1/' | tr ' ' '\n' | sed '/^$/d'
}
# Without hyphenation, so that every word stays whole.
diff -u <(sed 1d "$manual" | words) <(groff -man -Tascii -rHY=0 -P-cbou "$page" | sed '1d;$d' | words) >&2 ||
  { echo "FAIL: the man page's words differ from the manual's (- manual, + man page)" >&2; exit 1; }
