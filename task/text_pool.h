#pragma once
// The texts of a long list, made in blocks: each text is a string of its own (copied,
// changed and freed as any other string) whose characters lie in a block shared with the
// texts made before and after it, so that a list of 10^5 lines makes a few allocations
// instead of one for each line, and touches that much less new memory. The blocks after
// the first fill whole huge pages (megabytes) where the system has them. A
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
  // A block for at least chars characters.
  void NewBlock(qsizetype chars);

  QString::DataPointer m_block;
  // The characters of m_block up to m_used are given to texts (their '\0's included) or
  // left untouched; the rest of the block's room is free. The block's own length stays 0.
  qsizetype m_used = 0;
};
