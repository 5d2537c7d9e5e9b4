// The gallery's samples of the kit's list windows.
#include <cstdint>
#include <memory>

#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "tests/support/widgets/gallery.h"
#include "ui/widgets/char_table_dialog.h"
#include "ui/widgets/edit_hist_list_dialog.h"
#include "ui/widgets/file_preview_dialog.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/list_select_dialog.h"
#include "ui/widgets/select_from_list_dialog.h"
#include "ui/widgets/show_text_window.h"
#include "ui/widgets/string_list_dialog.h"
#include "ui/widgets/testing/ui_gallery.h"
#include "ui/widgets/time_compare_dialog.h"

namespace {

// Four samples share these names (popup, message, prompt and history list), so a change here shows
// in all of their pictures.
const QStringList kTaskFiles{QStringLiteral("daily.buj"), QStringLiteral("weekly-photos.buj"),
                             QStringLiteral("music to nas.buj"),
                             QStringLiteral("mail-archive.buj")};

// A preview's row of a file: name, time and size as the preview writes them.
QString FileLine(const char* name, const char* time, std::int64_t bytes) {
  // One arg() call with all three values fills the markers in a single pass, so a "%2" within a
  // file name would stay as it is. For "notes.txt" the row starts " notes.txt|2024-12-01 18:45|"
  // and ends with the size text.
  return QStringLiteral(" %1|%2|%3")
      .arg(QString::fromUtf8(name), QString::fromLatin1(time), SizeToText(true, bytes));
}

// A folder of a preview with what its rules take and leave out. The dialog keeps a
// reference to its lines: they live on, written anew in the language of each picture.
const QList<TSelectionLine>& PreviewSample() {
  // The same list serves each call, so a later call replaces the rows behind a reference handed
  // out earlier. Without static the list would end with the function and the dialog's reference
  // would dangle.
  static QList<TSelectionLine> lines;
  // The number of a folder row is the count of file rows that follow it here: 3 after "*./", 2
  // after "*./photos/" and 0 for the folders without files. It is written by hand, so adding a
  // file means raising it.
  lines = {{QStringLiteral("*./"), 3},
           {FileLine("Annual report 2024.odt", "2024-11-03 14:22", 1240000), 0},
           {FileLine("budget.ods", "2024-10-28 09:01", 86300), 0},
           {FileLine("notes.txt", "2024-12-01 18:45", 2100), 0},
           {QStringLiteral("#./cache/"), 0},
           {QStringLiteral("*./photos/"), 2},
           {FileLine("IMG_0001.jpg", "2024-08-14 11:30", 3520000), 0},
           {FileLine("IMG_0002.jpg", "2024-08-14 11:31", 3480000), 0},
           {QStringLiteral("*./empty/"), 0}};
  return lines;
}

}  // namespace

