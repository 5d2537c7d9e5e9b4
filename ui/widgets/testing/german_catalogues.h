#pragma once
// The shipped German catalogues (the program's texts and the kit's dialogs) built with
// msgfmt below a test's own program folder, where a start or a change of language looks
// for them (locale/de/LC_MESSAGES).
#include <QDir>
#include <QProcess>
#include <QString>

// True when both catalogues were written below programDir (ending with "/").
inline bool BuildGermanCatalogues(const QString& programDir) {
  const QString dir = programDir + QStringLiteral("locale/de/LC_MESSAGES/");
  return QDir().mkpath(dir) &&
         QProcess::execute(QStringLiteral("msgfmt"),
                           {QStringLiteral("-o"), dir + QStringLiteral("korvane.mo"),
                            QStringLiteral(KV_SOURCE_DIR "/locale/de.po")}) == 0 &&
         QProcess::execute(QStringLiteral("msgfmt"),
                           {QStringLiteral("-o"), dir + QStringLiteral("dialogs.mo"),
                            QStringLiteral(KV_SOURCE_DIR "/locale/dialogs/de.po")}) == 0;
}
