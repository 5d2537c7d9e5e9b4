#pragma once
// The texts of a long list, made in blocks: each text is a string of its own (copied,
// changed and freed as any other string) whose characters lie in a block shared with the
// texts made before and after it, so that a list of 10^5 lines makes a few hundred
// allocations instead of one for each line, and touches that much less new memory. A
// block lives as long as any text in it. Each text ends with a '\0' in the block, as
// the characters of every string do.
//
// A pool belongs to one thread at a time; the texts it made go anywhere.
#include <QString>
#include <QStringView>

class TTextPool final {
 public:
  // A string of the characters of text.
  QString Make(QStringView text);

 private:
  QString::DataPointer m_block;
  qsizetype m_used = 0;  // the characters of m_block given to texts, their '\0's included
};
