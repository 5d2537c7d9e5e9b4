#pragma once
// Finding a text in a shown file, forward or backward, with or without case, as a whole
// word or only at a line's start, without decoding more than it must: ASCII text in a
// code page that spells ASCII with its own bytes is looked for among the bytes, and only
// the lines of candidates are decoded to confirm them; other text is looked for line by
// line. A hit never spans lines. Runs on any thread; a large file is searched on a
// worker that a user may cancel.
#include <QString>
#include <atomic>
#include <functional>

#include "ui/widgets/line_decoder.h"
#include "ui/widgets/text_bytes.h"

struct TFindRequest {
  QString text;
  // Forward: hits that begin at or after from; backward: hits that begin before it.
  qint64 from = 0;
  bool backward = false;
  bool caseSensitive = false;
  bool wholeWords = false;  // neither neighbour of the hit is a letter or digit
  bool lineStart = false;   // the hit begins its line
};

// The bytes of a hit; start -1 when there is none.
struct TFindHit {
  qint64 start = -1;
  qint64 end = -1;

  friend bool operator==(const TFindHit&, const TFindHit&) = default;
};

// Looks for request.text in text decoded by decoder. No hit for an empty text or one
// with a line break, or when cancel (may be null) turns true meanwhile; progress (may be
// empty) hears the share of the way done, 0 to 1, now and then.
TFindHit FindText(const TTextBytes& text, const TLineDecoder& decoder, const TFindRequest& request,
                  const std::atomic<bool>* cancel = nullptr,
                  const std::function<void(double)>& progress = {});
