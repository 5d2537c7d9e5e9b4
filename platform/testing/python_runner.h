#pragma once
// Runs Debian's Python (/usr/bin/python3, which has the modules the tests rely on,
// such as cryptography): the independent peer that checks the files and streams we
// write.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/testing/peer_tool.h"

using TPythonResult = TToolResult;

// Runs `script` (the program's text) with `args` as sys.argv[1:] and `input` on its
// standard input.
TPythonResult RunPython(const QString& script, const QStringList& args = {},
                        const QByteArray& input = {});
// The same for a script file.
TPythonResult RunPythonFile(const QString& file, const QStringList& args = {},
                            const QByteArray& input = {});
