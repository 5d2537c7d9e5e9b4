#include "app/widgets/app_list_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "platform/testing/scratch_dir.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/run_script.h"

namespace {

QListWidget& Apps(QWidget& d) { return *d.findChild<QListWidget*>(QStringLiteral("lbApps")); }
QString PathShown(QWidget& d) { return d.findChild<QLineEdit*>(QStringLiteral("edPath"))->text(); }

// Presses button of d, answering the modal window named name that it opens with action.
// The window is closed after the action when the action left it open, so that a failed
// check ends the test instead of leaving it waiting.
void PressAnswering(QWidget& d, const QString& button, const char* name,
                    const TDialogAction& action) {
  TAnswerWhen answer(name, [action](QWidget& w) {
    action(w);
    if (w.isVisible()) w.close();
  });
  Press(d, button);
  EXPECT_TRUE(answer.answered) << name << " after " << button.toStdString();
}

// The description question: checks the text proposed, then types caption.
TDialogAction Describe(const QString& proposed, const QString& caption) {
  return [proposed, caption](QWidget& d) {
    auto* text = d.findChild<QComboBox*>(QStringLiteral("TextFeld"));
    EXPECT_EQ(text->currentText(), proposed);
    text->setEditText(caption);
    Press(d, "OK");
  };
}

// The removal question: checks that it names caption, then presses button.
TDialogAction AskRemove(const QString& caption, const QString& button) {
  return [caption, button](QWidget& d) {
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("stInfo"))->text(),
              "Remove application: \"" + caption + "\"?");
    Press(d, button);
  };
}

// The utility list edited through the real dialog and the dialogs it opens; the program
// files are chosen through the file seam.
class AppListDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"prog/check.sh", "prog/clean.sh", "prog/view", "prog/new tool.sh"})
      ASSERT_TRUE(dir.Write(name, "#!/bin/sh\n"));
    list = {{"Check", dir.Path("prog/check.sh")},
            {"Clean", dir.Path("prog/clean.sh")},
            {"View", dir.Path("prog/view")}};
    SetFileChooserForTests([this](const TFileChoice& choice) {
      chosenFrom << choice.folder + "|" + choice.fileName;
      return QStringList{dir.Path("prog/new tool.sh")};
    });
  }
  void TearDown() override { SetFileChooserForTests({}); }
  // Runs the dialog on list while work(dialog) acts in it; the dialog's result.
  bool Run(const TDialogAction& work) {
    TAnswerWhen open("AppListDialog", [work](QWidget& d) {
      work(d);
      if (d.isVisible()) d.close();
    });
    const bool changed = ShowAppListDialog({10, 10}, "Utilities", dir.Path("prog"), list);
    EXPECT_TRUE(open.answered);
    return changed;
  }

  TScratchDir dir;
  TAppList list;
  QStringList chosenFrom;
};

TEST_F(AppListDialogTest, RemoveChangeAndRenameReachTheListOnOk) {
  ASSERT_TRUE(Run([this](QWidget& d) {
    EXPECT_EQ(d.windowTitle(), "Utilities");
    Apps(d).setCurrentRow(1);
    PressAnswering(d, "Remove", "ShowMsgDialog", AskRemove("Clean", "No"));
    EXPECT_EQ(Apps(d).count(), 3);
    // The entry now in the removed one's place is selected.
    PressAnswering(d, "Remove", "ShowMsgDialog", AskRemove("Clean", "Yes"));
    EXPECT_EQ(Apps(d).count(), 2);
    EXPECT_EQ(Apps(d).currentItem()->text(), "View");
    // Changing proposes the new program's name without its extension.
    Apps(d).setCurrentRow(0);
    PressAnswering(d, "Change ...", "InputTextDialog", Describe("new tool", "New tool"));
    EXPECT_EQ(Apps(d).item(0)->text(), "New tool");
    EXPECT_EQ(PathShown(d), dir.Path("prog/new tool.sh"));
    // A "|" would cut the stored "caption|program": refused with a message.
    TAnswerWhen refusal("ShowMsgDialog", [](QWidget& box) {
      EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("stInfo"))->text(),
                "The description must not contain \"|\"!");
      box.close();
    });
    PressAnswering(d, "Rename ...", "InputTextDialog", Describe("New tool", "New|tool"));
    EXPECT_TRUE(refusal.answered);
    EXPECT_EQ(Apps(d).item(0)->text(), "New tool");
    PressAnswering(d, "Rename ...", "InputTextDialog", Describe("New tool", "Tool"));
    EXPECT_EQ(Apps(d).item(0)->text(), "Tool");
    Press(d, "OK");
  }));
  EXPECT_EQ(list,
            TAppList({{"Tool", dir.Path("prog/new tool.sh")}, {"View", dir.Path("prog/view")}}));
  // The file dialog started at the program being changed.
  EXPECT_EQ(chosenFrom, QStringList{dir.Path("prog") + "|check.sh"});
}

TEST_F(AppListDialogTest, CancelAfterChangesLeavesTheListAndRemovingTheLastEmptiesIt) {
  const TAppList before = list;
  EXPECT_FALSE(Run([](QWidget& d) {
    PressAnswering(d, "Rename ...", "InputTextDialog", Describe("Check", "Other"));
    PressAnswering(d, "Remove", "ShowMsgDialog", AskRemove("Other", "Yes"));
    Press(d, "Cancel");
  }));
  EXPECT_EQ(list, before);

  // Removing the only entry leaves nothing selected, an empty path and only Add usable.
  list = {{"Check", dir.Path("prog/check.sh")}};
  EXPECT_TRUE(Run([](QWidget& d) {
    PressAnswering(d, "Remove", "ShowMsgDialog", AskRemove("Check", "Yes"));
    EXPECT_EQ(Apps(d).count(), 0);
    EXPECT_EQ(Apps(d).currentRow(), -1);
    EXPECT_EQ(PathShown(d), "");
    for (const char* name : {"btRemove", "btChange", "btRename", "btUp", "btDown"})
      EXPECT_FALSE(d.findChild<QWidget*>(QLatin1String(name))->isEnabled()) << name;
    Press(d, "OK");
  }));
  EXPECT_TRUE(list.empty());
}

}  // namespace
