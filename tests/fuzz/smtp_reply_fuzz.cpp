// What an SMTP server sends in a whole session, as the client reads it: the input, cut
// into the pieces in which it arrives at each kFuzzPartMark, is appended piece by piece
// to the reply reader and taken line by line, as TSmtpClient does. Every reply stays
// within the reader's bounds, and so do the bytes it holds between reads; a reply
// refused as too long ends the session, as it ends the client's.
#include <cstdlib>

#include "engine/net/smtp_reply_reader.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Takes what the reader holds; false when the session ends.
bool TakeLines(TSmtpReplyReader& reader) {
  using TState = TSmtpReplyReader::TState;
  QString line;
  for (;;) {
    switch (reader.Next(line)) {
      case TState::Line:
      case TState::Invalid:
        continue;
      case TState::Done: {
        Check(reader.Code() >= 0 && reader.Code() <= 999);
        Check(!reader.Lines().isEmpty() && reader.Lines().size() <= TSmtpReplyReader::kMaxLines);
        qsizetype text = 0;
        for (const QString& l : reader.Lines()) text += l.size();
        Check(text <= TSmtpReplyReader::kMaxBytes);
        continue;
      }
      case TState::NeedMore:
        Check(reader.Pending() < kMaxReplyLine);
        return true;
      case TState::LineTooLong:
      case TState::ReplyTooLong:
        return false;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TSmtpReplyReader reader;
  for (const QByteArray& piece : FuzzParts(FuzzBytes(data, size))) {
    reader.Append(piece.constData(), piece.size());
    if (!TakeLines(reader)) break;
  }
  return 0;
}
