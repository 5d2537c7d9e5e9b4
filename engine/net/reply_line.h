#pragma once
// The longest reply line that the clients of a control connection (FTP, SMTP) accept,
// line end included. A server that sends more without a line end is broken or
// hostile: the session ends with an error instead of holding an ever longer line.
#include <QtGlobal>

inline constexpr qsizetype kMaxReplyLine = 65536;
