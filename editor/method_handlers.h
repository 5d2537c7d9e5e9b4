#pragma once
// The handlers of the "Task settings" page: backup method and layout, backup mode and
// archive-bit boxes, zip name and volume size, compression, encryption with its fixed
// password, comparison settings and the security-copy boxes. Each changes the session's
// draft, asks through its user interface where the page asks, normalises the draft and
// marks it changed. UI thread only.
#include <QString>

#include "editor/editor_session.h"

// The mode list: 0 "Update", 1 "Full (new)", 2 "Differential", 3 "Incremental".
void ChooseBackupMode(TEditorSession& session, int index);

enum class TArchiveBox : std::uint8_t { abUse, abReset, abOnlyArchive };
// "Use", "Reset" and "Only files with archive bit set"; unticking "Use" unticks the
// other two.
void SetArchiveBox(TEditorSession& session, TArchiveBox box, bool checked);

// A layout radio button: DestMode, then the layout rules (DestModeChanged).
void SetDestMode(TEditorSession& session, int destMode);
// A method page button: the page's checked layout (the last one chosen on it).
void ChooseMethodPage(TEditorSession& session, bool zip);
// The rules after a layout change: a layout the sources do not fit falls back (0 on the
// separate-files page, 6 on the zip page) after the rules' message; a locked mode
// switches synchronisation off; security copies that the layout cannot keep are
// unticked.
void DestModeChanged(TEditorSession& session);

// The volume size typed or chosen: "unlimited" is 0; a size of at least 64 KiB is taken.
// Anything else shows "Invalid size value!" at the size box and leaves the draft as it
// was. Returns true when the text was taken.
bool SetZipSize(TEditorSession& session, const QString& text);
// The placeholder button of the zip name: the chosen placeholder goes in at position
// cursor (layout 5: the name becomes "<root directory>-" and the placeholder).
void InsertZipPlaceholder(TEditorSession& session, qsizetype cursor);

void SetCompress(TEditorSession& session, bool checked);
void SetCompressAsZip(TEditorSession& session, bool checked);
// The list editor of the types not compressed; an empty entry becomes "<ohne>".
void EditNoCompTypes(TEditorSession& session, const QStringList& programDefaults);
// Ticking "Copy document summary" selects the separate-files page.
void SetCopySummary(TEditorSession& session, bool checked);

// "Encrypt files": unticking with a fixed password asks first; No keeps encryption on.
void SetEncrypt(TEditorSession& session, bool checked);
void SetKeyLength(TEditorSession& session, TEncKeyLength length);
// Changes the fixed password after the current one was typed correctly. Returns true
// when it changed; a wrong password shows "The entered password is invalid!".
bool ChangeFixedPassword(TEditorSession& session);
// A user's click on "Use fixed password" (checked is the box's new state).
void ClickFixPassword(TEditorSession& session, bool checked);

// The comparison settings dialog; the automatic summer-time choice stays unless its box
// was changed.
void EditCompareSettings(TEditorSession& session);

void SetKeepBak(TEditorSession& session, bool checked);
void SetKeepSync(TEditorSession& session, bool checked);
void EditBakNaming(TEditorSession& session);
void EditSyncNaming(TEditorSession& session);
