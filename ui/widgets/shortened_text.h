#pragma once
// Read-only fields that show a path (or another long text) shortened to their width,
// with the whole text in the tool tip while it is shortened. Main thread.
#include <QString>

class QLineEdit;

// Shows text in edit shortened like a path to the edit's width, measured in its font;
// the tool tip holds the whole text while it is shortened and is empty otherwise. A
// hidden edit shows the whole text until RefitShortenedText once it is laid out.
void SetShortenedText(QLineEdit& edit, const QString& text);
// Shortens the whole text of the last SetShortenedText anew to the edit's width (after
// a resize).
void RefitShortenedText(QLineEdit& edit);
