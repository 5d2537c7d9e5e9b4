/*
 * Builds the editor's popup menus and reports every named item through one signal, Command,
 * instead of a slot per item. The object name of an action is its command, and extra details
 * travel with it as the property "pages" or as data. The constructor fills the main, source list
 * and navigation menus once; the lists of recent tasks are refilled by SetRecent and report
 * through RecentChosen. Commands collects the named actions of the three fixed menus, and Find and
 * ShowDestinationItems work on that collection.
 */
#include "editor/widgets/editor_menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "editor/editor_keys.h"
#include "foundation/translate.h"

namespace {

// Adds an item whose object name is the command. An item without a name would be neither reported
// by Command nor found by Find.
QAction* Item(QMenu* menu, const QString& text, const char* command,
              const QKeySequence& keys = {}) {
  QAction* action = menu->addAction(text);
  action->setObjectName(QString::fromLatin1(command));
  if (!keys.isEmpty()) action->setShortcut(keys);
  // The window handles its keys itself; the menu only shows them.
  action->setShortcutContext(Qt::WidgetShortcut);
  return action;
}

// Adds an item that also carries the editor pages it belongs to, as a list of main page, selection
// page and tool page. -1 stands for a page that was not given: "cbTimeSlot" gets its main and
// selection page and -1 for the tool page.
QAction* NavItem(QMenu* menu, const QString& text, const char* command, int main,
                 int selection = -1, int tool = -1) {
  QAction* action = Item(menu, text, command);
  action->setProperty("pages", QVariantList{main, selection, tool});
  return action;
}

}  // namespace

// The menus are children of the parent widget and not of this object. The two Build calls need the
// menus created above them.
TEditorMenus::TEditorMenus(QWidget* parent) : QObject(parent) {
  m_main = new QMenu(parent);
  m_main->setObjectName(QStringLiteral("pmMain"));
  m_recent = new QMenu(parent);
  m_recent->setObjectName(QStringLiteral("pmFiles"));
  m_sourceList = new QMenu(parent);
  m_sourceList->setObjectName(QStringLiteral("pmDirList"));
  m_navigation = new QMenu(parent);
  m_navigation->setObjectName(QStringLiteral("pmHelper"));
  BuildMain();
  BuildNavigation();
  Item(m_sourceList, Tr("Replace selected directory ..."), "pmiReplace");
  Item(m_sourceList, Tr("Replace directories no longer available ..."), "pmiReplDir");
  Item(m_sourceList, Tr("Remove all directories no longer available"), "pmiRemove");
  m_sourceList->addSeparator();
  Item(m_sourceList, Tr("Show all selected files ..."), "pmiSelPreview");
  Item(m_sourceList, Tr("Show all excluded files ..."), "pmiExludePreview");
  Item(m_sourceList, Tr("Show all files to be backed up ..."), "pmiBackupPreview");
  Item(m_sourceList, Tr("Show all files not to be backed up ..."), "pmiNoBackupPreview");
  m_sourceList->addSeparator();
  // This name and "RemBtn" occur in the navigation menu as well. Command passes the action itself,
  // so a receiver can still tell them apart by the "pages" property, which is set only there.
  Item(m_sourceList, Tr("Rescan selected directory ..."), "btnUpdate");
  Item(m_sourceList, Tr("Remove selected directory from task"), "RemBtn");
  m_sourceList->addSeparator();
  Item(m_sourceList, Tr("Start backup"), "pmiStartItem");
  // A menu also raises triggered for the items of its submenus, so one connection per top menu is
  // enough. The recent tasks inside the main menu pass through here too, but have no object name
  // and are skipped; they report through RecentChosen. m_recent needs no connection for the same
  // reason.
  for (QMenu* menu : {m_main, m_sourceList, m_navigation})
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
      if (!action->objectName().isEmpty()) Q_EMIT Command(action);
    });
}

