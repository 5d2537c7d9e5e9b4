#pragma once
// kvrestore's windows in the gallery (tests/support/widgets/gallery.h).
class TGallery;

void RegisterRestoreProgramGallery(TGallery& gallery);
