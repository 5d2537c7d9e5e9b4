#pragma once
// The security-copy dialogs of the task editor in the gallery.
class TGallery;

void RegisterSecCopyGallery(TGallery& gallery);