void TEditorMenus::BuildMain() {
  QMenu* m = m_main;
  Item(m, Tr("&New ..."), "NewTaskItem");
  Item(m, Tr("New for &Thunderbird ..."), "TbTaskItem");
  Item(m, Tr("&Open ..."), "OpenTaskItem");
  Item(m, Tr("Open from task &directory ..."), "OpenDefaultItem");
  // Created empty here; SetRecent fills it together with the separate popup of recent tasks.
  m_recentInMain = m->addMenu(Tr("&Recently-opened tasks"));
  m_recentInMain->setObjectName(QStringLiteral("itmTasks"));
  Item(m, Tr("&Save"), "SaveTaskItem");
  Item(m, Tr("Save &as ..."), "SaveTaskAsItem");
  m->addSeparator();
  Item(m, Tr("&Import ..."), "ImportItem");
  Item(m, Tr("&Export ..."), "ExportItem");
  Item(m, Tr("Reset &count ..."), "ResetCountItem");
  Item(m, Tr("Task descri&ption ..."), "pmiTaskDesc");
  QMenu* log = m->addMenu(Tr("Lo&g"));
  // The name belongs to the submenu, not to the action that opens it, so it does not appear among
  // the commands.
  log->setObjectName(QStringLiteral("itmLog"));
  Item(log, Tr("&Show ..."), "pmiShowLog");
  Item(log, Tr("Show &other ..."), "ViewLogFileItem");
  Item(log, Tr("&Delete ..."), "ProtDelItem");
  log->addSeparator();
  Item(log, Tr("Lo&g settings ..."), "pmiLogfileItem");
  m->addSeparator();
  Item(m, Tr("Start &backup"), "itmStartBackup");
  Item(m, Tr("Si&mulate backup ..."), "itmSimBackup");
  Item(m, Tr("Show all &files to be backed up ..."), "pmiBackupInfo");
  Item(m, Tr("Verif&y backup ..."), "itmVerifyBackup");
  QMenu* links = m->addMenu(Tr("Shortcuts and tas&k scheduler"));
  links->setObjectName(QStringLiteral("itmLinks"));
  Item(links, Tr("Desktop shortcut for &current task ..."), "DesktopItem");
  Item(links, Tr("Desktop shortcut for &several tasks ..."), "itmSeveralTasks");
  links->addSeparator();
  Item(links, Tr("&Add current backup task to Task Scheduler"), "itmAddSched");
  Item(links, Tr("&Edit scheduled task"), "itmEditSched");
  m->addSeparator();
  Item(m, Tr("&Update view"), "UpdateItem", QKeySequence(Qt::Key_F5));
  Item(m, Tr("Set default &window size"), "DefaultsizeItem");
  QMenu* help = m->addMenu(Tr("&Help"));
  help->setObjectName(QStringLiteral("itmHelp"));
  Item(help, Tr("&Data backups"), "itmHelpBackup");
  Item(help, Tr("&Overview"), "itmHelpOverview", QKeySequence(Qt::Key_F2));
  Item(help, Tr("&License"), "itLicense");
  Item(help, Tr("&Homepage"), "HomepageItem");
  Item(help, Tr("&Version"), "InfoItem");
  m->addSeparator();
  Item(m, Tr("C&lose"), "bbBack");
}