// The callbacks capture nothing, so they can run after this function has returned. Tr() is called
// inside them, not at registration, so the texts come out in the language in force when a dialog
// is built.
void RegisterUiListGallery(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("popup-list"), [] {
    auto d = std::make_unique<TListSelectDialog>();
    d->AddList(kTaskFiles, QString());
    d->prepare(QPoint(40, 40), 0);
    return d;
  });
  g.add(ui, QStringLiteral("message-list"), [] {
    auto d = std::make_unique<TShowStringListDialog>();
    // The "4" is part of the translated text and matches the four names in kTaskFiles; it does not
    // follow the list by itself.
    d->prepare(DefaultPos, Tr("Export"), Tr("These task files were left out:"),
               Tr("4 of 12 task files could not be read and are missing in the archive."),
               kTaskFiles);
    return d;
  });
  g.add(ui, QStringLiteral("status-list"), [] {
    auto d = std::make_unique<TShowStringListDialog>();
    d->prepareList(TStatusListPos::spTopRight, Tr("Backup task") + QStringLiteral(" \"daily\""),
                   Tr("Errors of the run:"));
    // Rows are added one by one after prepareList(), whereas message-list hands its whole list to
    // prepare().
    d->AddListItem(QStringLiteral("/home/anna/.cache/lock: ") + Tr("Permission denied"));
    d->AddListItem(QStringLiteral("/home/anna/Videos/big.mkv: ") + Tr("No space left on device"));
    return d;
  });
  g.add(ui, QStringLiteral("text-window"), [] {
    auto d = std::make_unique<TfrmShow>();
    d->prepare(
        Tr("Command line"),
        QStringLiteral(
            "korvane -force daily.buj\r\nkorvane -force -mode:incremental weekly-photos.buj"),
        0);
    return d;
  });
  g.add(ui, QStringLiteral("select-from-list"), [] {
    auto d = std::make_unique<TSelectFromListDialog>();
    // "*.mp4" is in the list but not in the blank-separated text before it, so the sample has
    // types both inside and outside that text.
    d->prepare(DefaultPos, Tr("File types"), Tr("File &types not to compress:"),
               Tr("Files of these types are copied as they are."),
               soEdit | soOrder | soDelAll | soNoConfirm, 2, QStringLiteral("*.zip *.gz *.jpg"),
               {QStringLiteral("*.zip"), QStringLiteral("*.gz"), QStringLiteral("*.jpg"),
                QStringLiteral("*.mp4")},
               QStringLiteral("*.gz"), true, TCheckEntry());
    return d;
  });
  g.add(ui, QStringLiteral("select-from-list-prompt"), [] {
    auto d = std::make_unique<TSelectFromListDialog>();
    d->prepare(DefaultPos, Tr("Task"), Tr("&Tasks:"), QString(), soPrompt, 0, QString(), kTaskFiles,
               QString(), true, TCheckEntry());
    return d;
  });
  g.add(ui, QStringLiteral("input-text"), [] {
    auto d = std::make_unique<TInputTextDialog>();
    d->setEntries({QStringLiteral("anna@example.org"), QStringLiteral("ben@example.org")}, true);
    d->prepare(DefaultPos, Tr("Recipient"), Tr("&Mail address:"), true, QString(),
               QStringLiteral("anna@example.org"));
    return d;
  });
  g.add(ui, QStringLiteral("char-table"), [] {
    auto d = std::make_unique<TCharTableDialog>();
    d->prepare(DefaultPos, QString());
    return d;
  });
  g.add(ui, QStringLiteral("edit-list"), [] {
    auto d = std::make_unique<TEditHistListDialog>();
    THistEntries entries;
    for (const QString& s : kTaskFiles) entries.append({s, QVariant()});
    d->prepare(DefaultPos, QString(), Tr("Recen&tly used task files:"), entries, true, true, 1);
    return d;
  });
  g.add(ui, QStringLiteral("file-preview"), [] {
    auto d = std::make_unique<TShowFilePreview>();
    // The 5 is the sum of the folder counts in PreviewSample(), 3 + 2, and has to change along
    // with its rows.
    d->Prepare(Tr("Preview of files to be backed up"),
               QStringLiteral("/home/anna/Documents/office/projects/2024/reports"),
               SafeFormat(Tr("%u files totaling %s"), 5, SizeToText(false, 8410000)), {},
               PreviewSample());
    return d;
  });
  g.add(ui, QStringLiteral("time-compare"), [] {
    auto d = std::make_unique<TTimeCompareDialog>();
    d->Prepare(DefaultPos, false, true, false, 1, 2, true);
    return d;
  });
  g.add(ui, QStringLiteral("time-compare-short"), [] {
    auto d = std::make_unique<TTimeCompareDialog>();
    // Differs from time-compare in the third, fifth and last argument: false, 0 and false here
    // against true, 1 and true there.
    d->Prepare(DefaultPos, false, false, false, 0, 2, false);
    return d;
  });
}
