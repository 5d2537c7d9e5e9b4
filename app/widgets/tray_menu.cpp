/*
 * Builds the whole tray menu in the constructor and wires each entry to a callback in m_commands,
 * which the lambdas read through this when the entry is picked. Three parts change afterwards:
 * BuildTaskMenu refills the backup sub-menu, SetToolHistory fills the lists below the tool
 * entries, and CheckIcon moves the mark among the icon entries. Object names are set on entries
 * and sub-menus, so code can find them whatever the language of their texts.
 */
#include "app/widgets/tray_menu.h"

#include <QActionGroup>

#include "app/task_list_rules.h"
#include "foundation/translate.h"
#include "ui/tray_rules.h"
#include "ui/widgets/history_list.h"
#include "ui/widgets/tray_indicator.h"

// The callbacks are called without a test, and an empty std::function throws when called, so each
// one must be set before its entry can be picked.
TTrayMenu::TTrayMenu(TTrayCommands commands, QMenu* utilities, QWidget* parent)
    : QMenu(parent), m_commands(std::move(commands)) {
  setObjectName(QStringLiteral("pmTaskbar"));
  QAction* korvane =
      addAction(QStringLiteral("Korvane"), this, [this] { m_commands.showMainWindow(); });
  korvane->setObjectName(QStringLiteral("itKorvane"));
  korvane->setIcon(TTrayIndicator::LoadTrayIcon(QStringLiteral("BIC")));
  QFont bold = korvane->font();
  bold.setBold(true);
  korvane->setFont(bold);
  addSeparator();
  // Stays empty until BuildTaskMenu is called.
  m_tasks = AddSubMenu(Tr("Start &backups"), "itStartBackup");
  static const char* const kTools[] = {"&Restore", "&Verify", "&Cleanup"};
  static const char* const kToolNames[] = {"itRestore", "itVerify", "itCleanup"};
  // The index is the position in both name tables, the slot in m_histories and the number handed
  // to the callbacks, so a reordering must change all of these together.
  for (int tool = 0; tool < 3; ++tool) {
    QMenu* menu = AddSubMenu(Tr(kTools[tool]), kToolNames[tool]);
    menu->addAction(Tr("&Open dialog ..."), this, [this, tool] { m_commands.openTool(tool); })
        ->setObjectName(QStringLiteral("itOpenTool%1").arg(tool));
    m_histories[tool] = std::make_unique<THistoryList>();
    m_histories[tool]->SetMaxLen(kToolHistoryLength);
    m_histories[tool]->SetShowHotKeys(false);
    m_histories[tool]->SetMenu(menu);
    // tool is captured by value, because the loop variable is gone by the time an entry is
    // clicked.
    connect(m_histories[tool].get(), &THistoryList::AutoItemClick, this,
            [this, tool](const QString& entry) { m_commands.openToolTask(tool, entry); });
  }
  addSeparator();
  QMenu* standby = AddSubMenu(Tr("S&tandby"), "itStandby");
  standby->addAction(Tr("&with backup"), this, [this] { m_commands.standby(true); })
      ->setObjectName(QStringLiteral("itStandbyBackup"));
  standby->addAction(Tr("with&out backup"), this, [this] { m_commands.standby(false); })
      ->setObjectName(QStringLiteral("itStandbyOnly"));
  QMenu* shutdown = AddSubMenu(Tr("&Shutdown"), "itShutdown");
  const struct {
    const char* text;
    const char* name;
    TDownMode mode;
    bool backup;
  } kShutdowns[] = {
      {"&with backup", "itShutdownBackup", TDownMode::dmShutdown, true},
      {"with backup then &hybrid sleep", "itHybridBackup", TDownMode::dmHybrid, true},
      {"with backup then &restart", "itRestartBackup", TDownMode::dmRestart, true},
      {"with&out backup", "itShutdownOnly", TDownMode::dmPowerOff, false},
      {"and &allow hybrid sleep", "itHybridOnly", TDownMode::dmHybrid, false},
      {"and r&estart", "itRestartOnly", TDownMode::dmRestart, false},
  };
  // mode and backup are copied into the lambda: kShutdowns is a local array and does not outlive
  // the constructor.
  for (const auto& s : kShutdowns) {
    // Only the fifth row meets this test, so one line parts the last two rows from the first four.
    // The second row is dmHybrid too, but has backup true.
    if (!s.backup && s.mode == TDownMode::dmHybrid) shutdown->addSeparator();
    shutdown
        ->addAction(Tr(s.text), this,
                    [this, mode = s.mode, backup = s.backup] { m_commands.shutdown(mode, backup); })
        ->setObjectName(QString::fromLatin1(s.name));
  }
  QMenu* logoff = AddSubMenu(Tr("&Logoff"), "itLogoff");
  logoff->addAction(Tr("&with backup"), this, [this] { m_commands.logoff(true); })
      ->setObjectName(QStringLiteral("itLogoffBackup"));
  logoff->addAction(Tr("with&out backup"), this, [this] { m_commands.logoff(false); })
      ->setObjectName(QStringLiteral("itLogoffOnly"));
  addSeparator();
  QMenu* show = AddSubMenu(Tr("S&how"), "itShow");
  show->addAction(Tr("&Log file"), this, [this] { m_commands.showLastLog(); })
      ->setObjectName("itShowLog");
  show->addAction(Tr("&Error log"), this, [this] { m_commands.showErrorLog(); })
      ->setObjectName("itErrorLog");
  show->addAction(Tr("&Help"), this, [this] { m_commands.showHelp(); })->setObjectName("itHelp");
  show->addAction(Tr("Li&cense"), this, [this] { m_commands.showLicense(); })
      ->setObjectName("itLicense");
  show->addAction(Tr("&Version info"), this, [this] { m_commands.showVersion(); })
      ->setObjectName("itVersion");
  QMenu* icons = AddSubMenu(Tr("Taskbar &icon"), "itTaskbarIcon");
  // An action group is exclusive by default: checking one icon unchecks the one before. CheckIcon
  // also relies on the group keeping the order in which the items are added.
  m_icons = new QActionGroup(this);
  static const char* const kIcons[] = {"&White arrow", "&Red arrow", "&Old-style"};
  static const char* const kIconNames[] = {"itWhiteIcon", "itRedIcon", "itOldIcon"};
  for (int i = 0; i < 3; ++i) {
    QAction* item = icons->addAction(TTrayIndicator::LoadTrayIcon(TrayIconName(i)), Tr(kIcons[i]),
                                     this, [this, i] { m_commands.chooseIcon(i); });
    item->setObjectName(QString::fromLatin1(kIconNames[i]));
    item->setCheckable(true);
    m_icons->addAction(item);
  }
  // Without a utilities menu the entry is left out. addMenu does not take ownership and returns
  // the menu's own action, so the text and name set here also apply wherever else that menu is
  // shown.
  if (utilities) {
    QAction* utils = addMenu(utilities);
    utils->setText(Tr("Utiliti&es"));
    utils->setObjectName(QStringLiteral("itUtilities"));
  }
  addAction(Tr("Check for u&pdate ..."), this, [this] {
    m_commands.checkForUpdate();
  })->setObjectName("itUpdate");
  addAction(Tr("Reset pro&gram"), this, [this] {
    m_commands.resetProgram();
  })->setObjectName("itResetProgram");
  addSeparator();
  addAction(Tr("&Quit program"), this, [this] { m_commands.quit(); })->setObjectName("itQuit");
  addAction(Tr("Ca&ncel"), this, &QMenu::close)->setObjectName("itCancel");
}

