/*
 * Turns a task definition into the Task Scheduler's XML text and back. Writing streams the
 * elements straight from the data, while reading first builds a tree of TNode and then picks
 * elements out of it by name, so their order in the text does not matter. Both directions use the
 * same name tables, where a name's position is the stored number or bit. XmlToDefinition fills a
 * separate definition and hands it over only after the whole text has parsed, so a failure leaves
 * the caller's data as it was.
 */
#include "winsched/task_xml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <array>

namespace {

// Declared on the root when writing. Reading compares local names only, so a text with another
// namespace or none is accepted too.
const QString kNamespace = QStringLiteral("http://schemas.microsoft.com/windows/2004/02/mit/task");
// Position i is bit i of a day mask: 2 is Monday, 64 is Saturday. Changing the order would change
// the meaning of stored masks.
const std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
// January is bit 0, so the mask 5 (1 and 4) means January and March.
const std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
// The position is the stored logon type. Type 0 is not written, and an unknown name reads as 0.
const std::array<const char*, 7> kLogonNames = {"",
                                                "Password",
                                                "S4U",
                                                "InteractiveToken",
                                                "Group",
                                                "ServiceAccount",
                                                "InteractiveTokenOrPassword"};
const std::array<const char*, 4> kInstanceNames = {"Parallel", "Queue", "IgnoreNew",
                                                   "StopExisting"};
// The position is the stored compatibility number, so 2 is written as version 1.2.
const std::array<const char*, 5> kVersions = {"1.0", "1.1", "1.2", "1.3", "1.4"};

// Element names of the trigger kinds by stored type; calendar kinds share one.
QString TriggerElement(int type) {
  // Types 2 to 5 differ only in the schedule element inside, which WriteCalendar adds and
  // ReadCalendar uses to tell them apart. A number without a name of its own becomes
  // CustomTrigger, which ReadTrigger turns into type 12.
  switch (type) {
    case 0:
      return QStringLiteral("EventTrigger");
    case 1:
      return QStringLiteral("TimeTrigger");
    case 2:
    case 3:
    case 4:
    case 5:
      return QStringLiteral("CalendarTrigger");
    case 6:
      return QStringLiteral("IdleTrigger");
    case 7:
      return QStringLiteral("RegistrationTrigger");
    case 8:
      return QStringLiteral("BootTrigger");
    case 9:
      return QStringLiteral("LogonTrigger");
    case 11:
      return QStringLiteral("SessionStateChangeTrigger");
    default:
      return QStringLiteral("CustomTrigger");
  }
}

QString BoolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// A thin layer over the stream writer that takes Latin-1 names and plain values. It writes into
// the caller's string, which must outlive it.
class TWriter {
 public:
  explicit TWriter(QString* out) : m_xml(out) {
    m_xml.setAutoFormatting(true);
    m_xml.setAutoFormattingIndent(2);
  }
  QXmlStreamWriter& xml() { return m_xml; }
  void text(const char* name, const QString& value) {
    m_xml.writeTextElement(QString::fromLatin1(name), value);
  }
  // Leaves out an element with no value. For most fields the reader gives empty text for a missing
  // element, so nothing is lost; a field whose reader falls back to another default must be
  // written with text instead.
  void optional(const char* name, const QString& value) {
    if (!value.isEmpty()) text(name, value);
  }
  void boolean(const char* name, bool value) { text(name, BoolText(value)); }
  void number(const char* name, qint64 value) { text(name, QString::number(value)); }
  // Writes one empty element per set bit, so a day mask of 66 (2 and 64) gives Monday and
  // Saturday. The group element appears even for an empty mask, and bits from count upwards are
  // ignored. BitsOf is the inverse.
  void bits(const char* group, const char* const* names, int count, int set) {
    m_xml.writeStartElement(QString::fromLatin1(group));
    for (int i = 0; i < count; ++i)
      if (set & (1 << i)) m_xml.writeEmptyElement(QString::fromLatin1(names[i]));
    m_xml.writeEndElement();
  }

