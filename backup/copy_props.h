#pragma once
// TCopyProps: the file whose copy worker may still run while the next file is
// examined: its names at the source and the destination, its listing data and what
// the end of its copy needs to know. The folder walk fills it in, the copies in
// flight (copies_in_flight.h) carry it to the end of the copy.
#include <QString>
#include <memory>

#include "engine/copy_thread.h"
#include "foundation/file_info.h"
#include "foundation/file_time.h"

struct TCopyProps {
  QString SName;   // source path
  QString RName;   // the path the worker reads
  QString DName;   // destination path without the method's extension
  QString EName;   // final destination path
  QString TName;   // the name the worker writes: EName, or a temporary name
  QString DDir;    // destination folder
  QString Ext;     // the method's extension (".gz", ".gze", ".enc", ".zip" or none)
  QString ErrMsg;  // system message of a failure
  TFileInfo SInfo;
  TFileTimestamps Timestamps;
  TCopyOptions Options;
  bool DExist = false;  // the destination existed before the copy
  bool Valid = false;   // the end of this file has not been handled yet
  // The copy is short (CopyIsShort), as the walk found when it began the copy; a
  // copy started again keeps the answer.
  bool Short = false;
  // The source as the walk opened it to learn its facts: the first worker made for the
  // copy reads that file (MakeCopyWorker hands it on); one made again opens the name.
  std::shared_ptr<TOpenedSource> Opened;
  TFileTime LwTime = 0;  // UTC write time of the replaced destination copy
  int CRatio = -1;       // compression ratio in per mille, -1 when none
};
