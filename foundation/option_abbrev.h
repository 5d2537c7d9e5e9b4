#pragma once
// The abbreviation rule of command-line options: any leading part of a keyword
// names it, down to a single letter. Parsers test their keywords in a fixed
// order, so the first keyword that an abbreviation matches wins. Keywords are
// written in lower case. Pure, any thread.
#include <QString>

// True when word, lower-cased, equals the first word.size() characters of
// keyword ("f" and "force": true; "forced" and "force": false). An empty word
// matches every keyword.
bool IsOptionAbbrev(const QString& word, const QString& keyword);
// When s holds ":" and the text before it abbreviates keyword, removes that text
// and the ":" from s, leaving the value, and returns true; otherwise leaves s as
// it is and returns false.
bool CutOptionName(QString& s, const QString& keyword);
