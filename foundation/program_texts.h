#pragma once
// Texts the suite writes into logs, status lines, summaries and command lines, built
// the same way everywhere, and the two tests on interaction modes that decide whether
// a run may ask the user. Texts that the user reads go through the message catalogue;
// option fragments and the readable suffixes of settings values are fixed.
//
// Pure apart from the program-wide state they name (date and time patterns, the log
// setting); any thread may call them once that state is set up.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "foundation/date_time.h"
#include "foundation/settings_types.h"
#include "platform/volume_system.h"

class TMemIniFile;

// iaQuiet and iaQuietError: nobody is asked.
bool IsQuietMode(TInteraction mode);
// iaPrompt, iaErrorPrompt and iaQuietError: errors are put to the user.
bool IsErrorPromptMode(TInteraction mode);

// The text of a program exit code with "!" at its end: 1 "Task not found",
// 2 "Destination path not found", 3 "Source directory not found", 4 "Errors during
// backup", 5 "The backup was aborted by the user or due to an error", 6 "Invalid
// task configuration", any other code "Unexpected error". Translated.
QString BackupResultText(int code);
// A pattern with one "%s" for the folder: "Directory "%s" not found!" for the error
// codes 2 and 3, else "Error accessing directory: "%s"".
QString DirErrorMessage(std::uint32_t errorCode);
// A pattern for log lines with three "%s" (source, detail, destination), such as
// "Compressing and encrypting of "%s" (%s) to "%s"".
QString ActionDescription(bool restoring, bool compressed, bool encrypted);
// What happens to the file that the progress window shows while it is backed up, such
// as "is being compressed and encrypted": no placeholders, the file's name stands apart.
QString ActionHint(bool compressed, bool encrypted);

// "No files", "1 file" or "%u files" (grouped digits above 9999), in parentheses
// with a leading blank when inParens.
QString FileCountStr(std::int64_t count, bool inParens);
// "%u of %u files copied (%s of %s)" with the two counts and the two size texts.
QString CopyProgressStr(std::int64_t copiedFiles, std::int64_t allFiles, std::int64_t copiedSize,
                        std::int64_t allSize);
// "no " for 0, else the number and its English ending: "1st ", "2nd ", "3rd ", "4th ",
// "11th ", "12th ", "13th ", "21st ", "111th ", ... (German "21. "); always ends with a blank.
QString OrdinalStr(int n);
// The heading of automatic schedule number (counted from 1) that runs taskName, as the
// list of automatic backups shows it: "Schedule 2, backup task: Home". One translatable
// text, so that each language orders the number and the name its own way.
QString ScheduleHeading(int number, const QString& taskName);
// The short day names of the set (bit 0 Monday .. bit 6 Sunday) joined by ",".
QString WeekdaysToStr(std::uint32_t weekdays);
// "yyyy-mm-dd hh:nn:ss"; "Invalid timestamp" before 1899-12-31 or from 2500-01-01 on.
QString TimeStampToStr(TDateTime dt);
// The program's date pattern, a blank and its short time pattern; empty before 2000.
QString DateTimeToShortStr(TDateTime dt);
// " ; yyyy-mm-dd", the readable part after a day number in settings files; empty
// for 0 or less.
QString DateSuffixStr(TDateTime dt);
// -1, 0 or 1 as the date-time of text1 is before, equal to or after that of text2.
// The texts are in the program's date and time patterns (with or without seconds, or
// a date alone); a text that is no date-time counts as 0.
int CompareDateTimeStr(const QString& text1, const QString& text2);
// "<ohne>" for an empty extension or "."; else the extension without its leading ".".
QString ExtensionDisplay(const QString& ext);
// Indent of log lines: "     -> " for kind 3, else six blanks.
QString IndentMark(int kind);
// The item of the comma-separated text that holds the (0-based) position.
QString ExtractListItem(const QString& text, qsizetype pos);
// "Verify task", "Restore task", "Cleanup task" or "Backup task" by the extension of
// the first file (vfj, rsj, cuj, any other).
QString TaskKindName(const QStringList& taskFiles);

// Program identity. The program title is the internal name read from the program's
// version block (the product name before that).
// title + " - " + text (when given) + " [" + the task file's name + "]" (when given).
QString GetCaptionWithTask(const QString& text, const QString& taskFile);
// "User name: " + the logon name of the process's user.
QString UserNameLine();
// " - 64-bit" or " - 32-bit", by the process.
QString BitnessSuffix();
// title + BitnessSuffix, then for parts > 0 " (" + the version text with that many
// dotted parts + ")".
QString ProgramTitleWithBuild(int parts);
// The copyright line of the about box and the log header: the product's years and
// the maker's name; the second form adds the maker's address on a second line.
QString MakerNoticeLine();
QString MakerNoticeAddress();

// Command-line fragments for starting other instances and companion programs. The
// suite writes its own options with "-".
// " -" + option.
QString AddOption(const QString& option);
// A blank and "-option:value", in double quotes (inner ones doubled) when it holds a
// blank.
QString AddOptionValue(const QString& option, const QString& value);
QString AddOptionNumber(const QString& option, std::int64_t number);

// A summary of a backup task file: one line per enabled source folder (two blanks
// and its path, in the volume-label form when it names a volume), then the total
// count and size; "No directory specified!" when it has no source folders. Source
// folders that were never scanned add nothing to the totals.
QString TaskSummary(const TMemIniFile& taskFile,
                    const IVolumeSystem& volumes = DefaultVolumeSystem());
// The backup or synchronisation mode of a task file, such as "Backup mode: Incremental".
QString TaskModeSummary(const TMemIniFile& taskFile);
// 1 "Full (new)", 2 "Differential", 3 "Incremental", other "Update".
QString BackupModeName(int n);
// 1 "All files", 2 "Selected files, retain other", 3 "Selected files, delete other",
// other "Off".
QString SyncModeName(int n);
// The name of a destination layout 0..7, with " (<= size)" for zip layouts when
// maxZipSize is above 0.
QString DestinationModeText(int layout, std::int64_t maxZipSize);

// The level name of a log mode ("Off", "Short", "Long", "Verbose") with its option
// letters in parentheses: W (short, warnings), S (long, skipped files), E (error
// summary), P (print).
QString LogModeText(int mode);
// The global log setting's bits 0x47 when it has kindBit (8 verify, 16 restore,
// 32 clean-up); 0 (no log for that kind) otherwise.
int GetLogModeBits(int kindBit);
