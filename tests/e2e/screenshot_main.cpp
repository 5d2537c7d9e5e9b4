// kv_screenshot FILE: writes a PNG picture of the whole screen of the X server that
// DISPLAY names, for the pictures the desktop tests leave in the gallery folder. Exit
// code 0 when the picture was written.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  return screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
