#pragma once
// The flat progress bar of the progress, status and download windows: a filled share
// between Min and Max (npsNormal), or, when the amount of work is unknown, a block that
// moves back and forth (npsReverse) or runs through the bar (npsContinuous), moved
// by its own timer (Start, Stop, Pause) or, in the nudge state, by the caller's own
// loop (one step every Interval + 1 calls of Nudge). Main thread.
#include <QColor>
#include <QTimer>
#include <QWidget>

enum class TNewProgressBarStyle : std::uint8_t { npsNormal = 0, npsReverse = 1, npsContinuous = 2 };
enum class TProgressStatus : std::uint8_t { psOn = 0, psOff = 1, psNudge = 2 };

class TNewProgressBar final : public QWidget {
  Q_OBJECT

 public:
  explicit TNewProgressBar(QWidget* parent = nullptr);

  void SetMin(int min);
  void SetMax(int max);
  void SetPosition(int position);
  int Position() const { return m_position; }
  // A new style resets the bar.
  void SetStyle(TNewProgressBarStyle style);
  TNewProgressBarStyle Style() const { return m_style; }
  void SetBarColor(const QColor& color);
  void SetBackColor(const QColor& color);
  // Transparent: the background is the parent's colour, not BackColor.
  void SetTransparent(bool transparent);
  // Not flat: a highlight line on the right and bottom edges.
  void SetFlat(bool flat);
  void SetBorder(int border);
  void SetBarWidth(int width);
  void SetInterval(int ms);
  int Increment = 2;

  // npsNormal: position 0 and the timer stopped; the moving styles start their block
  // at the left and the timer.
  void Reset();
  void Start() { SetProgressStatus(TProgressStatus::psOn); }
  void Stop() { SetProgressStatus(TProgressStatus::psOff); }
  // The timer runs exactly in psOn; entering psNudge clears the nudge count.
  void SetProgressStatus(TProgressStatus status);
  TProgressStatus ProgressStatus() const { return m_status; }
  // Halts or resumes the timer, whatever the state.
  void Pause(bool paused);
  // In psNudge: one animation step every Interval + 1 calls.
  void Nudge();
  // The animation position in pixels.
  int AnimationPositionForTests() const { return m_current; }
  bool TimerActiveForTests() const { return m_timer.isActive(); }

  QSize sizeHint() const override { return {151, 11}; }

 Q_SIGNALS:
  // After every animation step.
  void Incremented();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Step();

  int m_min = 0;
  int m_max = 100;
  int m_position = 0;
  int m_border = 1;
  int m_barWidth = 50;
  bool m_flat = true;
  bool m_transparent = true;
  bool m_forward = true;
  QColor m_barColor = QColor(0, 112, 160);
  QColor m_backColor;
  TNewProgressBarStyle m_style = TNewProgressBarStyle::npsNormal;
  TProgressStatus m_status = TProgressStatus::psOff;
  QTimer m_timer;
  int m_current = 0;
  int m_nudges = 0;
};
