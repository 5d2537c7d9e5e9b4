/*
 * Shows the program settings in a paged modal dialog and writes them back when OK is pressed. The
 * constructor builds the pages and connects the signals, Prepare fills the widgets from the
 * settings, and WriteBack reads them out again just before the dialog is accepted. Widgets are
 * found by object name, so the names used here must match those the page builder gives. Values
 * that no widget holds in full, such as the proxy password, the font, the comment colours and the
 * last chosen folders, live in members between filling and writing. Results for the caller beyond
 * the settings go into the TPrefsEnv.
 */
#include "app/widgets/prefs_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/folder_context_entry.h"
#include "app/prefs_apply.h"
#include "app/prefs_rules.h"
#include "app/widgets/default_task_choice.h"
#include "app/widgets/prefs_pages.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "tools/task_file_rules.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/help_key.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/new_pwd_dialog.h"

namespace {

constexpr int kPrinterPage = 6;
// Index of the settings folder's row. It is the last row, and WriteFolders relies on that: the
// rows before it map to plain path fields, this one does not.
constexpr int kIniFolder = 3;

// The red part is in the lowest byte: 0x0080FF gives red 255, green 128, blue 0. Bits above the
// lowest 24 are dropped.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Inverse of ToQColor; the alpha part of the colour is not kept.
TColor ToTColor(const QColor& c) {
  return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
         (static_cast<TColor>(c.blue()) << 16);
}

// One circle for each UTF-16 unit, so the field shows the length of the password but not its text.
// An empty password leaves the field empty.
QString Circles(const QString& pwd) { return QString(pwd.size(), QChar(0x25CF)); }

QString FolderOf(const QString& path) { return AddPathDelimiter(QFileInfo(path).absolutePath()); }

QPoint BottomRight(const QWidget* w) { return w->mapToGlobal(w->rect().bottomRight()); }

}  // namespace

// One of the four folders of the directories page.
struct TPrefsDialog::TFolderRow {
  // Kept untranslated; SelectFolder passes it through Tr when the dialog opens.
  const char* title;      // of the folder dialog
  QString fallback;       // where "Selected" without a folder and the button start
  QString home;           // the folder dialog's home
  QString defaultShown;   // shown read-only under "Default"
  QString last;           // the folder last chosen
  // FillFolders sets this to the same value in each row, but WriteFolders reads it for the
  // settings folder alone.
  QString atOpening;      // the settings folder chosen when the dialog opened
  bool choosable = true;  // the command line did not fix it
};

// Builds the widgets without any settings values; those arrive with Prepare. Connect has to come
// after the pages are built, because it looks up their widgets by name.
TPrefsDialog::TPrefsDialog(TKvSettings& settings, TPrefsEnv& env, QWidget* parent)
    : TKvDialog(parent), m_settings(settings), m_env(env) {
  setObjectName(QStringLiteral("PrefsDialog"));
  setWindowTitle(Tr("Program preferences"));
  InstallHelpKey(*this, QStringLiteral("kv-prefs.html"));
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout();
  m_pageList = new QListWidget(this);
  m_pageList->setObjectName(QStringLiteral("lbPages"));
  // List rows and stacked pages are both added in the order of the page number, so a row number
  // can be used directly as a page index.
  for (int i = 0; i < kPrefPageCount; ++i) m_pageList->addItem(PrefsPageEntry(i));
  // Wide enough for the longest entry plus frames and some air: a hint of 120 and a frame width of
  // 1 give 120 + 4 + 16 = 140 pixels.
  m_pageList->setFixedWidth(m_pageList->sizeHintForColumn(0) + 4 * m_pageList->frameWidth() + 16);
  body->addWidget(m_pageList);
  auto* right = new QVBoxLayout();
  m_caption = new QLabel(this);
  m_caption->setObjectName(QStringLiteral("laPageCaption"));
  QFont bold = m_caption->font();
  bold.setBold(true);
  m_caption->setFont(bold);
  m_caption->setFrameShape(QFrame::StyledPanel);
  m_caption->setMargin(4);
  right->addWidget(m_caption);
  m_pages = new QStackedWidget(this);
  m_pages->setObjectName(QStringLiteral("nbPages"));
  for (int i = 0; i < kPrefPageCount; ++i) m_pages->addWidget(BuildPrefsPage(i, m_pages));
  right->addWidget(m_pages, 1);
  body->addLayout(right, 1);
  layout->addLayout(body, 1);
  auto* bottom = new QHBoxLayout();
  auto* version = new QLabel(ProgramTitleWithBuild(3), this);
  version->setObjectName(QStringLiteral("laVersion"));
  bottom->addWidget(version, 1);
  // OK gets no dialog result here, because its handler in Connect must run WriteBack before
  // accept. Cancel just ends the dialog with Rejected.
  bottom->addWidget(DialogButton(this, Tr("OK"), "OKBtn", true));
  bottom->addWidget(ResultButton(this, Tr("Cancel"), "CancelBtn", false, QDialog::Rejected));
  layout->addLayout(bottom);
  const QString settingsFolder = FolderOf(m_env.settingsFile);
  // The last folder and the folder at opening stay empty and the row counts as choosable until
  // FillFolders knows better.
  const auto row = [](const char* title, const QString& fallback, const QString& home,
                      const QString& shown) {
    return TFolderRow{title, fallback, home, shown, {}, {}, true};
  };
  const QString defaultSettings =
      m_env.defaultSettingsFolder.isEmpty() ? settingsFolder : m_env.defaultSettingsFolder;
  // The order is fixed: tasks, logs, temporary files, settings. The arrays in FillFolders and
  // WriteFolders follow it, and so do the numbers at the end of widget names such as edDir0 or
  // rbSel3.
  m_folders = {
      row("Select folder for backup tasks", m_env.taskFolder, m_env.documents, m_env.defTaskDir),
      row("Select log directory", settingsFolder, settingsFolder, settingsFolder),
      row("Select folder for temporary files", m_env.taskFolder, m_env.programTemp,
          m_env.programTemp),
      row("Select folder for ini and log files", m_env.documents, settingsFolder, defaultSettings)};
  Connect();
  finishSetup();
}