// Builds the menu that leads to single controls of the editor, grouped by page. Prefixes such as
// "click:" and "focus:" are part of the command, so Find needs the string with its prefix.
void TEditorMenus::BuildNavigation() {
  QMenu* n = m_navigation;
  QMenu* dest = n->addMenu(Tr("Backup destination"));
  QMenu* local = dest->addMenu(Tr("Local or network"));
  // ShowDestinationItems recognises the folder items by this name on their parent menu; an item
  // moved to another menu would no longer be hidden with them.
  local->setObjectName(QStringLiteral("miDestLocal"));
  NavItem(local, Tr("Select"), "rbWin", kPageDirectories);
  NavItem(local, Tr("Select backup destination directory"), "btnDir", kPageDirectories);
  NavItem(local, Tr("Edit backup destination directory"), "BuZiel", kPageDirectories);
  NavItem(local, Tr("Use volume name instead of drive letter"), "btnVolume", kPageDirectories);
  NavItem(local, Tr("Insert placeholder"), "PhDirBtn", kPageDirectories);
  NavItem(local, Tr("Connect to network resource using different credentials"), "btnAccount",
          kPageDirectories);
  QMenu* ftp = dest->addMenu(Tr("FTP server"));
  NavItem(ftp, Tr("Select"), "rbFtp", kPageDirectories);
  // Has a name of its own, by which ShowDestinationItems hides it independently of the folder
  // items.
  NavItem(ftp, Tr("FTP connection"), "navFtpConnection", kPageDirectories);

  QMenu* dirs = n->addMenu(Tr("Directories to be backed up"));
  NavItem(dirs, Tr("Select and add directory to task"), "btFolder", kPageDirectories, kSelSubdirs,
          kToolDirs);
  NavItem(dirs, Tr("Select and add files to task"), "btAddFile", kPageDirectories, kSelSubdirs,
          kToolDirs);
  NavItem(dirs, Tr("Remove selected directory from task"), "RemBtn", kPageDirectories, kSelSubdirs);
  NavItem(dirs, Tr("List of directories to be backed up"), "SelectedDirBox", kPageDirectories,
          kSelSubdirs);

  QMenu* details = n->addMenu(Tr("Detailed selections"));
  QMenu* sub = details->addMenu(Tr("Subdirectories"));
  NavItem(sub, Tr("Select"), "tsSubDir", kPageDirectories, kSelSubdirs, kToolDirs);
  NavItem(sub, Tr("All except tagged"), "click:rbExcludeDirs", kPageDirectories, kSelSubdirs,
          kToolDirs);
  NavItem(sub, Tr("Tagged only"), "click:rbIncludeDirs", kPageDirectories, kSelSubdirs, kToolDirs);
  QMenu* filters = sub->addMenu(Tr("Directory filters"));
  NavItem(filters, Tr("Edit"), "click:EditDirFilterBtn", kPageDirectories, kSelSubdirs, kToolDirs);
  NavItem(filters, Tr("Apply"), "click:ApplyDirFilterBtn", kPageDirectories, kSelSubdirs,
          kToolDirs);
  NavItem(filters, Tr("Remove"), "click:RemDirFilterBtn", kPageDirectories, kSelSubdirs, kToolDirs);
  NavItem(sub, Tr("Update view"), "btnUpdate", kPageDirectories, kSelSubdirs, kToolDirs);
  QMenu* files = details->addMenu(Tr("Files"));
  NavItem(files, Tr("Select"), "tsFiles", kPageDirectories, kSelFiles);
  NavItem(files, Tr("Edit filename filter"), "FilterBtn", kPageDirectories, kSelFiles);
  NavItem(files, Tr("Time slot"), "cbTimeSlot", kPageDirectories, kSelFiles);
  NavItem(files, Tr("Update view"), "btnUpdate", kPageDirectories, kSelFiles);
  QMenu* types = details->addMenu(Tr("Types"));
  NavItem(types, Tr("Select"), "tsTypes", kPageDirectories, kSelTypes, kToolTypes);
  // Each pair holds the text first and the command second; the text is translated in the loop.
  const std::pair<const char*, const char*> typeItems[] = {
      {"Apply a filter for file type selection", "click:ExtFilterBtn"},
      {"Include all file types", "click:AlleAnBtn"},
      {"Include selected file types", "click:AnBtn"},
      {"Exclude all file types", "click:AlleAusBtn"}};
  for (const auto& [text, name] : typeItems)
    NavItem(types, Tr(text), name, kPageDirectories, kSelTypes, kToolTypes);
  NavItem(types, Tr("Update view"), "btnUpdate", kPageDirectories, kSelTypes, kToolTypes);
  QMenu* lists = details->addMenu(Tr("Preconfigured file type lists"));
  NavItem(lists, Tr("Select"), "tsFTypes", kPageDirectories, kSelTypes, kToolTypes);
  const std::pair<const char*, const char*> listItems[] = {
      {"New", "click:NeuFilterBtn"},   {"Update", "click:UpdateFilterBtn"},
      {"Apply", "click:UseFilterBtn"}, {"Remove", "click:DelFilterBtn"},
      {"Load", "click:LoadFilterBtn"}, {"Save", "click:SaveFilterBtn"}};
  for (const auto& [text, name] : listItems)
    NavItem(lists, Tr(text), name, kPageDirectories, kSelTypes, kToolTypes);

  QMenu* settings = n->addMenu(Tr("Task settings"));
  NavItem(settings, Tr("Select"), "focus:gbMethod", kPageSettings);
  QMenu* method = settings->addMenu(Tr("Backup method"));
  // The first row holds the layouts for separate files, the second those for zip archives.
  // Position matters, because the number sent with the command is made from row and column.
  const char* const layouts[2][4] = {
      {"Separate directories for drives", "Full original directory structure",
       "One directory without full path", "Separated by root directory"},
      {"All files into one zip archive", "Separated by root directory",
       "Separated by drive and subdirectory", "Separated by subdirectory"}};
  for (int page = 0; page < 2; ++page) {
    QMenu* sub = method->addMenu(page == 0 ? Tr("Separate files") : Tr("Zip archive(s)"));
    // All eight items share the command "layout" and differ by their data, 0 to 3 for separate
    // files and 4 to 7 for zip. "Separated by drive and subdirectory" is row 1, column 2 and gets
    // 1 * 4 + 2 = 6. The text could not serve instead, as "Separated by root directory" occurs in
    // both rows, with 3 and 5.
    for (int i = 0; i < 4; ++i)
      NavItem(sub, Tr(layouts[page][i]), "layout", kPageSettings)->setData(page * 4 + i);
    // Only the zip submenu gets this fifth item, which has a command of its own and no number.
    if (page == 1) NavItem(sub, Tr("Name of zip archive"), "focus:paZipOptions", kPageSettings);
  }
  const std::pair<const char*, const char*> groups[] = {{"Backup mode", "focus:gbMode"},
                                                        {"File processing", "focus:gbProcess"},
                                                        {"Miscellaneous", "focus:gbMisc"}};
  for (const auto& [text, command] : groups) NavItem(settings, Tr(text), command, kPageSettings);

  QMenu* options = n->addMenu(Tr("Other options"));
  const std::pair<const char*, const char*> optionGroups[] = {
      {"Synchronize backup directory", "focus:gbSync"},
      {"Security backup of old file versions", "focus:gbBakFiles"},
      {"Settings for automatic E-Mail delivery after backup", "focus:gbMail"},
      {"Programs run before and after the backup", "focus:gbExtProg"}};
  for (const auto& [text, command] : optionGroups)
    NavItem(options, Tr(text), command, kPageOptions);
  QMenu* misc = options->addMenu(Tr("Miscellaneous"));
  misc->setObjectName(QStringLiteral("miOptions"));
  const QStringList names = OptionListItems();
  // These items share one command too; the data is the position in OptionListItems, so reordering
  // that list changes the numbers sent.
  for (int i = 0; i < names.size(); ++i)
    NavItem(misc, names[i], "lbOptions", kPageOptions)->setData(i);
}

