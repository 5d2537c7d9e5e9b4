#pragma once
// Which printer korvane's windows print on once the main window starts: the one the
// settings keep while the system still has it, else the system's default. Pure
// functions; any thread.
#include <QString>
#include <QStringList>

struct TPrinterList {
  QStringList names;    // the system's printers
  QString defaultName;  // its default printer; empty: none
};

struct TPrinterStart {
  QString name;         // the printer the settings keep from now on; empty: none
  bool choose = false;  // printers exist but none was chosen: name is the first, and the
                        // preferences open on their printer page
};

// The printer at start for the stored name: none without printers.
TPrinterStart PrinterAtStart(const TPrinterList& printers, const QString& stored);
