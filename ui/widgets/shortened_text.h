#pragma once
// Read-only fields that show a path (or another long text) shortened to their width,
// with the whole text in the tool tip while it is shortened. Main thread.
#include <QString>

class QLineEdit;

// Shows text in edit shortened like a path to the edit's width, measured in its font;
// the tool tip holds the whole text while it is shortened and is empty otherwise. The
// edit shortens the whole text anew whenever it is shown or resized, so that a text set
// before its window was laid out fits once the window shows.
void SetShortenedText(QLineEdit& edit, const QString& text);
