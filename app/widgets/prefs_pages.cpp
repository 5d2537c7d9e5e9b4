/*
 * Builds the nine pages of the preferences dialog as plain widgets without values or signal
 * handling. BuildPrefsPage picks the builder for an index, and PrefsPageEntry and PrefsPageCaption
 * give the texts for the same index, so the three must keep one order. Object names are the link
 * to the code that uses the pages: controls are looked up by name, and a renamed one is no longer
 * found. Small helpers create, translate and name the controls, and the parent widget passed along
 * owns what they create.
 */
#include "app/widgets/prefs_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/translate.h"

namespace {

// Returns the pointer with its own type, so a control can be created, named and handed to a layout
// in one expression. Names have to be unique across all pages, since a search from the dialog
// covers them together.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QCheckBox* Check(QWidget* parent, const char* text, const char* name) {
  return Named(new QCheckBox(Tr(text), parent), name);
}

QRadioButton* Radio(QWidget* parent, const char* text, const char* name) {
  return Named(new QRadioButton(Tr(text), parent), name);
}

// The limits bind whatever is typed or set, while the step affects only the arrows and the wheel:
// with a step of 64 a typed 100 stays 100.
QSpinBox* Range(QWidget* parent, const char* name, int low, int high, int step = 1) {
  auto* box = Named(new QSpinBox(parent), name);
  box->setRange(low, high);
  box->setSingleStep(step);
  return box;
}

// Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field could then
// press one of them instead of confirming the dialog.
QPushButton* Button(QWidget* parent, const char* text, const char* name) {
  auto* b = Named(new QPushButton(Tr(text), parent), name);
  b->setAutoDefault(false);
  return b;
}

QLineEdit* Edit(QWidget* parent, const char* name) { return Named(new QLineEdit(parent), name); }

// A group box of radio buttons stacked.
QGroupBox* RadioGroup(QWidget* parent, const char* title, const char* name,
                      std::initializer_list<std::pair<const char*, const char*>> radios) {
  // The button group makes the radios exclusive and is owned by the box. No ids are given, so a
  // choice is to be read from the named radios and not from the group's checkedId.
  auto* box = Named(new QGroupBox(Tr(title), parent), name);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (const auto& [text, radioName] : radios) {
    QRadioButton* r = Radio(box, text, radioName);
    group->addButton(r);
    layout->addWidget(r);
  }
  return box;
}

// A line "text [n] unit".
QWidget* NumberLine(QWidget* parent, const char* text, QSpinBox* box, const QString& unit,
                    const char* unitName = nullptr) {
  // The spin box may come with another parent; adding it to the layout moves it into this line. As
  // the label's buddy it gets the focus when the shortcut letter marked by & in the text is
  // pressed.
  auto* line = new QWidget(parent);
  auto* layout = new QHBoxLayout(line);
  // Without its own margins the line starts at the same left edge as the check boxes around it.
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(Tr(text), line);
  label->setBuddy(box);
  layout->addWidget(label);
  layout->addWidget(box);
  auto* unitLabel = new QLabel(unit, line);
  // A name is needed only where the unit must be found later, as with laLogSizeUnit. Without one
  // the label stays anonymous.
  if (unitName) unitLabel->setObjectName(QString::fromLatin1(unitName));
  layout->addWidget(unitLabel);
  layout->addStretch();
  return line;
}

