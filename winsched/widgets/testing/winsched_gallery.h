#pragma once
// The scheduled-task dialogs in the gallery (tests/support/widgets/gallery.h).
class TGallery;

void RegisterWinschedGallery(TGallery& gallery);
