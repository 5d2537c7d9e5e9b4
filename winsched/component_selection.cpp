// TVolumeShadowCopy's writer steps: reading the writers' metadata and choosing the
// components that take part in the set. Only components whose files lie wholly on the
// volumes of the set can be included; a component with an excluded part cannot; a
// writer with nothing left is left out.
#include "foundation/safe_format.h"
#include "winsched/volume_shadow_copy.h"

namespace {

// A component's keys: its writer's name, id or instance id, ":" and its full path.
bool KeyMatches(const TVssWriter& w, const TVssComponent& c, const QString& entry) {
  // The whole entry has to match apart from case, so an entry naming a parent component does not
  // match the components below it.
  for (const QString& id : {w.WriterName, w.WriterId, w.InstanceId})
    if (entry.compare(id + u':' + c.FullPath, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool ListHasKey(const QStringList& list, const TVssWriter& w, const TVssComponent& c) {
  for (const QString& entry : list)
    if (KeyMatches(w, c, entry)) return true;
  return false;
}

bool ListNamesWriter(const QStringList& list, const TVssWriter& w) {
  for (const QString& entry : list)
    if (w.IsNamedBy(entry)) return true;
  return false;
}

bool HasVolume(const QStringList& volumes, const QString& volume) {
  return volumes.contains(volume, Qt::CaseInsensitive);
}

}  // namespace

void TVolumeShadowCopy::GatherWriterMetadata() {
  // The step numbers do not follow the order of the calls: this one reports 3 before
  // InitializeWriterMetadata reports 2.
  ReportStep(3);
  std::vector<TWriterMetadata> metadata;
  Check(m_provider->GatherWriterMetadata(metadata),
        QStringLiteral(
            "TVolumeShadowCopy.GatherWriterMetadata:VssBackupComponents.GatherWriterMetadata"));
  InitializeWriterMetadata(metadata);
}

void TVolumeShadowCopy::InitializeWriterMetadata(const std::vector<TWriterMetadata>& metadata) {
  ReportStep(2);
  const TVolumeNameOf volumeOf = [this](const QString& path) { return GetVolumeNameOfPath(path); };
  // The writers are appended to what WriterList already holds. Each gets the lookup that turns its
  // file paths into volume names, on which the later choice by volume rests.
  for (const TWriterMetadata& m : metadata)
    WriterList.push_back(std::make_unique<TVssWriter>(m, volumeOf, Logger()));
}

// The order of the passes matters, since each builds on the marks of those before it: components
// are excluded by name, then by volume, then because of a descendant, and only then whole writers.
// What remains is marked as included. The user's own entries are verified before anything is
// recorded, so an abort leaves m_docComponents as it was.
void TVolumeShadowCopy::SelectComponentsForBackup(
    const QStringList& shadowSourceVolumes, const QStringList& excludedWriterAndComponentList,
    const QStringList& includedWriterAndComponentList) {
  DiscoverDirectlyExcludedComponents(excludedWriterAndComponentList);
  DiscoverNonShadowedExcludedComponents(shadowSourceVolumes);
  DiscoverAllExcludedComponents();
  DiscoverExcludedWriters();
  DiscoverExplicitelyIncludedComponents();
  WriteLineToLog(QStringLiteral("Verifying explicitly specified writers/components ..."));
  for (const QString& entry : includedWriterAndComponentList) {
    // A colon tells a component's key from a writer's name or id, so an entry with a colon is
    // never looked up as a writer.
    if (entry.contains(u':'))
      VerifyExplicitelyIncludedComponent(entry);
    else
      VerifyIncludedWriter(entry);
  }
  SelectExplicitelyIncludedComponents();
}

void TVolumeShadowCopy::DiscoverDirectlyExcludedComponents(const QStringList& excluded) {
  ReportStep(5);
  for (const auto& w : WriterList) {
    if (ListNamesWriter(excluded, *w)) {
      // The components of the writer keep their own marks, so later passes have to test the
      // writer's mark before they look at its components.
      w->IsExcluded = true;
      continue;
    }
    // Starting with false also excludes a writer that has no components at all.
    bool anyLeft = false;
    for (const auto& c : w->Components) {
      if (ListHasKey(excluded, *w, *c)) {
        c->IsExcluded = true;
        WriteLineToLog(SafeFormat(
            QStringLiteral(
                "- Component \"%s\" from writer \"%s\" is explicitly excluded from backup"),
            c->FullPath, w->WriterName));
      }
      anyLeft = anyLeft || !c->IsExcluded;
    }
    if (!anyLeft) {
      WriteLineToLog(SafeFormat(
          QStringLiteral(
              "- Excluding writer \"%s\" since it has no selected components for restore."),
          w->WriterName));
      w->IsExcluded = true;
    }
  }
}

// A component stays only if every volume it touches is in the set. With files on volumes A and B
// and a set of only A, it is excluded because of B. A component that touches no volume stays.
void TVolumeShadowCopy::DiscoverNonShadowedExcludedComponents(const QStringList& volumes) {
  ReportStep(6);
  for (const auto& w : WriterList) {
    WriteLineToLog(SafeFormat(QStringLiteral(" * Writer: \"%s\":"), w->WriterName));
    if (w->IsExcluded) {
      WriteLineToLog(QStringLiteral("  - Excluded"));
      continue;
    }
    for (const auto& c : w->Components) {
      WriteLineToLog(SafeFormat(QStringLiteral("  * Component: \"%s\":"), c->FullPath));
      if (c->IsExcluded) {
        WriteLineToLog(QStringLiteral("  - Excluded"));
        continue;
      }
      // No volume of this system is shared by a cluster: the names stay as they are.
      for (const QString& volume : c->AffectedVolumes) {
        if (HasVolume(volumes, volume)) continue;
        c->IsExcluded = true;
        // The mount path is looked up only for the message, which goes without it when the volume
        // has none.
        const QString mount = GetShortestMountPath(volume);
        WriteLineToLog(
            mount.isEmpty()
                ? SafeFormat(QStringLiteral("    Component \"%s\" from writer \"%s\" is excluded "
                                            "from backup"),
                             c->FullPath, w->WriterName)
                : SafeFormat(QStringLiteral("    Component \"%s\" from writer \"%s\" is excluded "
                                            "from backup (it requires \"%s\" in the shadow set)"),
                             c->FullPath, w->WriterName, mount));
        // One missing volume is enough, so the log names only the first.
        break;
      }
    }
  }
}

// Carries exclusion upwards, because a component can only be backed up together with all that lies
// below it. If \a\b\c is excluded, \a\b and \a are excluded too, while a sibling such as \a\d
// stays. The writer's own mark is not changed here; that is left to DiscoverExcludedWriters.
void TVolumeShadowCopy::DiscoverAllExcludedComponents() {
  ReportStep(7);
  for (const auto& w : WriterList) {
    if (w->IsExcluded) continue;
    for (const auto& c : w->Components) {
      for (const auto& d : w->Components) {
        if (!d->IsExcluded || !c->IsAncestorOf(*d)) continue;
        c->IsExcluded = true;
        WriteLineToLog(
            SafeFormat(QStringLiteral("- Component \"%s\" from writer \"%s\" is excluded "
                                      "from backup (it has an excluded descendent: %s)"),
                       c->FullPath, w->WriterName, d->CompName));
        // One excluded descendant settles it, and only that one is named in the log.
        break;
      }
    }
  }
}

void TVolumeShadowCopy::DiscoverExcludedWriters() {
  ReportStep(8);
  for (const auto& w : WriterList) {
    if (w->IsExcluded) continue;
    const QString first =
        SafeFormat(QStringLiteral("- The writer \"%s\" is now entirely excluded from the backup:"),
                   w->WriterName);
    bool includable = false;
    // One component that can be included is enough to keep the writer; a writer without components
    // is dropped here as well.
    for (const auto& c : w->Components) includable = includable || c->CanBeExplicitlyIncluded();
    if (!includable) {
      WriteLineToLog(first);
      WriteLineToLog(
          QStringLiteral("  (it does not contain any components that can be potentially "
                         "included in the backup)"));
      w->IsExcluded = true;
      continue;
    }
    for (const auto& c : w->Components) {
      // A top-level component that is not selectable is a mandatory part of its writer and cannot
      // be left out alone, so its exclusion takes the whole writer with it.
      if (!c->IsTopLevel || c->IsSelectable || !c->IsExcluded) continue;
      WriteLineToLog(first);
      WriteLineToLog(SafeFormat(
          QStringLiteral(
              "  (the top-level non-selectable component \"%s\" is an excluded component)"),
          c->FullPath));
      w->IsExcluded = true;
      break;
    }
  }
}

// Marks only the topmost components that can be included, since including one brings in what lies
// below it. If both \a and \a\b can be included, only \a is marked; if \a cannot, \a\b is marked
// itself.
void TVolumeShadowCopy::DiscoverExplicitelyIncludedComponents() {
  ReportStep(9);
  for (const auto& w : WriterList) {
    if (w->IsExcluded) continue;
    for (const auto& c : w->Components) {
      if (!c->CanBeExplicitlyIncluded()) continue;
      bool underIncludable = false;
      for (const auto& a : w->Components)
        underIncludable =
            underIncludable || (a != c && a->CanBeExplicitlyIncluded() && a->IsAncestorOf(*c));
      if (!underIncludable) c->IsExplicitlyIncluded = true;
    }
  }
}

// Logs the lines and then throws, so it does not return. The callers count on this and have no
// return of their own after it.
void TVolumeShadowCopy::AbortSelection(const QStringList& lines) {
  for (const QString& line : lines) WriteLineToLog(line);
  throw EOleSysError(OleErrorMessage(kHrInvalidArg), kHrInvalidArg);
}

void TVolumeShadowCopy::VerifyExplicitelyIncludedComponent(const QString& entry) {
  WriteLineToLog(SafeFormat(QStringLiteral("- Verifing component \"%s\" ..."), entry));
  for (const auto& w : WriterList) {
    if (w->IsExcluded) continue;
    for (const auto& c : w->Components) {
      // An excluded component is passed over, so an entry that names one ends in the "was not
      // found" message below, just like a misspelt key.
      if (c->IsExcluded || !KeyMatches(*w, *c, entry)) continue;
      // A component counts as selected when it is marked itself or lies below a marked one: with
      // \a marked, an entry for \a\b passes. During a restore the match alone is enough.
      bool selected = DuringRestore || c->IsExplicitlyIncluded;
      for (const auto& a : w->Components)
        selected = selected || (a->IsExplicitlyIncluded && a->IsAncestorOf(*c));
      if (!selected)
        AbortSelection(
            {SafeFormat(QStringLiteral("ERROR : The component \"%s\" was not included in the "
                                       "backup! Aborting backup ..."),
                        entry),
             QStringLiteral("- Please reveiw the component/subcomponent definitions"),
             QStringLiteral("- Also, please verify list of volumes to be shadow copied.")});
      WriteLineToLog(SafeFormat(QStringLiteral(" - The component \"%s\" is selected"), entry));
      return;
    }
  }
  AbortSelection({SafeFormat(QStringLiteral("ERROR : The component \"%s\" was not found in the "
                                            "writer components list! Aborting backup ..."),
                             entry),
                  QStringLiteral("- Please check the syntax of the component name.")});
}

// An entry for a whole writer is a demand for all of it. Where the passes above would quietly drop
// a single component, one excluded component aborts the backup here.
void TVolumeShadowCopy::VerifyIncludedWriter(const QString& entry) {
  WriteLineToLog(SafeFormat(
      QStringLiteral("- Verifing that all components of writer \"%s\" are included in backup ..."),
      entry));
  const QString review =
      QStringLiteral("- Also, please verify list of volumes to be shadow copied.");
  for (const auto& w : WriterList) {
    if (!w->IsNamedBy(entry)) continue;
    if (w->IsExcluded)
      AbortSelection({SafeFormat(QStringLiteral("ERROR : The writer \"%s\" was not included in the "
                                                "backup! Aborting backup ..."),
                                 entry),
                      QStringLiteral("- Please review the component/subcomponent definitions"),
                      review});
    for (const auto& c : w->Components)
      if (c->IsExcluded)
        AbortSelection(
            {SafeFormat(QStringLiteral("ERROR : The writer \"%s\" has components not included in "
                                       "the backup! Aborting backup ..."),
                        entry),
             SafeFormat(QStringLiteral("- The component \"%s\" was not included in the backup."),
                        c->FullPath),
             QStringLiteral("- Please reveiw the component/subcomponent definitions"), review});
    WriteLineToLog(
        SafeFormat(QStringLiteral("  - All components from writer \"%s\" are selected"), entry));
    // The first writer the entry names decides; the message below is reached only when no writer
    // matches.
    return;
  }
  AbortSelection({SafeFormat(QStringLiteral("ERROR : The writer \"%s\" was not found! Aborting "
                                            "backup ..."),
                             entry),
                  QStringLiteral("- Please check the syntax of the writer name/id.")});
}

// Records the chosen components in m_docComponents. Components that come in only through a marked
// ancestor are not recorded or logged one by one. A writer that was kept gets its heading in the
// log even if none of its components is marked.
void TVolumeShadowCopy::SelectExplicitelyIncludedComponents() {
  ReportStep(10);
  for (const auto& w : WriterList) {
    if (w->IsExcluded) continue;
    WriteLineToLog(SafeFormat(QStringLiteral(" * Writer \"%s\":"), w->WriterName));
    for (const auto& c : w->Components) {
      if (!c->IsExplicitlyIncluded) continue;
      WriteLineToLog(SafeFormat(QStringLiteral("  - Add component %s"), c->FullPath));
      // The instance id goes along with the writer id, as several instances of a writer can share
      // the latter.
      m_docComponents.push_back(
          {w->InstanceId, w->WriterId, c->LogicalPath, c->CompName, c->CompType});
    }
  }
}
