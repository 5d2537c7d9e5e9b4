/*
 * Translates between a command-line text and the shortcut choices, in both directions. Reading
 * takes one item after another off the text, tries the options with a value first, then the plain
 * switches, and appends what neither accepts to Kept. Writing puts the controls in a fixed order
 * and Kept last. Reading resets nothing but Kept, so a choice that no item names retains the value
 * the caller passed in.
 */
#include "ui/shortcut_options.h"

#include <QStringList>
#include <array>

#include "foundation/option_abbrev.h"
#include "foundation/program_texts.h"
#include "foundation/text_fields.h"

namespace {

// Values in the order they are tested, so that an abbreviation takes the first match.
constexpr std::array<const char*, 5> kEndValues{"logoff", "restart", "shutdown", "lockdown",
                                                "hybrid"};
// Paired by index with kEndValues, so both tables must change together: "/end:s" misses "logoff"
// and "restart", matches "shutdown" at index 2 and gives saShutdown.
constexpr std::array<TShortcutAction, 5> kEndActions{
    TShortcutAction::saLogoff, TShortcutAction::saRestart, TShortcutAction::saShutdown,
    TShortcutAction::saLockdown, TShortcutAction::saHybrid};
constexpr std::array<const char*, 2> kSuspendValues{"standby", "hibernate"};
constexpr std::array<TShortcutAction, 2> kSuspendActions{TShortcutAction::saSleep,
                                                         TShortcutAction::saHibernate};
constexpr std::array<const char*, 5> kPromptValues{"quiet", "wait", "error", "delay", "silent"};
// Paired by index with kPromptValues, in test order, which differs from the order of the enum.
constexpr std::array<TShortcutPrompt, 5> kPrompts{
    TShortcutPrompt::spQuiet, TShortcutPrompt::spWait, TShortcutPrompt::spError,
    TShortcutPrompt::spDelay, TShortcutPrompt::spSilent};

// The index of the first of values that value abbreviates; -1 when none (or empty).
template <std::size_t N>
int ValueIndex(const QString& value, const std::array<const char*, N>& values) {
  // Without a value, as in "/prompt:", there is no match, and the choice keeps its value.
  if (value.isEmpty()) return -1;
  for (std::size_t i = 0; i < N; ++i)
    if (IsOptionAbbrev(value, QLatin1String(values[i]))) return static_cast<int>(i);
  return -1;
}

// Reads the options that take a value; false when item is none of them.
bool ParseValueOption(QString item, TShortcutChoices& choices) {
  // CutOptionName leaves just the value in item. As item is a copy, the caller still has the whole
  // option text for Kept.
  if (CutOptionName(item, QStringLiteral("end"))) {
    const int i = ValueIndex(item, kEndValues);
    // An unknown value leaves Action alone, yet the function still returns true, so the item does
    // not reach Kept.
    if (i >= 0) choices.Action = kEndActions[i];
  } else if (CutOptionName(item, QStringLiteral("suspend"))) {
    const int i = ValueIndex(item, kSuspendValues);
    if (i >= 0) choices.Action = kSuspendActions[i];
  } else if (CutOptionName(item, QStringLiteral("prompt"))) {
    const int i = ValueIndex(item, kPromptValues);
    if (i >= 0) choices.Prompt = kPrompts[i];
  } else if (CutOptionName(item, QStringLiteral("erractions"))) {
    bool ok = false;
    const int mask = item.toInt(&ok);
    // Returning false passes a mask that is negative or no number back to ParseShortcutOption,
    // which keeps the text: "/erractions:x" becomes " -erractions:x".
    if (!ok || mask < 0) return false;
    choices.ErrActions = mask;
  } else {
    return false;
  }
  return true;
}

}  // namespace

QString ShortcutPromptOption(TShortcutPrompt prompt) {
  // Indexed by the enum's numbers, not in the test order of kPromptValues: spDelay is 1 and must
  // find "delay" there.
  static const std::array<const char*, kShortcutPromptCount> kOptions{"quiet", "delay", "wait",
                                                                      "error", "silent"};
  return QStringLiteral("prompt:") + QLatin1String(kOptions[static_cast<int>(prompt)]);
}

QString ShortcutActionOption(TShortcutAction action) {
  static const std::array<const char*, kShortcutActionCount> kOptions{"",
                                                                      "suspend:standby",
                                                                      "suspend:hibernate",
                                                                      "end:logoff",
                                                                      "end:restart",
                                                                      "end:shutdown",
                                                                      "end:lockdown",
                                                                      "end:hybrid"};
  return QLatin1String(kOptions[static_cast<int>(action)]);
}

void ParseShortcutOption(const QString& item, TShortcutChoices& choices) {
  if (!item.startsWith(QLatin1Char('/')) && !item.startsWith(QLatin1Char('-'))) return;
  const QString option = item.mid(1);
  if (ParseValueOption(option, choices)) return;
  if (!option.contains(QLatin1Char(':'))) {
    if (IsOptionAbbrev(option, QStringLiteral("hide"))) {
      choices.Hide = true;
      return;
    }
    // Whole names only: short forms of these belong to other options.
    if (option.compare(QStringLiteral("parallel"), Qt::CaseInsensitive) == 0) {
      choices.Parallel = true;
      return;
    }
    if (option.compare(QStringLiteral("noaction"), Qt::CaseInsensitive) == 0) {
      choices.Changeable = false;
      return;
    }
  }
  // The leading "/" or "-" was cut off above, so a kept option is written with "-" whichever it
  // had. The dash is added before quoting and so stands inside the quotes.
  choices.Kept += u' ' + QuoteIfBlank(u'-' + option);
}

void ParseShortcutOptions(const QString& options, TShortcutChoices& choices) {
  choices.Kept.clear();
  QString rest = options.trimmed();
  while (!rest.isEmpty()) {
    // Takes the item off the front of rest, which is what brings the loop to its end.
    const QString item = ReadNextQuotedStr(rest, QLatin1Char(' '), QLatin1Char('"'));
    if (!item.isEmpty()) ParseShortcutOption(item, choices);
    rest = rest.trimmed();
  }
}

QString ShortcutOptionsText(const TShortcutChoices& choices) {
  QString text = AddOption(ShortcutPromptOption(choices.Prompt));
  if (choices.Parallel) text += AddOption(QStringLiteral("parallel"));
  if (choices.Hide) text += AddOption(QStringLiteral("hide"));
  // With parallel runs a false Changeable is not written, so reading the text into fresh choices
  // gives true again.
  if (!choices.Changeable && !choices.Parallel) text += AddOption(QStringLiteral("noaction"));
  if (choices.Action != TShortcutAction::saNone)
    text += AddOption(ShortcutActionOption(choices.Action));
  if (choices.ErrActions > 0)
    text += AddOptionValue(QStringLiteral("erractions"), QString::number(choices.ErrActions));
  // Kept brings its own leading blank for each option, so it is appended as it is.
  return text + choices.Kept;
}