 private:
  QXmlStreamWriter m_xml;
};

// Each case opens the schedule element and leaves exactly that one open, since the call after the
// switch closes it. The caller passes only types 2 to 5, so the default case is type 5.
void WriteCalendar(TWriter& w, const TTriggerData& t) {
  QXmlStreamWriter& x = w.xml();
  switch (t.type) {
    case 2:
      x.writeStartElement(QStringLiteral("ScheduleByDay"));
      w.number("DaysInterval", t.daysInterval);
      break;
    case 3:
      x.writeStartElement(QStringLiteral("ScheduleByWeek"));
      w.bits("DaysOfWeek", kDayNames.data(), 7, t.daysOfWeek);
      w.number("WeeksInterval", t.weeksInterval);
      break;
    case 4:
      x.writeStartElement(QStringLiteral("ScheduleByMonth"));
      x.writeStartElement(QStringLiteral("DaysOfMonth"));
      // Days 1 to 31 use bits 0 to 30, and bit 31 stands for the last day. A mask with bits 0 and
      // 31 gives Day 1 and Day Last.
      for (int day = 1; day <= 31; ++day)
        if (t.daysOfMonth & (1u << (day - 1))) w.number("Day", day);
      // The last day can be marked by the bit or by the separate flag; testing both together
      // writes Last once even if both are set.
      if ((t.daysOfMonth & (1u << 31)) || t.runOnLastDayOfMonth)
        w.text("Day", QStringLiteral("Last"));
      x.writeEndElement();
      w.bits("Months", kMonthNames.data(), 12, t.monthsOfYear);
      break;
    default:
      x.writeStartElement(QStringLiteral("ScheduleByMonthDayOfWeek"));
      x.writeStartElement(QStringLiteral("Weeks"));
      // Weeks 1 to 4 are bits 0 to 3. The last week has only its flag and no bit.
      for (int week = 1; week <= 4; ++week)
        if (t.weeksOfMonth & (1 << (week - 1))) w.number("Week", week);
      if (t.runOnLastWeekOfMonth) w.text("Week", QStringLiteral("Last"));
      x.writeEndElement();
      w.bits("DaysOfWeek", kDayNames.data(), 7, t.daysOfWeek);
      w.bits("Months", kMonthNames.data(), 12, t.monthsOfYear);
      break;
  }
  x.writeEndElement();
}

void WriteTrigger(TWriter& w, const TTriggerData& t) {
  QXmlStreamWriter& x = w.xml();
  x.writeStartElement(TriggerElement(t.type));
  if (!t.id.isEmpty()) x.writeAttribute(QStringLiteral("id"), t.id);
  // The interval decides whether there is a repetition at all; a duration without an interval is
  // not written.
  if (!t.repetitionInterval.isEmpty()) {
    x.writeStartElement(QStringLiteral("Repetition"));
    w.text("Interval", t.repetitionInterval);
    w.optional("Duration", t.repetitionDuration);
    w.boolean("StopAtDurationEnd", t.stopAtDurationEnd);
    x.writeEndElement();
  }
  w.optional("StartBoundary", t.startBoundary);
  w.optional("EndBoundary", t.endBoundary);
  w.optional("ExecutionTimeLimit", t.executionTimeLimit);
  w.boolean("Enabled", t.enabled);
  // Which delay is written depends on the kind: the random one for time and calendar triggers, the
  // fixed one for event, registration, boot, logon and session triggers. A fixed delay stored on a
  // daily trigger is therefore dropped here.
  if (t.type >= 1 && t.type <= 5) w.optional("RandomDelay", t.randomDelay);
  if (t.type == 0 || t.type == 7 || t.type == 8 || t.type == 9 || t.type == 11)
    w.optional("Delay", t.delay);
  if (t.type == 0) w.optional("Subscription", t.subscription);
  if (t.type == 9 || t.type == 11) w.optional("UserId", t.userId);
  if (t.type == 11) w.optional("StateChange", t.stateChange);
  if (t.type >= 2 && t.type <= 5) WriteCalendar(w, t);
  x.writeEndElement();
}

// Needs a non-null idle object, which is read without a check.
void WriteSettings(TWriter& w, const TSettingsData& s) {
  QXmlStreamWriter& x = w.xml();
  x.writeStartElement(QStringLiteral("Settings"));
  w.boolean("AllowStartOnDemand", s.allowDemandStart);
  // Either value is enough to write the group, so an interval with a count of 0 is kept.
  if (s.restartCount > 0 || !s.restartInterval.isEmpty()) {
    x.writeStartElement(QStringLiteral("RestartOnFailure"));
    w.optional("Interval", s.restartInterval);
    w.number("Count", s.restartCount);
    x.writeEndElement();
  }
  // The clamp keeps the index inside the table: a stored 7 is written as StopExisting and a
  // negative number as Parallel.
  w.text(
      "MultipleInstancesPolicy",
      QString::fromLatin1(kInstanceNames[static_cast<size_t>(qBound(0, s.multipleInstances, 3))]));
  w.boolean("DisallowStartIfOnBatteries", s.disallowStartIfOnBatteries);
  w.boolean("StopIfGoingOnBatteries", s.stopIfGoingOnBatteries);
  w.boolean("AllowHardTerminate", s.allowHardTerminate);
  w.boolean("StartWhenAvailable", s.startWhenAvailable);
  w.boolean("RunOnlyIfNetworkAvailable", s.runOnlyIfNetworkAvailable);
  w.boolean("WakeToRun", s.wakeToRun);
  w.boolean("Enabled", s.enabled);
  w.boolean("Hidden", s.hidden);
  w.optional("DeleteExpiredTaskAfter", s.deleteExpiredTaskAfter);
  x.writeStartElement(QStringLiteral("IdleSettings"));
  w.optional("Duration", s.idle->duration);
  w.optional("WaitTimeout", s.idle->waitTimeout);
  w.boolean("StopOnIdleEnd", s.idle->stopOnIdleEnd);
  w.boolean("RestartOnIdle", s.idle->restartOnIdle);
  x.writeEndElement();
  // An empty limit is written as a zero duration and not left out, because ReadSettings keeps the
  // default of a new settings object when the element is missing. An empty limit therefore comes
  // back as PT0S.
  w.text("ExecutionTimeLimit",
         s.executionTimeLimit.isEmpty() ? QStringLiteral("PT0S") : s.executionTimeLimit);
  w.number("Priority", s.priority);
  w.boolean("RunOnlyIfIdle", s.runOnlyIfIdle);
  x.writeEndElement();
}

void WriteAction(TWriter& w, const TActionData& a) {
  QXmlStreamWriter& x = w.xml();
  static const QStringList kKinds = {QStringLiteral("Exec"), QStringLiteral("ComHandler"),
                                     QStringLiteral("SendEmail"), QStringLiteral("ShowMessage")};
  // Maps the stored type to a place in kKinds: 5, 6 and 7 become 1, 2 and 3, and any other number
  // becomes Exec, which reads back as type 0. The same three fields are written for each kind.
  const int kind = a.type == 5 ? 1 : a.type == 6 ? 2 : a.type == 7 ? 3 : 0;
  x.writeStartElement(kKinds[kind]);
  if (!a.id.isEmpty()) x.writeAttribute(QStringLiteral("id"), a.id);
  w.text("Command", a.path);
  w.optional("Arguments", a.arguments);
  w.optional("WorkingDirectory", a.workingDirectory);
  x.writeEndElement();
}

}  // namespace