// The radios, boxes and the comment preview come up in Qt's initial state; filling them from the
// record is left to the dialog.
QWidget* ViewPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(
      RadioGroup(page, "Total progress", "gbProgress",
                 {{"from file &count", "rbCountProgress"}, {"from file si&ze", "rbSizeProgress"}}));
  auto* status = Named(new QGroupBox(Tr("Status window"), page), "gbStatus");
  auto* statusLayout = new QVBoxLayout(status);
  statusLayout->addWidget(Check(status, "Show always on &top", "cbStatusOnTop"));
  statusLayout->addWidget(NumberLine(status, "Close on &automatic backups after:",
                                     Range(status, "seAutoWait", 1, 20), Tr("seconds")));
  layout->addWidget(status);
  layout->addWidget(Check(page, "&Play sound", "cbPlaySound"));
  layout->addWidget(Check(page, "Show t&ooltips", "cbShowToolTips"));
  layout->addWidget(Check(page, "Allow &dark mode", "cbDarkMode"));
  layout->addWidget(Check(page, "Show desktop &notifications", "cbNotifications"));
  auto* colours =
      Named(new QGroupBox(Tr("Colors for comments in backup task list"), page), "gbComColors");
  auto* colourLayout = new QHBoxLayout(colours);
  auto* preview = Named(new QLabel(colours), "laComPreview");
  // A label does not paint its own background by default, so a background colour set through the
  // palette would not be seen without this.
  preview->setAutoFillBackground(true);
  preview->setMargin(4);
  colourLayout->addWidget(preview, 1);
  colourLayout->addWidget(Button(colours, "&Background color", "btComBgCol"));
  colourLayout->addWidget(Button(colours, "&Font color", "btComFgCol"));
  layout->addWidget(colours);
  // The stretch takes the spare height, so the groups stay together at the top when another page
  // makes the dialog taller.
  layout->addStretch();
  return page;
}

// Start options, the delay for automatic backups and the update group with its proxy fields. The
// delay starts at 5 seconds, so it cannot be switched off with zero.
QWidget* StartPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Check(page, "Wit&hout splash screen", "cbNoSplash"));
  auto* autoBox = Named(new QGroupBox(Tr("Automatic backups"), page), "gbAutoStart");
  auto* autoLayout = new QVBoxLayout(autoBox);
  autoLayout->addWidget(NumberLine(
      autoBox, "&Delay after start:", Range(autoBox, "seStartDelay", 5, 3600), Tr("seconds")));
  autoLayout->addWidget(
      Check(autoBox, "Notification of &failed backup on last logoff", "cbFailNotify"));
  layout->addWidget(autoBox);
  layout->addWidget(
      Check(page, "Always &scan directories on opening the task editor", "cbScanOnStart"));
  auto* events = Named(new QLabel(Tr("Event logging enabled"), page), "laEventLog");
  layout->addWidget(events);
  auto* updates = Named(new QGroupBox(Tr("Automatic program updates"), page), "gbUpdates");
  // Four columns, label and field twice; the two check boxes span all of them.
  auto* grid = new QGridLayout(updates);
  grid->addWidget(Check(updates, "&Check for updates", "cbCheckUpdates"), 0, 0, 1, 4);
  grid->addWidget(Check(updates, "&Use proxy for updates", "cbUseProxy"), 1, 0, 1, 4);
  // Puts a label at column c and its field at c + 1. Row 2 thus holds the server in columns 0 and
  // 1 and the port, called with c = 2, in columns 2 and 3.
  const auto row = [&](int r, int c, const char* text, QWidget* field) {
    auto* label = new QLabel(Tr(text), updates);
    label->setBuddy(field);
    grid->addWidget(label, r, c);
    grid->addWidget(field, r, c + 1);
  };
  row(2, 0, "Ser&ver name:", Edit(updates, "edProxyServer"));
  // The upper limit is the highest port number that 16 bits can hold.
  row(2, 2, "P&ort:", Range(updates, "seProxyPort", 0, 65535));
  row(3, 0, "User na&me:", Edit(updates, "edProxyUser"));
  auto* pwd = Edit(updates, "edProxyPwd");
  // The password cannot be typed here. The button in the row below, in the same column, is the way
  // to enter one.
  pwd->setReadOnly(true);
  row(3, 2, "Pass&word:", pwd);
  grid->addWidget(Button(updates, "Sp&ecify password", "btProxyPwd"), 4, 3);
  layout->addWidget(updates);
  layout->addStretch();
  return page;
}

// The radios set the action after a backup, the group below what applies on logoff or shutdown.
// Here the delay may be 0, unlike the one on the start page.
QWidget* ShutdownPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(RadioGroup(page, "Default action after backup", "gbDownMode",
                               {{"&Power off", "rbPowerOff"},
                                {"&Restart", "rbRestart"},
                                {"Allow &hybrid sleep", "rbHybrid"}}));
  auto* security = Named(new QGroupBox(Tr("Security"), page), "gbSecurity");
  auto* secLayout = new QVBoxLayout(security);
  secLayout->addWidget(
      Check(security, "&Lock computer during backups on logoff/shutdown", "cbLockComputer"));
  secLayout->addWidget(NumberLine(security, "&Delay after backup on logoff/shutdown",
                                  Range(security, "seShutdownDelay", 0, 600), Tr("seconds")));
  layout->addWidget(security);
  layout->addStretch();
  return page;
}

