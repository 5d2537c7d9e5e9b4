/*
 * Lets the user set the copy buffer in KiB, the write cache and whether file attributes are left
 * out. Fill shows the page record and Read collects buffer and cache back into it, while the
 * attributes box is shown from and written to the session's draft instead. Controls are looked up
 * again by the object names given in the constructor, so both places must use the same names.
 */
#include "editor/widgets/buffer_option_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/editor_session.h"
#include "foundation/translate.h"

TBufferOptionPage::TBufferOptionPage(QWidget* parent)
    : TOptionPageWidget("tsBuffer", Tr("Copy settings"), parent) {
  auto* row = new QHBoxLayout;
  auto* label = Named(new QLabel(this), "lblBuffer");
  m_buffer = Named(new QSpinBox(this), "reBuffer");
  m_buffer->setSuffix(QStringLiteral(" KiB"));
  m_buffer->setSingleStep(64);
  label->setBuddy(m_buffer);
  auto* reset = Named(new QPushButton(Tr("Default"), this), "btnRestBuf");
  reset->setAutoDefault(false);
  reset->setToolTip(Tr("Set default buffer size"));
  row->addWidget(label);
  row->addWidget(m_buffer);
  row->addWidget(reset);
  row->addStretch(1);
  Body()->addLayout(row);
  auto* cache = Named(new QCheckBox(Tr("Use the system's write cache"), this), "cbUseCache");
  Body()->addWidget(cache);
  // Stored from its state when the task is saved; a click only offers "Apply changes".
  auto* attributes =
      Named(new QCheckBox(Tr("Do not copy file attributes"), this), "cbNoAttributes");
  Body()->addWidget(attributes);
  Watch(m_buffer);
  Watch(cache);
  // Only a user's click raises clicked, so the setChecked in Fill does not write the draft again.
  connect(attributes, &QCheckBox::clicked, this, [this](bool on) {
    if (m_session) m_session->Draft().CopyNoAttributes = on;
    Changed({});
  });
  connect(reset, &QPushButton::clicked, this, [this] {
    // The default is worked out from the session's draft and environment; without a session the
    // button does nothing.
    if (!m_session) return;
    Changed([this](TOptionPage& p) { ResetBuffer(p, m_session->Draft(), m_session->Env()); });
  });
}

void TBufferOptionPage::Read(TOptionPage& page) const {
  page.BufferKiB = m_buffer->value();
  page.UseCache = findChild<QCheckBox*>(QStringLiteral("cbUseCache"))->isChecked();
}

void TBufferOptionPage::Fill(const TOptionPage& page, const TControlStates& states) {
  findChild<QLabel*>(QStringLiteral("lblBuffer"))
      ->setText(states.at(QStringLiteral("lblBuffer")).Value);
  const bool ftp = m_session && m_session->Draft().BuFtp;
  // The range comes first because a spin box clamps its value: under Qt's initial maximum of 99, a
  // value of 1024 would become 99.
  m_buffer->setRange(64, MaxBufferKiB(ftp));
  m_buffer->setValue(states.at(QStringLiteral("reBuffer")).Value.toInt());
  findChild<QCheckBox*>(QStringLiteral("cbUseCache"))->setChecked(page.UseCache);
  auto* attributes = findChild<QCheckBox*>(QStringLiteral("cbNoAttributes"));
  attributes->setChecked(m_session && m_session->Draft().CopyNoAttributes);
  if (m_session) {
    const TControlState shown = m_session->Controls().at(QStringLiteral("cbNoAttributes"));
    attributes->setVisible(shown.Visible);
  }
}
