/*
 * Tries the stored name, then the default, then the first printer, which alone asks for a choice.
 */
#include "app/printer_start.h"

TPrinterStart PrinterAtStart(const TPrinterList& printers, const QString& stored) {
  if (printers.names.isEmpty()) return {};
  if (printers.names.contains(stored)) return {stored, false};
  if (printers.names.contains(printers.defaultName)) return {printers.defaultName, false};
  return {printers.names.first(), true};
}
