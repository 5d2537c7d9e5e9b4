#pragma once
// The wrappers of one list of a definition (its triggers or its actions), kept in the
// definition's order. The list owns its wrappers; the parts belong to the definition.
// One thread at a time.
#include <memory>
#include <stdexcept>
#include <vector>

#include "winsched/task_data.h"

template <typename TItem, typename TData>
class TDefinitionList {
 public:
  using TMember = QList<std::shared_ptr<TData>> TDefinitionData::*;

  TDefinitionList(std::shared_ptr<TDefinitionData> definition, TMember member)
      : m_definition(std::move(definition)), m_member(member) {}

  int Count() const { return static_cast<int>(m_items.size()); }
  TItem& Items(int index) { return *m_items.at(static_cast<size_t>(index)); }
  // Wraps a part of the definition and appends the wrapper.
  TItem& Add(std::shared_ptr<TData> part) {
    m_items.push_back(std::make_unique<TItem>(std::move(part)));
    return *m_items.back();
  }
  // Empties the definition's list and the wrappers.
  void ClearAll() {
    parts().clear();
    m_items.clear();
  }
  // Removes the part and its wrapper; an index out of range throws std::out_of_range.
  void Remove(int index) {
    if (index < 0 || index >= Count() || index >= parts().size())
      throw std::out_of_range("list index");
    parts().removeAt(index);
    m_items.erase(m_items.begin() + index);
  }
  // Remove for callers that want a result: an index out of range changes nothing and
  // gives true; false when removing failed.
  bool Delete(int index) noexcept {
    if (index < 0 || index >= Count()) return true;
    try {
      Remove(index);
      return true;
    } catch (...) {
      return false;
    }
  }
  // Wraps every part of the definition anew.
  void Rebuild() {
    m_items.clear();
    for (const auto& part : parts()) Add(part);
  }

 protected:
  // A new part of the stored type code, appended to the definition and wrapped.
  TItem& AddNew(int typeCode) {
    auto part = std::make_shared<TData>();
    part->type = typeCode;
    parts().append(part);
    return Add(part);
  }

 private:
  QList<std::shared_ptr<TData>>& parts() { return (*m_definition).*m_member; }

  std::shared_ptr<TDefinitionData> m_definition;
  TMember m_member;
  std::vector<std::unique_ptr<TItem>> m_items;
};
