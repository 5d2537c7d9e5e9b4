/*
 * Moves file types between the two sides of an entry, orders the rows of the type lists and grades
 * sizes for the gauge. Both move functions resolve the direction once through Sides and then
 * transfer rows with MoveOne, which carries the counters along, so the totals of both sides
 * together stay the same. Sorting and gauge work on their arguments alone.
 */
#include "editor/type_moves.h"

#include <algorithm>
#include <cmath>

namespace {

// References into the entry, so changes made through them reach it directly; the entry must
// outlive this object.
struct TSides {
  TTypeList& giving;
  TTypeList& receiving;
  int& givingCount;
  int& receivingCount;
  std::int64_t& givingBytes;
  std::int64_t& receivingBytes;
};

TSides Sides(TExtensionList& e, bool toInclude) {
  if (toInclude) return {e.Exclude, e.Include, e.ECount, e.ICount, e.EBytes, e.IBytes};
  return {e.Include, e.Exclude, e.ICount, e.ECount, e.IBytes, e.EBytes};
}

// Moves one type and returns its position in the receiving list.
int MoveOne(TSides& s, qsizetype position) {
  // A copy, because the row is still needed for the counts and is deleted at the end.
  const TTypeList::Item item = s.giving.at(position);
  const qsizetype added = s.receiving.Add(item.Name);
  TExtListData& data = s.receiving[added].Data;
  data.FileCount += item.Data.FileCount;
  data.SizeCount += item.Data.SizeCount;
  data.Index = static_cast<int>(added);
  s.receivingCount += item.Data.FileCount;
  s.receivingBytes += item.Data.SizeCount;
  s.givingCount -= item.Data.FileCount;
  s.givingBytes -= item.Data.SizeCount;
  s.giving.Delete(position);
  return static_cast<int>(added);
}

// Rounds halves to the even number.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

TTypeAnchors MoveTypes(TExtensionList& entry, bool toInclude, QList<int> positions, int anchorRow) {
  TSides s = Sides(entry, toInclude);
  std::sort(positions.begin(), positions.end());
  // A duplicate would move a second, unselected type that slid into the freed position.
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  // Going from the highest position down keeps the lower ones valid after each deletion. last ends
  // as the new position of the type moved last, or -1 when nothing moved.
  int last = -1;
  for (auto it = positions.rbegin(); it != positions.rend(); ++it)
    if (*it >= 0 && *it < s.giving.size()) last = MoveOne(s, *it);
  // The giving side gets its fallback row in negative form: row 0 becomes -1, row 1 becomes -2.
  TTypeAnchors anchors;
  (toInclude ? anchors.Include : anchors.Exclude) = last;
  (toInclude ? anchors.Exclude : anchors.Include) = -(anchorRow + 1);
  return anchors;
}

TTypeAnchors MoveAllTypes(TExtensionList& entry, bool toInclude) {
  TSides s = Sides(entry, toInclude);
  while (!s.giving.isEmpty()) MoveOne(s, s.giving.size() - 1);
  // Set outright, so the totals end at 0 even if they did not match the sum of the types.
  s.givingCount = 0;
  s.givingBytes = 0;
  return {};
}

int NextSortState(int state, int column) {
  if ((state & 0x0F) == column) return state ^ kSortDescending;
  return column == 0 ? 0 : column | kSortDescending;
}

bool TypeRowLess(const TTypeList::Item& a, const TTypeList::Item& b, int state) {
  int c = 0;
  switch (state & 0x0F) {
    case 1:
      c = a.Data.FileCount < b.Data.FileCount ? -1 : a.Data.FileCount > b.Data.FileCount;
      break;
    case 2:
      c = a.Data.SizeCount < b.Data.SizeCount ? -1 : a.Data.SizeCount > b.Data.SizeCount;
      break;
    default:
      c = a.Name.compare(b.Name, Qt::CaseInsensitive);
  }
  // Equal rows give false in both directions, as a strict ordering for sorting requires.
  return (state & kSortDescending) ? c > 0 : c < 0;
}

TSizeGauge SizeGauge(std::int64_t size) {
  constexpr std::int64_t kMiB = 1048576;
  const auto d = static_cast<double>(size);
  TSizeGauge gauge;
  if (size <= kMiB) {
    // 51200 / 20480 = 2.5 gives 2; 102401 / 204800 is just above 0.5, so it gives 1 + 5 = 6.
    gauge.Level = size <= 1024     ? 0
                  : size <= 102400 ? RoundEven(d / 20480)
                                   : RoundEven(d / 204800) + 5;
  } else {
    gauge.Red = true;
    gauge.Level = size <= 10 * kMiB ? RoundEven(d / 2097152) : RoundEven(d / 20971520) + 5;
  }
  // 200 MiB would reach 10 + 5 = 15 and is cut to 10.
  gauge.Level = std::min(gauge.Level, 10);
  return gauge;
}