// Defined in this file because TFolderRow is complete only here, and destroying the rows needs the
// complete type.
TPrefsDialog::~TPrefsDialog() = default;

// Searches the whole widget tree below the dialog. A wrong name or a type that does not fit gives
// null, and the callers use the result unchecked, so a widget renamed on its page must be renamed
// here too.
template <class W>
W* TPrefsDialog::Get(const char* name) const {
  return findChild<W*>(QString::fromLatin1(name));
}

// Runs once, before the first Fill. Handlers on toggled therefore also react when Fill changes a
// box, while handlers on clicked or activated wait for the user. Which signal is used below
// matters for that reason.
void TPrefsDialog::Connect() {
  connect(Get<QPushButton>("OKBtn"), &QPushButton::clicked, this, [this] {
    WriteBack();
    accept();
  });
  connect(m_pageList, &QListWidget::currentRowChanged, this, &TPrefsDialog::ShowSettingsPage);
  connect(Get<QPushButton>("btComBgCol"), &QPushButton::clicked, this,
          [this] { ChooseColour(true); });
  connect(Get<QPushButton>("btComFgCol"), &QPushButton::clicked, this,
          [this] { ChooseColour(false); });
  // The clear text goes to m_proxyPwd and the field gets circles only, so the field must never be
  // read back as the password. A cancelled entry keeps the old one.
  connect(Get<QPushButton>("btProxyPwd"), &QPushButton::clicked, this, [this] {
    auto* button = Get<QPushButton>("btProxyPwd");
    QString pwd;
    if (!EnterNewPassword(button->mapToGlobal(QPoint()), windowTitle(), pwd)) return;
    m_proxyPwd = pwd;
    Get<QLineEdit>("edProxyPwd")->setText(Circles(pwd));
  });
  // Locking the computer and hybrid shutdown exclude each other. Disabling the button alone would
  // leave it checked, so the choice moves on to power off.
  connect(Get<QCheckBox>("cbLockComputer"), &QCheckBox::toggled, this, [this](bool locked) {
    auto* hybrid = Get<QRadioButton>("rbHybrid");
    hybrid->setEnabled(!locked);
    if (locked && hybrid->isChecked()) Get<QRadioButton>("rbPowerOff")->setChecked(true);
  });
  connect(Get<QPushButton>("btFont"), &QPushButton::clicked, this, [this] {
    QFont font(m_fontName, m_fontSize);
    font.setBold(m_fontStyle.contains(TFontStyle::fsBold));
    font.setItalic(m_fontStyle.contains(TFontStyle::fsItalic));
    bool ok = false;
    font = QFontDialog::getFont(&ok, font, this);
    if (!ok) return;
    m_fontName = font.family();
    m_fontSize = font.pointSize();
    // The style is rebuilt from an empty set, so an attribute switched off in the font dialog
    // disappears. After a cancel the handler has already returned and the old font stays.
    m_fontStyle = {};
    if (font.bold()) m_fontStyle.insert(TFontStyle::fsBold);
    if (font.italic()) m_fontStyle.insert(TFontStyle::fsItalic);
    if (font.underline()) m_fontStyle.insert(TFontStyle::fsUnderline);
    if (font.strikeOut()) m_fontStyle.insert(TFontStyle::fsStrikeOut);
    ShowFont();
  });
  // Uses clicked, so that FillOther can check the box without opening the task chooser. The folder
  // menu entry needs an existing task file to back up to, hence the question when there is none.
  connect(Get<QCheckBox>("cbContextMenu"), &QCheckBox::clicked, this, [this](bool on) {
    if (on && !QFileInfo::exists(Get<QLineEdit>("edDefaultTask")->text())) SelectDefaultTask();
  });
  connect(Get<QPushButton>("btDefaultTask"), &QPushButton::clicked, this,
          &TPrefsDialog::SelectDefaultTask);
  ConnectTypes();
  ConnectLog();
  ConnectFolders();
}

void TPrefsDialog::ConnectTypes() {
  connect(Get<QPushButton>("btTypeAdd"), &QPushButton::clicked, this, &TPrefsDialog::AddFileType);
  connect(Get<QPushButton>("btTypeChange"), &QPushButton::clicked, this,
          &TPrefsDialog::ChangeFileType);
  // Double-clicking an entry also makes it current, and that is the one ChangeFileType edits; the
  // item the signal carries is not used.
  connect(Get<QListWidget>("lbNoCompress"), &QListWidget::itemDoubleClicked, this,
          &TPrefsDialog::ChangeFileType);
  connect(Get<QPushButton>("btTypeRemove"), &QPushButton::clicked, this,
          &TPrefsDialog::RemoveFileTypes);
  connect(Get<QPushButton>("btTypeDefault"), &QPushButton::clicked, this,
          &TPrefsDialog::DefaultFileTypes);
}

void TPrefsDialog::ConnectLog() {
  // activated does not fire for setCurrentIndex, so FillLog calls SetLogLevel itself.
  connect(Get<QComboBox>("cbLogLevel"), &QComboBox::activated, this, &TPrefsDialog::SetLogLevel);
  // Deleting old logs is tied to a log per task. The box is unchecked as well as disabled, because
  // WriteLog looks only at the check mark.
  connect(Get<QRadioButton>("rbTaskLog"), &QRadioButton::toggled, this, [this](bool task) {
    auto* deleteOld = Get<QCheckBox>("cbDeleteOld");
    deleteOld->setEnabled(task);
    if (!task) deleteOld->setChecked(false);
  });
  connect(Get<QRadioButton>("rbDecimal"), &QRadioButton::toggled, this, [this](bool decimal) {
    Get<QLabel>("laLogSizeUnit")->setText(decimal ? QStringLiteral("kb") : QStringLiteral("KiB"));
  });
  // The tooltip follows each change of the unit, made by the user or by FillLog; setting the index
  // that is already current sends no signal.
  auto* unit = Get<QComboBox>("cbDelUnit");
  connect(unit, &QComboBox::currentIndexChanged, this, [this, unit](int) {
    Get<QSpinBox>("seDelCount")->setToolTip(Tr("Number of ") + unit->currentText());
  });
}

