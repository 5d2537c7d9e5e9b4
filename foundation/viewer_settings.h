#pragma once
// The settings of the text viewer kept in a settings file (the global "Korvane.ini"):
// the printer settings in a section the caller names ("Printer") and the viewer's window
// and font in [View]. Files are read and written as the suite's Unicode INI files
// (foundation/unicode_ini_file.h). Main thread.
#include <QString>

#include "foundation/settings_types.h"

// The defaults: no printer, margins top 150, bottom 150, left 200, right 100 (tenths of
// a millimetre), "Courier New" 10 points, no style, portrait. PaperFeed is left as it is.
void InitPrinterSettings(TPrinterSettings& settings);

// Reads settings from section of iniName; a missing key (or file) gives its default, an
// orientation other than 0 or 1 gives portrait. With an empty iniName or section the
// settings are left unchanged. Throws EFOpenError when the file cannot be read.
// Remembers iniName (also when it is empty) as the file of the viewer's settings: the
// program's settings file is named once, where the printer settings are read.
void LoadPrinterSettings(const QString& iniName, const QString& section,
                         TPrinterSettings& settings);
// Writes the keys Printer, TopMargin, BottomMargin, LeftMargin, RightMargin, FontName,
// FontSize, FontStyle and Orientation into section of iniName and writes the file out;
// nothing with an empty iniName or section. Throws EWriteError when the file cannot be
// written (the old file then stays as it was). Remembers iniName as LoadPrinterSettings
// does (a settings file saved under a new name keeps the viewer's settings there).
void SavePrinterSettings(const QString& iniName, const QString& section,
                         const TPrinterSettings& settings);

// The file last named to LoadPrinterSettings or SavePrinterSettings (empty: none), whose
// [View] a new text viewer reads and writes.
QString ViewerSettingsFile();

// The viewer's window (its frame's place and size) and its text font.
struct TViewSettings {
  int Top = 0;
  int Left = 0;
  int Height = 0;
  int Width = 0;
  QString FontName;
  int FontSize = 0;
  TFontStyles FontStyle;

  friend bool operator==(const TViewSettings&, const TViewSettings&) = default;
};

// Reads [View] of iniName into view, a missing key keeping the value view has. False,
// with view unchanged, when the file does not exist. Throws EFOpenError when it cannot
// be read.
bool LoadViewSettings(const QString& iniName, TViewSettings& view);
// Writes view into [View] of iniName and writes the file out. Throws EWriteError.
void SaveViewSettings(const QString& iniName, const TViewSettings& view);
