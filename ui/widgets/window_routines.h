#pragma once
// Routines that the suite's windows share: bringing a window back to its stored place
// and size (ui/form_position.h) and storing it again, the file types of a file
// dialog, and appending to an edit field. Main thread only.
#include <QString>

#include "foundation/settings_types.h"

class QFileDialog;
class QLineEdit;
class QWidget;

// Moves and sizes the top-level window form by pos on the monitors of the desktop
// (PlaceByFormPos, the primary monitor first). The stored size is taken when it was
// stored in device-independent pixels (pos.dpi == kFormPosDpi); otherwise pos.w and
// pos.h take the window's present client size. pos.wdiff becomes the window's client
// width minus pos.w (what the window's own limits made of the stored width).
void RestoreFormPos(TFormPos& pos, QWidget& form);
// For a visible window: its frame's corner and its client size into pos
// (StoreFormPos); a hidden window leaves pos as it was.
void SaveFormPos(TFormPos& pos, const QWidget& form);

// Replaces the file types of dialog by those of text (FileTypeFilters), showing each
// by its display name alone.
void SetFileTypes(QFileDialog& dialog, const QString& text);

// Appends text to the field, focuses it, and puts the caret at the end with nothing
// selected.
void AppendToEdit(QLineEdit& edit, const QString& text);