// The settings pointer and the entries of both lists must not be null, as they are used unchecked.
QString DefinitionToXml(const TDefinitionData& data) {
  QString out;
  TWriter w(&out);
  QXmlStreamWriter& x = w.xml();
  x.writeStartDocument();
  x.writeStartElement(QStringLiteral("Task"));
  x.writeAttribute(QStringLiteral("version"),
                   QString::fromLatin1(
                       kVersions[static_cast<size_t>(qBound(0, data.settings->compatibility, 4))]));
  // Must follow the start of Task directly, so that the declaration lands on the root and covers
  // the elements inside it.
  x.writeDefaultNamespace(kNamespace);
  x.writeStartElement(QStringLiteral("RegistrationInfo"));
  w.optional("Date", data.date);
  w.optional("Author", data.author);
  w.optional("Description", data.description);
  w.optional("Documentation", data.documentation);
  x.writeEndElement();
  x.writeStartElement(QStringLiteral("Triggers"));
  for (const auto& t : data.triggers) WriteTrigger(w, *t);
  x.writeEndElement();
  x.writeStartElement(QStringLiteral("Principals"));
  x.writeStartElement(QStringLiteral("Principal"));
  x.writeAttribute(QStringLiteral("id"), data.principal.id);
  w.optional("UserId", data.principal.userId);
  w.optional("GroupId", data.principal.groupId);
  w.optional("DisplayName", data.principal.displayName);
  // Checked against 1 to 6 and not clamped: a number outside the table leaves the element out,
  // where a clamp would claim a logon type that was not set.
  const int logon = data.principal.logonType;
  if (logon >= 1 && logon <= 6)
    w.text("LogonType", QString::fromLatin1(kLogonNames[static_cast<size_t>(logon)]));
  w.text("RunLevel", data.principal.runLevel == 1 ? QStringLiteral("HighestAvailable")
                                                  : QStringLiteral("LeastPrivilege"));
  x.writeEndElement();
  x.writeEndElement();
  WriteSettings(w, *data.settings);
  w.optional("Data", data.data);
  x.writeStartElement(QStringLiteral("Actions"));
  // Repeats the id given to the principal above, since this attribute names the principal the
  // actions run under.
  x.writeAttribute(QStringLiteral("Context"), data.principal.id);
  for (const auto& a : data.actions) WriteAction(w, *a);
  x.writeEndElement();
  x.writeEndElement();
  x.writeEndDocument();
  return out;
}