// The index is captured by value, so each handler keeps its own row. clicked is used, so the
// setChecked calls in FillFolders and SelectFolder do not run SetFolderDefault.
void TPrefsDialog::ConnectFolders() {
  for (int i = 0; i < kPrefFolderCount; ++i) {
    auto* def = findChild<QRadioButton*>(QStringLiteral("rbDef%1").arg(i));
    connect(def, &QRadioButton::clicked, this, [this, i] { SetFolderDefault(i, true); });
    auto* sel = findChild<QRadioButton*>(QStringLiteral("rbSel%1").arg(i));
    connect(sel, &QRadioButton::clicked, this, [this, i] { SetFolderDefault(i, false); });
    auto* button = findChild<QPushButton*>(QStringLiteral("btDir%1").arg(i));
    connect(button, &QPushButton::clicked, this, [this, i] { SelectFolder(i); });
  }
}

// Filling comes first, so the page appears with its values. The direct call is for a row that is
// already current, since setCurrentRow then sends no signal.
void TPrefsDialog::Prepare(int index) {
  Fill();
  m_pageList->setCurrentRow(index);
  ShowSettingsPage(index);
}

// True only when the dialog was accepted, which the OK handler does after WriteBack has stored the
// values.
bool TPrefsDialog::Execute(int index) {
  Prepare(index);
  placeAt(DefaultPos);
  return exec() == QDialog::Accepted;
}

void TPrefsDialog::ShowSettingsPage(int index) {
  // The list reports row -1 when it has no current row; that and other numbers out of range leave
  // the shown page as it is.
  if (index < 0 || index >= kPrefPageCount) return;
  if (index == kPrinterPage && m_env.printers.isEmpty()) {
    InfoMsg(Tr("No printers available on this system!"));
    // Without printers the dialog stays on the page shown before. A negative m_oldPage means there
    // was none yet, and page 0 is taken.
    const int back = m_oldPage < 0 ? 0 : m_oldPage;
    // Moving the list back would otherwise call this method again through currentRowChanged.
    const QSignalBlocker block(m_pageList);
    m_pageList->setCurrentRow(back);
    index = back;
  }
  m_oldPage = index;
  m_pages->setCurrentIndex(index);
  m_caption->setText(PrefsPageCaption(index));
  // Gives the change and remove buttons an entry to work on as soon as the page opens. An existing
  // selection is kept and an empty list is left alone.
  if (index == 3) {
    auto* types = Get<QListWidget>("lbNoCompress");
    if (types->count() > 0 && types->selectedItems().isEmpty()) types->setCurrentRow(0);
  }
}

// --- Filling ---------------------------------------------------------------------

void TPrefsDialog::Fill() {
  // The signals are already connected at this point, so the handlers on toggled run while the
  // widgets are being filled.
  FillView();
  FillStart();
  const TKvShutdownSettings& down = m_settings.ShutdownSettings;
  auto* hybrid = Get<QRadioButton>("rbHybrid");
  hybrid->setVisible(m_env.hybridSupported);
  // A stored hybrid mode counts only where the system supports it. Without support, dmHybrid
  // checks rbPowerOff, and confirming the dialog then stores dmShutdown.
  const char* mode = down.DownMode == TDownMode::dmRestart                           ? "rbRestart"
                     : down.DownMode == TDownMode::dmHybrid && m_env.hybridSupported ? "rbHybrid"
                                                                                     : "rbPowerOff";
  Get<QRadioButton>(mode)->setChecked(true);
  Get<QCheckBox>("cbLockComputer")->setChecked(down.LockComputer);
  // Repeats the rule of the cbLockComputer handler, because toggled is not sent when the box
  // already had this state.
  hybrid->setEnabled(!down.LockComputer);
  if (down.LockComputer && hybrid->isChecked()) Get<QRadioButton>("rbPowerOff")->setChecked(true);
  Get<QSpinBox>("seShutdownDelay")->setValue(down.ShutdownDelay);

  const TKvCopySettings& copy = m_settings.CopySettings;
  auto* types = Get<QListWidget>("lbNoCompress");
  types->clear();
  // Empty parts are skipped: "zip,,gz" gives two entries, and an empty setting gives an empty list
  // rather than one blank entry.
  for (const QString& t : copy.NoCompress.split(QLatin1Char(','), Qt::SkipEmptyParts))
    types->addItem(t);
  Get<QSpinBox>("seBufferSize")->setValue(BufferKiB(copy.BufferSize));
  Get<QSpinBox>("seFtpBuffer")->setValue(BufferKiB(copy.FTPBufferSize));
  // The position in this array is the stored CompMode, and WriteBack maps the buttons back to the
  // same numbers. The clamp turns a stored 7 into 2 and a -1 into 0, so the array is never read
  // out of range.
  static const char* const kComp[] = {"rbCompNone", "rbCompZip", "rbCompGz"};
  Get<QRadioButton>(kComp[qBound(0, copy.CompMode, 2)])->setChecked(true);

  const TKvSecCopySettings& sec = m_settings.SecCopySettings;
  Get<QLineEdit>("edBakPrefix")->setText(sec.BakPrefix);
  Get<QLineEdit>("edBakSuffix")->setText(sec.BakSuffix);
  Get<QLineEdit>("edSyncPrefix")->setText(sec.SyncPrefix);
  Get<QLineEdit>("edSyncSuffix")->setText(sec.SyncSuffix);
  FillLog();
  FillPrinter();
  FillFolders();
  FillOther();
}

