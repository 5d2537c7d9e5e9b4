#pragma once
// kvrestore as the desktop's program for gzip files and Korvane's ".gze" and ".enc"
// files, in the user's own folders: a desktop entry ($XDG_DATA_HOME/applications/
// kvrestore.desktop), a shared-mime-info package for the two types of our own
// ($XDG_DATA_HOME/mime/packages/korvane.xml, compiled by update-mime-database), and the
// defaults in $XDG_CONFIG_HOME/mimeapps.list. Removing takes away the entry, the package
// and only those defaults that name our entry; other programs' defaults stay. Main
// thread.
#include <QString>
#include <QStringList>

// The three types kvrestore opens.
QStringList RestoreMimeTypes();

// The Exec value of a desktop entry that starts program with the file as its one
// argument: the path quoted and escaped by the desktop-entry rules, then " %f".
QString DesktopExecValue(const QString& program);

// The answer "Yes": writes the entry for program, the package and the defaults. False
// with the reason in error when a file cannot be written or the MIME database not
// updated.
bool SetFileAssociation(const QString& program, QString& error);
// The answer "No": removes what SetFileAssociation wrote. False with the reason in
// error when a file cannot be changed.
bool RemoveFileAssociation(QString& error);

// mimeapps.list's text with each type's default set to (set) or cleared of (!set)
// entry, everything else kept. Pure.
QString EditMimeAppsList(const QString& text, const QStringList& types, const QString& entry,
                         bool set);
