#pragma once
// The sample set-ups of kvplaner's window for the gallery (tests/support/widgets/gallery.h).
class TGallery;

void RegisterPlanerGallery(TGallery& gallery);
