/*
 * Forwards the automatic start's requests to the tray icon and to the main form. The form comes
 * from the TResidentWindows owned here, and so do the update checks; the tray is only borrowed.
 */
#include "app/widgets/background_ui.h"

#include <QApplication>

#include "app/widgets/download_window.h"
#include "app/widgets/main_form.h"
#include "app/widgets/resident_windows.h"
#include "app/widgets/update_checks.h"
#include "app/widgets/update_dialog.h"
#include "foundation/program_texts.h"
#include "ui/widgets/tray_indicator.h"

TWindowBackgroundUi::TWindowBackgroundUi(TMainWindowContext& context, TTrayIndicator& tray,
                                         TResidentDuties& duties)
    : m_tray(tray), m_windows(std::make_unique<TResidentWindows>(context, duties, &tray)) {}

// Defined here because the header only declares TResidentWindows, and the unique_ptr needs the
// complete type to delete it.
TWindowBackgroundUi::~TWindowBackgroundUi() = default;

void TWindowBackgroundUi::ShowBalloon(const QString& text) {
  m_tray.ShowTrayMessage(ProgramTitleWithBuild(3), text, QStringLiteral("Korvane"));
}

void TWindowBackgroundUi::AutoCheckForUpdate() { m_windows->Form().Updates().AutoCheckForUpdate(); }

bool TWindowBackgroundUi::IsUpdating() const { return m_windows->Form().Updates().IsUpdating(); }

void TWindowBackgroundUi::StopUpdateCheck() { m_windows->Form().Updates().StopUpdateCheck(); }

// Searches the application's top-level widgets, since no pointer to these windows is kept here;
// hidden ones do not count.
bool TWindowBackgroundUi::UpdateWindowsVisible() const {
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() &&
        (qobject_cast<const TUpdateDialog*>(w) || qobject_cast<const TDownloadWindow*>(w)))
      return true;
  return false;
}

void TWindowBackgroundUi::ShowMainWindow() { m_windows->Form().ReceiveTask(THandOver{}); }
