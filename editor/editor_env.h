#pragma once
// What the editor's rules need to know beyond the task itself: facts of the machine and
// of the sources, the window's state and the program settings. The window fills it;
// tests set it directly.
#include <QString>
#include <functional>

class TBackupTask;
class IVolumeSystem;
class IDrivePrompts;

// The main pages of the editor.
enum class TEditorPage : std::uint8_t { epDirectories = 0, epSettings = 1, epOptions = 2 };

struct TEditorEnv {
  // All sources lie on one drive with one volume name (the task's SourceType then names
  // the file system of that drive).
  bool SourcesOnOneDrive = true;
  bool SnapshotProvider = false;  // a snapshot provider is available
  bool SnapshotRight = false;     // the user may take snapshots of the sources
  bool PrintingAvailable = false;
  bool AltStreamsKept = false;  // the destination keeps user.* extended attributes
  // Asks whether a local destination folder keeps them; when given, AltStreamsKept
  // follows the task's destination whenever the draft is normalised.
  std::function<bool(const QString&)> KeepsAltStreams;
  TEditorPage Page = TEditorPage::epDirectories;
  bool Shown = true;       // the editor window is visible
  int ProgramLogMode = 2;  // the program's default log mode
  int MinPasswordLength = 0;
  int CopyBufferKiB = 4096;  // the program's default buffer sizes
  int FtpBufferKiB = 1024;
  QString LogFolder;        // the program's log folder
  QString DocumentsFolder;  // the user's documents folder, start of folder dialogs
  QString HomeFolder;       // the user's home folder
  // The volumes of the machine and the medium prompts; the real ones when not given.
  const IVolumeSystem* Volumes = nullptr;
  IDrivePrompts* Prompts = nullptr;
  // The method rules of the destination layout: an empty text when the sources fit
  // the task's layout, else the message that says why not.
  std::function<QString(const TBackupTask&)> MethodRules;
};

// Fills what the task rules say of task: the method rules (the message of a broken
// layout rule) and whether all sources lie on one drive.
void FillEditorEnv(TEditorEnv& env, const TBackupTask& task);
