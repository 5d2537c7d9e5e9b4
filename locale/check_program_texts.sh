#!/usr/bin/env bash
# Fails when a text that the programs pass to Tr() has no entry in locale/de.po, so that
# German users do not meet English. Texts kept as they are on purpose (a file name) stay
# in the catalogue with an empty translation. Texts that reach Tr() from a table are not
# seen here.  Usage: check_program_texts.sh <source root>
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$root"
find . -path ./build -prune -o -path ./tests -prune -o -path ./bench -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) ! -name '*_test.cpp' ! -path '*/testing/*' -print |
  sort > "$work/files"
xgettext --from-code=UTF-8 --language=C++ --keyword=Tr --files-from="$work/files" \
  -o "$work/korvane.pot" 2> >(grep -v "should not contain the '\\\\r' escape" >&2)
# The catalogue also holds the texts of tables, which the sources name without Tr().
msgcmp --use-untranslated locale/de.po "$work/korvane.pot" 2> >(grep -v 'this message is not used' >&2)
