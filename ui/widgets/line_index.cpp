#include "ui/widgets/line_index.h"

#include <algorithm>

void TLineIndex::Build(QStringView text) {
  m_starts.assign(1, 0);
  m_ends.clear();
  m_longest = 0;
  qsizetype longest = -1;
  const char16_t* chars = text.utf16();
  const qsizetype size = text.size();
  const auto endLine = [&](qsizetype end, qsizetype next) {
    if (end - m_starts.back() > longest) {
      longest = end - m_starts.back();
      m_longest = static_cast<qsizetype>(m_ends.size());
    }
    m_ends.push_back(end);
    m_starts.push_back(next);
  };
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = chars[i];
    if (c > u'\r' || (c != u'\n' && c != u'\r')) continue;
    if (c == u'\r' && i + 1 < size && chars[i + 1] == u'\n') {
      endLine(i, i + 2);
      ++i;
    } else {
      endLine(i, i + 1);
    }
  }
  endLine(size, size);
  m_starts.pop_back();
}

qsizetype TLineIndex::LineOf(qsizetype offset) const {
  const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
  return std::max<qsizetype>(0, static_cast<qsizetype>(after - m_starts.begin()) - 1);
}
