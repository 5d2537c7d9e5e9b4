#pragma once
// What a tool run does with the answer to its password question (IRunUi::
// QueryRunPassword): go on with the password, skip the one file, stop the whole run, or
// report the file as failed because nobody could answer. Stopping is not a skip: the
// run ends as cancelled by the user.
#include <cstdint>

enum class TPwdAnswer : std::uint8_t { paGo = 0, paSkip = 1, paStop = 2, paNoAnswer = 3 };

// The decision for a QueryRunPassword result; an answer it does not know skips.
TPwdAnswer PasswordAnswer(int queryResult);