void TPrefsDialog::FillView() {
  const TKvViewSettings& v = m_settings.ViewSettings;
  Get<QRadioButton>(v.SizeProgress ? "rbSizeProgress" : "rbCountProgress")->setChecked(true);
  Get<QCheckBox>("cbStatusOnTop")->setChecked(v.StatusOnTop);
  Get<QCheckBox>("cbPlaySound")->setChecked(v.PlaySound);
  Get<QCheckBox>("cbShowToolTips")->setChecked(v.ShowToolTips);
  Get<QCheckBox>("cbDarkMode")->setChecked(v.DarkMode);
  Get<QCheckBox>("cbNotifications")->setChecked(v.ShowNotifications);
  Get<QSpinBox>("seAutoWait")->setValue(v.AutoWaitTime);
  // The two colours have no input widget, only a preview, so these members hold the current choice
  // until WriteBack.
  m_comBg = v.ComBgCol;
  m_comFg = v.ComFgCol;
  // Puts the background in custom slot 0 and the foreground in slot 1, the same slots ChooseColour
  // uses.
  m_customCols = AddCustomColor(AddCustomColor(v.CustomCols, m_comBg, 0), m_comFg, 1);
  ShowComPreview();
}

void TPrefsDialog::FillStart() {
  const TKvStartSettings& s = m_settings.StartSettings;
  Get<QCheckBox>("cbNoSplash")->setChecked(s.NoSplashScreen);
  Get<QSpinBox>("seStartDelay")->setValue(s.StartupDelay);
  Get<QCheckBox>("cbFailNotify")->setChecked(s.FailNotification);
  Get<QCheckBox>("cbScanOnStart")->setChecked(s.ScanOnStart);
  Get<QLabel>("laEventLog")->setVisible(m_env.eventSourceRegistered);
  Get<QCheckBox>("cbCheckUpdates")->setChecked(s.CheckUpdates);
  const TProxyParams& p = s.ProxySettings;
  Get<QCheckBox>("cbUseProxy")->setChecked(p.UseProxy);
  Get<QLineEdit>("edProxyServer")->setText(p.Server);
  Get<QSpinBox>("seProxyPort")->setValue(p.Port);
  Get<QLineEdit>("edProxyUser")->setText(p.Username);
  // WriteBack stores this member; the field beside it has only the circles.
  m_proxyPwd = p.Password;
  Get<QLineEdit>("edProxyPwd")->setText(Circles(p.Password));
}

void TPrefsDialog::FillLog() {
  const TKvLogSettings& l = m_settings.LogSettings;
  const TLogModeView view = SplitLogMode(l.LogMode);
  // Must be set before SetLogLevel, which enables or disables cbPrintLog by it.
  m_printEnabled = view.printEnabled;
  Get<QComboBox>("cbLogLevel")->setCurrentIndex(view.level);
  // Has to run before the option is checked below, because SetLogLevel always clears cbLogOption.
  SetLogLevel(view.level);
  Get<QCheckBox>("cbLogOption")->setChecked(view.option);
  Get<QCheckBox>("cbPrintLog")->setChecked(view.print && m_printEnabled);
  Get<QCheckBox>("cbLogRestore")->setChecked(view.restore);
  Get<QCheckBox>("cbLogCleanup")->setChecked(view.cleanup);
  Get<QCheckBox>("cbLogVerify")->setChecked(view.verify);
  Get<QRadioButton>(view.taskLog ? "rbTaskLog" : "rbDefaultLog")->setChecked(true);
  // Set here too, since the rbTaskLog handler does not run when the button already had the right
  // state. A stored deleteOld without task logs is shown as off.
  auto* deleteOld = Get<QCheckBox>("cbDeleteOld");
  deleteOld->setEnabled(view.taskLog);
  deleteOld->setChecked(view.taskLog && view.deleteOld);
  Get<QSpinBox>("seLogSize")->setValue(l.LogSize);
  Get<QRadioButton>(l.DecimalSizes ? "rbDecimal" : "rbBinary")->setChecked(true);
  Get<QLabel>("laLogSizeUnit")
      ->setText(l.DecimalSizes ? QStringLiteral("kb") : QStringLiteral("KiB"));
  Get<QLineEdit>("edMailPrefix")->setText(l.MailLogPrefix);
  const TDateSelection& del = l.LogDelSettings;
  Get<QSpinBox>("seDelCount")->setValue(del.Count);
  // The stored mode counts from 1 and the list from 0: mode 1 is entry 0 and mode 4 is entry 3. A
  // stored 0 gives -1 and is raised to entry 0, a 9 is lowered to entry 3.
  Get<QComboBox>("cbDelUnit")->setCurrentIndex(qBound(0, del.Mode - 1, 3));
  // Any value other than 2 is shown as on demand, and WriteLog then stores it as 1.
  Get<QRadioButton>(del.Auto == 2 ? "rbDelAuto" : "rbDelOnDemand")->setChecked(true);
}

// Adapts the log page to a level, from FillLog or from the user's choice in the list. Level 0
// hides the print, delete and log file choices.
void TPrefsDialog::SetLogLevel(int level) {
  auto* option = Get<QCheckBox>("cbLogOption");
  option->setVisible(LogLevelHasOption(level));
  option->setText(level == 1 ? Tr("Show &warnings and detailed error messages")
                             : Tr("Show &skipped files in log"));
  // The one box means warnings at level 1 and skipped files at the other levels that have it.
  // Clearing it keeps a check mark from passing from one meaning to the other.
  option->setChecked(false);
  const bool on = level != 0;
  for (const char* name : {"cbPrintLog", "cbDeleteOld", "rbDefaultLog", "rbTaskLog"})
    findChild<QWidget*>(QString::fromLatin1(name))->setVisible(on);
  Get<QCheckBox>("cbPrintLog")->setEnabled(m_printEnabled);
}