QWidget* CopyPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  auto* types = Named(new QGroupBox(Tr("File types not to be compressed"), page), "gbNoCompress");
  auto* typesLayout = new QHBoxLayout(types);
  auto* list = Named(new QListWidget(types), "lbNoCompress");
  // Several types can be marked at once with Shift or Ctrl, so removing is not limited to one
  // item.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Left-to-right flow with wrapping sets the short names side by side in rows, and Adjust lays
  // them out again when the list changes its width. With Qt's defaults there would be one name per
  // line.
  list->setFlow(QListView::LeftToRight);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  // Each type as wide as its name: sizes taken from the first type would cut the longer.
  list->setSpacing(2);
  // A new item goes to its sorted place and not to the end, so row numbers held from before an
  // insertion may point to other types afterwards.
  list->setSortingEnabled(true);
  typesLayout->addWidget(list, 1);
  auto* buttons = new QVBoxLayout();
  buttons->addWidget(Button(types, "&Add", "btTypeAdd"));
  buttons->addWidget(Button(types, "C&hange", "btTypeChange"));
  buttons->addWidget(Button(types, "&Remove", "btTypeRemove"));
  buttons->addWidget(Button(types, "De&fault", "btTypeDefault"));
  buttons->addStretch();
  typesLayout->addLayout(buttons);
  // The list takes the spare height of this page, which is why no stretch follows at the end as on
  // the other pages.
  layout->addWidget(types, 1);
  auto* buffers = Named(new QGroupBox(Tr("Size of copy buffers:"), page), "gbBuffers");
  auto* bufLayout = new QHBoxLayout(buffers);
  // Both sizes are in KiB, while the record counts bytes: the upper limit of 16384 stands for
  // 16777216 bytes.
  bufLayout->addWidget(
      NumberLine(buffers, "F&iles:", Range(buffers, "seBufferSize", 64, 16384, 64), "KiB"));
  bufLayout->addWidget(
      NumberLine(buffers, "F&TP transfer:", Range(buffers, "seFtpBuffer", 64, 16384, 64), "KiB"));
  layout->addWidget(buffers);
  layout->addWidget(RadioGroup(page, "Default setting for new tasks", "gbCompMode",
                               {{"&No compression", "rbCompNone"},
                                {"Compress as &zip", "rbCompZip"},
                                {"Compress as &gz", "rbCompGz"}}));
  return page;
}

// The third letter of the group's name decides which pair of fields is made: gbBakCopies has a B
// and gets edBakPrefix and edBakSuffix, while any other letter, such as the S of gbSyncCopies,
// gives the edSync pair. Renaming a group can therefore rename its fields.
QGroupBox* AffixGroup(QWidget* parent, const char* title, const char* name, const char* prefix,
                      const char* suffix) {
  auto* box = Named(new QGroupBox(Tr(title), parent), name);
  auto* form = new QFormLayout(box);
  // addRow makes the label itself and sets the field as its buddy, so the & in the text works
  // without further code.
  form->addRow(Tr(prefix), Edit(box, name[2] == 'B' ? "edBakPrefix" : "edSyncPrefix"));
  form->addRow(Tr(suffix), Edit(box, name[2] == 'B' ? "edBakSuffix" : "edSyncSuffix"));
  return box;
}

QWidget* SecCopyPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(AffixGroup(page, "Security copies during backups", "gbBakCopies",
                               "Default directory &prefix:", "Default filename &suffix:"));
  layout->addWidget(AffixGroup(page, "Security copies during synchronization", "gbSyncCopies",
                               "Default &directory prefix:", "Default &filename suffix:"));
  layout->addStretch();
  return page;
}