namespace {

// A read element: its name, attributes, text and children.
struct TNode {
  // The local name, without a namespace prefix.
  QString name;
  QXmlStreamAttributes attributes;
  // All characters directly inside the element, joined, including the line breaks and indentation
  // between children. That is why the helpers below trim it.
  QString text;
  QList<TNode> children;

  // Returns the first child of that name, so later duplicates are ignored, or null. The pointer
  // refers into the list and holds only while the list is unchanged.
  const TNode* child(const char* n) const {
    for (const TNode& c : children)
      if (c.name == QLatin1String(n)) return &c;
    return nullptr;
  }
  // The default is for a missing element only; one that is present but empty gives empty text.
  QString childText(const char* n, const QString& def = QString()) const {
    const TNode* c = child(n);
    return c ? c->text.trimmed() : def;
  }
  // An element that is present overrides the default: anything but "true" in any case or "1"
  // counts as false, so "yes" is false even where the default is true.
  bool childBool(const char* n, bool def) const {
    const TNode* c = child(n);
    if (!c) return def;
    const QString t = c->text.trimmed();
    return t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1";
  }
  // Missing, non-numeric and overflowing text all give the default.
  int childInt(const char* n, int def) const {
    bool ok = false;
    const int v = childText(n).toInt(&ok);
    return ok ? v : def;
  }
};

// Expects the reader on a start element and on success leaves it on the matching end element, so
// the caller's loop goes on with the next sibling. False means the input ended or broke off first,
// or was nested too deeply.
bool ReadNode(QXmlStreamReader& r, TNode& node, int depth) {
  // The root has depth 0, so 33 levels are accepted. The limit keeps a deeply nested text from
  // using up the stack through recursion.
  if (depth > 32) return false;
  node.name = r.name().toString();
  // Name and attributes are copied before the loop, because the next readNext replaces them in the
  // reader.
  node.attributes = r.attributes();
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      node.children.append(TNode());
      if (!ReadNode(r, node.children.last(), depth + 1)) return false;
    } else if (r.isCharacters()) {
      // Appended, since the parser may deliver one text in several pieces, for example around a
      // comment.
      node.text += r.text();
    } else if (r.isEndElement()) {
      return true;
    }
  }
  return false;
}

