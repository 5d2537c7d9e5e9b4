#pragma once
// The windows of restore, verify and clean-up runs in the gallery
// (tests/support/widgets/gallery.h).
class TGallery;

void RegisterToolsGallery(TGallery& gallery);