// A grid of two columns: mode and enabled actions in row 0, size and units in row 1, then the mail
// prefix and the deletion group, each across both columns.
QWidget* LogPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QGridLayout(page);
  auto* mode = Named(new QGroupBox(Tr("Mode"), page), "gbLogMode");
  auto* modeLayout = new QVBoxLayout(mode);
  auto* level = Named(new QComboBox(mode), "cbLogLevel");
  // The position in the list is the log level, from 0 for "Off" to 3 for "Verbose", and it becomes
  // part of the stored log mode. A new entry in between would shift the meaning of the values
  // already saved.
  level->addItems({Tr("Off"), Tr("Short"), Tr("Long"), Tr("Verbose")});
  modeLayout->addWidget(level);
  modeLayout->addWidget(Check(mode, "Show skipped files in log", "cbLogOption"));
  modeLayout->addWidget(Check(mode, "Print a&utomatically after backup", "cbPrintLog"));
  // Ties the two log file radios together independently of the check boxes that share their box.
  auto* fileGroup = new QButtonGroup(mode);
  for (QRadioButton* r : {Radio(mode, "Default lo&g file", "rbDefaultLog"),
                          Radio(mode, "Task specific log fil&e", "rbTaskLog")}) {
    fileGroup->addButton(r);
    modeLayout->addWidget(r);
  }
  modeLayout->addWidget(Check(mode, "Delete pre&vious log entries", "cbDeleteOld"));
  layout->addWidget(mode, 0, 0);
  auto* enable = Named(new QGroupBox(Tr("Enable logging"), page), "gbLogEnable");
  auto* enableLayout = new QVBoxLayout(enable);
  enableLayout->addWidget(Check(enable, "During &restore", "cbLogRestore"));
  enableLayout->addWidget(Check(enable, "During &cleanup", "cbLogCleanup"));
  enableLayout->addWidget(Check(enable, "During ver&ification", "cbLogVerify"));
  enableLayout->addStretch();
  layout->addWidget(enable, 0, 1);
  // Counting up from the minimum of 50, the arrows give 150, 250 and so on; other values can be
  // typed. The unit label carries a name here so that its text can be reached.
  layout->addWidget(NumberLine(page, "Maximum file si&ze", Range(page, "seLogSize", 50, 10000, 100),
                               QStringLiteral("KiB"), "laLogSizeUnit"),
                    1, 0);
  layout->addWidget(
      RadioGroup(page, "Unit prefixes for file sizes", "gbSizeUnits",
                 {{"&Binary (KiB, MiB)", "rbBinary"}, {"&Decimal (kB, MB)", "rbDecimal"}}),
      1, 1);
  // Put together by hand because NumberLine accepts only a spin box, and this line needs a text
  // field.
  auto* prefix = new QWidget(page);
  auto* prefixLayout = new QHBoxLayout(prefix);
  prefixLayout->setContentsMargins(0, 0, 0, 0);
  auto* prefixLabel = new QLabel(Tr("Prefix for &mail attachments"), prefix);
  auto* prefixEdit = Edit(prefix, "edMailPrefix");
  prefixLabel->setBuddy(prefixEdit);
  prefixLayout->addWidget(prefixLabel);
  prefixLayout->addWidget(prefixEdit);
  layout->addWidget(prefix, 2, 0, 1, 2);
  auto* age = Named(new QGroupBox(Tr("Delete log files older than"), page), "gbLogDelete");
  auto* ageLayout = new QHBoxLayout(age);
  ageLayout->addWidget(Range(age, "seDelCount", 1, 999));
  auto* unit = Named(new QComboBox(age), "cbDelUnit");
  // The index is what gets stored, raised by one: months, at index 2, are saved as 3. The order of
  // the units is thus part of the settings format.
  unit->addItems({Tr("day(s)"), Tr("week(s)"), Tr("month(s)"), Tr("year(s)")});
  ageLayout->addWidget(unit);
  auto* autoGroup = new QButtonGroup(age);
  for (QRadioButton* r : {Radio(age, "On dema&nd", "rbDelOnDemand"),
                          Radio(age, "Au&tomatically on startup", "rbDelAuto")}) {
    autoGroup->addButton(r);
    ageLayout->addWidget(r);
  }
  ageLayout->addStretch();
  layout->addWidget(age, 3, 0, 1, 2);
  // Row 4 holds nothing and takes the spare height, the grid's counterpart to a stretch at the
  // end.
  layout->setRowStretch(4, 1);
  return page;
}

