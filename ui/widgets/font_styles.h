#pragma once
// A font's bold, italic, underline and strike-out as the style set that settings files
// store, and back. Any thread.
#include <QFont>

#include "foundation/settings_types.h"

inline TFontStyles FontStylesOf(const QFont& font) {
  TFontStyles styles;
  if (font.bold()) styles.insert(TFontStyle::fsBold);
  if (font.italic()) styles.insert(TFontStyle::fsItalic);
  if (font.underline()) styles.insert(TFontStyle::fsUnderline);
  if (font.strikeOut()) styles.insert(TFontStyle::fsStrikeOut);
  return styles;
}

inline void ApplyFontStyles(QFont& font, TFontStyles styles) {
  font.setBold(styles.contains(TFontStyle::fsBold));
  font.setItalic(styles.contains(TFontStyle::fsItalic));
  font.setUnderline(styles.contains(TFontStyle::fsUnderline));
  font.setStrikeOut(styles.contains(TFontStyle::fsStrikeOut));
}
