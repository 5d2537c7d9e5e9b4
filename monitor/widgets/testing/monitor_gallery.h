#pragma once
// The sample set-ups of kvmon's window and its countdown clock for the gallery
// (tests/support/widgets/gallery.h).
class TGallery;

void RegisterMonitorGallery(TGallery& gallery);
