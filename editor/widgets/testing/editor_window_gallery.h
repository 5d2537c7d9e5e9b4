#pragma once
// The task editor window and its small dialogs in the gallery.
class TGallery;

void RegisterEditorWindowGallery(TGallery& gallery);
