/*
 * Moves the printer settings and the text viewer's window and font between memory and an INI file.
 * The printer routines take their section from the caller and also record the file name, which
 * ViewerSettingsFile hands on; the view routines use one fixed section and leave that record
 * alone. Loading and saving name the same keys, so a key renamed on one side must be renamed on
 * the other.
 */
#include "foundation/viewer_settings.h"

#include <QFileInfo>

#include "foundation/unicode_ini_file.h"

namespace {

const QString kView = QStringLiteral("View");

}  // namespace

// LoadPrinterSettings repeats these values as the defaults of its keys, so a changed default has
// to be changed in both places.
void InitPrinterSettings(TPrinterSettings& settings) {
  settings.PrinterName.clear();
  // QMargins takes left, top, right, bottom: 200 is the left margin and 100 the right one.
  settings.Margins = QMargins(200, 150, 100, 150);
  settings.FontName = QStringLiteral("Courier New");
  settings.FontSize = 10;
  settings.FontStyle = TFontStyles();
  settings.Orientation = TPrinterOrientation::poPortrait;
}

namespace {
// Main thread only, as the viewer that reads it.
QString g_viewerSettingsFile;
}  // namespace

QString ViewerSettingsFile() { return g_viewerSettingsFile; }

void LoadPrinterSettings(const QString& iniName, const QString& section,
                         TPrinterSettings& settings) {
  // Recorded before the early return, so an empty name clears the record although the settings
  // stay as they are.
  g_viewerSettingsFile = iniName;
  if (iniName.isEmpty() || section.isEmpty()) return;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
  settings.PrinterName = ini.ReadString(section, QStringLiteral("Printer"), QString());
  settings.Margins.setTop(ini.ReadInteger(section, QStringLiteral("TopMargin"), 150));
  settings.Margins.setBottom(ini.ReadInteger(section, QStringLiteral("BottomMargin"), 150));
  settings.Margins.setLeft(ini.ReadInteger(section, QStringLiteral("LeftMargin"), 200));
  settings.Margins.setRight(ini.ReadInteger(section, QStringLiteral("RightMargin"), 100));
  settings.FontName =
      ini.ReadString(section, QStringLiteral("FontName"), QStringLiteral("Courier New"));
  settings.FontSize = ini.ReadInteger(section, QStringLiteral("FontSize"), 10);
  // The cast keeps the low eight bits of the number in the file, so 261 would be read as 5.
  settings.FontStyle = TFontStyles::FromByte(
      static_cast<std::uint8_t>(ini.ReadInteger(section, QStringLiteral("FontStyle"), 0)));
  settings.Orientation = ini.ReadInteger(section, QStringLiteral("Orientation"), 0) == 1
                             ? TPrinterOrientation::poLandscape
                             : TPrinterOrientation::poPortrait;
}

void SavePrinterSettings(const QString& iniName, const QString& section,
                         const TPrinterSettings& settings) {
  // Recorded before anything is written, so the new name stays in force even when the write then
  // throws.
  g_viewerSettingsFile = iniName;
  if (iniName.isEmpty() || section.isEmpty()) return;
  // Other sections of an existing file have to survive this, since the viewer's [View] can share
  // the file.
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(iniName, false);
  ini.WriteString(section, QStringLiteral("Printer"), settings.PrinterName);
  ini.WriteInteger(section, QStringLiteral("TopMargin"), settings.Margins.top());
  ini.WriteInteger(section, QStringLiteral("BottomMargin"), settings.Margins.bottom());
  ini.WriteInteger(section, QStringLiteral("LeftMargin"), settings.Margins.left());
  ini.WriteInteger(section, QStringLiteral("RightMargin"), settings.Margins.right());
  ini.WriteString(section, QStringLiteral("FontName"), settings.FontName);
  ini.WriteInteger(section, QStringLiteral("FontSize"), settings.FontSize);
  ini.WriteInteger(section, QStringLiteral("FontStyle"), settings.FontStyle.ToByte());
  // The number of the enumerator goes into the file, and loading takes 1 alone as landscape;
  // renumbering the enumeration would change the meaning of existing files.
  ini.WriteInteger(section, QStringLiteral("Orientation"), static_cast<int>(settings.Orientation));
  ini.Destroy();
}

bool LoadViewSettings(const QString& iniName, TViewSettings& view) {
  if (iniName.isEmpty() || !QFileInfo::exists(iniName)) return false;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
  // Each field is passed as its own default, so a file holding only Top=10 moves the window and
  // leaves its size alone.
  view.Top = ini.ReadInteger(kView, QStringLiteral("Top"), view.Top);
  view.Left = ini.ReadInteger(kView, QStringLiteral("Left"), view.Left);
  view.Height = ini.ReadInteger(kView, QStringLiteral("Height"), view.Height);
  view.Width = ini.ReadInteger(kView, QStringLiteral("Width"), view.Width);
  view.FontName = ini.ReadString(kView, QStringLiteral("FontName"), view.FontName);
  view.FontSize = ini.ReadInteger(kView, QStringLiteral("FontSize"), view.FontSize);
  view.FontStyle = TFontStyles::FromByte(
      static_cast<std::uint8_t>(ini.ReadInteger(kView, QStringLiteral("FontStyle"), 0)));
  return true;
}

void SaveViewSettings(const QString& iniName, const TViewSettings& view) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(iniName, false);
  ini.WriteInteger(kView, QStringLiteral("Top"), view.Top);
  ini.WriteInteger(kView, QStringLiteral("Left"), view.Left);
  ini.WriteInteger(kView, QStringLiteral("Height"), view.Height);
  ini.WriteInteger(kView, QStringLiteral("Width"), view.Width);
  ini.WriteString(kView, QStringLiteral("FontName"), view.FontName);
  ini.WriteInteger(kView, QStringLiteral("FontSize"), view.FontSize);
  ini.WriteInteger(kView, QStringLiteral("FontStyle"), view.FontStyle.ToByte());
  ini.Destroy();
}
