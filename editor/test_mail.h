#pragma once
// The test mail of the mail settings: a short message with the settings as typed, to
// every address of the recipient list, through the program's mailer, with the session
// log switched on for the time of the test (AUTH lines hidden, as the mailer writes
// it). The server's certificate is checked as for every report mail. UI thread: the
// send blocks while the event loop runs between its steps.
#include <QString>

#include "engine/net/sendrix.h"
#include "task/mail_data.h"

struct TTestMailOutcome {
  bool Sent = false;
  QString Text;  // the failure with the mailer's errors, or to whom the mail went
};

// Fills mailer from data (all recipients, whatever their kind) and sends; logFile
// receives the session log.
TTestMailOutcome SendTestMail(TSendrix& mailer, const TMailData& data, const QString& logFile);
