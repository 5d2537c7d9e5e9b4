#pragma once
// A source folder that the task names together with the label of its volume (a
// removable medium) is looked for on every mounted volume by that label, so that the
// medium is found wherever the system mounted it this time. While the medium is
// missing and the run may ask, the user is asked to insert it, with the choice to
// skip the folder. UI thread, like the run.
#include <QString>

#include "platform/volume_system.h"

class IRunUi;
class TBackupTask;
class TExtensionList;

// Windows codes of the outcomes that are not success.
inline constexpr int kVolumeNotAvailable = 15;
inline constexpr int kVolumeCancelled = 1223;
inline constexpr int kVolumeSkipped = 1246;

// Finds the folder of entry (SPath stored on the volume labelled VName) on the volume
// with that label (foundation/volume_paths.h FindLabelledFolder). 0 when found:
// entry.SPath then names the folder and mountPoint (with a trailing "/") its volume.
// When it is missing and ask is set, ui shows "Backup of " + SPath with the choice of
// Skip (kVolumeSkipped) and Retry (looks again); a dialog closed without a choice is
// kVolumeCancelled, or kVolumeNotAvailable when nobody could answer (ui.CanAsk false).
// Missing without asking: kVolumeNotAvailable.
int LocateSourceVolume(TExtensionList& entry, bool ask, IRunUi& ui, const IVolumeSystem& volumes,
                       QString& mountPoint);

// The volume label of the task's first source folder; empty without sources or label.
QString FirstSourceVolumeLabel(const TBackupTask& task);
