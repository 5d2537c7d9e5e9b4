/*
 * Drives a real TRestoreOptionsPanel through its object names and public methods, without showing
 * it. The cases cover the round trip from Load to Store, the link between "Only older" and the
 * timestamp button, the creation-time value while its box is hidden, and the forwarding of the
 * folder button.
 */
#include "restore-program/widgets/restore_options_panel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QSignalSpy>

#include "platform/testing/qt_printers.h"
#include "ui/widgets/history_combo.h"

namespace {

template <typename T>
T* Child(const QWidget& parent, const char* name) {
  // The lookup is by object name and type, so renaming a control in the panel breaks these tests.
  // EXPECT_NE is used because the ASSERT macros need a function returning void.
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

TEST(RestoreOptionsPanel, ShowsTheControlsAndGivesThemBack) {
  struct TCase {
    int overwrite;
    int shownAs;  // what Store gives back
    bool protectedFiles, resetArchive, creationTime;
  } const cases[] = {
      {kOverwriteAll, kOverwriteAll, true, false, true},
      {kOverwriteNone, kOverwriteNone, false, true, false},
      {kOverwriteOlder, kOverwriteOlder, true, true, true},
      {7, kOverwriteNone, false, false, false},  // no such mode: "Never"
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.overwrite);
    TRestoreOptionsPanel panel;
    TRestoreControls in;
    in.Target = QStringLiteral("/home/me/restored");
    in.Overwrite = c.overwrite;
    in.Protected = c.protectedFiles;
    in.ResetArchive = c.resetArchive;
    in.CreationTime = c.creationTime;
    panel.Load(in);
    TRestoreControls out;
    // The output starts with the opposite of each expected box, so a value that Store left
    // unwritten would fail the checks below.
    out.Protected = !c.protectedFiles;
    out.ResetArchive = !c.resetArchive;
    out.CreationTime = !c.creationTime;
    panel.Store(out);
    EXPECT_EQ(out.Target, in.Target);
    EXPECT_EQ(out.Overwrite, c.shownAs);
    EXPECT_EQ(out.Protected, c.protectedFiles);
    EXPECT_EQ(out.ResetArchive, c.resetArchive);
    EXPECT_EQ(out.CreationTime, c.creationTime);
  }
}

TEST(RestoreOptionsPanel, TheTimestampSettingsBelongToOnlyOlder) {
  TRestoreOptionsPanel panel;
  auto* settings = Child<QAbstractButton>(panel, "btTimeSettings");
  QSignalSpy opened(&panel, &TRestoreOptionsPanel::TimeSettingsClicked);
  EXPECT_FALSE(settings->isEnabled());
  Child<QRadioButton>(panel, "rbOverwriteOlder")->click();
  EXPECT_TRUE(settings->isEnabled());
  settings->click();
  EXPECT_EQ(opened.count(), 1);
  TRestoreControls controls;
  panel.Store(controls);
  EXPECT_EQ(controls.Overwrite, kOverwriteOlder);
  // Picking another mode unchecks "Only older" through the group's exclusivity, and that change
  // disables the button.
  Child<QRadioButton>(panel, "rbOverwriteAll")->click();
  EXPECT_FALSE(settings->isEnabled());
}

TEST(RestoreOptionsPanel, AHiddenCreationTimeBoxKeepsItsValue) {
  TRestoreOptionsPanel panel;
  TRestoreControls controls;
  controls.CreationTime = false;
  panel.Load(controls);
  panel.ShowCreationTime(false);
  // The box holds false and the controls now hold true, so the first Store shows that a hidden box
  // writes nothing and the second that a shown one does.
  controls.CreationTime = true;
  panel.Store(controls);
  EXPECT_TRUE(controls.CreationTime);
  panel.ShowCreationTime(true);
  panel.Store(controls);
  EXPECT_FALSE(controls.CreationTime);
}

TEST(RestoreOptionsPanel, TheFolderButtonAsksTheWindowForAFolder) {
  TRestoreOptionsPanel panel;
  QSignalSpy asked(&panel, &TRestoreOptionsPanel::SelectTargetClicked);
  Child<QAbstractButton>(panel, "btTarget")->click();
  EXPECT_EQ(asked.count(), 1);
  EXPECT_EQ(panel.TargetBox()->objectName(), "cbTarget");
}

}  // namespace
