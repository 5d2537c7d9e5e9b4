#pragma once
// The result of a restore with failures: a short text with an icon, "OK", and a
// "Details" button that unfolds the list of failed files and their messages below.
// ShowDetailInfo makes a fresh dialog for every call, so that a second run shows only
// its own lines. Main thread.
#include <QStringList>

#include "ui/widgets/kv_dialog.h"

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

enum class TInfoIcon : std::uint8_t { iiInfo = 0, iiError = 1 };

class TDetailInfoDialog final : public TKvDialog {
  Q_OBJECT

 public:
  explicit TDetailInfoDialog(QWidget* parent = nullptr);

  // Sets the dialog up folded without showing it (the gallery and Execute): an empty
  // title keeps the caption "Information".
  void Prepare(const QPoint& pos, const QString& title, const QString& info, TInfoIcon icon,
               const QStringList& details);
  int Execute(const QPoint& pos, const QString& title, const QString& info, TInfoIcon icon,
              const QStringList& details);
  // "Details": unfolds or folds the list.
  void btDetailsClick();

 private:
  QWidget* m_top;
  QLabel* m_icon;
  QLabel* m_info;
  QPushButton* m_details;
  QListWidget* m_list;
  bool m_showDetails = false;
};

void ShowDetailInfo(const QPoint& pos, const QString& title, const QString& info,
                    const QStringList& details, TInfoIcon icon);
