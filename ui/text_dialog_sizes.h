#pragma once
// How the small text dialogs widen for their text. Pure functions; pixels.

// The memo dialog: a client narrower than 110 % of the widest line grows to it, but
// to half the work area's width at most; a wider client stays.
int MemoClientWidth(int clientWidth, int widestLine, int workAreaWidth);
// The one-line dialog: the larger of its design width and the text plus 20.
int InputClientWidth(int designWidth, int textWidth);
