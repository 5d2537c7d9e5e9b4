#pragma once
// A push button of the editor's selection and tool pages: named for tests and commands,
// with its hint, and never the default button of the window. UI thread only.
#include <QPushButton>

QPushButton* PageButton(QWidget* parent, const QString& text, const char* name,
                        const QString& hint);
