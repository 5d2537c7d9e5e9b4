/*
 * Edits the type lists kept in the editor settings and copies type choices between those lists,
 * the selected entry and files. The combo box mirrors the settings' lists in order, so a combo
 * index doubles as a list index once Selected has checked it. New and Load find their list by
 * name, the other commands by that index. Commands that change the lists end in ShowLists, which
 * refills the combo and redraws the rows below it. Questions and file dialogs go through the
 * session's Ui, so without a session nothing can be named, deleted, loaded or saved.
 */
#include "editor/widgets/type_lists_panel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/dir_entry_text.h"
#include "editor/editor_session.h"
#include "editor/editor_settings.h"
#include "editor/type_lists.h"
#include "editor/widgets/page_button.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// The Ui takes filters as pairs of title and pattern split by "|". Filled in, this is "Type
// lists|*.but|all|*.*", which QtFileFilter turns into "Type lists (*.but);;all (*.*)".
QString TypeListFilter() {
  return SafeFormat(Tr("Type lists|*.%s|all|*.*"), QStringLiteral("but"));
}

}  // namespace

TTypeListsPanel::TTypeListsPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tsFTypes"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(Tr("Preconfigured file type lists"), this);
  m_choice = new QComboBox(this);
  m_choice->setObjectName(QStringLiteral("FilterListe"));
  title->setBuddy(m_choice);
  m_mode = new QLabel(this);
  m_mode->setObjectName(QStringLiteral("FilterTyp"));
  m_types = new QListWidget(this);
  m_types->setObjectName(QStringLiteral("TypenListe"));
  layout->addWidget(title);
  layout->addWidget(m_choice);
  layout->addWidget(m_mode);
  layout->addWidget(m_types, 1);
  auto* grid = new QGridLayout;
  // The names also serve as anchors: NewList, DeleteList and LoadList pass the same strings to the
  // Ui, and TWindowEditorUi::PointOf looks them up as object names. They must stay equal, or the
  // dialogs open at the fallback position.
  const struct {
    const char* name;
    const char* text;
    const char* hint;
    void (TTypeListsPanel::*slot)();
  } buttons[] = {
      {"NeuFilterBtn", "New", "Make a new type list from the selected directory",
       &TTypeListsPanel::NewList},
      {"UpdateFilterBtn", "Update", "Update the type list from the selected directory",
       &TTypeListsPanel::UpdateList},
      {"UseFilterBtn", "Apply", "Apply the type list to the selected directory",
       &TTypeListsPanel::ApplyList},
      {"DelFilterBtn", "Remove", "Delete the type list", &TTypeListsPanel::DeleteList},
      {"LoadFilterBtn", "Load", "Load type list from file", &TTypeListsPanel::LoadList},
      {"SaveFilterBtn", "Save", "Save type list to file", &TTypeListsPanel::SaveList},
  };
  int i = 0;
  for (const auto& b : buttons) {
    QPushButton* button = PageButton(this, Tr(b.text), b.name, Tr(b.hint));
    connect(button, &QPushButton::clicked, this, b.slot);
    // Two buttons to a row: "Apply" with i = 2 goes to row 1, column 0, and "Remove" with i = 3
    // beside it.
    grid->addWidget(button, i / 2, i % 2);
    ++i;
  }
  layout->addLayout(grid);
  connect(m_choice, &QComboBox::currentIndexChanged, this, &TTypeListsPanel::ShowSelected);
}

// The entry is dropped with the old context, so SetEntry has to come after this call.
void TTypeListsPanel::SetContext(TEditorSession* session, TEditorSettings* settings) {
  m_session = session;
  m_settings = settings;
  m_entry = nullptr;
  ShowLists(settings && !settings->TypeLists.isEmpty() ? 0 : -1);
}

// A combo without a choice has index -1, which passes the size test and is returned as it is. The
// test itself catches an index past the end of the lists, possible after a removal until the combo
// is refilled.
int TTypeListsPanel::Selected() const {
  return m_settings && m_choice->currentIndex() < m_settings->TypeLists.size()
             ? m_choice->currentIndex()
             : -1;
}

void TTypeListsPanel::ShowLists(int index) {
  {
    // Clearing the combo and adding its first item both move the current index, which would run
    // ShowSelected on a half-filled combo. The explicit call after the block is needed too: with a
    // single list, addItem has already chosen index 0 and setCurrentIndex(0) would signal nothing.
    const QSignalBlocker block(m_choice);
    m_choice->clear();
    if (m_settings)
      for (const TTypeListSetting& list : m_settings->TypeLists) m_choice->addItem(list.Name);
    m_choice->setCurrentIndex(index);
  }
  ShowSelected();
}

