#pragma once
// Sets (or removes) an environment variable for the lifetime of the object and
// puts the old value back afterwards.
#include <QByteArray>
#include <QtGlobal>

class TScopedEnv final {
 public:
  TScopedEnv(const char* name, const QByteArray& value) : m_name(name) {
    m_had = qEnvironmentVariableIsSet(name);
    m_old = qgetenv(name);
    qputenv(name, value);
  }
  static TScopedEnv Unset(const char* name) { return TScopedEnv(name); }
  ~TScopedEnv() {
    if (m_had)
      qputenv(m_name, m_old);
    else
      qunsetenv(m_name);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  explicit TScopedEnv(const char* name) : m_name(name) {
    m_had = qEnvironmentVariableIsSet(name);
    m_old = qgetenv(name);
    qunsetenv(name);
  }
  const char* m_name;
  bool m_had = false;
  QByteArray m_old;
};
