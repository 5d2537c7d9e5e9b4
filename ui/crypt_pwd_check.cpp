/*
 * Decides from equality and length alone; two empty entries pass whatever minLen is.
 */
#include "ui/crypt_pwd_check.h"

TCryptPwdCheck CheckCryptPwd(const QString& first, const QString& second, int minLen) {
  if (first == second && (first.isEmpty() || first.size() >= minLen)) return TCryptPwdCheck::cpOk;
  return first.size() < minLen ? TCryptPwdCheck::cpTooShort : TCryptPwdCheck::cpMismatch;
}
