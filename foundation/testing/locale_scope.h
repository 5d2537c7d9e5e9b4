#pragma once
// Sets Qt's default locale for the life of one scope (a test or a fixture) and
// puts the previous default back, so that texts with decimal and thousands
// separators can be checked in a fixed locale.
#include <QLocale>

class TLocaleScope final {
 public:
  explicit TLocaleScope(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
  ~TLocaleScope() { QLocale::setDefault(m_saved); }
  TLocaleScope(const TLocaleScope&) = delete;
  TLocaleScope& operator=(const TLocaleScope&) = delete;

 private:
  QLocale m_saved;
};
