#pragma once
// The arithmetic of the editor window's two adjustable panels on given sizes: the right
// pane's width and the selection panel's height, kept as per-mille proportions, and the
// fall-back to the design proportions when a stored one would make a panel too small
// or too large. Pure; any thread.

// part in per mille of whole (0 for an empty whole).
int PerMille(int part, int whole);
// The right pane's width in a client width: cwidth per mille of it, or the design
// proportion pcw when that would be less than a fifth, or more than four fifths, of the
// width left beside it.
int RightPaneWidth(int cwidth, int clientWidth, int pcw);
// The selection panel's height in the main pages' height: sheight per mille of it, or
// the design proportion psh when that would be below a quarter or above three quarters.
int SelectionPanelHeight(int sheight, int pagesHeight, int psh);