void TPrefsDialog::FillPrinter() {
  const TPrinterSettings& p = m_settings.PrinterSettings;
  auto* printers = Get<QComboBox>("cbPrinter");
  printers->clear();
  printers->addItems(m_env.printers);
  // A stored printer that no longer exists gives -1 and falls back to the first one in the list.
  printers->setCurrentIndex(qMax(0, m_env.printers.indexOf(p.PrinterName)));
  Get<QDoubleSpinBox>("seMarginLeft")->setValue(MarginCm(p.Margins.left()));
  Get<QDoubleSpinBox>("seMarginTop")->setValue(MarginCm(p.Margins.top()));
  Get<QDoubleSpinBox>("seMarginRight")->setValue(MarginCm(p.Margins.right()));
  Get<QDoubleSpinBox>("seMarginBottom")->setValue(MarginCm(p.Margins.bottom()));
  // Name, size and style are edited as members; laFont merely displays them.
  m_fontName = p.FontName;
  m_fontSize = p.FontSize;
  m_fontStyle = p.FontStyle;
  ShowFont();
  Get<QRadioButton>(p.Orientation == TPrinterOrientation::poLandscape ? "rbLandscape"
                                                                      : "rbPortrait")
      ->setChecked(true);
}

// Shows the font by name and size, as in "Sans - 10pt", and draws the label in that font with all
// four style attributes.
void TPrefsDialog::ShowFont() {
  auto* label = Get<QLabel>("laFont");
  label->setText(SafeFormat(QStringLiteral("%s - %dpt"), m_fontName, m_fontSize));
  QFont font(m_fontName, m_fontSize);
  font.setBold(m_fontStyle.contains(TFontStyle::fsBold));
  font.setItalic(m_fontStyle.contains(TFontStyle::fsItalic));
  font.setUnderline(m_fontStyle.contains(TFontStyle::fsUnderline));
  font.setStrikeOut(m_fontStyle.contains(TFontStyle::fsStrikeOut));
  label->setFont(font);
}

void TPrefsDialog::FillFolders() {
  const TKvDirectories& d = m_settings.Directories;
  const QString fixedNote = Tr("The path was specified in the command line and cannot be changed");
  // By row: whether the user may change the folder. For the settings folder this is false when its
  // place came from the command line.
  const bool choosable[kPrefFolderCount] = {d.UseTaskDir, d.UseLogDir, d.UseTempDir,
                                            d.IniLoc != TIniLoc::ilCommand};
  // Only a location kept in the registry file counts as chosen by the user. Otherwise the text
  // stays empty, which below means "Default".
  const QString chosenIni =
      d.IniLoc == TIniLoc::ilRegistry ? ChosenIniPath(m_env.registry) : QString();
  const QString stored[kPrefFolderCount] = {d.TaskDir, d.LogDir, d.TempDir, chosenIni};
  for (int i = 0; i < kPrefFolderCount; ++i) {
    TFolderRow& row = m_folders[i];
    row.choosable = choosable[i];
    row.last = stored[i];
    row.atOpening = chosenIni;
    auto* edit = findChild<QLineEdit*>(QStringLiteral("edDir%1").arg(i));
    auto* note = findChild<QLabel*>(QStringLiteral("laDirNote%1").arg(i));
    for (const QString& name :
         {QStringLiteral("rbDef%1"), QStringLiteral("rbSel%1"), QStringLiteral("btDir%1")})
      findChild<QWidget*>(name.arg(i))->setVisible(row.choosable);
    if (!row.choosable) {
      edit->setReadOnly(true);
      // For a settings folder fixed by the command line stored[i] is empty, so the folder of the
      // settings file in use is shown instead.
      edit->setText(i == kIniFolder ? FolderOf(m_env.settingsFile) : stored[i]);
      note->setText(fixedNote);
      // A fixed row shows just its path and the note; its buttons are hidden and their state is
      // not touched.
      continue;
    }
    if (i == kIniFolder)
      note->setText(Tr("Note: a user selected ini directory is kept in the user's registry file"));
    note->setVisible(i == kIniFolder);
    const bool selected = !stored[i].isEmpty();
    findChild<QRadioButton*>(QString::fromLatin1(selected ? "rbSel%1" : "rbDef%1").arg(i))
        ->setChecked(true);
    // Read-only also serves as the mark that the default is shown. SetFolderDefault and
    // SelectFolder test it to tell a default path from one the user entered.
    edit->setReadOnly(!selected);
    edit->setText(selected ? stored[i] : row.defaultShown);
  }
}

void TPrefsDialog::SetFolderDefault(int i, bool toDefault) {
  TFolderRow& row = m_folders[i];
  auto* edit = findChild<QLineEdit*>(QStringLiteral("edDir%1").arg(i));
  if (toDefault) {
    // Keeps what the user typed, so that going back to "Selected" restores it. Without the
    // read-only test, a second click on "Default" would save the default path as the user's own
    // folder.
    if (!edit->isReadOnly()) row.last = edit->text();
    edit->setReadOnly(true);
    edit->setText(row.defaultShown);
    return;
  }
  // "Selected" needs a folder, so the first switch asks for one. A cancelled choice leaves
  // row.last empty and the button returns to "Default"; after a successful one SelectFolder has
  // already updated the field.
  if (row.last.isEmpty()) {
    SelectFolder(i);
    if (row.last.isEmpty())
      findChild<QRadioButton*>(QStringLiteral("rbDef%1").arg(i))->setChecked(true);
    return;
  }
  edit->setReadOnly(false);
  edit->setText(row.last);
}

