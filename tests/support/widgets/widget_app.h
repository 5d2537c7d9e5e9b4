#pragma once
// The look that widget tests and the gallery pin, so that measured sizes and pictures
// do not depend on the machine's desktop settings.
class QApplication;

// The Fusion style and DejaVu Sans at 9 points as the application font.
void PinWidgetLook(QApplication& app);
