#pragma once
// The destination panel of the editor without its widgets: the switch between a
// folder and an FTP server (with the buffer size that follows it), the display of the
// destination (hint and which navigation items show), the folder dialog that keeps a
// volume-label destination in that form, the toggle between the two forms, the FTP
// settings, the caret where placeholders go, the placeholders of the destination and
// of the source folder edit, and the drive identifier. UI thread only.
#include <QString>
#include <optional>

#include "editor/editor_session.h"

class TSourceEntries;

// The folder dialog for a destination: it opens at the nearest existing folder of the
// fixed part of current (a volume-label form resolved, its medium asked for), or at
// missingStart when that volume is not there. A folder chosen on the volume of a
// volume-label destination keeps that form. Nothing when cancelled.
std::optional<QString> ChooseDestinationFolder(TEditorSession& session, const QString& current,
                                               const QString& missingStart);

// What the destination panel shows.
struct TDestinationDisplay {
  bool FtpPage = false;            // the FTP page is active
  QString Hint;                    // the hint of the destination combo
  QString FtpText;                 // the FTP edit's address text
  bool FolderItemsVisible = true;  // the folder page's navigation items
  bool FtpItemVisible = false;     // the "FTP connection" navigation item
};

class TDestinationControls final {
 public:
  // sources answers the common source volume; neither is owned.
  TDestinationControls(TEditorSession& session, TSourceEntries& sources)
      : m_session(session), m_sources(sources) {}

  // Switches to the folder page or to the FTP page; the FTP page asks for the
  // server when its settings are incomplete or forceDialog is set. False when that
  // dialog was cancelled (the destination is then local again).
  bool SelectDestPage(bool ftp, bool forceDialog);
  // Refreshes the page and returns what the panel shows.
  TDestinationDisplay ShowDestination();

  // The folder dialog for the destination; false when cancelled.
  bool BtnDirClick();
  // Toggles the destination between its mounted and its volume-label form; false when
  // there is no other form (the error was shown).
  bool BtnVolumeClick();
  // The FTP settings dialog; false when cancelled.
  bool BtnFtpClick();

  // Caret bookkeeping of the destination combo: entering resets the place, leaving
  // keeps the caret unless a place is set, every key release takes the caret.
  void DestEnter() { m_session.DestCaret = 0; }
  void DestExit(int caret) {
    if (m_session.DestCaret == 0) m_session.DestCaret = caret;
  }
  void DestKeyUp(int caret) { m_session.DestCaret = caret; }

  // The placeholder dialog for the destination; inserted at the kept caret (at the end
  // without one). "%volume%" needs the sources on one labelled volume. False when
  // nothing was inserted.
  bool PhDirBtnClick();
  // The placeholder dialog for the source folder edit: it replaces the selection
  // (selStart, selLength) of text, or the whole text when treeSelection is two or more.
  bool PhPathBtnClick(QString& text, int selStart, int selLength, int treeSelection);

  // "Drive identifier: " and the identifier; the layout buttons' hint below groupHint
  // (the identifier's line alone when groupHint is empty).
  QString DriveIdCaption() const;
  QString DriveIdHint(const QString& groupHint) const;
  // Edits the identifier; one "?" is appended when it holds none. False when cancelled.
  bool DriveIdClick();

 private:
  TEditorSession& m_session;
  TSourceEntries& m_sources;
};