void TPrefsDialog::SelectFolder(int i) {
  TFolderRow& row = m_folders[i];
  auto* edit = findChild<QLineEdit*>(QStringLiteral("edDir%1").arg(i));
  const bool isDefault = edit->isReadOnly();
  // Under "Default" the search starts at the last chosen folder or, without one, at the fallback.
  // Under "Selected" it starts at the text in the field, including edits not yet confirmed.
  const QString start = isDefault ? (row.last.isEmpty() ? row.fallback : row.last) : edit->text();
  TFileChoice choice;
  choice.title = Tr(row.title);
  choice.folder = GetExistingDir(start, row.home);
  choice.fileName = row.home;
  choice.chooseFolder = true;
  const QStringList chosen = ChooseFiles(choice);
  // Nothing may change on cancel: SetFolderDefault recognises it by row.last still being empty.
  if (chosen.isEmpty()) return;
  row.last = AddPathDelimiter(chosen.first());
  // setChecked sends no clicked signal, so the field is switched over here by hand.
  findChild<QRadioButton*>(QStringLiteral("rbSel%1").arg(i))->setChecked(true);
  edit->setReadOnly(false);
  edit->setText(row.last);
}

void TPrefsDialog::FillOther() {
  const TKvOtherSettings& o = m_settings.OtherSettings;
  Get<QSpinBox>("seMinPwd")->setValue(o.MinPwdLength);
  Get<QCheckBox>("cbUseWizard")->setChecked(o.UseWizard);
  Get<QCheckBox>("cbVssLog")->setChecked(o.VssLog);
  Get<QCheckBox>("cbSmtpLog")->setChecked(o.SMTPLog);
  Get<QLineEdit>("edDefaultTask")->setText(o.DefaultTask);
  Get<QSpinBox>("seMaxWait")->setValue(o.MaxWaitTime);
  Get<QLineEdit>("edDriveId")->setText(o.DefDriveId);
  // The entry counts as there when the user has it and it has a task to back up to.
  m_contextAtOpening = QFileInfo::exists(FolderContextEntryName(m_env.userApplications)) &&
                       QFileInfo::exists(o.DefaultTask);
  // Set while filling, so the settings carry the state found on disk even if the dialog is
  // cancelled.
  m_settings.OtherSettings.ContextMenu = m_contextAtOpening;
  const bool machineWide = QFileInfo::exists(FolderContextEntryName(m_env.machineApplications));
  auto* context = Get<QCheckBox>("cbContextMenu");
  // An entry installed for the whole machine is not the user's to change here. The disabled box
  // also makes WriteOther leave the user's own entry alone.
  context->setEnabled(!machineWide);
  context->setChecked(!machineWide && m_contextAtOpening);
}

// --- Buttons while the dialog is open ---------------------------------------------

void TPrefsDialog::ShowComPreview() {
  // Draws from m_comBg and m_comFg, so callers change these first. Font and palette are copies and
  // take effect only when set back on the label.
  auto* preview = Get<QLabel>("laComPreview");
  preview->setText(QStringLiteral("==> ") + Tr("Comment line"));
  QFont font = preview->font();
  font.setBold(true);
  preview->setFont(font);
  QPalette palette = preview->palette();
  palette.setColor(QPalette::Window, ToQColor(m_comBg));
  palette.setColor(QPalette::WindowText, ToQColor(m_comFg));
  preview->setPalette(palette);
}

void TPrefsDialog::ChooseColour(bool background) {
  const QStringList entries = m_customCols.split(QLatin1Char(','), Qt::SkipEmptyParts);
  // QColorDialog keeps its custom colours for the whole application, so they are loaded before
  // each opening. An entry is read as hex after its first "=": a value of FF becomes red. Entries
  // that do not parse or exceed FFFFFF leave their slot as it was.
  for (int i = 0; i < entries.size() && i < QColorDialog::customCount(); ++i) {
    bool ok = false;
    const uint value = entries[i].section(QLatin1Char('='), 1).toUInt(&ok, 16);
    if (ok && value <= 0xFFFFFF) QColorDialog::setCustomColor(i, ToQColor(value));
  }
  const QColor chosen = QColorDialog::getColor(ToQColor(background ? m_comBg : m_comFg), this);
  // getColor returns an invalid colour on cancel; colours and custom slots then stay unchanged.
  if (!chosen.isValid()) return;
  (background ? m_comBg : m_comFg) = ToTColor(chosen);
  m_customCols = AddCustomColor(m_customCols, ToTColor(chosen), background ? 0 : 1);
  ShowComPreview();
}

void TPrefsDialog::AddFileType() {
  auto* list = Get<QListWidget>("lbNoCompress");
  QString text;
  if (!ShowInputTextDialog(BottomRight(Get<QPushButton>("btTypeAdd")),
                           Get<QGroupBox>("gbNoCompress")->title(), Tr("Add file type"), false,
                           text))
    return;
  const QString entry = FileTypeEntry(text.trimmed());
  auto* item = new QListWidgetItem(entry);
  list->addItem(item);
  // Removing works on all selected entries, so the old selection is dropped to leave just the new
  // entry marked.
  list->clearSelection();
  list->setCurrentItem(item);
}

void TPrefsDialog::ChangeFileType() {
  auto* list = Get<QListWidget>("lbNoCompress");
  // Works on the current entry, so one entry is edited even when several are selected. Without a
  // current entry nothing happens, and a cancelled input keeps the text.
  QListWidgetItem* item = list->currentItem();
  if (!item) return;
  QString text = item->text();
  if (!ShowInputTextDialog(BottomRight(Get<QPushButton>("btTypeChange")),
                           Get<QGroupBox>("gbNoCompress")->title(), Tr("Edit file type"), false,
                           text))
    return;
  item->setText(text);
}

void TPrefsDialog::RemoveFileTypes() {
  auto* list = Get<QListWidget>("lbNoCompress");
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return;
  const QString caption = Get<QGroupBox>("gbNoCompress")->title() + QStringLiteral("\r\n");
  const QString question =
      selected.size() == 1
          ? caption + SafeFormat(Tr("Remove file type \"%s\" from list?"), selected[0]->text())
          : caption + Tr("Remove all selected file types from list?");
  if (!ConfirmMsgAt(BottomRight(Get<QPushButton>("btTypeRemove")), question, TMsgDlgBtn::mbYes,
                    TDefaultMonitor::dmActiveForm))
    return;
  // The row must be read before the items are deleted. Deleting a QListWidgetItem also takes it
  // out of its list.
  const int row = list->row(selected[0]);
  for (QListWidgetItem* item : selected) delete item;
  if (list->count() == 0) return;
  // After a single removal the selection stays at the same place or moves to the new last entry:
  // removing row 4 of five entries leaves four, and qMin(4, 3) selects row 3. After several it
  // goes to the top.
  list->setCurrentRow(selected.size() == 1 ? qMin(row, list->count() - 1) : 0);
}

