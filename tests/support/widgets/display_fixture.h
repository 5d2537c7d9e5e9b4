#pragma once
// A display of its own for a program that shows windows in tests or in the gallery:
// a private X server (Xvfb) started with -displayfd, so that the server picks a free
// display number and parallel test programs never collide. The constructor sets
// DISPLAY and QT_QPA_PLATFORM=xcb before the QApplication exists; the destructor stops
// the server by its process id. Where Xvfb cannot start, the windows are drawn by Qt's
// offscreen platform instead, and the fixture says so on standard error.
//
// Main thread only, made once per program before the QApplication.
#include <sys/types.h>

#include <QString>

class TDisplayFixture final {
 public:
  // width and height: the screen in device pixels (the gallery at scale 2 needs more).
  explicit TDisplayFixture(int width = 1920, int height = 1200);
  ~TDisplayFixture();
  TDisplayFixture(const TDisplayFixture&) = delete;
  TDisplayFixture& operator=(const TDisplayFixture&) = delete;

  // True when the windows go to a real X server.
  bool hasServer() const { return m_pid > 0; }
  // ":N" of the server, empty without one.
  QString display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  QString m_display;
};
