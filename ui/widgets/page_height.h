#pragma once
// Lets a stack of pages (a wizard's steps) be as tall as the page it shows rather than
// as its tallest page, so that a short page does not stand above a band of empty space.
// Its width stays that of its widest page: the window grows or shrinks in height only,
// and its buttons keep their place across. Main thread.
class QStackedWidget;

// From now on, for every page stack shows: the visible window takes the height it
// needs; a hidden one takes it when it is first shown.
void FitHeightToPage(QStackedWidget& stack);
