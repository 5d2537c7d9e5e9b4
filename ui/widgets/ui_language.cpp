#include "ui/widgets/ui_language.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "foundation/translate.h"
#include "ui/dialog_texts.h"

void UseDialogLanguage(const QString& code, const QString& localeDir) {
  BindTextDomain(QString::fromLatin1(kv::kDialogsDomain), localeDir);
  UseLanguage(code);
  static QTranslator* qtTexts = nullptr;
  if (qtTexts != nullptr) {
    QCoreApplication::removeTranslator(qtTexts);
    delete qtTexts;
    qtTexts = nullptr;
  }
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(QStringLiteral("qtbase_") + code,
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    qtTexts = translator.release();
    QCoreApplication::installTranslator(qtTexts);
  }
}
