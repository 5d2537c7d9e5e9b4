#pragma once
// The copy of a listed backup file that the confirmation list hands an external
// viewer or compare program: a zip member extracted, a compressed or encrypted file
// unpacked, or a plain file copied, always into folder under the file's own name and
// readable by its owner only, so that the program sees a private file and never the
// backup itself. UI thread (a worker unpacks; the call waits for it).
#include <QString>

#include "platform/file_system.h"
#include "tools/file_transfer_list.h"

enum class TViewCopyResult : std::uint8_t {
  vcDone = 0,
  vcNoArchive = 1,      // a zip member without its archive line
  vcWrongPassword = 2,  // the password does not open the entry
  vcFailed = 3,         // error holds the reason
};

// Whether showing the entry needs a password that is not given yet.
bool ViewNeedsPassword(const TFileTransferInfo& entry, const QString& password);

// Makes the copy of entry index of list in folder (an existing private folder): path
// receives its name. password and keyMode open encrypted entries.
TViewCopyResult MakeViewCopy(IFileSystem& disk, const TFileTransferList& list, int index,
                             const QString& password, int keyMode, const QString& folder,
                             QString& path, QString& error);
