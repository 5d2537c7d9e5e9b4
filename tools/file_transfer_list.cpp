#include "tools/file_transfer_list.h"

#include <QDateTime>
#include <algorithm>

bool IsFileEntry(TFileType type) { return type == TFileType::ftFile || type == TFileType::ftLink; }

bool IsDirEntry(TFileType type, bool withEmpty) {
  return type == TFileType::ftDir || (withEmpty && type == TFileType::ftEmpty);
}

namespace {

QString NamePart(const QString& dest) { return dest.mid(dest.lastIndexOf(u'/') + 1); }

}  // namespace

TFileTransferInfo::TFileTransferInfo(TFileType type, const QString& source, const QString& dest,
                                     qint64 timeStamp, std::int32_t attr, std::int32_t index,
                                     qint64 uSize, qint64 fSize, bool comp, bool zip, bool enc,
                                     bool sel)
    : FType(type == TFileType::ftZipFile ? TFileType::ftFile : type),
      IsSelected(sel),
      Compressed(comp),
      ZipCompressed(zip),
      Encrypted(enc),
      FromZip(type == TFileType::ftZipFile),
      FName(NamePart(dest)),
      FSource(source),
      FDest(dest),
      FTimeStamp(timeStamp),
      DirIndex(index),
      FAttr(attr),
      USize(uSize),
      FSize(fSize) {}

TFileTransferList::TFileTransferList() { m_noItem.FTimeStamp = QDateTime::currentSecsSinceEpoch(); }

QString TFileTransferList::Text(int index) const {
  return Valid(index) ? m_lines[size_t(index)].text : QString();
}

void TFileTransferList::Clear() {
  m_lines.clear();
  m_destIndex.clear();
  m_sourceIndex.clear();
  m_indexed = false;
}

int TFileTransferList::Append(const QString& text, const TFileTransferInfo& info) {
  m_lines.push_back({text, std::make_unique<TFileTransferInfo>(info)});
  const int index = Count() - 1;
  if (m_indexed) Note(index);
  return index;
}

int TFileTransferList::AddItem(const QString& name, TFileType type, const QString& source,
                               const QString& dest, qint64 timeStamp, std::int32_t attr,
                               std::int32_t index, qint64 uSize, qint64 fSize, bool comp, bool zip,
                               bool enc, bool sel) {
  return Append(name, TFileTransferInfo(type, source, dest, timeStamp, attr, index, uSize, fSize,
                                        comp, zip, enc, sel));
}

int TFileTransferList::AddItem(const QString& name, TFileType type, const QString& source,
                               const QString& dest, qint64 timeStamp, std::int32_t attr) {
  return AddItem(name, type, source, dest, timeStamp, attr, 0, 0, 0, false, false, false, false);
}

int TFileTransferList::AddItem(const QString& name, TFileType type, const QString& source,
                               qint64 timeStamp, qint64 fSize, std::int32_t attr) {
  return AddItem(name, type, source, QString(), timeStamp, attr, 0, 0, fSize, false, false, false,
                 false);
}

int TFileTransferList::AddError(const QString& msg) {
  return AddItem(msg, TFileType::ftError, QString(), QString(), 0, 0);
}

int TFileTransferList::AddAndSelectItem(const QString& name, TFileType type, const QString& source,
                                        const QString& dest, qint64 timeStamp, std::int32_t attr,
                                        bool comp) {
  return AddItem(name, type, source, dest, timeStamp, attr, 0, 0, 0, comp, false, false, true);
}

void TFileTransferList::UpdateItem(int index, const QString& source, qint64 timeStamp,
                                   std::int32_t attr, std::int32_t dirIndex, qint64 uSize,
                                   qint64 fSize, bool comp, bool zip, bool enc) {
  if (!Valid(index)) return;
  TFileTransferInfo& e = *m_lines[size_t(index)].info;
  if (timeStamp <= e.FTimeStamp) return;
  if (e.FSource != source) m_indexed = false;
  e.FSource = source;
  e.FTimeStamp = timeStamp;
  e.FAttr = attr;
  e.DirIndex = dirIndex;
  e.USize = uSize;
  e.FSize = fSize;
  e.Compressed = comp;
  e.ZipCompressed = zip;
  e.Encrypted = enc;
}

void TFileTransferList::SetError(int index, const QString& msg) {
  if (!Valid(index)) return;
  m_lines[size_t(index)].text = msg;
  m_lines[size_t(index)].info->FType = TFileType::ftError;
}

void TFileTransferList::UpdateIndex(int index, std::int32_t dirIndex) {
  if (Valid(index)) m_lines[size_t(index)].info->DirIndex = dirIndex;
}

void TFileTransferList::MarkFromZip(int index) {
  if (Valid(index)) m_lines[size_t(index)].info->FromZip = true;
}

void TFileTransferList::ReplaceEntry(int index, const TFileTransferInfo& info) {
  if (!Valid(index)) return;
  TFileTransferInfo& e = *m_lines[size_t(index)].info;
  e = info;
  if (e.FType == TFileType::ftZipFile) {
    e.FType = TFileType::ftFile;
    e.FromZip = true;
  }
  m_indexed = false;
}

void TFileTransferList::Note(int index) const {
  const TFileTransferInfo& e = *m_lines[size_t(index)].info;
  m_destIndex.insert(e.FDest, std::min(index, m_destIndex.value(e.FDest, index)));
  m_sourceIndex.insert(e.FSource, std::min(index, m_sourceIndex.value(e.FSource, index)));
}

void TFileTransferList::BuildIndex() const {
  if (m_indexed) return;
  m_destIndex.clear();
  m_sourceIndex.clear();
  m_destIndex.reserve(Count());
  m_sourceIndex.reserve(Count());
  for (int i = 0; i < Count(); ++i) Note(i);
  m_indexed = true;
}

int TFileTransferList::IndexOfDestFile(const QString& fileName) const {
  BuildIndex();
  return m_destIndex.value(fileName, -1);
}

int TFileTransferList::IndexOfSourceFile(const QString& fileName, int maxCount) const {
  BuildIndex();
  const int index = m_sourceIndex.value(fileName, -1);
  return maxCount < 0 || index < maxCount ? index : -1;
}

void TFileTransferList::SortByDate() {
  std::stable_sort(m_lines.begin(), m_lines.end(), [](const TLine& a, const TLine& b) {
    return a.info->FTimeStamp < b.info->FTimeStamp;
  });
  m_indexed = false;
}

void TFileTransferList::SortBySize() {
  std::stable_sort(m_lines.begin(), m_lines.end(),
                   [](const TLine& a, const TLine& b) { return a.info->FSize > b.info->FSize; });
  m_indexed = false;
}

void TFileTransferList::RemoveEntry(int index) {
  if (!Valid(index)) return;
  m_lines.erase(m_lines.begin() + index);
  m_indexed = false;
}

const TFileTransferInfo& TFileTransferList::GetFileTransferInfo(int index) const {
  return Valid(index) ? *m_lines[size_t(index)].info : m_noItem;
}

TFileType TFileTransferList::GetFileType(int index) const {
  return Valid(index) ? m_lines[size_t(index)].info->FType : TFileType::ftNone;
}

void TFileTransferList::SetFileType(int index, TFileType type) {
  if (Valid(index)) m_lines[size_t(index)].info->FType = type;
}

bool TFileTransferList::GetSelected(int index) const {
  return Valid(index) && m_lines[size_t(index)].info->IsSelected;
}

void TFileTransferList::SetSelected(int index, bool selected) {
  if (Valid(index)) m_lines[size_t(index)].info->IsSelected = selected;
}
