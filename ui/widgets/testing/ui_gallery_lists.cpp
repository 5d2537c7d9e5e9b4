// The gallery's samples of the kit's list windows.
#include <memory>

#include "tests/support/widgets/gallery.h"
#include "ui/widgets/char_table_dialog.h"
#include "ui/widgets/edit_hist_list_dialog.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/list_select_dialog.h"
#include "ui/widgets/select_from_list_dialog.h"
#include "ui/widgets/show_text_window.h"
#include "ui/widgets/string_list_dialog.h"
#include "ui/widgets/testing/ui_gallery.h"

namespace {

const QStringList kTaskFiles{QStringLiteral("daily.buj"), QStringLiteral("weekly-photos.buj"),
                             QStringLiteral("music to nas.buj"), QStringLiteral("mail-archive.buj")};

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
    d->prepare(DefaultPos, QStringLiteral("Export"), QStringLiteral("These task files were left out:"),
               QStringLiteral("4 of 12 task files could not be read and are missing in the archive."), kTaskFiles);
    return d;
  });
  g.add(ui, QStringLiteral("status-list"), [] {
    auto d = std::make_unique<TShowStringListDialog>();
    d->prepareList(TStatusListPos::spTopRight, QStringLiteral("Backup \"daily\""), QStringLiteral("Errors of the run:"));
    d->AddListItem(QStringLiteral("/home/anna/.cache/lock: Permission denied"));
    d->AddListItem(QStringLiteral("/home/anna/Videos/big.mkv: No space left on device"));
    return d;
  });
  g.add(ui, QStringLiteral("text-window"), [] {
    auto d = std::make_unique<TfrmShow>();
    d->prepare(QStringLiteral("Command line"),
               QStringLiteral("korvane -force daily.buj\r\nkorvane -force -mode:incremental weekly-photos.buj"), 0);
    return d;
  });
  g.add(ui, QStringLiteral("select-from-list"), [] {
    auto d = std::make_unique<TSelectFromListDialog>();
    d->prepare(DefaultPos, QStringLiteral("File types"), QStringLiteral("File &types not to compress:"),
               QStringLiteral("Files of these types are copied as they are."),
               soEdit | soOrder | soDelAll | soNoConfirm, 2, QStringLiteral("*.zip *.gz *.jpg"),
               {QStringLiteral("*.zip"), QStringLiteral("*.gz"), QStringLiteral("*.jpg"), QStringLiteral("*.mp4")},
               QStringLiteral("*.gz"), true, TCheckEntry());
    return d;
  });
  g.add(ui, QStringLiteral("select-from-list-prompt"), [] {
    auto d = std::make_unique<TSelectFromListDialog>();
    d->prepare(DefaultPos, QStringLiteral("Task"), QStringLiteral("&Tasks:"), QString(), soPrompt, 0, QString(),
               kTaskFiles, QString(), true, TCheckEntry());
    return d;
  });
  g.add(ui, QStringLiteral("input-text"), [] {
    auto d = std::make_unique<TInputTextDialog>();
    d->setEntries({QStringLiteral("anna@example.org"), QStringLiteral("ben@example.org")}, true);
    d->prepare(DefaultPos, QStringLiteral("Recipient"), QStringLiteral("&Mail address:"), true, QString(),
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
    d->prepare(DefaultPos, QString(), QStringLiteral("Recen&tly used task files:"), entries, true, true, 1);
    return d;
  });
}
