#include "task/text_pool.h"

#include <algorithm>

namespace {
// The characters of a block: some hundreds of lines of a file list.
constexpr qsizetype kBlockChars = 16 * 1024;
}  // namespace

QString TTextPool::Make(QStringView text) {
  const qsizetype length = text.size();
  if (!m_block.d_ptr() || m_block.constAllocatedCapacity() - m_used < length + 1) {
    m_block = QString::DataPointer(
        QTypedArrayData<char16_t>::allocate(std::max(kBlockChars, length + 1)));
    m_used = 0;
  }
  char16_t* start = m_block.data() + m_used;
  std::copy_n(text.utf16(), length, start);
  start[length] = u'\0';
  m_used += length + 1;
  // The text's own reference to the block, released when the string lets go of it.
  m_block.d_ptr()->ref();
  return QString(QString::DataPointer(m_block.d_ptr(), start, length));
}
