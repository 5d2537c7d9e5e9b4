#pragma once
// The desktop's help viewer stood in for in widget tests: the program folder is a scratch
// folder with the help pages, and "xdg-open" first on PATH writes the address it was given
// into a file. HelpOpenedBy presses F1 in a shown dialog and returns that address, so a
// test sees which page and anchor the dialog's help key asks for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <utility>

#include "foundation/program_environment.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"

class THelpViewerStub final {
 public:
  // pages: the help pages (file names) that exist in the program's help folder.
  explicit THelpViewerStub(const QStringList& pages)
      : m_savedDir(std::exchange(ProgramDir, m_dir.path() + u'/')),
        m_path("PATH", QFile::encodeName(m_dir.Path("bin")) + ":/usr/bin:/bin") {
    m_dir.Write("kve-help.chm", "help");
    for (const QString& page : pages) m_dir.Write("kve-help/" + page, "<html>");
    const QByteArray opened = QFile::encodeName(m_dir.Path("opened"));
    m_dir.Write("bin/xdg-open", "#!/bin/sh\necho \"$1\" > '" + opened + ".part' && mv '" + opened +
                                    ".part' '" + opened + "'\n");
    QFile::setPermissions(m_dir.Path("bin/xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
  }
  ~THelpViewerStub() { ProgramDir = m_savedDir; }
  THelpViewerStub(const THelpViewerStub&) = delete;
  THelpViewerStub& operator=(const THelpViewerStub&) = delete;

  // The address that the help page of topic ("page.html#anchor") is opened at.
  QString AddressOf(const QString& topic) const {
    const QString anchor = topic.section(u'#', 1);
    return "file://" + m_dir.Path("kve-help/" + topic.section(u'#', 0, 0)) +
           (anchor.isEmpty() ? QString() : "#" + anchor);
  }

  // Shows dialog, presses F1 in it and returns the address the viewer was given (empty
  // when it was not started); the dialog is hidden again.
  QString HelpOpenedBy(QWidget& dialog) const {
    const QString opened = m_dir.Path("opened");
    QFile::remove(opened);
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog,
                    Qt::Key_F1);
    for (int i = 0; i < 1000 && !QFile::exists(opened); ++i) QTest::qWait(10);
    dialog.hide();
    QFile answer(opened);
    return answer.open(QIODevice::ReadOnly) ? QString::fromUtf8(answer.readAll()).trimmed()
                                            : QString();
  }

 private:
  TScratchDir m_dir;
  QString m_savedDir;
  TScopedEnv m_path;
};
