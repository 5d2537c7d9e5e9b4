#pragma once
// What restore lists show of a single backup file, read from its header: gzip files
// (engine/gz_format.h), encrypted files (engine/enc_format.h) and zip archives
// (engine/zip_format.h); and the small whole-archive questions that restore and
// verify ask before they read a zip archive.
//
// Files are opened for reading without keeping others from reading or writing them.
// Where a routine says so, a file that exists but cannot be opened raises
// EExtFileStreamError (foundation/handle_stream.h) with the system's code; every
// other failure gives the neutral result named. Each routine reads on the disk it is
// given. Thread-safe.
#include <QString>

#include "engine/gz_format.h"

class IFileSystem;

// Fills info from a gzip file's header (engine/gz_format.h ReadGzFileInfo) and sets
// Attr to the gzip file's own attributes. False when the header cannot be read.
// Raises when the file cannot be opened.
bool GetGzFileInfo(IFileSystem& disk, const QString& fileName, TGzFileInfo& info);

// Fills UnixTime, Attr and USize from an encrypted file's header; the other fields
// are left as the caller set them. False when the file has no header. Raises when the
// file cannot be opened.
bool GetEncFileInfo(IFileSystem& disk, const QString& fileName, TGzFileInfo& info);

// 0: a single-file zip of a copy (one entry, flag bit 7), 1: another zip archive,
// 2: missing, split, without entries, or its first local header does not read.
// UnixTime is the current time, Count the number of entries; unless 2, Filename,
// UnixTime (the entry's time), Encrypted, CSize, USize and EncMode come from the
// first local header and Attr from the archive file. The name of a single-file zip
// is the plain name kept in it, empty when it is not one (engine/header_name.h).
// Raises when the file exists but cannot be opened.
int GetZipFileInfo(IFileSystem& disk, const QString& fileName, TGzFileInfo& info);

// True when name + ".zip" is a single-file zip of a copy.
bool IsSingleFileZip(IFileSystem& disk, const QString& nameWithoutExtension);

// The name of segment index (0 = the first) of a split archive: the extension
// replaced by "z" and index + 1 in at least two digits (".z01").
QString GetZipSegmentName(const QString& archiveName, int index);

// Segment files before the last part of an archive; 0 when its end records do not
// read. Raises when the archive cannot be opened.
int GetZipSegmentCount(IFileSystem& disk, const QString& archiveName);

// True when the first local header of the archive (its first segment when split)
// marks an encrypted name; keyMode is then its AES strength, else -1. Raises when the
// file cannot be opened.
bool IsZipEncrypted(IFileSystem& disk, const QString& archiveName, int& keyMode);
