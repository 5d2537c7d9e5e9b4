/*
 * Checks FindText on small texts held in memory, whose byte offsets are written out beside them.
 * Check runs a table of cases over one text and one decoder and compares both ends of each hit.
 * The tests go from ASCII text to characters of several bytes, then to bytes that look like a
 * match inside another character, and end with cancelling and progress on a text longer than one
 * search piece.
 */
#include "ui/widgets/text_search.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

TTextBytes Bytes(const QByteArray& bytes) {
  return TTextBytes(std::make_shared<TMemoryBytes>(bytes), 0);
}

// An empty hit in a case stands for no hit, as TFindHit starts out with -1 at both ends.
struct TCase {
  QString text;
  qint64 from;
  TFindHit hit;
  bool backward = false;
  bool caseSensitive = false;
  bool wholeWords = false;
  bool lineStart = false;
};

void Check(const QByteArray& bytes, const TLineDecoder& decoder, const std::vector<TCase>& cases) {
  const TTextBytes text = Bytes(bytes);
  for (const TCase& c : cases) {
    // Filled by position, so the order here must stay that of the fields in TFindRequest; the four
    // flags are all bool and a swap would compile.
    TFindRequest request{c.text, c.from, c.backward, c.caseSensitive, c.wholeWords, c.lineStart};
    const TFindHit hit = FindText(text, decoder, request);
    EXPECT_EQ(hit.start, c.hit.start)
        << c.text.toStdString() << " from " << c.from << (c.backward ? " back" : "");
    EXPECT_EQ(hit.end, c.hit.end) << c.text.toStdString() << " from " << c.from;
  }
}

TEST(TextSearch, ForwardOrBackWithCaseWholeWordsAndLineStarts) {
  // Offsets: Error0 errors6 ERROR13 \r18 \n19 error20 (end 25).
  const QByteArray text = "Error errors ERROR\r\nerror";
  // Backward from 20 gives 13, as a hit that begins at the limit itself does not count. With whole
  // words, 6 is passed over because an s follows it.
  Check(text, TLineDecoder(),
        {
            {"error", 0, {0, 5}},
            {"error", 1, {6, 11}},
            {"error", 0, {6, 11}, false, true},
            {"error", 1, {13, 18}, false, false, true},
            {"error", 0, {20, 25}, false, true, true},
            {"error", 20, {13, 18}, true},
            {"error", 13, {0, 5}, true, false, true},
            {"error", 0, {}, true},
            {"error", 21, {}},
            {"error", 1, {20, 25}, false, false, false, true},  // only at a line's start
            {"error", 25, {20, 25}, true, false, false, true},
            {"ROR\r\ner", 0, {}},  // no hit spans lines
            {"", 0, {}},
            {"rror", 25, {21, 25}, true},  // a hit may end at the text's end
        });
}

TEST(TextSearch, OffsetsAreBytesAndNonAsciiTextIsFoundLineByLine) {
  // Offsets: K0 ö1-2 l3 n4 \n5 Ö6-7 l8 \n9 ö10-11 (end 12).
  const QByteArray text = "K\xC3\xB6ln\n\xC3\x96l\n\xC3\xB6";
  // A hit on two characters is three bytes long here, since ö takes two. Starting at 2, in the
  // middle of the first ö, leaves that one behind and finds the next at 6.
  Check(text, TLineDecoder(),
        {
            {QStringLiteral(u"\u00F6l"), 0, {1, 4}},
            {QStringLiteral(u"\u00F6l"), 2, {6, 9}},  // case is ignored for any letter
            {QStringLiteral(u"\u00F6l"), 2, {}, false, true},
            {QStringLiteral(u"\u00F6"), 12, {10, 12}, true},
            {QStringLiteral(u"\u00F6"), 10, {6, 8}, true},
            {"ln", 0, {3, 5}},
            {"l", 12, {8, 9}, true},
        });
  // The same bytes read as 850: two characters stand where each "ö" stood.
  Check(text, TLineDecoder({TTextKind::kCodePage, 850, 0}),
        {{QStringLiteral(u"\u251C\u00C2l"), 0, {1, 4}}, {"ln", 4, {}}});
}

TEST(TextSearch, AsciiFoundAmongBytesIsConfirmedWhereCharactersBegin) {
  // In Shift-JIS "\x83\x41" is one character whose second byte is "A".
  const QByteArray text = "\x83\x41 xA";
  // The byte at 1 equals "A" but is half of a character. Forward goes on to the real one at 4;
  // backward from 4 has nothing else to offer and finds none.
  Check(text, TLineDecoder({TTextKind::kCodePage, 932, 0}), {{"A", 0, {4, 5}}, {"A", 4, {}, true}});
}

TEST(TextSearch, ACancelledSearchFindsNothingAndProgressIsTold) {
  // Nine megabytes span more than two pieces of four. The first two hold no match and report 0 and
  // about 0.44; the third has the hit and reports nothing, hence the limits below.
  QByteArray text(qint64{9} << 20, 'x');
  text.append("\n  *** Error\n");
  const TTextBytes bytes = Bytes(text);
  std::atomic<bool> cancel{true};
  TFindRequest request{"***", 0};
  EXPECT_EQ(FindText(bytes, TLineDecoder(), request, &cancel), TFindHit{});
  cancel = false;
  std::vector<double> told;
  const TFindHit hit =
      FindText(bytes, TLineDecoder(), request, &cancel, [&told](double d) { told.push_back(d); });
  EXPECT_EQ(hit.start, text.size() - 10);
  ASSERT_GE(told.size(), 2u);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_GT(told.back(), 0.4);
  request.backward = true;
  request.from = text.size() - 10;
  request.text = "xx";
  // The run of x ends 13 bytes before the text's end, so its last pair begins at size - 15.
  EXPECT_EQ(FindText(bytes, TLineDecoder(), request).start, text.size() - 15);
}

}  // namespace