// Only the presence of a named child counts, not its text. A missing group gives 0, the same as an
// empty one.
int BitsOf(const TNode* group, const char* const* names, int count) {
  int set = 0;
  if (!group) return 0;
  for (int i = 0; i < count; ++i)
    if (group->child(names[i])) set |= 1 << i;
  return set;
}

// The comparison is exact, including case; a name not in the table gives the caller's default.
int IndexOf(const char* const* names, int count, const QString& text, int def) {
  for (int i = 0; i < count; ++i)
    if (text == QLatin1String(names[i])) return i;
  return def;
}

// Replaces the provisional type 2 given by ReadTrigger with the one the schedule element shows. If
// several are present, the first in this chain wins.
void ReadCalendar(const TNode& n, TTriggerData& t) {
  if (const TNode* day = n.child("ScheduleByDay")) {
    t.type = 2;
    t.daysInterval = static_cast<std::int16_t>(day->childInt("DaysInterval", 1));
  } else if (const TNode* week = n.child("ScheduleByWeek")) {
    t.type = 3;
    t.daysOfWeek =
        static_cast<std::int16_t>(BitsOf(week->child("DaysOfWeek"), kDayNames.data(), 7));
    t.weeksInterval = static_cast<std::int16_t>(week->childInt("WeeksInterval", 1));
  } else if (const TNode* month = n.child("ScheduleByMonth")) {
    t.type = 4;
    if (const TNode* days = month->child("DaysOfMonth")) {
      for (const TNode& d : days->children) {
        const QString v = d.text.trimmed();
        // Text that is no number gives 0, which the range check below rejects, so unusable days
        // are skipped without failing the whole definition.
        const int day = v.toInt();
        if (v.compare(u"Last", Qt::CaseInsensitive) == 0) {
          // Sets both marks for the last day, the flag and bit 31, so code that looks at either
          // one sees it.
          t.runOnLastDayOfMonth = true;
          t.daysOfMonth =
              static_cast<std::int32_t>(static_cast<std::uint32_t>(t.daysOfMonth) | (1u << 31));
        } else if (day >= 1 && day <= 31) {
          t.daysOfMonth = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.daysOfMonth) |
                                                    (1u << (day - 1)));
        }
      }
    }
    t.monthsOfYear =
        static_cast<std::int16_t>(BitsOf(month->child("Months"), kMonthNames.data(), 12));
  } else if (const TNode* dow = n.child("ScheduleByMonthDayOfWeek")) {
    t.type = 5;
    if (const TNode* weeks = dow->child("Weeks")) {
      // Week 3 sets bit 2. "Last" sets only the flag, and other values are skipped.
      for (const TNode& wk : weeks->children) {
        const QString v = wk.text.trimmed();
        const int week = v.toInt();
        if (v.compare(u"Last", Qt::CaseInsensitive) == 0)
          t.runOnLastWeekOfMonth = true;
        else if (week >= 1 && week <= 4)
          t.weeksOfMonth = static_cast<std::int16_t>(t.weeksOfMonth | (1 << (week - 1)));
      }
    }
    t.daysOfWeek = static_cast<std::int16_t>(BitsOf(dow->child("DaysOfWeek"), kDayNames.data(), 7));
    t.monthsOfYear =
        static_cast<std::int16_t>(BitsOf(dow->child("Months"), kMonthNames.data(), 12));
  } else {
    // A calendar trigger without a known schedule is kept as type 12, so writing it again gives a
    // CustomTrigger.
    t.type = 12;
  }
}