// The printer box and the font label are left empty, as both depend on data this code does not
// have: the system's printers and the font in the record.
QWidget* PrinterPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  auto* printer = Named(new QGroupBox(Tr("Printer"), page), "gbPrinter");
  (new QVBoxLayout(printer))->addWidget(Named(new QComboBox(printer), "cbPrinter"));
  layout->addWidget(printer);
  auto* margins = Named(new QGroupBox(Tr("Page margins"), page), "gbMargins");
  auto* grid = new QGridLayout(margins);
  const char* const sides[][2] = {{"&Left:", "seMarginLeft"},
                                  {"&Top:", "seMarginTop"},
                                  {"&Right:", "seMarginRight"},
                                  {"&Bottom:", "seMarginBottom"}};
  // Two pairs to a row: i / 2 is the row and (i % 2) * 2 the label's column. For i = 3, the bottom
  // margin, that is row 1 with the label in column 2 and the field in column 3.
  for (int i = 0; i < 4; ++i) {
    auto* box = Named(new QDoubleSpinBox(margins), sides[i][1]);
    // Centimetres with two decimals, which matches the hundredths kept in the record: 1.5 on the
    // page is 150 there.
    box->setRange(0, 10);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" cm"));
    auto* label = new QLabel(Tr(sides[i][0]), margins);
    label->setBuddy(box);
    grid->addWidget(label, i / 2, (i % 2) * 2);
    grid->addWidget(box, i / 2, (i % 2) * 2 + 1);
  }
  layout->addWidget(margins);
  auto* font = Named(new QGroupBox(Tr("Font"), page), "gbFont");
  auto* fontLayout = new QHBoxLayout(font);
  fontLayout->addWidget(Named(new QLabel(font), "laFont"), 1);
  fontLayout->addWidget(Button(font, "Select &font", "btFont"));
  layout->addWidget(font);
  layout->addWidget(RadioGroup(page, "Orientation", "gbOrientation",
                               {{"&Portrait", "rbPortrait"}, {"L&andscape", "rbLandscape"}}));
  layout->addStretch();
  return page;
}

// One group box for each folder, alike except for its title. The folder's number is the last
// character of the control names, so rbSel0 belongs to the task folder and btDir3 to the ini
// folder; the titles must stay in that order.
QWidget* DirectoriesPage(QWidget* parent) {
  // The array takes its size from kPrefFolderCount. If that grows without a title being added
  // here, the remaining entries are null pointers.
  static const char* const kTitles[kPrefFolderCount] = {"Task directory", "Directory for log files",
                                                        "Temporary directory", "Ini directory"};
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  for (int i = 0; i < kPrefFolderCount; ++i) {
    auto* box = new QGroupBox(Tr(kTitles[i]), page);
    box->setObjectName(QStringLiteral("gbDir%1").arg(i));
    auto* grid = new QGridLayout(box);
    // A group for each box, so the choice between "Default" and "Selected" is made separately for
    // each folder.
    auto* group = new QButtonGroup(box);
    auto* def = new QRadioButton(Tr("Default"), box);
    def->setObjectName(QStringLiteral("rbDef%1").arg(i));
    auto* sel = new QRadioButton(Tr("Selected"), box);
    sel->setObjectName(QStringLiteral("rbSel%1").arg(i));
    group->addButton(def);
    group->addButton(sel);
    grid->addWidget(def, 0, 0);
    grid->addWidget(sel, 1, 0);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QStringLiteral("edDir%1").arg(i));
    // The field and the button span both radio rows and sit beside the two choices; column 1 takes
    // the spare width, so long paths get the room.
    grid->addWidget(edit, 0, 1, 2, 1);
    auto* button = new QPushButton(QStringLiteral("..."), box);
    button->setObjectName(QStringLiteral("btDir%1").arg(i));
    button->setAutoDefault(false);
    button->setToolTip(Tr("Select directory"));
    grid->addWidget(button, 0, 2, 2, 1);
    // Empty until a text is set. It wraps below the controls across the full width, so a long note
    // does not widen the dialog.
    auto* note = new QLabel(box);
    note->setObjectName(QStringLiteral("laDirNote%1").arg(i));
    note->setWordWrap(true);
    grid->addWidget(note, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addWidget(box);
  }
  layout->addStretch();
  return page;
}

