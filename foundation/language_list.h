#pragma once
// The languages a user may choose, read from the list file "Language.cfg" in the
// program folder. One entry a line:
//
//   # comment
//   de=Deutsch      # the code is the text before "=" (its first two characters),
//   en=English      # the name the text after it up to "#", trimmed
//
// Blank lines and lines starting with "#" are skipped; an entry whose code has
// fewer than two characters or whose name is empty is ignored. A translated copy
// at locale/<code>/LC_MESSAGES/Language.cfg below the same folder gives the names
// in that language. Files are UTF-8 unless a byte-order mark says otherwise.
//
// The list is sorted by name (ignoring case; of equal names the first is kept) and
// always holds "&System default" with the empty code. The language menu of the
// main window shows it: it rebuilds itself on listChanged and moves its check mark
// on selectionChanged. Main thread only.
#include <QList>
#include <QObject>
#include <QString>

#include "foundation/language_setup.h"

class TLanguageList final : public QObject {
  Q_OBJECT

 public:
  struct TEntry {
    QString name;
    TLangCodeString code;
  };

  // Keeps APath (a trailing "/" added) and Filename, then ReadList.
  TLanguageList(const QString& APath, const QString& Filename, QObject* parent = nullptr);

  // Reads the list file anew; false, leaving the list as it was, when it does not exist.
  bool ReadList();
  // For a non-empty code: reads the list anew, takes the names of the translated
  // list of LangCode where that file exists, and selects LangCode. True when the
  // translated file exists; the empty code does nothing and gives false.
  bool LoadLanguageNames(const TLangCodeString& LangCode);

  int Count() const { return static_cast<int>(m_entries.size()); }
  const TEntry& Entry(int Index) const { return m_entries.at(Index); }
  // The code of the entry at Index.
  TLangCodeString GetLangCode(int Index) const { return m_entries.at(Index).code; }
  // The index of the entry with Code; -1 when there is none.
  int IndexOfCode(const TLangCodeString& Code) const;

  // Selects the entry with Code; nothing changes when there is none.
  void SetSelectedLanguageCode(const TLangCodeString& Code);
  const TLangCodeString& SelectedLanguageCode() const { return m_selectedCode; }
  // The name of the selected entry.
  const QString& CurrentLanguage() const { return m_currentLanguage; }

 Q_SIGNALS:
  void listChanged();
  void selectionChanged(int index);

 private:
  QList<TEntry> ReadEntries(const QString& fileName, bool& exists) const;
  void SetEntries(QList<TEntry> entries);

  QString m_path;
  QString m_fileName;
  QList<TEntry> m_entries;
  TLangCodeString m_selectedCode;
  QString m_currentLanguage;
};
