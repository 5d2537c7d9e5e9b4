#pragma once
// Whether the two entries of the encryption-password question may be taken: equal, and
// either empty (no encryption, which the run confirms separately) or at least the
// minimum length. A short first entry is reported before a mismatch, so that the user
// first learns what a usable password needs.
#include <QString>

enum class TCryptPwdCheck { cpOk, cpTooShort, cpMismatch };

TCryptPwdCheck CheckCryptPwd(const QString& first, const QString& second, int minLen);