std::shared_ptr<TTriggerData> ReadTrigger(const TNode& n) {
  // The position is the stored type. The blank entries hold the places of the calendar types 2 to
  // 5 and of 10; without them the later kinds would get wrong numbers.
  static const QStringList kKinds = {QStringLiteral("EventTrigger"),
                                     QStringLiteral("TimeTrigger"),
                                     QString(),
                                     QString(),
                                     QString(),
                                     QString(),
                                     QStringLiteral("IdleTrigger"),
                                     QStringLiteral("RegistrationTrigger"),
                                     QStringLiteral("BootTrigger"),
                                     QStringLiteral("LogonTrigger"),
                                     QString(),
                                     QStringLiteral("SessionStateChangeTrigger")};
  auto t = std::make_shared<TTriggerData>();
  // An element not in the list has index -1, which the next line turns into 12, so an unknown
  // trigger stays in the list as an entry.
  t->type = n.name == u"CalendarTrigger" ? 2 : static_cast<int>(kKinds.indexOf(n.name));
  if (t->type < 0) t->type = 12;
  t->id = n.attributes.value(QStringLiteral("id")).toString();
  if (const TNode* rep = n.child("Repetition")) {
    t->repetitionInterval = rep->childText("Interval");
    t->repetitionDuration = rep->childText("Duration");
    t->stopAtDurationEnd = rep->childBool("StopAtDurationEnd", false);
  }
  t->startBoundary = n.childText("StartBoundary");
  t->endBoundary = n.childText("EndBoundary");
  t->executionTimeLimit = n.childText("ExecutionTimeLimit");
  t->enabled = n.childBool("Enabled", true);
  // This and the fields below are read for each kind, even where WriteTrigger would not write
  // them, so such values survive reading but not the next writing.
  t->randomDelay = n.childText("RandomDelay");
  t->delay = n.childText("Delay");
  t->subscription = n.childText("Subscription");
  t->userId = n.childText("UserId");
  t->stateChange = n.childText("StateChange");
  if (t->type == 2) ReadCalendar(n, *t);
  return t;
}

// Most fields pass their current value as the default, so an element missing from the text leaves
// the value of the new settings object in place.
void ReadSettings(const TNode& n, TSettingsData& s) {
  s.allowDemandStart = n.childBool("AllowStartOnDemand", s.allowDemandStart);
  if (const TNode* restart = n.child("RestartOnFailure")) {
    s.restartInterval = restart->childText("Interval");
    // Negative counts become 0 before the cast; -1 would otherwise turn into 4294967295.
    s.restartCount = static_cast<std::uint32_t>(qMax(0, restart->childInt("Count", 0)));
  }
  s.multipleInstances = IndexOf(kInstanceNames.data(), 4, n.childText("MultipleInstancesPolicy"),
                                s.multipleInstances);
  s.disallowStartIfOnBatteries =
      n.childBool("DisallowStartIfOnBatteries", s.disallowStartIfOnBatteries);
  s.stopIfGoingOnBatteries = n.childBool("StopIfGoingOnBatteries", s.stopIfGoingOnBatteries);
  s.allowHardTerminate = n.childBool("AllowHardTerminate", s.allowHardTerminate);
  s.startWhenAvailable = n.childBool("StartWhenAvailable", s.startWhenAvailable);
  s.runOnlyIfNetworkAvailable =
      n.childBool("RunOnlyIfNetworkAvailable", s.runOnlyIfNetworkAvailable);
  s.wakeToRun = n.childBool("WakeToRun", s.wakeToRun);
  s.enabled = n.childBool("Enabled", s.enabled);
  s.hidden = n.childBool("Hidden", s.hidden);
  // Unlike its neighbours this has no fallback: a missing element clears the value. The two idle
  // durations below do the same once IdleSettings is present.
  s.deleteExpiredTaskAfter = n.childText("DeleteExpiredTaskAfter");
  if (const TNode* idle = n.child("IdleSettings")) {
    s.idle->duration = idle->childText("Duration");
    s.idle->waitTimeout = idle->childText("WaitTimeout");
    s.idle->stopOnIdleEnd = idle->childBool("StopOnIdleEnd", s.idle->stopOnIdleEnd);
    s.idle->restartOnIdle = idle->childBool("RestartOnIdle", s.idle->restartOnIdle);
  }
  s.executionTimeLimit = n.childText("ExecutionTimeLimit", s.executionTimeLimit);
  s.priority = n.childInt("Priority", s.priority);
  s.runOnlyIfIdle = n.childBool("RunOnlyIfIdle", s.runOnlyIfIdle);
}

