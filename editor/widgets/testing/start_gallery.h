#pragma once
// The start dialog, the start-immediately dialog and the start screen in the gallery.
class TGallery;

void RegisterStartGallery(TGallery& gallery);
