#pragma once
// Shows the texts of the shipped German catalogue (locale/de.po, built with msgfmt into
// a folder of the scope's own) for the life of one scope, then the English texts again.
// Main thread only; no other thread may start programs meanwhile (UseLanguage changes
// the environment).
#include <libintl.h>

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "foundation/translate.h"
#include "platform/testing/scoped_env.h"

class TGermanTexts final {
 public:
  TGermanTexts() {
    const QString dir = m_folder.path() + QStringLiteral("/de/LC_MESSAGES");
    m_built = QDir().mkpath(dir) &&
              QProcess::execute(QStringLiteral("msgfmt"),
                                {QStringLiteral("-o"), dir + QStringLiteral("/korvane.mo"),
                                 QStringLiteral(KV_SOURCE_DIR "/locale/de.po")}) == 0;
    BindTextDomain(kv::kTextDomain, m_folder.path());
    UseLanguage(QStringLiteral("de"));
  }
  ~TGermanTexts() {
    BindTextDomain(kv::kTextDomain, m_binding);
    UseLanguage(QStringLiteral("en"));
  }
  TGermanTexts(const TGermanTexts&) = delete;
  TGermanTexts& operator=(const TGermanTexts&) = delete;
  // False when the catalogue could not be built: the texts stay English then.
  bool Built() const { return m_built; }

 private:
  TScopedEnv m_language{"LANGUAGE", QByteArray()};
  QString m_binding = QString::fromUtf8(bindtextdomain(kv::kTextDomain, nullptr));
  QTemporaryDir m_folder;
  bool m_built = false;
};