void TPrefsDialog::DefaultFileTypes() {
  if (!ConfirmMsgAt(BottomRight(Get<QPushButton>("btTypeDefault")),
                    Get<QGroupBox>("gbNoCompress")->title() + QStringLiteral("\r\n") +
                        Tr("Reset to default values?"),
                    TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm))
    return;
  // Replaces only the entries on screen; the setting changes when WriteBack joins the list again.
  auto* list = Get<QListWidget>("lbNoCompress");
  list->clear();
  list->addItems(DefaultNoCompressList().split(QLatin1Char(',')));
  list->setCurrentRow(0);
}

// Called by the button and by checking cbContextMenu. The choice is made on a copy, so the field
// keeps its text when GetDefaultTask returns false.
void TPrefsDialog::SelectDefaultTask() {
  auto* edit = Get<QLineEdit>("edDefaultTask");
  QString task = edit->text();
  if (GetDefaultTask(m_env.taskFolder, task)) edit->setText(task);
}

// --- Confirming -------------------------------------------------------------------

void TPrefsDialog::WriteBack() {
  TKvViewSettings& v = m_settings.ViewSettings;
  v.SizeProgress = Get<QRadioButton>("rbSizeProgress")->isChecked();
  v.StatusOnTop = Get<QCheckBox>("cbStatusOnTop")->isChecked();
  v.PlaySound = Get<QCheckBox>("cbPlaySound")->isChecked();
  const bool toolTips = Get<QCheckBox>("cbShowToolTips")->isChecked();
  // Compared before ShowToolTips is overwritten, since afterwards old and new would be equal.
  // Without a change the set is emptied, so no earlier request remains.
  v.WindowActions =
      toolTips != v.ShowToolTips ? TWindowActions{TWindowAction::waToolTips} : TWindowActions{};
  v.ShowToolTips = toolTips;
  v.DarkMode = Get<QCheckBox>("cbDarkMode")->isChecked();
  v.ShowNotifications = Get<QCheckBox>("cbNotifications")->isChecked();
  v.AutoWaitTime = Get<QSpinBox>("seAutoWait")->value();
  v.ComBgCol = m_comBg;
  v.ComFgCol = m_comFg;
  v.CustomCols = m_customCols;

  TKvStartSettings& s = m_settings.StartSettings;
  // A copy from before the writes below, needed to see whether the update settings changed. The
  // result goes to the settings and to the environment for the caller.
  const TKvStartSettings before = s;
  s.NoSplashScreen = Get<QCheckBox>("cbNoSplash")->isChecked();
  s.StartupDelay = Get<QSpinBox>("seStartDelay")->value();
  s.FailNotification = Get<QCheckBox>("cbFailNotify")->isChecked();
  s.ScanOnStart = Get<QCheckBox>("cbScanOnStart")->isChecked();
  s.CheckUpdates = Get<QCheckBox>("cbCheckUpdates")->isChecked();
  TProxyParams& p = s.ProxySettings;
  p.UseProxy = Get<QCheckBox>("cbUseProxy")->isChecked();
  p.Server = Get<QLineEdit>("edProxyServer")->text();
  p.Port = Get<QSpinBox>("seProxyPort")->value();
  p.Username = Get<QLineEdit>("edProxyUser")->text();
  p.Password = m_proxyPwd;
  s.UpdateChg = UpdateSettingsChanged(before, s);
  m_env.updateChanged = s.UpdateChg;

  TKvShutdownSettings& down = m_settings.ShutdownSettings;
  down.DownMode = Get<QRadioButton>("rbRestart")->isChecked()  ? TDownMode::dmRestart
                  : Get<QRadioButton>("rbHybrid")->isChecked() ? TDownMode::dmHybrid
                                                               : TDownMode::dmShutdown;
  down.LockComputer = Get<QCheckBox>("cbLockComputer")->isChecked();
  down.ShutdownDelay = Get<QSpinBox>("seShutdownDelay")->value();

  TKvCopySettings& copy = m_settings.CopySettings;
  QStringList types;
  auto* list = Get<QListWidget>("lbNoCompress");
  // Joins the entries in list order with commas, the form that Fill splits.
  for (int i = 0; i < list->count(); ++i) types << list->item(i)->text();
  copy.NoCompress = types.join(QLatin1Char(','));
  copy.BufferSize = BufferBytes(Get<QSpinBox>("seBufferSize")->value());
  copy.FTPBufferSize = BufferBytes(Get<QSpinBox>("seFtpBuffer")->value());
  copy.CompMode = Get<QRadioButton>("rbCompGz")->isChecked()    ? 2
                  : Get<QRadioButton>("rbCompZip")->isChecked() ? 1
                                                                : 0;

  TKvSecCopySettings& sec = m_settings.SecCopySettings;
  sec.BakPrefix = TextOrDefault(Get<QLineEdit>("edBakPrefix")->text(), "~");
  sec.BakSuffix = TextOrDefault(Get<QLineEdit>("edBakSuffix")->text(), "bak");
  sec.SyncPrefix = TextOrDefault(Get<QLineEdit>("edSyncPrefix")->text(), "_");
  sec.SyncSuffix = TextOrDefault(Get<QLineEdit>("edSyncSuffix")->text(), "sync");

  TPrinterSettings& prt = m_settings.PrinterSettings;
  // value() returns an empty name for the index -1 that a list without printers has, where
  // operator[] would be out of range.
  prt.PrinterName = m_env.printers.value(Get<QComboBox>("cbPrinter")->currentIndex());
  prt.Margins = QMargins(MarginStored(Get<QDoubleSpinBox>("seMarginLeft")->value()),
                         MarginStored(Get<QDoubleSpinBox>("seMarginTop")->value()),
                         MarginStored(Get<QDoubleSpinBox>("seMarginRight")->value()),
                         MarginStored(Get<QDoubleSpinBox>("seMarginBottom")->value()));
  prt.FontName = m_fontName;
  prt.FontSize = m_fontSize;
  prt.FontStyle = m_fontStyle;
  prt.Orientation = Get<QRadioButton>("rbLandscape")->isChecked() ? TPrinterOrientation::poLandscape
                                                                  : TPrinterOrientation::poPortrait;
  WriteLog();
  WriteFolders();
  WriteOther();
}

