#pragma once
// Where the backup of a folder learns the facts of a listed file (size, times, the
// read-only bit): from a look by name while the folder is listed, or from the file
// itself as it is opened for its copy, which spares that look. The walk opens the file
// before any step that uses its facts (the selection, the comparison with a copy, the
// log lines, counters and progress, the choice of a short copy, the free-space check),
// so that every step sees the facts of the file that is read and the copy's worker reads
// that open file. The facts wait for the open only where no step would do without the
// file being opened: anywhere else they are read by name, as the listing reads them. A
// copy in another form than the one written is only removed, never compared: it needs
// no facts.

// What holds for all files of a folder, known before the folder is listed.
struct TFolderFactsNeed {
  bool SelectsByFacts = false;    // a selection rule by attributes, size or time
  bool ZipDest = false;           // the files go into archives, which read them themselves
  bool FtpDest = false;           // the files go to an FTP server
  bool Simulated = false;         // no file is opened: the copies are only logged
  bool ReadsOtherName = false;    // the files are read under another name (a mapped drive)
  bool CopiesSideBySide = false;  // several workers, whose threads open the files
  // The destination folder of the folder walked last held files: a run over earlier
  // copies compares nearly every file, whose status the listing then reads ahead on its
  // own thread rather than the walk by name.
  bool DestHeldFiles = false;
};

// What the walk knows of one listed file when it comes to it.
struct TListedFileFacts {
  bool StatusLeft = false;     // the listing left its status (foundation/file_find.h)
  bool CopyMayExist = true;    // the destination may hold its copy in the form written
  bool FolderMayStall = true;  // its folder lies where a read may stall
};

// Whether the listing of the folder may leave the status of its regular files.
bool ListingMayLeaveStatus(const TFolderFactsNeed& folder);
// Whether the facts of file wait for the open of its copy; else they are read by name
// before the file is examined.
bool FactsWaitForCopy(const TFolderFactsNeed& folder, const TListedFileFacts& file);
