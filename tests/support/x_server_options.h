#pragma once
// The options of every private X server (Xvfb) the tests start, after its -displayfd.
// Our windows are painted without OpenGL, and the server's GLX extension alone costs
// more than half of its start-up (it loads a software renderer), so it is left out.
// The server is never reset: by default it resets whenever its last client leaves, and a
// program connecting during that reset (a test that starts one program after another,
// each stopped before the next, with only short-lived xdotool clients between) was
// refused with "could not connect to display".
#include <QString>
#include <QStringList>

// geometry: the screen as "<width>x<height>x<depth>".
inline QStringList XServerOptions(const QString& geometry) {
  return {QStringLiteral("-screen"),   QStringLiteral("0"),       geometry,
          QStringLiteral("-nolisten"), QStringLiteral("tcp"),     QStringLiteral("-extension"),
          QStringLiteral("GLX"),       QStringLiteral("-noreset")};
}
