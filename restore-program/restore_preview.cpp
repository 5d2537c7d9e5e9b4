/*
 * Builds the preview list in the order of the calls and its summary line. A file counts towards
 * the latest heading, so headings can be dropped as empty only after the last file is added.
 */
#include "restore-program/restore_preview.h"

#include <QLocale>

#include "foundation/count_texts.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"

void TRestorePreview::AddHeading(const QString& relFolder) {
  TPreviewLine line;
  line.Heading = true;
  line.Text = QStringLiteral("./") + relFolder;
  Lines.append(line);
}

void TRestorePreview::AddFile(const QString& name, qint64 time, qint64 size) {
  // With headings a and b, a file added now raises only b's count; with no heading yet it is still
  // listed and totalled.
  for (qsizetype i = Lines.size() - 1; i >= 0; --i) {
    if (Lines[i].Heading) {
      ++Lines[i].Count;
      break;
    }
  }
  Lines.append(TPreviewLine{false, name, 0, time, size});
  ++Files;
  Bytes += size;
}

void TRestorePreview::DropEmptyHeadings() {
  Lines.removeIf([](const TPreviewLine& l) { return l.Heading && l.Count == 0; });
}

QString PreviewSummary(int files, qint64 bytes, const QDate& upTo) {
  QString text = FormatCountStr(Tr("No files"), Tr("1 file totaling %s"),
                                Tr("%u files totaling %s"), true, SizeToText(true, bytes), files);
  if (upTo.isValid())
    text += QStringLiteral(" (") + QChar(0x2264) + u' ' +
            QLocale().toString(upTo, QLocale::ShortFormat) + u')';
  return text;
}
