/*
 * Holds the result codes of the snapshot layer to their exact texts, log lines and exceptions.
 * Sampled codes fix the wording, codes beside them fix the gaps, and a count over fixed spans
 * notices an entry added or lost there. The same spans are read once in English and once in
 * German. Further tests follow a failed call through its three log lines into the EOleSysError it
 * raises.
 */
#include "winsched/vss_errors.h"

#include <gtest/gtest.h>

#include <QHash>

#include "foundation/system_error.h"
#include "foundation/testing/german_texts.h"

namespace {

// Doubles as the mark of a code without a text when the spans are scanned, which works only while
// the English texts are shown.
constexpr QLatin1StringView kUnknown("<Unknown error code>");

TEST(VssErrorText, EachRunOfTheTableHasItsFirstAndLastText) {
  // Texts are compared exactly, so the two blanks in that of 0x8004230F count. 0x8007000E belongs
  // to facility 7 as well, yet its fixed text is expected: the table goes before the system's
  // text.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0x00000000u, "Operation succeeded"},
      {0x00000001u, "Operation succeeded but returned \"FALSE\""},
      {0x00042309u, "VSS: asynchronous operation is pending"},
      {0x0004230Bu, "VSS: asynchronous operation has been cancelled"},
      {0x80004001u, "Not implemented"},
      {0x8000FFFFu, "Catastrophic failure"},
      {0x8001011Au,
       "No security packages are installed on this machine or the user is not logged "
       "on or there are no compatible security packages between the client and "
       "server."},
      {0x8007000Eu, "Ran out of memory"},
      {0x80042301u, "VSS: called function was in incorrect state"},
      {0x80042304u, "VSS: provider is not registered"},
      {0x80042306u, "VSS: provider had an error"},
      {0x80042308u, "VSS: specified object was not found"},
      {0x8004230Cu, "VSS: specified volume is not supported"},
      {0x8004230Fu, "VSS:  unexpected provider error"},
      {0x80042310u, "VSS: XML document is invalid"},
      {0x80042311u, "VSS: XML document is invalid"},
      {0x8004231Bu, "VSS: provider does not support the specified shadow copy type"},
      {0x8004231Du, "VSS: specified shadow copy storage association is in use"},
      {0x8004231Fu, "VSS: Insufficient storage available"},
      {0x8004232Eu, "VSS: timeout occurred while preparing a cluster shared volume"},
      {0x800423F0u, "VSS: shadow-copy set contains only a subset of the volumes"},
      {0x80042409u, "VSS: writer status is not available"},
      {0x8004240Au, "critical dynamic disk is a Virtual Hard Disk"},
      {0x80042411u, "critical volume exists on a disk which cannot be backed up by ASR"},
      {0x80042416u, "active system partition is hidden"},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(VssErrorText(static_cast<HRESULT>(code)), QLatin1String(text)) << std::hex << code;
}

TEST(VssErrorText, GapsAndOtherFacilitiesAreUnknownWhileWin32CodesTakeTheSystemText) {
  // The severity bit is part of the key: 0x00042309 and 0x0004230B have texts, while 0x80042309
  // and 0x8004230B, with the same low words, have none. 0x80042305 is a hole between two known
  // neighbours, 0x80042304 and 0x80042306.
  for (const std::uint32_t code :
       {0x80042305u, 0x80042309u, 0x8004230Bu, 0x8004231Cu, 0x8004232Fu, 0x800423EFu, 0x8004240Bu,
        0x80042410u, 0x80042417u, 0x00000002u, 0x80040000u})
    EXPECT_EQ(VssErrorText(static_cast<HRESULT>(code)), kUnknown) << std::hex << code;
  // 0x80070005 splits into facility 7 and low word 5, so the text expected is that of system error
  // 5.
  EXPECT_EQ(VssErrorText(static_cast<HRESULT>(0x80070005u)), SystemErrorText(5));
  // Without this check two empty texts would satisfy the comparison above.
  EXPECT_FALSE(SystemErrorText(5).isEmpty());
}

// Every code of the table lies in one of these spans; nothing else in them has a text.
const std::pair<std::uint32_t, std::uint32_t> kSpans[] = {{0x0u, 0x2u},
                                                          {0x00042300u, 0x00042310u},
                                                          {0x80004000u, 0x80004002u},
                                                          {0x8000FFFEu, 0x80010000u},
                                                          {0x80010110u, 0x80010120u},
                                                          {0x8007000Eu, 0x8007000Fu},
                                                          {0x80042300u, 0x80042430u}};

TEST(VssErrorText, TheTableHoldsEightyFourCodes) {
  int known = 0;
  // The upper bound is exclusive: {0x0, 0x2} covers the codes 0 and 1, and {0x8007000E,
  // 0x8007000F} a single one. The seven spans probe 343 codes in all, of which 84 must have a
  // text. A new entry inside them changes the count; one outside them needs a span of its own.
  for (const auto& [from, to] : kSpans)
    for (std::uint32_t code = from; code < to; ++code)
      known += VssErrorText(static_cast<HRESULT>(code)) != kUnknown ? 1 : 0;
  EXPECT_EQ(known, 84);
}

// A German user reads every text of the table, and the lines of a failed call, in German.
TEST(VssErrorText, EveryTextOfTheTableAndTheFailureLinesAreInGerman) {
  // The English texts have to be collected before the German ones are installed, both as the
  // reference and because the comparison with kUnknown would no longer filter the gaps afterwards.
  QHash<std::uint32_t, QString> english;
  for (const auto& [from, to] : kSpans)
    for (std::uint32_t code = from; code < to; ++code)
      if (const QString text = VssErrorText(static_cast<HRESULT>(code)); text != kUnknown)
        english.insert(code, text);
  // Stops here if the scan found too little, since the loop over this table would otherwise pass
  // without comparing anything.
  ASSERT_EQ(english.size(), 84);
  QStringList lines;
  const TGermanTexts german;
  ASSERT_TRUE(german.Built());
  // Asks only that each text differs from its English form; the exact German wording is checked on
  // the samples below.
  for (auto it = english.cbegin(); it != english.cend(); ++it)
    EXPECT_NE(VssErrorText(static_cast<HRESULT>(it.key())), it.value()) << std::hex << it.key();
  EXPECT_EQ(VssErrorText(static_cast<HRESULT>(0x80042305u)),
            QStringLiteral("<Unbekannter Fehlercode>"));
  EXPECT_EQ(OleErrorMessage(static_cast<HRESULT>(0x80042306u)),
            QStringLiteral("OLE-Fehler 80042306"));
  // The empty name makes the placeholder appear, so that its translation is covered too.
  EXPECT_THROW(CheckComCall(static_cast<HRESULT>(0x80042306u), QString(),
                            [&](const QString& s) { lines << s; }),
               EOleSysError);
  EXPECT_EQ(lines,
            (QStringList{QStringLiteral("FEHLER : COM-Aufruf \"<unbekannt>\" ist gescheitert."),
                         QStringLiteral("- Zurückgegebenes HRESULT = $80042306"),
                         QStringLiteral("- Fehlertext: VSS: beim Anbieter ist ein Fehler "
                                        "aufgetreten")}));
}

TEST(CheckComCall, SuccessCodesPassSilently) {
  QStringList lines;
  const TOutputString out = [&](const QString& s) { lines << s; };
  // All three are zero or positive as signed values; 0x0004230A has its top bit clear and
  // therefore counts as success although it is not zero.
  for (const HRESULT hr : {0, 1, 0x0004230A})
    EXPECT_NO_THROW(CheckComCall(hr, QStringLiteral("X"), out));
  EXPECT_TRUE(lines.isEmpty());
}

TEST(CheckComCall, AFailureWritesThreeLinesAndRaisesWithNameAndText) {
  struct Case {
    QString name;
    QString shown;
  };
  // An empty name is replaced before either use, so the placeholder must show in the log line and
  // in the exception's message alike.
  for (const Case& c : {Case{QStringLiteral("X"), QStringLiteral("X")},
                        Case{QString(), QStringLiteral("<unknown>")}}) {
    QStringList lines;
    try {
      CheckComCall(static_cast<HRESULT>(0x80042306u), c.name,
                   [&](const QString& s) { lines << s; });
      ADD_FAILURE() << "no exception";
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.Message(), c.shown + QStringLiteral(" (VSS: provider had an error)"));
      // A failure code is negative as an HRESULT; the cast brings it back to the unsigned form of
      // the literal.
      EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode()), 0x80042306u);
    }
    // Checked after the handler, which shows that the lines were written before the exception left
    // the call.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ERROR : COM call \"") + c.shown +
                                      QStringLiteral("\" failed."),
                                  QStringLiteral("- Returned HRESULT = $80042306"),
                                  QStringLiteral("- Error text: VSS: provider had an error")}));
  }
  // Without an output the exception still comes.
  EXPECT_THROW(CheckComCall(kHrUnexpected, QStringLiteral("Y"), nullptr), EOleSysError);
}

TEST(OleErrorMessage, SystemTextOrTheCodeInHex) {
  // This code takes the system's text of error 87, whereas 0x80042306 has facility 4 and falls
  // back to its eight hex digits.
  EXPECT_EQ(OleErrorMessage(kHrInvalidArg), SystemErrorText(87));
  EXPECT_EQ(OleErrorMessage(static_cast<HRESULT>(0x80042306u)),
            QStringLiteral("OLE error 80042306"));
}

}  // namespace
