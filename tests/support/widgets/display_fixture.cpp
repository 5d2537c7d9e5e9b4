#include "tests/support/widgets/display_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/x_server_options.h"

namespace {

// Reads the display number that Xvfb writes to the pipe once it accepts clients.
// Empty when the server ends or stays silent for 20 seconds.
QByteArray ReadDisplayNumber(int fd) {
  QByteArray number;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) return {};
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    if (c == '\n') return number;
    number.append(c);
  }
}

void UseOffscreen(const char* why) {
  std::fprintf(stderr, "display fixture: %s; windows are drawn offscreen\n", why);
  qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace

TDisplayFixture::TDisplayFixture(int width, int height) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    UseOffscreen("no pipe for the X server");
    return;
  }
  // The arguments are made before the fork: the child only calls what is safe there.
  std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1])};
  for (const QString& option : XServerOptions(QStringLiteral("%1x%2x24").arg(width).arg(height)))
    args.push_back(option.toStdString());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The server ends with the program that started it, even when that one crashes,
    // and keeps none of its output channels (ctest waits for them to close).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    fcntl(fds[1], F_SETFD, 0);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  const int rc = pid < 0 ? errno : 0;
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    UseOffscreen("Xvfb cannot be started");
    return;
  }
  const QByteArray number = ReadDisplayNumber(fds[0]);
  close(fds[0]);
  if (number.isEmpty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    UseOffscreen("Xvfb did not report a display");
    return;
  }
  m_pid = pid;
  m_display = QStringLiteral(":") + QString::fromLatin1(number);
  qputenv("DISPLAY", m_display.toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("WAYLAND_DISPLAY");
}

TDisplayFixture::~TDisplayFixture() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
}