void TTypeListsPanel::ShowSelected() {
  m_types->clear();
  const int i = Selected();
  if (i < 0) {
    m_mode->clear();
    return;
  }
  const TTypeListSetting& list = m_settings->TypeLists[i];
  m_mode->setText(list.Mode == TIncludeMode::buInclude ? Tr("only these file types")
                                                       : Tr("all except these file types"));
  for (const QString& type : ActiveTypes(list)) m_types->addItem(TypeRowCaption(type));
}

void TTypeListsPanel::NewList() {
  if (!m_session || !m_settings || !m_entry) return;
  const std::optional<QString> name =
      m_session->Ui().EditText(TEditorSession::WindowCaption(), Tr("Name of type list:"), {},
                               {QStringLiteral("NeuFilterBtn"), TAnchorCorner::BottomLeft});
  if (!name || name->trimmed().isEmpty()) return;
  QList<TTypeListSetting>& lists = m_settings->TypeLists;
  // Names are looked up and stored trimmed. A list found under the name is overwritten without a
  // question and keeps its stored name.
  int i = FindTypeList(lists, name->trimmed());
  if (i >= 0) {
    lists[i] = TypeListFromEntry(lists[i].Name, *m_entry);
  } else {
    lists << TypeListFromEntry(name->trimmed(), *m_entry);
    i = static_cast<int>(lists.size()) - 1;
  }
  ShowLists(i);
}

void TTypeListsPanel::UpdateList() {
  const int i = Selected();
  // With no list chosen, "Update" acts as "New", which asks for a name and checks the entry
  // itself.
  if (i < 0) {
    NewList();
    return;
  }
  if (!m_entry) return;
  m_settings->TypeLists[i] = TypeListFromEntry(m_settings->TypeLists[i].Name, *m_entry);
  ShowLists(i);
}

void TTypeListsPanel::ApplyList() {
  const int i = Selected();
  if (m_entry && i >= 0) ApplyTypeList(m_settings->TypeLists[i], *m_entry);
  Q_EMIT Applied();
}

void TTypeListsPanel::DeleteList() {
  const int i = Selected();
  if (i >= 0 && m_session &&
      m_session->Ui().Ask(
          SafeFormat(Tr("Delete file type list:\r\n\"%s\"?"), m_settings->TypeLists[i].Name),
          {QStringLiteral("DelFilterBtn"), TAnchorCorner::BottomLeft})) {
    // Removed first, because SelectionAfterDelete takes the count that is left: deleting index 2
    // of three lists passes (2, 2).
    m_settings->TypeLists.removeAt(i);
    ShowLists(SelectionAfterDelete(static_cast<int>(m_settings->TypeLists.size()), i));
    return;
  }
  ShowSelected();
}

// Needs a session; LoadList and SaveList check it before they call. A task "/data/jobs/web.x"
// gives "/data/jobs".
QString TTypeListsPanel::TaskFolder() const {
  return m_session->ActTaskName.isEmpty() ? m_session->Env().DocumentsFolder
                                          : QFileInfo(m_session->ActTaskName).absolutePath();
}

void TTypeListsPanel::LoadList() {
  if (!m_session || !m_settings) return;
  const std::optional<QString> file = m_session->Ui().OpenFile(
      {Tr("Load type list from file"), TypeListFilter(), TaskFolder(), {}});
  if (!file) return;
  // The file is read into a temporary, so a file that fails to read leaves the settings as they
  // were.
  TTypeListFile read;
  QString error;
  if (!ReadTypeListFile(*file, read, error)) {
    m_session->Ui().ShowMessage(TMessageKind::mkError, error, {});
    return;
  }
  QList<TTypeListSetting>& lists = m_settings->TypeLists;
  int i = FindTypeList(lists, read.Name);
  if (i < 0) {
    TTypeListSetting list;
    list.Name = read.Name;
    MergeTypeListFile(read, list);
    lists << list;
    i = static_cast<int>(lists.size()) - 1;
  } else if (m_session->Ui().Ask(Tr("Overwrite existing type list?"),
                                 {QStringLiteral("LoadFilterBtn"), TAnchorCorner::BottomLeft})) {
    MergeTypeListFile(read, lists[i]);
  } else {
    // The overwrite was refused, so the list chosen before stays chosen.
    i = Selected();
  }
  ShowLists(i);
}

void TTypeListsPanel::SaveList() {
  const int i = Selected();
  if (i < 0 || !m_session) return;
  const TTypeListSetting& list = m_settings->TypeLists[i];
  const std::optional<QString> file = m_session->Ui().SaveFile(
      {Tr("Save type list to file"), TypeListFilter(), TaskFolder(), list.Name + ".but"});
  if (!file) return;
  QString error;
  if (!WriteTypeListFile(*file, list, error))
    m_session->Ui().ShowMessage(TMessageKind::mkError, error, {});
}
