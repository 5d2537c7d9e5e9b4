/*
 * Switches the dialogs' texts and Qt's own built-in texts to the same language, at the start and
 * again on a later change.
 */
#include "ui/widgets/ui_language.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "foundation/language_setup.h"
#include "foundation/program_language.h"
#include "foundation/translate.h"
#include "ui/dialog_texts.h"

void UseDialogLanguage(const QString& code, const QString& localeDir) {
  BindTextDomain(QString::fromLatin1(kv::kDialogsDomain), localeDir);
  UseLanguage(code);
  static QTranslator* qtTexts = nullptr;
  // The old translator goes first, so that Qt's texts fall back to the untranslated ones if the
  // new language has no file.
  if (qtTexts != nullptr) {
    QCoreApplication::removeTranslator(qtTexts);
    delete qtTexts;
    qtTexts = nullptr;
  }
  // Freed automatically when load fails; on success release hands it to qtTexts.
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(QStringLiteral("qtbase_") + code,
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    qtTexts = translator.release();
    QCoreApplication::installTranslator(qtTexts);
  }
}

void StartProgramLanguage(const QStringList& args) {
  InitProgramLanguage(args);
  FollowProgramLanguage();
}

void FollowProgramLanguage() {
  // An empty CurrentLangCode means the user's own language.
  UseDialogLanguage(CurrentLangCode.isEmpty() ? GetUserLanguageCode() : CurrentLangCode,
                    LocaleDir());
}