void TPrefsDialog::WriteLog() {
  TKvLogSettings& l = m_settings.LogSettings;
  TLogModeView view;
  view.level = Get<QComboBox>("cbLogLevel")->currentIndex();
  auto* option = Get<QCheckBox>("cbLogOption");
  // isHidden is true only when SetLogLevel hid the box itself. isVisible would also be false when
  // another page is in front, and the option would then be lost on OK.
  view.option = !option->isHidden() && option->isChecked();
  auto* print = Get<QCheckBox>("cbPrintLog");
  view.print = print->isChecked();
  view.printEnabled = print->isEnabled();
  view.restore = Get<QCheckBox>("cbLogRestore")->isChecked();
  view.cleanup = Get<QCheckBox>("cbLogCleanup")->isChecked();
  view.verify = Get<QCheckBox>("cbLogVerify")->isChecked();
  view.taskLog = Get<QRadioButton>("rbTaskLog")->isChecked();
  view.deleteOld = Get<QCheckBox>("cbDeleteOld")->isChecked();
  l.LogMode = BuildLogMode(view);
  l.LogSize = Get<QSpinBox>("seLogSize")->value();
  l.DecimalSizes = Get<QRadioButton>("rbDecimal")->isChecked();
  l.MailLogPrefix = Get<QLineEdit>("edMailPrefix")->text();
  l.LogDelSettings.Count = Get<QSpinBox>("seDelCount")->value();
  // Back to counting from 1, the inverse of the step in FillLog: entry 0 is stored as 1.
  l.LogDelSettings.Mode = Get<QComboBox>("cbDelUnit")->currentIndex() + 1;
  l.LogDelSettings.Auto = Get<QRadioButton>("rbDelAuto")->isChecked() ? 2 : 1;
}

void TPrefsDialog::WriteFolders() {
  TKvDirectories& d = m_settings.Directories;
  // The first three rows map straight to path fields. The settings folder has none; its choice is
  // stored as IniLoc and in the registry file.
  QString* fields[kPrefFolderCount - 1] = {&d.TaskDir, &d.LogDir, &d.TempDir};
  // An entry left empty means "Default", and FillFolders reads an empty stored path the same way.
  QString chosen[kPrefFolderCount];
  for (int i = 0; i < kPrefFolderCount; ++i) {
    const bool selected = findChild<QRadioButton*>(QStringLiteral("rbSel%1").arg(i))->isChecked();
    if (selected)
      chosen[i] = AddPathDelimiter(
          findChild<QLineEdit*>(QStringLiteral("edDir%1").arg(i))->text().trimmed());
  }
  // Rows fixed by the command line keep their field, because their hidden buttons say nothing
  // about the user's choice.
  for (int i = 0; i < kPrefFolderCount - 1; ++i)
    if (m_folders[i].choosable) *fields[i] = chosen[i];
  // Set first, so the caller gets a valid file name also when the folder is fixed or unchanged.
  m_env.newSettingsFile = m_env.settingsFile;
  const TFolderRow& ini = m_folders[kIniFolder];
  if (!ini.choosable) return;
  d.IniLoc = chosen[kIniFolder].isEmpty() ? TIniLoc::ilNormal : TIniLoc::ilRegistry;
  // The registry file is touched only when the choice differs from the one at opening. Returning
  // to "Default" counts as a change too and passes an empty folder on.
  if (chosen[kIniFolder].compare(ini.atOpening, Qt::CaseInsensitive) != 0)
    m_env.newSettingsFile =
        SetIniPathRegistry(chosen[kIniFolder], m_env.defaultSettingsFolder, m_env.registry);
}

void TPrefsDialog::WriteOther() {
  TKvOtherSettings& o = m_settings.OtherSettings;
  o.MinPwdLength = Get<QSpinBox>("seMinPwd")->value();
  o.UseWizard = Get<QCheckBox>("cbUseWizard")->isChecked();
  o.VssLog = Get<QCheckBox>("cbVssLog")->isChecked();
  o.SMTPLog = Get<QCheckBox>("cbSmtpLog")->isChecked();
  o.DefaultTask = Get<QLineEdit>("edDefaultTask")->text();
  o.MaxWaitTime = Get<QSpinBox>("seMaxWait")->value();
  o.DefDriveId = DriveIdWithPlaceholder(Get<QLineEdit>("edDriveId")->text());
  auto* context = Get<QCheckBox>("cbContextMenu");
  // The menu entry is written or removed only if the user changed the box. A box disabled by a
  // machine-wide entry is skipped, although it may differ from the state at opening.
  if (context->isEnabled() && context->isChecked() != m_contextAtOpening)
    SetContextMenu(context->isChecked(), m_env.userApplications, m_env.program,
                   Tr("Backup this folder using Korvane .."));
  o.ContextMenu = context->isChecked();
}

// Runs the dialog on the caller's settings, starting at page index. After true the settings hold
// the new values in memory, and env.updateChanged and env.newSettingsFile are set; after false
// neither of the two has been written. Saving the settings file is left to the caller.
bool ShowPrefsDialog(int index, TKvSettings& settings, TPrefsEnv& env) {
  TPrefsDialog dialog(settings, env, MainWindow());
  return dialog.Execute(index);
}
