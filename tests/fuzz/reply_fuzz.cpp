// What FTP and SMTP servers reply: the bytes, cut into lines as the clients cut them,
// are put together into replies by both grammars, and each finished reply's text is
// read as the FTP client reads it (the passive-mode port, the folder of a 257 reply).
#include <cstdlib>

#include "engine/net/ftp_reply_text.h"
#include "engine/net/reply_assembler.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

void ReadReplies(const QList<QByteArray>& lines, TReplyGrammar grammar) {
  TReplyAssembler reply(grammar);
  for (QByteArray line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    if (reply.Add(QString::fromUtf8(line)) != TReplyAssembler::TState::Done) continue;
    if (reply.Code() < 0 || reply.Code() > 999 || reply.Lines().isEmpty()) std::abort();
    const QString text = reply.Lines().join(u' ');
    for (const bool extended : {false, true})
      if (const auto port = PassivePort(text, extended); port && *port == 0) std::abort();
    (void)QuotedReplyPath(text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QList<QByteArray> lines = FuzzBytes(data, size).split('\n');
  ReadReplies(lines, TReplyGrammar::Ftp);
  ReadReplies(lines, TReplyGrammar::Smtp);
  return 0;
}