// Defined here and not in the header, because unique_ptr needs the complete THistoryList to delete
// it and the header only declares it.
TTrayMenu::~TTrayMenu() = default;

// Names the action and the menu apart: "itStandby" stays the name of the entry, and its menu
// becomes "itStandbyMenu".
QMenu* TTrayMenu::AddSubMenu(const QString& title, const char* name) {
  QMenu* menu = addMenu(title);
  menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

// Clearing first keeps repeated calls from piling up entries. Tag 0 is named "itmAll", while tag
// 3, for instance, becomes "itmAuto3"; the same tag goes to startBackups.
void TTrayMenu::BuildTaskMenu(const std::vector<TAutoTask>& slots) {
  ClearTaskMenu();
  for (const TTaskMenuEntry& entry : TaskMenuEntries(slots)) {
    QAction* item = m_tasks->addAction(entry.text, this,
                                       [this, tag = entry.tag] { m_commands.startBackups(tag); });
    item->setObjectName(entry.tag == 0 ? QStringLiteral("itmAll")
                                       : QStringLiteral("itmAuto%1").arg(entry.tag));
  }
}

// Removes the entries only; the sub-menu itself stays and can be filled again.
void TTrayMenu::ClearTaskMenu() { m_tasks->clear(); }

// tool indexes the array directly and must be 0 to 2. An empty list leaves the history empty, as
// the old entries go first.
void TTrayMenu::SetToolHistory(int tool, const QStringList& entries) {
  THistoryList& history = *m_histories[tool];
  history.ClearAll();
  // From the last to the first, so that the list's first entries stay, in its order.
  for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) history.AddString(*entry);
}

void TTrayMenu::CheckIcon(int oldIcon) {
  const QList<QAction*> items = m_icons->actions();
  // A choice outside the list falls back to the first icon: with three items, -1 and 3 both check
  // item 0, while 2 checks the last. setChecked does not emit triggered, so chooseIcon is not
  // called from here.
  items[oldIcon >= 0 && oldIcon < items.size() ? oldIcon : 0]->setChecked(true);
}
