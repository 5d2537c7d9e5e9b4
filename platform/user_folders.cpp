/*
 * Maps an XDG key to a folder in steps: CONFIG and HOME are answered without the file, other keys
 * are looked up in user-dirs.dirs, and whatever the file leaves empty falls to a fixed table.
 * ParseUserDirsFile works on its arguments alone and needs neither disk nor environment. No folder
 * is remembered between calls.
 */
#include "platform/user_folders.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace {

QString ConfigHome() {
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME counts as unset, as the XDG base directory rules ask.
  return config.startsWith(u'/') ? config : QDir::homePath() + QStringLiteral("/.config");
}

// The folder a desktop gives the key when user-dirs.dirs does not name it.
QString DefaultDir(const QString& key, const QString& home) {
  static const QList<std::pair<const char*, const char*>> kDefaults = {
      {"DESKTOP", "Desktop"},     {"DOCUMENTS", "Documents"}, {"DOWNLOAD", "Downloads"},
      {"MUSIC", "Music"},         {"PICTURES", "Pictures"},   {"VIDEOS", "Videos"},
      {"TEMPLATES", "Templates"}, {"PUBLICSHARE", "Public"}};
  for (const auto& [name, folder] : kDefaults)
    if (key == QLatin1String(name)) return home + u'/' + QLatin1String(folder);
  return QString();
}

// The quoted value with its escapes undone; empty when it is not quoted.
QString Unquote(const QString& value) {
  if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"')) return QString();
  QString out;
  const QString inner = value.mid(1, value.size() - 2);
  for (qsizetype i = 0; i < inner.size(); ++i) {
    // The backslash is skipped and the character after it kept, so My \"Pics\" becomes My "Pics";
    // a lone backslash at the end stays.
    if (inner[i] == u'\\' && i + 1 < inner.size()) ++i;
    out += inner[i];
  }
  return out;
}

}  // namespace

QString ParseUserDirsFile(const QByteArray& text, const QString& key, const QString& home) {
  const QString name = QStringLiteral("XDG_%1_DIR").arg(key);
  QString found;
  // The last line of a key counts, as with a shell that sources the file.
  for (const QByteArray& raw : text.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'#')) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0 || line.left(eq) != name) continue;
    QString value = Unquote(line.mid(eq + 1));
    // $HOME must be followed by a slash or the end: with home /h, "$HOME/Musik" gives /h/Musik,
    // while "$HOMEWORK" is neither this nor absolute and is cleared.
    if (value.startsWith(QLatin1String("$HOME")) && (value.size() == 5 || value[5] == u'/'))
      value = home + value.mid(5);
    else if (!value.startsWith(u'/'))
      value.clear();
    while (value.size() > 1 && value.endsWith(u'/')) value.chop(1);
    // An empty value is stored too, so a malformed last line cancels an earlier good one.
    found = value;
  }
  return found;
}

QString TXdgUserFolders::UserDir(const QString& key) const {
  if (key == QLatin1String("CONFIG")) return ConfigHome();
  const QString home = QDir::homePath();
  if (key == QLatin1String("HOME")) return home;
  QFile file(ConfigHome() + QStringLiteral("/user-dirs.dirs"));
  if (file.open(QIODevice::ReadOnly)) {
    const QString named = ParseUserDirsFile(file.readAll(), key, home);
    if (!named.isEmpty()) return named;
  }
  return DefaultDir(key, home);
}