// Collects the settings without a page of their own. The password length has no unit, so an empty
// text is passed and the unit label shows nothing.
QWidget* OtherPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(NumberLine(page, "Mininum &password length for encryption",
                               Range(page, "seMinPwd", 5, 64), QString()));
  auto* ui = Named(new QGroupBox(Tr("User interface"), page), "gbUserInterface");
  (new QVBoxLayout(ui))->addWidget(Check(ui, "Use &wizard for new tasks", "cbUseWizard"));
  layout->addWidget(ui);
  auto* logs = Named(new QGroupBox(Tr("Other logs"), page), "gbOtherLogs");
  auto* logsLayout = new QHBoxLayout(logs);
  logsLayout->addWidget(Check(logs, "Create &VSS log", "cbVssLog"));
  logsLayout->addWidget(Check(logs, "Create &SMTP log", "cbSmtpLog"));
  layout->addWidget(logs);
  layout->addWidget(Check(page, "&Insert entry in folder context menu", "cbContextMenu"));
  auto* task = Named(new QGroupBox(Tr("Default backup task"), page), "gbDefaultTask");
  auto* taskLayout = new QHBoxLayout(task);
  taskLayout->addWidget(Edit(task, "edDefaultTask"), 1);
  taskLayout->addWidget(Button(task, "Select &default backup task", "btDefaultTask"));
  layout->addWidget(task);
  layout->addWidget(NumberLine(page, "Maximum &retry time to repeat failed file operations",
                               Range(page, "seMaxWait", 1, 60), QStringLiteral("s")));
  auto* drive = Named(new QGroupBox(Tr("Drive identifier"), page), "gbDriveId");
  auto* driveLayout = new QHBoxLayout(drive);
  // Takes free text with ? for the drive letter. A text without it is not rejected here; "Disk"
  // ends up in the record as "Disk?".
  auto* driveEdit = Edit(drive, "edDriveId");
  driveLayout->addWidget(driveEdit);
  driveLayout->addWidget(new QLabel(Tr("Use ? as placeholder for drive letter"), drive), 1);
  layout->addWidget(drive);
  layout->addStretch();
  return page;
}

}  // namespace

// Creates a new page on each call, owned by parent. Index 8 has no case of its own and is served
// by the default branch, as is any number outside 0 to 7, so a new page needs its case above that.
QWidget* BuildPrefsPage(int index, QWidget* parent) {
  switch (index) {
    case 0:
      return ViewPage(parent);
    case 1:
      return StartPage(parent);
    case 2:
      return ShutdownPage(parent);
    case 3:
      return CopyPage(parent);
    case 4:
      return SecCopyPage(parent);
    case 5:
      return LogPage(parent);
    case 6:
      return PrinterPage(parent);
    case 7:
      return DirectoriesPage(parent);
    default:
      return OtherPage(parent);
  }
}

// The text for the page list. The index goes straight into the array and must lie between 0 and
// kPrefPageCount - 1; there is no fallback as in BuildPrefsPage.
QString PrefsPageEntry(int index) {
  static const char* const kEntries[kPrefPageCount] = {"View",    "Program start",   "Shutdown",
                                                       "Copy",    "Security copies", "Log",
                                                       "Printer", "Directories",     "Other"};
  // The table holds the untranslated texts and the translation is made at each call, so the result
  // does not depend on the language set when the table was first used.
  return Tr(kEntries[index]);
}

// The longer text for the title panel, under the same index rule as PrefsPageEntry. Index 4 gives
// "Settings for security copies", which belongs to the page built by SecCopyPage.
QString PrefsPageCaption(int index) {
  static const char* const kCaptions[kPrefPageCount] = {"View settings",
                                                        "Settings for program start",
                                                        "Settings for backups on shutdown",
                                                        "Copy settings",
                                                        "Settings for security copies",
                                                        "Log settings",
                                                        "Printer settings",
                                                        "Directories",
                                                        "Other settings"};
  return Tr(kCaptions[index]);
}
