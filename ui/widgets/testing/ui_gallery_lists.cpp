// The gallery's samples of the kit's list windows.
#include <memory>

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

const QStringList kTaskFiles{QStringLiteral("daily.buj"), QStringLiteral("weekly-photos.buj"),
                             QStringLiteral("music to nas.buj"),
                             QStringLiteral("mail-archive.buj")};

// A folder of a preview with what its rules take and leave out.
const QList<TSelectionLine>& PreviewSample() {
  static const QList<TSelectionLine> lines{
      {QStringLiteral("*./"), 3},
      {QStringLiteral(" Annual report 2024.odt|2024-11-03 14:22|1.24 MB"), 0},
      {QStringLiteral(" budget.ods|2024-10-28 09:01|86.3 kB"), 0},
      {QStringLiteral(" notes.txt|2024-12-01 18:45|2.10 kB"), 0},
      {QStringLiteral("#./cache/"), 0},
      {QStringLiteral("*./photos/"), 2},
      {QStringLiteral(" IMG_0001.jpg|2024-08-14 11:30|3.52 MB"), 0},
      {QStringLiteral(" IMG_0002.jpg|2024-08-14 11:31|3.48 MB"), 0},
      {QStringLiteral("*./empty/"), 0}};
  return lines;
}

}  // namespace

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
    d->prepare(
        DefaultPos, QStringLiteral("Export"), QStringLiteral("These task files were left out:"),
        QStringLiteral("4 of 12 task files could not be read and are missing in the archive."),
        kTaskFiles);
    return d;
  });
  g.add(ui, QStringLiteral("status-list"), [] {
    auto d = std::make_unique<TShowStringListDialog>();
    d->prepareList(TStatusListPos::spTopRight, QStringLiteral("Backup \"daily\""),
                   QStringLiteral("Errors of the run:"));
    d->AddListItem(QStringLiteral("/home/anna/.cache/lock: Permission denied"));
    d->AddListItem(QStringLiteral("/home/anna/Videos/big.mkv: No space left on device"));
    return d;
  });
  g.add(ui, QStringLiteral("text-window"), [] {
    auto d = std::make_unique<TfrmShow>();
    d->prepare(
        QStringLiteral("Command line"),
        QStringLiteral(
            "korvane -force daily.buj\r\nkorvane -force -mode:incremental weekly-photos.buj"),
        0);
    return d;
  });
  g.add(ui, QStringLiteral("select-from-list"), [] {
    auto d = std::make_unique<TSelectFromListDialog>();
    d->prepare(DefaultPos, QStringLiteral("File types"),
               QStringLiteral("File &types not to compress:"),
               QStringLiteral("Files of these types are copied as they are."),
               soEdit | soOrder | soDelAll | soNoConfirm, 2, QStringLiteral("*.zip *.gz *.jpg"),
               {QStringLiteral("*.zip"), QStringLiteral("*.gz"), QStringLiteral("*.jpg"),
                QStringLiteral("*.mp4")},
               QStringLiteral("*.gz"), true, TCheckEntry());
    return d;
  });
  g.add(ui, QStringLiteral("select-from-list-prompt"), [] {
    auto d = std::make_unique<TSelectFromListDialog>();
    d->prepare(DefaultPos, QStringLiteral("Task"), QStringLiteral("&Tasks:"), QString(), soPrompt,
               0, QString(), kTaskFiles, QString(), true, TCheckEntry());
    return d;
  });
  g.add(ui, QStringLiteral("input-text"), [] {
    auto d = std::make_unique<TInputTextDialog>();
    d->setEntries({QStringLiteral("anna@example.org"), QStringLiteral("ben@example.org")}, true);
    d->prepare(DefaultPos, QStringLiteral("Recipient"), QStringLiteral("&Mail address:"), true,
               QString(), QStringLiteral("anna@example.org"));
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
    d->prepare(DefaultPos, QString(), QStringLiteral("Recen&tly used task files:"), entries, true,
               true, 1);
    return d;
  });
  g.add(ui, QStringLiteral("file-preview"), [] {
    auto d = std::make_unique<TShowFilePreview>();
    d->Prepare(QStringLiteral("Preview of backup selection"),
               QStringLiteral("/home/anna/Documents/office/projects/2024/reports"),
               QStringLiteral("5 files totaling 8.41 MB"), {}, PreviewSample());
    return d;
  });
  g.add(ui, QStringLiteral("time-compare"), [] {
    auto d = std::make_unique<TTimeCompareDialog>();
    d->Prepare(DefaultPos, false, true, false, 1, 2, true);
    return d;
  });
  g.add(ui, QStringLiteral("time-compare-short"), [] {
    auto d = std::make_unique<TTimeCompareDialog>();
    d->Prepare(DefaultPos, false, false, false, 0, 2, false);
    return d;
  });
}
