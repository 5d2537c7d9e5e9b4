/*
 * Connects Qt's windows and screens to the stored form positions, and holds two small helpers for
 * file dialogs and edit fields. RestoreFormPos and SaveFormPos are counterparts working on the
 * same TFormPos.
 */
#include "ui/widgets/window_routines.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include "ui/file_filter.h"
#include "ui/form_position.h"

namespace {

// The desktop's monitors, the primary one first.
QList<TMonitorArea> Monitors() {
  QList<TMonitorArea> monitors;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) monitors << TMonitorArea{primary->geometry(), primary->availableGeometry()};
  for (const QScreen* s : QGuiApplication::screens())
    if (s != primary) monitors << TMonitorArea{s->geometry(), s->availableGeometry()};
  return monitors;
}

}  // namespace

void RestoreFormPos(TFormPos& pos, QWidget& form) {
  const QList<TMonitorArea> monitors = Monitors();
  // With no monitor there is nothing to place by, so both pos and form stay as they are.
  if (monitors.isEmpty()) return;
  // Qt's pixels are independent of the monitor's density, so a size stored in them
  // fits at every scale.
  const TFormPlace place = PlaceByFormPos(pos, monitors, kFormPosDpi);
  form.move(place.TopLeft);
  if (place.StoredSize) {
    form.resize(pos.w, pos.h);
  } else {
    pos.w = form.width();
    pos.h = form.height();
  }
  // Read after the resize, which the window's limits may have changed: 400 stored with a minimum
  // of 500 gives 100. In the other branch it is 0.
  pos.wdiff = form.width() - pos.w;
}

void SaveFormPos(TFormPos& pos, const QWidget& form) {
  if (!form.isVisible()) return;
  StoreFormPos(pos, form.pos(), form.size(), static_cast<int>(QGuiApplication::screens().size()));
}

void SetFileTypes(QFileDialog& dialog, const QString& text) {
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(FileTypeFilters(text));
}

void AppendToEdit(QLineEdit& edit, const QString& text) {
  edit.setText(edit.text() + text);
  edit.setFocus();
  // Comes last, so that it settles the caret and clears any selection after the text and focus
  // changes.
  edit.end(false);
}
