#pragma once
// Paths of the directory page that run through a zip archive: the page shows an
// archive as a folder, so "/backup/set.zip/docs" names the folder "docs" inside the
// archive "/backup/set.zip". Pure functions on the text of a path.
#include <QString>

struct TZipPath {
  QString Archive;  // the archive's path; empty when the path runs through none
  QString Inner;    // the folder inside the archive, without leading or trailing "/"; empty for the
                    // archive itself
};

// Splits path (a trailing "/" removed) at its first component that ends with ".zip"
// (any case): that component and the ones above it are the archive, the rest the folder
// inside it. A path through no such component gives an empty Archive.
TZipPath SplitZipPath(const QString& path);

// Whether path is a zip archive or a folder inside one (SplitZipPath finds an archive).
bool LiesInsideZip(const QString& path);