// Returns the first action with this command, or null when there is none. For a name used more
// than once the menu order in Commands decides: "btnUpdate" gives the item of the source list, not
// one of the navigation menu.
QAction* TEditorMenus::Find(const QString& command) const {
  for (QAction* action : Commands())
    if (action->objectName() == command) return action;
  return nullptr;
}

// Gathers the items from all levels, since submenus are children of the menu they were added to.
// Actions that open a submenu, separators and unnamed items such as the recent tasks are left out.
// The list is built anew on each call.
QList<QAction*> TEditorMenus::Commands() const {
  QList<QAction*> all;
  for (QMenu* menu : {m_main, m_sourceList, m_navigation})
    for (QAction* action : menu->findChildren<QAction*>())
      if (!action->menu() && !action->isSeparator() && !action->objectName().isEmpty())
        all << action;
  return all;
}

// Replaces the recent tasks in both places. Each menu gets its own actions, and clear() deletes
// the old ones, so no pointer to them may be kept. The task name is captured by value because the
// list passed in may be gone when the user clicks. With no tasks the menus are disabled.
void TEditorMenus::SetRecent(const QStringList& tasks) {
  for (QMenu* menu : {m_recent, m_recentInMain}) {
    menu->clear();
    for (const QString& task : tasks)
      menu->addAction(task, this, [this, task] { Q_EMIT RecentChosen(task); });
    menu->setEnabled(!tasks.isEmpty());
  }
}

// Shows or hides the items that make sense for one kind of destination only. "rbWin" is left
// alone, as is "rbFtp", so that the user can still switch to the other kind while its remaining
// items are hidden.
void TEditorMenus::ShowDestinationItems(bool folderItems, bool ftpItem) {
  for (QAction* action : Commands()) {
    const QString name = action->objectName();
    if (name == QLatin1String("navFtpConnection"))
      action->setVisible(ftpItem);
    else if (action->parent() && action->parent()->objectName() == QLatin1String("miDestLocal") &&
             name != QLatin1String("rbWin"))
      action->setVisible(folderItems);
  }
}
