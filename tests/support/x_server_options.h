#pragma once
// The options of every private X server (Xvfb) the tests start, after its -displayfd.
// Our windows are painted without OpenGL, and the server's GLX extension alone costs
// more than half of its start-up (it loads a software renderer), so it is left out.
#include <QString>
#include <QStringList>

// geometry: the screen as "<width>x<height>x<depth>".
inline QStringList XServerOptions(const QString& geometry) {
  return {QStringLiteral("-screen"),   QStringLiteral("0"),   geometry,
          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-extension"),
          QStringLiteral("GLX")};
}
