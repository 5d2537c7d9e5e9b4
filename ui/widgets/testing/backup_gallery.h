#pragma once
// The windows of backup runs in the gallery (tests/support/widgets/gallery.h).
class TGallery;

void RegisterBackupGallery(TGallery& gallery);
