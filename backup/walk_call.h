#pragma once
// TWalkCall: the folder that a walk (folder_walk.h) is to back up, as the run or the
// walk of the folder above names it. The references must outlive the walk.
#include <QString>
#include <cstdint>

#include "backup/run_context.h"
#include "foundation/file_time.h"
#include "task/extension_list.h"

struct TWalkCall {
  QString Source{};        // the entry's resolved source base folder
  QString Dest{};          // the entry's destination base folder
  TExtensionList& List;    // the source-folder entry
  TRunCounters& Counters;  // added to by the walk
  bool Prompt = false;     // the user may be asked (for a new medium)
  // The selection of the folder above; the walk leaves this folder's there.
  bool& InSelected;
  std::uint32_t DirAttr = 0;  // the folder's attributes
  TFileTimestamps DirTimes{};
  QString RealPath{};  // the real path of the folder above after following links
  QString SubDir{};    // the folder relative to Source; empty for the entry's own folder
  QString FtpDir{};    // the remote base folder
};