std::shared_ptr<TActionData> ReadAction(const TNode& n) {
  auto a = std::make_shared<TActionData>();
  // The reverse of the mapping in WriteAction; an unknown element is treated as Exec.
  a->type = n.name == u"ComHandler"    ? 5
            : n.name == u"SendEmail"   ? 6
            : n.name == u"ShowMessage" ? 7
                                       : 0;
  a->id = n.attributes.value(QStringLiteral("id")).toString();
  a->path = n.childText("Command");
  // Taken without trimming, unlike the other fields, because blanks at either end may be part of
  // the arguments.
  a->arguments = n.child("Arguments") ? n.child("Arguments")->text : QString();
  a->workingDirectory = n.childText("WorkingDirectory");
  return a;
}

}  // namespace

// Returns false with a message in error when the text cannot be used. The settings and idle
// objects of data must exist beforehand, since they are filled in place.
bool XmlToDefinition(const QString& xml, TDefinitionData& data, QString& error) {
  QXmlStreamReader r(xml);
  TNode root;
  while (!r.atEnd() && !r.isStartElement()) r.readNext();
  if (!r.isStartElement() || !ReadNode(r, root, 0) || root.name != u"Task") {
    // Nesting beyond the limit or a root other than Task is no parser error, so those cases get
    // the fixed message.
    error = r.hasError() ? r.errorString() : QStringLiteral("The text is no task definition.");
    return false;
  }
  while (!r.atEnd()) r.readNext();
  // The rest after the root has been read by now, so a second root element or stray text after the
  // closing tag is also refused.
  if (r.hasError()) {
    error = r.errorString();
    return false;
  }
  TDefinitionData read;
  // A missing or unknown version counts as 4, that is 1.4.
  read.settings->compatibility =
      IndexOf(kVersions.data(), 5, root.attributes.value(QStringLiteral("version")).toString(), 4);
  if (const TNode* reg = root.child("RegistrationInfo")) {
    read.date = reg->childText("Date");
    read.author = reg->childText("Author");
    read.description = reg->childText("Description");
    read.documentation = reg->childText("Documentation");
  }
  if (const TNode* triggers = root.child("Triggers"))
    for (const TNode& t : triggers->children) read.triggers.append(ReadTrigger(t));
  const TNode* principals = root.child("Principals");
  // Only the first principal is used.
  if (const TNode* p = principals ? principals->child("Principal") : nullptr) {
    read.principal.id = p->attributes.value(QStringLiteral("id")).toString();
    read.principal.userId = p->childText("UserId");
    read.principal.groupId = p->childText("GroupId");
    read.principal.displayName = p->childText("DisplayName");
    read.principal.logonType = IndexOf(kLogonNames.data(), 7, p->childText("LogonType"), 0);
    // Any run level other than the exact HighestAvailable, or none, gives the lower one.
    read.principal.runLevel = p->childText("RunLevel") == u"HighestAvailable" ? 1 : 0;
  }
  if (const TNode* s = root.child("Settings")) ReadSettings(*s, *read.settings);
  // Kept untrimmed, so the user's data comes back with its outer white space.
  read.data = root.child("Data") ? root.child("Data")->text : QString();
  if (const TNode* actions = root.child("Actions"))
    for (const TNode& a : actions->children) read.actions.append(ReadAction(a));

  // Shared parts keep their identity: the settings and idle settings objects stay.
  *data.settings->idle = *read.settings->idle;
  // The values have just been copied into the caller's idle object; now that object replaces the
  // new one before the settings are copied. Otherwise the copy would swap the pointer, and holders
  // of the old idle object would no longer see changes.
  read.settings->idle = data.settings->idle;
  *data.settings = *read.settings;
  // The same step one level up, so that the assignment below keeps the caller's settings object.
  // Triggers and actions are not kept this way: the lists then hold new objects, and pointers to
  // earlier entries no longer belong to the definition.
  read.settings = data.settings;
  data = read;
  return true;
}
