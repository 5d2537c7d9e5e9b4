#pragma once
// The information window: a text of several lines beside the information picture,
// sized to the text and opened at a point of the screen (usually beside the
// notification area), with "Close" and an optional second button whose caption the
// caller chooses ("Control Panel" unless given). The file monitor's form adds a status
// line below the text, which ShowInfoStatus fills while the window is open, and stays on
// top of other windows. Main thread.
#include <QPoint>
#include <QString>

#include "ui/widgets/kv_dialog.h"

class QLabel;
class QPushButton;

class TShowInfoDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TShowInfoDialog(QWidget* parent = nullptr);
  ~TShowInfoDialog() override;
  TShowInfoDialog(const TShowInfoDialog&) = delete;
  TShowInfoDialog& operator=(const TShowInfoDialog&) = delete;

  // Sets the texts, size and place without running the window. An empty buttonText
  // keeps "Control Panel"; showStatus makes room for the status line (hidden until a
  // status is shown).
  void prepare(const QString& titel, const QString& infoText, const QString& buttonText,
               const QPoint& pos, bool bottomRight, bool showDesktopBtn, bool showStatus);
  // prepare, then runs modally: mrYes for the second button, mrCancel for "Close" and
  // the close box.
  int Execute(const QString& titel, const QString& infoText, const QString& buttonText,
              const QPoint& pos, bool bottomRight, bool showDesktopBtn, bool showStatus = false);
  // Shows text in the status line.
  void ShowStatus(const QString& status);
  // The open information window, or nullptr.
  static TShowInfoDialog* Current();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  int m_defaultWidth;
  QWidget* m_top;
  QLabel* m_picture;
  QLabel* m_info;
  QLabel* m_status;
  QWidget* m_bottom;
  QPushButton* m_close;
  QPushButton* m_open;
};

// Creates the window, runs Execute and frees it; the modal result.
int ShowInfoDialog(const QString& titel, const QString& infoText, const QString& buttonText,
                   const QPoint& pos, bool bottomRight, bool showDesktopBtn);
// The file monitor's form: "Control Panel" as the second button, a status line when
// showStat, on top of other windows. True when it ended with "Control Panel".
bool ShowInfoDialog(const QString& titel, const QString& infoText, const QPoint& pos,
                    bool bottomRight, bool showDesktopBtn, bool showStat);
// Where the information window opens from the notification area: InfoAnchor on the
// work area of the monitor under the mouse, for a window placed by its bottom-right
// corner.
QPoint TrayInfoAnchor();
// Shows status on the open information window; nothing when none is open.
void ShowInfoStatus(const QString& status);
