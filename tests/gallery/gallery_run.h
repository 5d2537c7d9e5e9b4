#pragma once
// One pass of the gallery over the registered windows: each sample in each language
// and look is built, shown on the gallery's display, saved as a picture (when a
// folder for pictures is given) and checked; a contact sheet per look and language
// puts the pictures side by side. Main thread, inside a QApplication.
#include <QString>
#include <QStringList>

#include "tests/support/widgets/gallery.h"

struct TGalleryOptions {
  QString outDir;      // pictures, contact sheets and findings.txt go here
  QString folder;      // only samples of this folder; empty: all
  QString localeDir;   // the built message catalogues (locale/<code>/LC_MESSAGES)
  int scale = 1;       // the device pixels per pixel of the run (set before the application)
  bool check = false;  // check each window in the light look
  // Only what the checks need: the light look, pictures of the windows with findings,
  // no contact sheets.
  bool faultsOnly = false;
};

// The findings of the checks, one line each ("de/ui/msg-info: ...").
QStringList RunGallery(const TGallery& gallery, const TGalleryOptions& options);
