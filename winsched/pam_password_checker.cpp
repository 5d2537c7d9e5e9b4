/*
 * Checks a user's password through PAM: CheckPassword hands the UTF-8 password over as
 * conversation data, and Converse returns it when PAM asks.
 */
#include "winsched/pam_password_checker.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

namespace {

// Answers PAM's questions: the password for a hidden prompt, nothing for the others.
int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
  // PAM releases the replies with free(), hence calloc and strdup. Zeroed entries leave the other
  // prompts without an answer.
  auto* answers =
      static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
  if (!answers) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i)
    if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF)
      answers[i].resp = ::strdup(static_cast<const char*>(data));
  *responses = answers;
  return PAM_SUCCESS;
}

}  // namespace

bool TPamPasswordChecker::CheckPassword(const QString& user, const QString& password) {
  QByteArray secret = password.toUtf8();
  const QByteArray name = user.toUtf8();
  const pam_conv conversation{&Converse, secret.data()};
  pam_handle_t* handle = nullptr;
  bool ok = false;
  if (pam_start("korvane", name.constData(), &conversation, &handle) == PAM_SUCCESS) {
    // The account check runs only once the password is accepted; both must succeed.
    ok = pam_authenticate(handle, PAM_SILENT) == PAM_SUCCESS &&
         pam_acct_mgmt(handle, PAM_SILENT) == PAM_SUCCESS;
    pam_end(handle, PAM_SUCCESS);
  }
  // Wiped only now, because Converse reads this buffer during the calls above.
  secret.fill('\0');
  return ok;
}
