#include "task/text_pool.h"

#include <algorithm>

#include "task/huge_page_array.h"

namespace {
// The characters of the first block: some hundreds of lines of a file list.
constexpr qsizetype kFirstBlockChars = 16 * 1024;
// The characters of each block after it: a long list's lines (10^5 of them take some
// 3.5 million characters) in a few blocks of whole huge pages, which the list touches
// with a fault each where small pages take 512.
constexpr auto kHugePageChars = static_cast<qsizetype>(kHugePageBytes / sizeof(char16_t));
constexpr qsizetype kLongBlockChars = 4 * kHugePageChars;
}  // namespace

QString TTextPool::Make(QStringView text) {
  const qsizetype length = text.size();
  if (m_block.freeSpaceAtEnd() - m_used < length + 1) NewBlock(length + 1);
  char16_t* start = m_block.data() + m_used;
  std::copy_n(text.utf16(), length, start);
  start[length] = u'\0';
  m_used += length + 1;
  // The text's own reference to the block, released when the string lets go of it.
  m_block.d_ptr()->ref();
  return QString(QString::DataPointer(m_block.d_ptr(), start, length));
}

void TTextPool::NewBlock(qsizetype chars) {
  if (!m_block.d_ptr() || chars > kLongBlockChars) {
    m_block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(
        std::max(m_block.d_ptr() ? 0 : kFirstBlockChars, chars)));
  } else {
    m_block = HugePageArray<char16_t>(kLongBlockChars);
  }
  m_used = 0;
}
