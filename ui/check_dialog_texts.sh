#!/usr/bin/env bash
# Fails when a text of the kit's dialogs (DlgTr, DlgText in ui/) has no German
# translation in locale/dialogs/de.po.  Usage: check_dialog_texts.sh <source root>
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$root/ui" -name '*.cpp' ! -name '*_test.cpp' ! -path '*/testing/*' | sort > "$work/files"
xgettext --from-code=UTF-8 --language=C++ --keyword=DlgTr --keyword=DlgText \
  --files-from="$work/files" -o "$work/dialogs.pot"
msgcmp "$root/locale/dialogs/de.po" "$work/dialogs.pot"
